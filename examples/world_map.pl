# world_map.pl - the world on a Hammer map, from Perl.
#
# The same map as world_map.py, drawn through the Perl module: coastlines
# and borders from the library's map files, the rivers in blue, a 30-degree
# grid and the great circle from Lisbon to Tokyo.
use strict;
use warnings;
use Vexlar;

Vexlar::metafl('PNG');
Vexlar::setfil('world_map_pl.png');
Vexlar::filmod('DELETE');
Vexlar::vxlini();
Vexlar::errmod('PROT', 'OFF');
Vexlar::revscr();    # dark lines on a white page
Vexlar::pagera();
Vexlar::height(30);
Vexlar::titlin('The world on a Hammer map: Lisbon to Tokyo on a great circle', 2);
Vexlar::axspos(400, 1850);
Vexlar::axslen(2200, 1100);
Vexlar::projct('HAMM');
Vexlar::labels('MAP', 'XY');
Vexlar::labdig(-1, 'XY');
Vexlar::grafmp(-180.0, 180.0, -180.0, 30.0, -90.0, 90.0, -90.0, 30.0);
# The rivers of the low-resolution shoreline data in blue, under the
# coastlines and borders of the own map files.
Vexlar::mapbas('GSHL');
Vexlar::maplev('RIVE');
Vexlar::setrgb(0.25, 0.45, 0.85);
Vexlar::world();
Vexlar::color('FORE');
Vexlar::mapbas('VEXL');
Vexlar::mapopt('BOTH', 'WORL');
Vexlar::world();
Vexlar::gridmp(1, 1);
Vexlar::mapmod('GREA');
Vexlar::color('RED');
Vexlar::thkcrv(5);
Vexlar::curvmp([-9.14, 139.69], [38.72, 35.69], 2);
Vexlar::color('FORE');
Vexlar::title();
Vexlar::endgrf();
Vexlar::vxlfin();
