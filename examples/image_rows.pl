# image_rows.pl - the picture of image_rows.c written row by row, from Perl,
# into the library's own image format.
#
# Pixel rows go to wpxrow as array references of bytes (three a pixel
# after imgmod "RGB"); nxpixl and nypixl give the axis box's pixels.
use strict;
use warnings;
use POSIX qw(floor);
use Vexlar;

my ($NX, $NY) = (160, 100);

# R, G, B of pixel (i, j) of the picture, j = 0 the top row.
sub scene {
    my ($i, $j) = @_;
    my ($x, $y) = ($i / ($NX - 1), $j / ($NY - 1));
    my $hill = 0.62 + 0.08 * sin(7.0 * $x) + 0.05 * cos(17.0 * $x + 1.0);
    my $sun = sqrt(($x - 0.72) * ($x - 0.72) + ($y - 0.25) * ($y - 0.25));
    my ($r, $g, $b);
    if ($y > $hill) {
        my $d = ($y - $hill) / (1.0 - $hill + 1e-9);
        ($r, $g, $b) = (0.15 + 0.2 * (1 - $d), 0.45 + 0.35 * (1 - $d), 0.12);
    } elsif ($sun < 0.09) {
        ($r, $g, $b) = (1.0, 0.9 - $sun, 0.4);
    } else {
        ($r, $g, $b) = (0.25 + 0.6 * $y, 0.45 + 0.45 * $y, 0.95);
    }
    return map { floor(255 * ($_ > 1 ? 1 : $_) + 0.5) } ($r, $g, $b);
}

Vexlar::imgfmt('RGB');
Vexlar::metafl('IMAG');
Vexlar::setfil('image_rows_pl.img');
Vexlar::filmod('DELETE');
Vexlar::vxlini();
Vexlar::errmod('PROT', 'OFF');
Vexlar::axspos(400, 1700);
Vexlar::axslen(1600, 1000);
Vexlar::name('x', 'X');
Vexlar::name('y', 'Y');
Vexlar::titlin('Rows of a picture', 1);
Vexlar::graf(0, 16, 0, 2, 0, 10, 0, 2);
Vexlar::imgmod('RGB');
my ($x0, $y0) = (Vexlar::nxpixl(401, 701), Vexlar::nypixl(401, 701));
Vexlar::imgini();
my $w = Vexlar::nxpixl(2000, 1700) - $x0;
my $h = Vexlar::nypixl(2000, 1700) - $y0;
for my $j (0 .. $h - 1) {
    my @line = map { scene(int($_ * $NX / $w), int($j * $NY / $h)) } 0 .. $w - 1;
    Vexlar::wpxrow(\@line, $x0, $y0 + $j, $w);
}
Vexlar::imgfin();
Vexlar::title();
Vexlar::vxlfin();
