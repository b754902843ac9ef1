# 3D coordinate subs: rel3pt, pos3pt and abs3pt write their results into
# the arguments; the conversion functions return numbers.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib $FindBin::Bin;
use VexlarTest qw(temp_dir);
use Vexlar;

my $dir = temp_dir();
open(STDOUT, '>', "$dir/library-output") or die;

Vexlar::metafl('VXMF');
Vexlar::setfil("$dir/p.met");
Vexlar::vxlini();
Vexlar::graf3d(0, 10, 0, 2, -5, 5, -5, 5, 0, 1, 0, 1);

subtest 'results written into the arguments' => sub {
    my ($xa, $ya, $za, $xp, $yp, $xb, $yb);
    Vexlar::pos3pt(10, 5, 1, $xa, $ya, $za);
    is_deeply([$xa, $ya, $za], [1, 1, 1], 'pos3pt');
    Vexlar::rel3pt(5, 0, 0.5, $xp, $yp);
    is(sprintf('%.6f %.6f', $xp, $yp), '1484.000000 1099.000000', 'rel3pt at the box centre');
    Vexlar::abs3pt(0, 0, 0, $xb, $yb);
    is_deeply([$xb, $yb], [$xp, $yp], 'abs3pt');
};

subtest 'functions' => sub {
    is(Vexlar::x3dpos(10, 0, 0), 1, 'x3dpos');
    is(Vexlar::z3dpos(0, 0, 0), -1, 'z3dpos');
    my ($xa, $ya, $za);
    Vexlar::pos3pt(2, -3, 0.8, $xa, $ya, $za);
    is(Vexlar::x3drel(2, -3, 0.8), Vexlar::x3dabs($xa, $ya, $za), 'x3drel is x3dabs of the absolute point');
    is(Vexlar::y3drel(2, -3, 0.8), Vexlar::y3dabs($xa, $ya, $za), 'y3drel likewise');
};

Vexlar::endgrf();
Vexlar::vxlfin();
done_testing();
