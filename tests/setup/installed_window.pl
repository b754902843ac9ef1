# A screen plot from an installed copy of the Perl module: prints the
# display type and whether the server shows the plot's window (xwininfo's
# map state), while the window is still open.
use strict;
use warnings;
use Vexlar;

$| = 1;
Vexlar::metafl("XWIN");
print "display ", Vexlar::getdsp(), "\n";
Vexlar::vxlini();
Vexlar::errmod("PROT", "OFF");
Vexlar::winmod("NONE");
Vexlar::graf(0, 2, 0, 1, 0, 1, 0, 1);
my $id = Vexlar::getxid("WIND");
Vexlar::endgrf();
Vexlar::vxlfin();
my $status = system("xwininfo -id $id | grep 'Map State'");
exit($status == 0 ? 0 : 1);
