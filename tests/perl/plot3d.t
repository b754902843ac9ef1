# 3D coordinate subs: rel3pt, pos3pt and abs3pt write their results into
# the arguments; the conversion functions return numbers; surfcp and surfun
# call a sub of the script for the points of their surfaces.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib $FindBin::Bin;
use VexlarTest qw(temp_dir perl_run slurp);
use Math::BigFloat;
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

my @calls;
sub plane { push @calls, [@_]; return (@_[0, 1], $_[0] / 10)[$_[2] - 1] }
sub nothing { return }
sub surface_dies { die "surface failed\n" }

subtest 'the parametric surface calls the sub named' => sub {
    Vexlar::surfcp('plane', 0, 10, 5, -5, 5, 5);
    # 2 by 2 cells, 4 corners of 3 coordinates, on both sides.
    is(scalar @calls, 96, 'every corner of every cell');
    is_deeply([sort { $a <=> $b } keys %{{map { $_->[2] => 1 } @calls}}], [1, 2, 3], 'x, y and z asked for');
    is_deeply($calls[0], [0, -5, 1], 'the first corner first');
    @calls = ();
    {
        no warnings 'uninitialized';
        Vexlar::surfcp('nothing', 0, 10, 5, -5, 5, 5);
    }
    is(scalar @calls, 0, 'a sub that returns nothing draws at 0');
    my @r = eval { Vexlar::surfcp('surface_dies', 0, 10, 5, -5, 5, 5); 1 };
    is($@, "surface failed\n", 'the die comes out after the call');
    Vexlar::surfcp('plane', 0, 10, 5, -5, 5, 5);
    is(scalar @calls, 96, 'the next call is clean');
    eval { Vexlar::surfcp('plane', 0, 10) };
    like($@, qr/Usage: Vexlar::surfcp\(s, a1, a2, a3, b1, b2, b3\)/, 'the usage');
};

sub mesh { push @calls, [@_]; return $_[0] / 10 }

subtest 'the mesh surface calls the sub named with x and y' => sub {
    @calls = ();
    Vexlar::surfun('mesh', 1, 5, 1, 5);
    # Three lines of constant X of three points, and between each two of
    # them three rungs of two points.
    is(scalar @calls, 21, 'every point of every line');
    is_deeply([grep { @$_ != 2 } @calls], [], 'two arguments each');
    my @r = eval { Vexlar::surfun('surface_dies', 1, 5, 1, 5); 1 };
    is($@, "surface failed\n", 'the die comes out after the call');
    eval { Vexlar::surfun('mesh', 1, 5) };
    like($@, qr/Usage: Vexlar::surfun\(s, i1, a1, i2, a2\)/, 'the usage');
};

subtest 'the sub cannot end the plot or free the record under surfun' => sub {
    my ($out, $status) = perl_run(['-MVexlar', '-e', <<'PERL'], dir => temp_dir());
sub ends { Vexlar::vxlfin(); Vexlar::delglb(); print "level ", Vexlar::getlev(), "\n"; return $_[0] * $_[1] }
Vexlar::metafl('VXMF');
Vexlar::vxlini();
Vexlar::graf3d(0, 10, 0, 2, -5, 5, -5, 5, 0, 1, 0, 1);
Vexlar::surfun('ends', 1, 5, 1, 5);
Vexlar::endgrf();
Vexlar::vxlfin();
print "after ", Vexlar::getlev(), "\n";
PERL
    is($status, 0, 'the script ends normally');
    like($out, qr/ <<<< Warning 106: Not allowed while a callback runs in vxlfin!/, 'vxlfin is refused');
    like($out, qr/ <<<< Warning 106: Not allowed while a callback runs in delglb!/, 'delglb is refused');
    like($out, qr/^level 3$/m, 'the plot stays open inside the sub');
    like($out, qr/^after 0$/m, 'and ends after surfun');
};

Vexlar::endgrf();
Vexlar::vxlfin();
subtest 'isopts: a flat 3D array gives the nested one\'s triangles; capacity 0 counts' => sub {
    Vexlar::metafl('VXMF');
    Vexlar::setfil("$dir/iso.met");
    Vexlar::vxlini();
    Vexlar::graf3d(0, 2, 0, 1, 0, 2, 0, 1, 0, 2, 0, 1);
    my @g = (0, 1, 2);
    my @nested = map { my $x = $_; [map { my $y = $_; [map { ($x - 1)**2 + ($y - 1)**2 + ($_ - 1)**2 } @g] } @g] } @g;
    my @flat = map { map { @$_ } @$_ } @nested;
    my (@r1, @r2);
    for my $w (\@nested, \@flat) {
        my (@x, @y, @z);
        my $n = Vexlar::isopts(\@g, 3, \@g, 3, \@g, 3, $w, 0.5, \@x, \@y, \@z, 600);
        push @r1, $n;
        push @r2, [\@x, \@y, \@z];
    }
    ok($r1[0] > 0 && $r1[0] % 3 == 0, "$r1[0] vertices, three a triangle");
    is($r1[1], $r1[0], 'as many from the flat array');
    is_deeply($r2[1], $r2[0], 'the same vertices');
    my @keep = (7);
    my $count = Vexlar::isopts(\@g, 3, \@g, 3, \@g, 3, \@flat, 0.5, \@keep, \@keep, \@keep, 0);
    is($count * 3, $r1[0], 'capacity 0: the number of triangles');
    is_deeply(\@keep, [7], 'nothing written');
    Vexlar::endgrf();
    Vexlar::vxlfin();
};

our $answer;
sub answered { return $_[2] < 3 ? $_[$_[2] - 1] : $answer->($_[0] / 10) }

# The bytes of the surface whose z the sub answers as $make->(x / 10).
sub answered_surface {
    local $answer = shift;
    Vexlar::metafl('VXMF');
    Vexlar::setfil("$dir/answers.met");
    Vexlar::filmod('DELETE');
    Vexlar::vxlini();
    Vexlar::graf3d(0, 10, 0, 2, -5, 5, -5, 5, 0, 1, 0, 1);
    Vexlar::surfcp('answered', 0, 10, 5, -5, 5, 5);
    Vexlar::endgrf();
    Vexlar::vxlfin();
    return slurp("$dir/answers.met");
}

subtest 'an answer is what Perl takes for a number, or 0' => sub {
    my $plain = answered_surface(sub { $_[0] });
    my $zero = answered_surface(sub { 0 });
    isnt($plain, $zero, 'the answers draw different surfaces');
    my @warnings;
    local $SIG{__WARN__} = sub { push @warnings, @_ };
    my @cases = (
        ['a numeric string', sub { "$_[0]" }, $plain],
        ['blanks around it', sub { " $_[0]\n" }, $plain],
        ['an exponent', sub { sprintf('%.2e', $_[0]) }, $plain],
        ['a Math::BigFloat', sub { Math::BigFloat->new($_[0]) }, $plain],
        ['a string with text after the number', sub { "$_[0]abc" }, $zero],
        ['a hexadecimal string', sub { sprintf('0x%x', 4 * $_[0]) }, $zero],
        ['a reference', sub { [$_[0]] }, $zero],
        ['undef', sub { undef }, $zero],
        ['an object without a number', sub { Named->new }, $zero],
    );
    for my $c (@cases) {
        my ($what, $make, $want) = @$c;
        ok(answered_surface($make) eq $want, $what);
    }
    is_deeply(\@warnings, [], 'no warning about text that is no number');
};

done_testing();

package Named;
use overload '""' => sub { 'a name' }, fallback => 1;
sub new { return bless {}, shift }
