# fields_tour.pl - the page of fields_tour.c from Perl: f(x, y) =
# x exp(-x^2 - y^2) on a 41 x 41 grid as contour lines, a colour plot and a
# shaded surface. The matrix is a reference to rows, row i the values at
# x[i].
use strict;
use warnings;
use Vexlar;

my $N = 41;
my @x = map { -2.0 + 4.0 * $_ / ($N - 1) } 0 .. $N - 1;
my @y = @x;
my @z = map { my $xi = $_; [map { $xi * exp(-$xi * $xi - $_ * $_) } @y] } @x;

Vexlar::metafl('PNG');
Vexlar::setfil('fields_tour_pl.png');
Vexlar::filmod('DELETE');
Vexlar::imgfmt('RGB');
Vexlar::vxlini();
Vexlar::errmod('PROT', 'OFF');
Vexlar::pagera();
Vexlar::name('x', 'X');
Vexlar::name('y', 'Y');

# Contour lines, every 0.05 from -0.4 to 0.4, the zero line thicker.
Vexlar::axspos(350, 1000);
Vexlar::axslen(700, 700);
Vexlar::graf(-2, 2, -2, 1, -2, 2, -2, 1);
for my $k (-8 .. 8) {
    Vexlar::thkcrv($k == 0 ? 3 : 1);
    Vexlar::setclr($k < 0 ? 50 : $k > 0 ? 220 : 0);
    Vexlar::contur(\@x, $N, \@y, $N, \@z, 0.05 * $k);
}
Vexlar::color('FORE');
Vexlar::thkcrv(1);
Vexlar::endgrf();

# The same values in colour, four interpolated points a cell.
Vexlar::axspos(1550, 1000);
Vexlar::ax3len(700, 700, 700);
Vexlar::autres(4 * ($N - 1) + 1, 4 * ($N - 1) + 1);
Vexlar::graf3(-2, 2, -2, 1, -2, 2, -2, 1, -0.45, 0.45, -0.4, 0.2);
Vexlar::crvmat(\@z, $N, $N, 4, 4);
Vexlar::endgrf();

# And as a surface.
Vexlar::axspos(750, 2000);
Vexlar::axslen(1500, 850);
Vexlar::axis3d(2, 2, 1);
Vexlar::view3d(-5, -7, 4, 'ABS');
Vexlar::name('z', 'Z');
Vexlar::graf3d(-2, 2, -2, 1, -2, 2, -2, 1, -0.5, 0.5, -0.5, 0.25);
Vexlar::box3d();
Vexlar::shdmod('SMOOTH', 'SURFACE');
Vexlar::surshd(\@x, $N, \@y, $N, \@z);
Vexlar::endgrf();
Vexlar::vxlfin();
