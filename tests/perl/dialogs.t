# Dialogs from Perl: a widget's sub runs with its id, a sub that dies ends
# its dialog and has its error raised by wgfin (so does a sub that does not
# exist), and a full callback table croaks.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib $FindBin::Bin;
use VexlarTest qw(temp_dir perl_run);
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

# Callbacks run on the thread of the script whose wgfin runs: the main
# thread, and each Perl thread with its own library state. Two threads
# register subs for the same widget id; each click calls the sub of the
# thread that owns the dialog, on that thread (OS thread ids checked).
{
    my $threads = <<'END';
use strict; use warnings; use threads; use threads::shared; use Vexlar;
require "syscall.ph";
sub os_tid { syscall(&SYS_gettid) }
my @calls :shared;
my $stage :shared = 0;
sub wait_for { my $n = shift; lock($stage); cond_wait($stage) until $stage >= $n; }
sub step { my $n = shift; lock($stage); $stage = $n; cond_broadcast($stage); }
sub record { my ($who, $id) = @_; push @calls, "$who $id " . os_tid(); }
sub cb_main { record("main", @_) }
sub cb_a { record("a", @_) }
sub cb_b { record("b", @_) }
my $m = Vexlar::wgini("VERT");
Vexlar::swgcbk(Vexlar::wgpbut($m, "go"), "main::cb_main");
Vexlar::wgfin();
print "main ", ($calls[0] eq "main 2 " . os_tid() && os_tid() == $$ ? "on its thread" : "elsewhere: @calls"), "\n";
@calls = ();
Vexlar::thrini(2);
my %own :shared;
my $ta = threads->create(sub {
    my $m = Vexlar::wgini("VERT");
    Vexlar::swgcbk(Vexlar::wgpbut($m, "go"), "main::cb_a");
    $own{a} = os_tid();
    step(1);
    wait_for(2);
    Vexlar::wgfin();
    step(3);
});
my $tb = threads->create(sub {
    wait_for(1);
    my $m = Vexlar::wgini("VERT");
    Vexlar::swgcbk(Vexlar::wgpbut($m, "go"), "main::cb_b");
    $own{b} = os_tid();
    step(2);
    wait_for(3);
    Vexlar::wgfin();
});
$_->join for $ta, $tb;
my @want = ("a 2 $own{a}", "b 2 $own{b}");
print "threads ", ("@calls" eq "@want" && $own{a} != $own{b} && $own{a} != $$ ? "each on its own" : "mixed: @calls / @want"), "\n";
END
    open(my $in, '>', "$dir/input_threads") or die;
    print $in "widget 2 click\nmenu \"&OK\"\n" x 3;
    close($in);
    local $ENV{VEXLAR_INPUT} = "$dir/input_threads";
    local $ENV{VEXLAR_WINDOWS} = "headless";
    my ($out, $status) = perl_run(['-e', $threads], dir => $dir);
    is($status, 0, "the threads end cleanly") or diag($out);
    like($out, qr/^main on its thread$/m, "the main thread's sub runs on the main thread");
    like($out, qr/^threads each on its own$/m, "each thread's sub runs on that thread, never another's");
}

done_testing();
