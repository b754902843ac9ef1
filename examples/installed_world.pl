# installed_world.pl - installed_world.c from Perl, against an installed
# copy: run with -I naming the installed module's folder. Writes
# installed_world_pl.png, the same bytes as the C program's picture.
use strict;
use warnings;
use Vexlar;

Vexlar::metafl('PNG');
Vexlar::setfil('installed_world_pl.png');
Vexlar::filmod('DELETE');
Vexlar::vxlini();
Vexlar::errmod('PROT', 'OFF');
Vexlar::revscr();
Vexlar::pagera();
Vexlar::height(30);
Vexlar::titlin('The world, from the installed copy', 2);
Vexlar::axspos(400, 1850);
Vexlar::axslen(2200, 1100);
Vexlar::labdig(-1, 'XY');
Vexlar::grafmp(-180.0, 180.0, -180.0, 60.0, -90.0, 90.0, -90.0, 30.0);
Vexlar::world();
Vexlar::gridmp(1, 1);
Vexlar::title();
Vexlar::endgrf();
Vexlar::vxlfin();
