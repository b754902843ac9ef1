# A dialog with every value widget, from Perl: as value_widgets.c, the
# setters fill the widgets, the user presses Show (the getters while the
# dialog runs), changes each widget and presses OK (the getters after it).
use strict;
use warnings;
use Vexlar;

$| = 1;
my ($text, $scale, $list, $drop, $check, $box, $table, $file);

sub show {
    my ($when) = @_;
    printf "%s: text \"%s\"\n", $when, Vexlar::gwgtxt($text);
    printf "%s: scale %g\n", $when, Vexlar::gwgscl($scale);
    printf "%s: list %d\n", $when, Vexlar::gwglis($list);
    printf "%s: drop-down %d\n", $when, Vexlar::gwglis($drop);
    printf "%s: check %d\n", $when, Vexlar::gwgbut($check);
    printf "%s: box %d\n", $when, Vexlar::gwgbox($box);
    my @cells = (0) x 4;
    Vexlar::gwgtbl($table, \@cells, 4, 0, 'RTAB');
    printf "%s: table %s\n", $when, join(' ', map { sprintf '%g', $_ } @cells);
    printf "%s: file \"%s\"\n", $when, Vexlar::gwgfil($file);
}

sub pressed { show('running'); }

Vexlar::swgtit('Value widgets');
Vexlar::swgwth(40);
Vexlar::swgopt('ON', 'EDIT');
my $m = Vexlar::wgini('VERT');
$text = Vexlar::wgtxt($m, 'first');
$scale = Vexlar::wgscl($m, 'Scale', 0., 100., 50., 0);
$list = Vexlar::wglis($m, 'alpha|beta|gamma|delta', 1);
$drop = Vexlar::wgdlis($m, 'x|y|z', 1);
$check = Vexlar::wgbut($m, 'Check', 0);
$box = Vexlar::wgbox($m, 'p|q|r', 1);
$table = Vexlar::wgtbl($m, 2, 2);
$file = Vexlar::wgfil($m, 'File', 'first.dat', '*.dat');
my $button = Vexlar::wgpbut($m, 'Show');
Vexlar::wgok($m);
Vexlar::swgcbk($button, 'main::pressed');

Vexlar::swgtxt($text, 'set');
Vexlar::swgscl($scale, 20.);
Vexlar::swglis($list, 2);
Vexlar::swglis($drop, 3);
Vexlar::swgbut($check, 1);
Vexlar::swgbox($box, 2);
Vexlar::swgtbl($table, [1.5, 2., 3., 4.25], 4, -2, 0, 'RTAB');
Vexlar::swgfil($file, 'set.dat');
Vexlar::wgfin();
show('after OK');
