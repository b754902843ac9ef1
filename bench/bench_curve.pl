# The 1,000,000-point curve of bench_curve.c (smooth data) to a file from
# Perl, the values in two arrays.
# Usage: bench_curve.pl FORMAT FILE
use strict;
use warnings;
use Time::HiRes qw(time);
my $start;
BEGIN { $start = time }
use Vexlar;

my $N = 1000000;
my ($format, $path) = (@ARGV, 'PNG', 'curve_pl.png')[0, 1];
my @x = map { 10.0 * $_ / ($N - 1) } 0 .. $N - 1;
my @y = map { sin($_ * 7.0) * exp(-0.2 * $_) } @x;
# What the script spends on its own (loading, data) before the library.
printf("own %.6f\n", time - $start);
Vexlar::metafl($format);
Vexlar::setfil($path);
Vexlar::filmod('DELETE');
Vexlar::vxlini();
Vexlar::errmod('PROT', 'OFF');
Vexlar::name('t', 'X');
Vexlar::name('signal', 'Y');
Vexlar::graf(0, 10, 0, 2, -1, 1, -1, 0.5);
Vexlar::curve(\@x, \@y, $N);
Vexlar::endgrf();
Vexlar::vxlfin();
