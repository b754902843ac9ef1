# loglog.pl - a log-log plot of power laws, from Perl.
#
# Arrays go to the library as array references. On logarithmic axes the
# arguments of graf are exponents of ten. Written to PDF.
use strict;
use warnings;
use Vexlar;

my $n = 50;
my @x = map { 10 ** (3 * $_ / ($n - 1)) } 0 .. $n - 1;
my @linear = @x;
my @square = map { 0.01 * $_ * $_ } @x;

Vexlar::metafl('PDF');
Vexlar::setfil('loglog_pl.pdf');
Vexlar::filmod('DELETE');
Vexlar::vxlini();
Vexlar::errmod('PROT', 'OFF');

Vexlar::axsscl('LOG', 'XY');
Vexlar::name('frequency', 'X');
Vexlar::name('power', 'Y');
Vexlar::graf(0, 3, 0, 1, -2, 4, -2, 1);

Vexlar::chncrv('LINE');
Vexlar::incmrk(5);                # a symbol at every fifth point
Vexlar::curve(\@x, \@linear, $n);
Vexlar::curve(\@x, \@square, $n);

Vexlar::endgrf();
Vexlar::vxlfin();
