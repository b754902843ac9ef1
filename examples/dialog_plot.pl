# dialog_plot.pl - a plot inside a dialog, from Perl.
#
# As dialog_plot.c: a table of six x and y values, a scale for the line
# width, a Plot button and a draw widget. Plot draws the table's curve into
# the draw widget (setxid "WIDG") and keeps its picture (dialog_plot_pl.img);
# OK ends the dialog and the values it ended with are printed. In the
# gallery the user's steps come from dialog_plot.input.
use strict;
use warnings;
use Vexlar;

$| = 1;
my $n = 6;
my ($table, $width_scale, $draw);

# The table's columns: x in the first, y in the second.
sub read_table {
    my @x = (0) x $n;
    my @y = (0) x $n;
    Vexlar::gwgtbl($table, \@x, $n, 1, 'COLU');
    Vexlar::gwgtbl($table, \@y, $n, 2, 'COLU');
    return (\@x, \@y);
}

sub plot {
    my ($x, $y) = read_table();
    my $width = int(Vexlar::gwgscl($width_scale));

    Vexlar::setxid($draw, 'WIDG');
    Vexlar::metafl('XWIN');
    Vexlar::filmod('DELETE');
    Vexlar::vxlini();
    Vexlar::errmod('PROT', 'OFF');
    Vexlar::erase();
    Vexlar::pagera();
    Vexlar::axspos(450, 1800);
    Vexlar::axslen(2200, 1400);
    Vexlar::name('x', 'X');
    Vexlar::name('y', 'Y');
    Vexlar::labdig(1, 'XY');
    Vexlar::graf(0., 5., 0., 1., 0., 10., 0., 2.);
    Vexlar::color('RED');
    Vexlar::linwid(6 * $width);
    Vexlar::incmrk(1);
    Vexlar::marker(21);
    Vexlar::curve($x, $y, $n);
    Vexlar::color('FORE');
    Vexlar::endgrf();
    Vexlar::rimage('dialog_plot_pl.img');
    Vexlar::vxlfin();
    Vexlar::setxid(0, 'NONE');
    print "dialog_plot: plotted $n points with line width $width\n";
}

Vexlar::swgtit('Dialog plot');
Vexlar::swgwth(-25);
Vexlar::swgopt('ON', 'EDIT');
Vexlar::swgopt('COLU', 'HEAD');
Vexlar::swgdrw(0.75);
my $main = Vexlar::wgini('VERT');
Vexlar::wglab($main, 'x and y values:');
$table = Vexlar::wgtbl($main, $n, 2);
Vexlar::swgtbs($table, 'x', 0, 1, 'VALU');
Vexlar::swgtbs($table, 'y', 0, 2, 'VALU');
Vexlar::swgtbl($table, [0, 1, 2, 3, 4, 5, 1, 4, 3, 7, 6, 9], 2 * $n, -2, 0, 'CTAB');
Vexlar::swgstp(1.);
$width_scale = Vexlar::wgscl($main, 'Line width', 1., 10., 3., 0);
my $button = Vexlar::wgpbut($main, 'Plot');
$draw = Vexlar::wgdraw($main);
Vexlar::wgok($main);
Vexlar::swgcbk($button, 'main::plot');
Vexlar::wgfin();

my ($x, $y) = read_table();
printf "dialog_plot: x%s\n", join('', map { sprintf ' %g', $_ } @$x);
printf "dialog_plot: y%s\n", join('', map { sprintf ' %g', $_ } @$y);
printf "dialog_plot: line width %d\n", Vexlar::gwgscl($width_scale);
