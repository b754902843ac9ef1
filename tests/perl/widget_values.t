# Widget values and ready-made dialogs from Perl (headless, no input: a
# dialog ends as OK with what it shows): setters and getters agree, the
# size getter writes back, refused getters give "", the ready-made dialogs
# give their defaults.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib $FindBin::Bin;
use VexlarTest qw(temp_dir);
use Vexlar;

my $dir = temp_dir();
open(STDERR, '>', "$dir/boxes") or die;

my $m = Vexlar::wgini("VERT");
my $t = Vexlar::wgtxt($m, "1.5D2");
my $l = Vexlar::wglis($m, "a|b|c", 2);
is(Vexlar::gwgflt($t), 150, "gwgflt reads the D exponent");
Vexlar::swgint($t, -42);
is(Vexlar::gwgint($t), -42, "swgint and gwgint");
Vexlar::swglis($l, 0);
is(Vexlar::gwglis($l), 0, "swglis 0 clears the selection");
my ($w, $h) = (0, 0);
Vexlar::gwgsiz($t, $w, $h);
is($h, 24, "gwgsiz writes the height back");
Vexlar::wgfin();
is(Vexlar::gwgtxt($t), "-42", "the text saved at the end");
is(Vexlar::gwgtxt(999), "", "a refused getter gives an empty text");
is(Vexlar::dwgtxt("Name?", "default"), "default", "dwgtxt unanswered");
is(Vexlar::dwgerr(), 0, "dwgerr after OK");
is(Vexlar::dwglis("Pick", "a|b|c", 3), 3, "dwglis unanswered");
is(Vexlar::dwgbut("Go on?", 0), 0, "dwgbut with No as the default");
done_testing();
