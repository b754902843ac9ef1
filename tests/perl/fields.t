# Contour routines from Perl: the hand-written conpts and tripts write back
# only what the library stored; contur, conmat, conshd and crvmat take array
# references; streamline points and 3D fields.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib $FindBin::Bin;
use VexlarTest qw(temp_dir slurp);
use Vexlar;

my $dir = temp_dir();
open(STDOUT, '>', "$dir/library-output") or die;

my $n = 21;
my @grid = map { -2 + 4 * $_ / ($n - 1) } 0 .. $n - 1;
my @z = map { my $x = $_; [map { $x * $x + $_ * $_ } @grid] } @grid;

subtest 'conpts returns the lines and writes back the stored points' => sub {
    my (@xp, @yp, @iray);
    my $nlins = Vexlar::conpts(\@grid, $n, \@grid, $n, \@z, 1.7, \@xp, \@yp, 500, \@iray, 4);
    is($nlins, 1, 'one closed line');
    is(scalar @iray, 1, 'one line count');
    is(scalar @xp, $iray[0], 'as many x values as the line has points');
    is(scalar @yp, $iray[0], 'and y values');
    is_deeply([$xp[0], $yp[0]], [$xp[-1], $yp[-1]], 'the first point repeated at the end');
    my $off = grep { abs($xp[$_]**2 + $yp[$_]**2 - 1.7) > 0.05 } 0 .. $#xp;
    is($off, 0, 'every point near the circle');
};

subtest 'overflows: the counts of the stored points only' => sub {
    my (@xp, @yp, @iray);
    my $nlins = Vexlar::conpts(\@grid, $n, \@grid, $n, \@z, 1.7, \@xp, \@yp, 10, \@iray, 4);
    is($nlins, 1, 'the line');
    is_deeply(\@iray, [10], 'ten points stored');
    is(scalar @xp, 10, 'ten written back');

    my @keep = (7, 7);
    $nlins = Vexlar::conpts(\@grid, $n, \@grid, $n, \@z, 1.7, \@xp, \@yp, 10, \@keep, 0);
    is($nlins, 0, 'no line slot: refused');
    is_deeply(\@keep, [7, 7], 'nothing written back');
};

subtest 'two lines of 5 and 7 points into empty arrays' => sub {
    my @m = ([2, 0, 0], [2, 0, 2], [2, 0, 0]);
    my (@xp, @yp, @iray);
    is(Vexlar::conpts([0, 1, 2], 3, [0, 1, 2], 3, \@m, 0.5, \@xp, \@yp, 40, \@iray, 5), 2, 'two lines');
    is_deeply(\@iray, [5, 7], 'of 5 and 7 points');
    is_deeply([@xp[0 .. 4]], [1.75, 1.5, 1, 0.5, 0.25], 'the first line');
    is_deeply([scalar @xp, scalar @yp], [12, 12], '12 points written back');
};

subtest 'capacities of 0' => sub {
    # The routines take a capacity below 1 as 1: the subs give them room
    # for that element and write back nothing of it.
    my @x = (0, 2, 2, 0, 1);
    my @y = (0, 0, 2, 2, 1);
    my (@i1, @i2, @i3);
    my $ntri = Vexlar::triang([@x, 0, 0, 0], [@y, 0, 0, 0], 5, \@i1, \@i2, \@i3, 11);
    for my $case ([0, 4], [10, 0], [0, 0]) {
        my ($maxpts, $maxray) = @$case;
        my (@xp, @yp, @iray) = ();
        Vexlar::conpts(\@grid, $n, \@grid, $n, \@z, 1.7, \@xp, \@yp, $maxpts, \@iray, $maxray);
        is(scalar(@xp) + scalar(@yp), 0, "conpts $maxpts, $maxray: no point back");
        ok(@iray <= $maxray, "conpts $maxpts, $maxray: no more line counts than room");
        (@xp, @yp, @iray) = ();
        Vexlar::tripts(\@x, \@y, \@y, 5, \@i1, \@i2, \@i3, $ntri, 0.5, \@xp, \@yp, $maxpts, \@iray, $maxray);
        is(scalar(@xp) + scalar(@yp), 0, "tripts $maxpts, $maxray: no point back");
    }
};

subtest 'conpts takes eleven arguments' => sub {
    eval { Vexlar::conpts(\@grid, $n, \@grid, $n, \@z, 1.7, [], [], 10, []) };
    like($@, qr/^Usage: Vexlar::conpts\(x1ray, nx, x2ray, ny, xmat, zlev, xpts, ypts, maxpts, nray, maxray\)/);
};

subtest 'tripts writes back the counts and the stored points only' => sub {
    # A square with its centre: four triangles, values rising with y.
    my @x = (0, 2, 2, 0, 1);
    my @y = (0, 0, 2, 2, 1);
    my (@i1, @i2, @i3);
    my $ntri = Vexlar::triang([@x, 0, 0, 0], [@y, 0, 0, 0], 5, \@i1, \@i2, \@i3, 11);
    is($ntri, 4, 'four triangles');
    is(scalar @i1, 4, 'as many written back');
    my (@xp, @yp, @iray);
    my $nlins = Vexlar::tripts(\@x, \@y, \@y, 5, \@i1, \@i2, \@i3, $ntri, 0.5, \@xp, \@yp, 10, \@iray, 3);
    is($nlins, 1, 'one line');
    is_deeply(\@iray, [4], 'of four points');
    is_deeply([sort { $a <=> $b } @xp], [0, 0.5, 1.5, 2], 'along y = 0.5');

    # Room for two points: the count says four, two come back.
    my (@xs, @ys, @counts);
    $nlins = Vexlar::tripts(\@x, \@y, \@y, 5, \@i1, \@i2, \@i3, $ntri, 0.5, \@xs, \@ys, 2, \@counts, 3);
    is_deeply(\@counts, [4], 'the full count');
    is(scalar @xs, 2, 'two points written back');
    is(scalar @ys, 2, 'and two y values');
};

subtest 'tripts takes fourteen arguments' => sub {
    eval { Vexlar::tripts([], [], [], 0, [], [], [], 0, 1, [], [], 1, []) };
    like($@, qr/^Usage: Vexlar::tripts\(x1ray, x2ray, x3ray, n, n1ray, n2ray, n3ray, ntri, zlev, xpts, ypts, maxpts, nray, maxray\)/);
};

# A plot on the text metafile at path, the axis system's position and size
# set.
sub open_plot {
    my ($path) = @_;
    Vexlar::metafl('VXMF');
    Vexlar::setfil($path);
    Vexlar::vxlini();
    Vexlar::axspos(500, 1600);
    Vexlar::axslen(1201, 1201);
}

subtest 'contur and conmat draw the same lines' => sub {
    my %file;
    for my $how (qw(contur conmat)) {
        my $path = "$dir/$how.met";
        open_plot($path);
        Vexlar::graf(-2, 2, -2, 1, -2, 2, -2, 1);
        for my $level (0.5, 1.5) {
            if ($how eq 'contur') { Vexlar::contur(\@grid, $n, \@grid, $n, \@z, $level) }
            else { Vexlar::conmat(\@z, $n, $n, $level) }
        }
        Vexlar::endgrf();
        Vexlar::vxlfin();
        $file{$how} = slurp($path);
    }
    ok(length $file{contur} > 1000, 'contur drew');
    ok($file{conmat} eq $file{contur}, 'conmat drew the same bytes');
};

subtest 'conshd and crvmat take array references' => sub {
    my %file;
    for my $how (qw(none conshd crvmat)) {
        my $path = "$dir/$how.met";
        open_plot($path);
        Vexlar::graf3(-2, 2, -2, 1, -2, 2, -2, 1, 0, 8, 0, 2);
        Vexlar::conshd(\@grid, $n, \@grid, $n, \@z, [0.5, 1.5, 2.5], 3) if $how eq 'conshd';
        if ($how eq 'crvmat') {
            Vexlar::setres(8, 8);
            Vexlar::crvmat(\@z, $n, $n, 1, 1);
        }
        Vexlar::endgrf();
        Vexlar::vxlfin();
        $file{$how} = slurp($path);
    }
    ok(length $file{conshd} > length($file{none}) + 1000, 'conshd filled the bands');
    ok(length $file{crvmat} > length($file{none}) + 1000, 'crvmat drew the points');
};

subtest 'streamlines: stmpts writes back the points, stream draws' => sub {
    my @g = (0, 0.5, 1);
    my @u = map { [1, 1, 1] } 1 .. 3;
    my @v = map { [0, 0, 0] } 1 .. 3;
    my %file;
    for my $how (qw(none given seeded)) {
        my $path = "$dir/stream-$how.met";
        open_plot($path);
        Vexlar::graf(0, 1, 0, 0.5, 0, 1, 0, 0.5);
        if ($how eq 'given') { Vexlar::stream(\@u, \@v, 3, 3, \@g, \@g, [0], [0.5], 1) }
        if ($how eq 'seeded') { Vexlar::stream(\@u, \@v, 3, 3, \@g, \@g, undef, undef, 0) }
        if ($how eq 'none') {
            my (@x, @y);
            my $n = Vexlar::stmpts(\@u, \@v, 3, 3, \@g, \@g, 0.5, 0.5, \@x, \@y, 102);
            is($n, 101, 'stmpts returns the count');
            is(scalar(@x), 101, 'and writes back that many points');
            is_deeply([@y[0, 50, 100]], [0.5, 0.5, 0.5], 'along the flow');
        }
        Vexlar::endgrf();
        Vexlar::vxlfin();
        $file{$how} = slurp($path);
    }
    ok(length $file{given} > length($file{none}) + 200, 'stream drew from the start point');
    ok(length $file{seeded} > 10 * length($file{given}), 'stream placed its own start points');
};

# A vortex about the vertical line through (0.5, 0.5) that rises slowly,
# as nested array references [i][j][k]: its X part depends on y only and
# its Y part on x only, so that another order of the indices gives
# another field.
subtest '3D fields: stmpts3d writes back three arrays, vecmat3d reads [i][j][k]' => sub {
    my @g = (0, 0.5, 1);
    my @u = map { [map { my $y = $_; [map { 0.5 - $y } @g] } @g] } @g;
    my @v = map { my $x = $_; [map { [map { $x - 0.5 } @g] } @g] } @g;
    my @w = map { [map { [map { 0.05 } @g] } @g] } @g;
    my %file;
    for my $how (qw(points grid scattered)) {
        my $path = "$dir/field3d-$how.met";
        open_plot($path);
        Vexlar::graf3d(0, 1, 0, 0.5, 0, 1, 0, 0.5, 0, 1, 0, 0.5);
        if ($how eq 'points') {
            my (@x, @y, @z);
            my $n = Vexlar::stmpts3d(\@u, \@v, \@w, 3, 3, 3, \@g, \@g, \@g, 0.8, 0.5, 0.5, \@x, \@y, \@z, 300);
            ok($n > 100 && $n <= 299, "stmpts3d returns the count ($n)");
            is_deeply([scalar(@x), scalar(@y), scalar(@z)], [$n, $n, $n], 'and writes back that many points');
            my $off = grep { abs(sqrt(($x[$_] - 0.5)**2 + ($y[$_] - 0.5)**2) - 0.3) > 1e-4 } 0 .. $n - 1;
            is($off, 0, 'on the circle of radius 0.3');
            my $falling = grep { $z[$_ + 1] <= $z[$_] } 0 .. $n - 2;
            is($falling, 0, 'rising from upstream to downstream');
        }
        if ($how eq 'grid') { Vexlar::vecmat3d(\@u, \@v, \@w, 3, 3, 3, \@g, \@g, \@g, 1201) }
        if ($how eq 'scattered') {
            my (@px, @py, @pz, @fu, @fv, @fw);
            for my $i (0 .. 2) {
                for my $j (0 .. 2) {
                    for my $k (0 .. 2) {
                        push @px, $g[$i];
                        push @py, $g[$j];
                        push @pz, $g[$k];
                        push @fu, $u[$i][$j][$k];
                        push @fv, $v[$i][$j][$k];
                        push @fw, $w[$i][$j][$k];
                    }
                }
            }
            Vexlar::vecf3d(\@fu, \@fv, \@fw, \@px, \@py, \@pz, 27, 1201);
        }
        Vexlar::endgrf();
        Vexlar::vxlfin();
        $file{$how} = slurp($path);
    }
    ok(length $file{grid} > length($file{points}) + 1000, 'vecmat3d drew the arrows');
    is($file{grid}, $file{scattered}, 'the arrows of vecf3d at the grid points');
};

subtest 'txture returns the texture' => sub {
    my @t;
    Vexlar::txture(\@t, 1, 8);
    is_deeply(\@t, [0, 34, 193, 117, 136, 56, 12, 173], 'the first values of the generator, row by row');
};

done_testing();
