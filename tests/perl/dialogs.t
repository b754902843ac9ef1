# Dialogs from Perl: a widget's sub runs with its id, a sub that dies ends
# its dialog and has its error raised by wgfin (so does a sub that does not
# exist), and a full callback table croaks.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib $FindBin::Bin;
use VexlarTest qw(temp_dir);
use Vexlar;

my $dir = temp_dir();
open(STDERR, '>', "$dir/boxes") or die;

my $child = <<'END';
use strict; use warnings; use Vexlar;
my @seen;
sub cb { push @seen, "cb @_"; }
sub bad { die "bad sub\n"; }
my $m = Vexlar::wgini("VERT");
my $b = Vexlar::wgpbut($m, "go");
Vexlar::swgcbk($b, "main::cb");
Vexlar::wgfin();
print join(",", @seen), "\n";
$m = Vexlar::wgini("VERT");
$b = Vexlar::wgpbut($m, "go");
Vexlar::swgcbk($b, "main::bad");
eval { Vexlar::wgfin(); };
print "raised: $@";
# The dialog above ended at the die: the next click reaches this one.
$m = Vexlar::wgini("VERT");
$b = Vexlar::wgpbut($m, "go");
Vexlar::swgcbk($b, "main::cb");
Vexlar::wgfin();
print join(",", @seen), "\n";
$m = Vexlar::wgini("VERT");
$b = Vexlar::wgpbut($m, "go");
Vexlar::swgcbk($b, "main::missing");
eval { Vexlar::wgfin(); };
print "missing: ", ($@ =~ /^Undefined subroutine &main::missing/ ? "raised" : "not raised: $@"), "\n";
END
open(my $in, '>', "$dir/input") or die;
print $in "widget 2 click\nmenu \"&OK\"\nwidget 2 click\nwidget 2 click\nmenu \"&OK\"\nwidget 2 click\n";
close($in);
{
    # Only the child reads the input script.
    local $ENV{VEXLAR_INPUT} = "$dir/input";
    local $ENV{VEXLAR_WINDOWS} = "headless";
    my $out = `$^X -e '$child'`;
    is($out, "cb 2\nraised: bad sub\ncb 2,cb 2\nmissing: raised\n",
       "the sub runs; a dying sub ends its dialog and is raised by wgfin; so is a missing sub");
}

# Many dialogs replace their entries; 101 distinct pairs are too many.
for (1 .. 300) {
    my $m = Vexlar::wgini("VERT");
    my $p = Vexlar::wgpbut($m, "go");
    Vexlar::swgcbk($p, "main::nothing");
    Vexlar::wgfin();
}
Vexlar::wgini("VERT");
eval { Vexlar::swgcb3($_, "main::nothing") for 1 .. 200; };
like($@, qr/^Too many callback routines/, "a full table croaks");
Vexlar::wgfin();

done_testing();
