# Hand-written subs of chart routines: addlab reads its arguments in its
# own order; splmod sizes the arrays of spline; linfit sets its outputs on
# every path; the pie callback is a Perl sub named by the script.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib $FindBin::Bin;
use VexlarTest qw(temp_dir);
use Vexlar;

my $dir = temp_dir();
open(STDOUT, '>', "$dir/library-output") or die;

subtest 'addlab reads its arguments third, first, fourth, second' => sub {
    my @read;
    my @args = map { tie my $v, 'Reading', $_, \@read; \$v } (1 .. 4);
    Vexlar::addlab(${ $args[0] }, ${ $args[1] }, ${ $args[2] }, ${ $args[3] });
    is_deeply(\@read, [3, 1, 4, 2], 'the order of the reads');

    my @warned;
    local $SIG{__WARN__} = sub { push @warned, $_[0] =~ /in subroutine entry/ ? 'entry' : $_[0] };
    Vexlar::addlab(undef, undef, undef, undef);
    is(scalar @warned, 4, 'one warning for each undefined argument');
};

subtest 'addlab takes four arguments' => sub {
    eval { Vexlar::addlab('a', 1, 2) };
    like($@, qr/^Usage: Vexlar::addlab\(s1, v, i, s2\)/, 'the usage message');
};

subtest 'grafr takes array references, getrco and getico write back, polar calls grafp' => sub {
    Vexlar::metafl('VXMF');
    Vexlar::setfil("$dir/round.met");
    Vexlar::vxlini();
    Vexlar::grafr([0, 0.5, 1, 2], 4, [1, -1], 2);
    is(Vexlar::getlev(), 2, 'the Smith chart is open');
    my ($u, $v, $x, $y) = (0, 0, 0, 0);
    Vexlar::getrco(0.5, 0, $u, $v);
    Vexlar::getico($u, $v, $x, $y);
    is(sprintf('%.6f %.6f %.6f %.6f', $u, $v, $x, $y), '-0.333333 0.000000 0.500000 0.000000',
       'there and back');
    Vexlar::endgrf();
    Vexlar::polar(10, 0, 2, 0, 30);
    is(Vexlar::getlev(), 2, 'polar opens a polar system');
    is(sprintf('%.2f', Vexlar::xposn(0)), '1483.50', 'its centre');
    Vexlar::vxlfin();
};

# The x extent of the coordinates of a text metafile, as fractions of the
# longer page side: 10-character fields after the header, coordinates
# (below 2) in x, y pairs.
sub metafile_x_extent {
    my ($path) = @_;
    open(my $fh, '<', $path) or die "$path: $!";
    <$fh>;
    my $text = join('', map { chomp; sprintf('%-80s', $_) } <$fh>);
    my @values = grep { /\S/ } unpack('(A10)*', $text);
    my @coords = grep { $_ < 2 } @values;
    my @xs = @coords[grep { $_ % 2 == 0 } 0 .. $#coords];
    my ($min, $max) = (10, -10);
    for (@xs) { $min = $_ if $_ < $min; $max = $_ if $_ > $max }
    return ($min, $max);
}

our @seen;
sub smaller_pie { push @seen, "$_[0] $_[1] $_[2] $_[5]"; $_[3] = 50 }
sub radius_as_text { $_[3] = ' 50.7' }
sub radius_not_a_number { $_[3] = '50 pixels' }

# A pie of 1, 1, 2 with its centre at plot x 900 and a radius of 400 on a
# page 2969 units wide.
sub draw_pie {
    my ($callback) = @_;
    my $path = "$dir/pie.met";
    Vexlar::metafl('VXMF');
    Vexlar::setfil($path);
    Vexlar::vxlini();
    Vexlar::errmod('PROTOCOL', 'OFF');
    Vexlar::axspos(500, 1600);
    Vexlar::axslen(800, 800);
    Vexlar::chnpie('NONE');
    Vexlar::labels('NONE', 'PIE');
    Vexlar::piecbk($callback) if $callback;
    Vexlar::piegrf(' ', 0, [1, 1, 2], 3);
    Vexlar::vxlfin();
    my @extent = metafile_x_extent($path);
    unlink $path;
    return @extent;
}

subtest 'the pie callback changes the radius' => sub {
    my ($left, $right) = draw_pie();
    ok(abs($left - 500 / 2969) < 1e-3 && abs($right - 1300 / 2969) < 1e-3, 'radius 400 without it');
    ($left, $right) = draw_pie('smaller_pie');
    ok(abs($left - 850 / 2969) < 1e-3 && abs($right - 950 / 2969) < 1e-3, 'radius 50 with it')
        or diag("$left $right");
    is_deeply(\@seen, ['1 1 25 360', '2 1 25 90', '3 2 50 225'], 'segment, value, percentage, angle');
    is_deeply([draw_pie('radius_as_text')], [draw_pie('smaller_pie')], 'a string that Perl reads as 50.7 is 50');
    is_deeply([draw_pie('radius_not_a_number')], [draw_pie()], 'text that is no number leaves the radius');
};

subtest 'splmod sizes the arrays of spline' => sub {
    Vexlar::metafl('VIRT');
    Vexlar::vxlini();
    my (@x, @y);
    is(Vexlar::spline([0, 1, 2, 3, 4], [1, 3, 2, 5, 4], 5, \@x, \@y), 201, '201 points by default');
    is(scalar @x, 201, 'in the array');
    Vexlar::splmod(3, 10);
    @x = @y = ();
    is(Vexlar::spline([0, 1, 2, 3, 4], [1, 3, 2, 5, 4], 5, \@x, \@y), 11, '11 after splmod(3, 10)');
    is_deeply([scalar @x, $x[0], $y[10]], [11, 0, 4], 'from the first to the last point');
    Vexlar::splmod(3, 50000);
    is(Vexlar::spline([0, 1, 2, 3, 4], [1, 3, 2, 5, 4], 5, \@x, \@y), 11, 'a refused count changes nothing');
    @x = (7);
    is(Vexlar::spline([0, 1, 2], [1, 3, 2], 3, \@x, \@y), 0, 'too few points for a spline');
    is_deeply(\@x, [7], 'nothing stored');
    Vexlar::vxlfin();
};

subtest 'linfit sets a, b and r on every path' => sub {
    my ($a, $b, $r) = (9, 9, 9);
    Vexlar::linfit([0, 1, 2], [1, 3, 5], 3, $a, $b, $r, 'NONE');
    is_deeply([$a, $b, $r], [2, 1, 1], 'the fit');
    ($a, $b, $r) = (9, 9, 9);
    Vexlar::linfit([0, 1], [1, 3], 3, $a, $b, $r, 'NONE');
    is_deeply([$a, $b, $r], [0, 0, 0], 'an array too short for n');
    ($a, $b, $r) = (9, 9, 9);
    Vexlar::linfit([2, 2, 2], [1, 3, 5], 3, $a, $b, $r, 'NONE');
    is_deeply([$a, $b, $r], [0, 0, 0], 'every x the same');
};

done_testing();

package Reading;
sub TIESCALAR { my ($class, $n, $log) = @_; return bless {n => $n, log => $log}, $class }
sub FETCH { my $self = shift; push @{ $self->{log} }, $self->{n}; return $self->{n} == 2 ? 1.5 : 'X' }
