# Tables from Perl: arrays in and out, the text getter, and a cell sub that
# dies: it ends its dialog and wgfin raises its error, as for any widget
# sub; the values shown stay readable.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib $FindBin::Bin;
use VexlarTest qw(temp_dir);
use Vexlar;

my $dir = temp_dir();
open(STDERR, '>', "$dir/boxes") or die;

Vexlar::swgopt("NONE", "HEAD");
my $m = Vexlar::wgini("VERT");
my $t = Vexlar::wgtbl($m, 2, 3);
Vexlar::swgtbl($t, [1.5, 2, 3, 4, 5, 6.25], 6, -2, 0, "RTAB");
my @out = (0, 0, 0);
Vexlar::gwgtbl($t, \@out, 3, 2, "ROW");
is("@out", "4 5 6.25", "a row comes back");
is(Vexlar::gwgtbs($t, 1, 1), "1.5", "a cell's text");
is(Vexlar::gwgtbs($t, 3, 1), "", "a refused getter gives an empty text");
is(Vexlar::gwgtbi($t, 2, 3), 6, "a cell's integer");
Vexlar::wgfin();

my $child = <<'END';
use strict; use warnings; use Vexlar;
my @seen;
sub cell { push @seen, "cell @_"; die "bad cell\n" if $_[1] == 1; }
Vexlar::swgopt("ON", "EDIT");
my $m = Vexlar::wgini("VERT");
my $t = Vexlar::wgtbl($m, 2, 2);
Vexlar::swgcb2($t, "main::cell");
eval { Vexlar::wgfin(); };
print "raised: $@";
print join(",", @seen), "\n";
print Vexlar::gwgtbf($t, 1, 1), "\n";
END
open(my $in, '>', "$dir/input") or die;
print $in "widget 2 cell 1 type \"5\"\nwidget 2 cell 4 type \"6\"\nmenu \"&OK\"\n";
close($in);
{
    local $ENV{VEXLAR_INPUT} = "$dir/input";
    local $ENV{VEXLAR_WINDOWS} = "headless";
    my $out = `$^X -e '$child'`;
    is($out, "raised: bad cell\ncell 2 1 1\n5\n", "a dying cell sub ends its dialog and is raised by wgfin");
}

done_testing();
