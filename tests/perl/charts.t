# Hand-written subs of chart routines: addlab reads its arguments in its
# own order.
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

done_testing();

package Reading;
sub TIESCALAR { my ($class, $n, $log) = @_; return bless {n => $n, log => $log}, $class }
sub FETCH { my $self = shift; push @{ $self->{log} }, $self->{n}; return $self->{n} == 2 ? 1.5 : 'X' }
