# Call overhead of the Perl module: one small setter called 1,000,000 times
# inside an open plot.
use strict;
use warnings;
use Time::HiRes qw(time);
use Vexlar;

my $n = 1_000_000;
Vexlar::metafl('VIRT');
Vexlar::vxlini();
Vexlar::errmod('PROT', 'OFF');
my $t0 = time;
Vexlar::height(36) for 1 .. $n;
my $t = time - $t0;
Vexlar::vxlfin();
# Peak resident memory from the kernel's account of this process.
my $peak = 0;
if (open my $st, '<', '/proc/self/status') {
    while (<$st>) { $peak = $1 / 1024 if /^VmHWM:\s+(\d+)/ }
}
printf "%-36s %9.3f s  %8.1f MiB peak  (%.0f ns per call)\n", 'perl height x 1e6', $t, $peak, $t / $n * 1e9;

# The widget family: a widget callback round trip (N clicks of a button
# from the input file, each calling the script's sub from the dialog loop;
# goal: at most 20 us per callback), then a setter and an item-list count
# on a headless dialog. The input file is read at the process's first wait,
# so the callback dialog comes first.
{
    my $clicks = 20_000;
    my $path = "/tmp/vexlar-bench-$$.input";
    open(my $in, '>', $path) or die "$path: $!";
    print $in "widget 2 click\n" x $clicks, "menu \"&OK\"\n";
    close $in;
    $ENV{VEXLAR_WINDOWS} = 'headless';
    $ENV{VEXLAR_INPUT} = $path;
    our $calls = 0;
    my $main = Vexlar::wgini('VERT');
    my $button = Vexlar::wgpbut($main, 'go');
    Vexlar::swgcbk($button, 'main::clicked');
    my $t0 = time;
    Vexlar::wgfin();
    my $t_cb = time - $t0;
    unlink $path;
    printf "%-36s %9.3f s  (%.2f us per callback, goal 20, %d calls)\n",
        "perl widget callback x $clicks", $t_cb, $t_cb / $clicks * 1e6, $calls;

    my $m = 200_000;
    Vexlar::wgini('VERT');
    $t0 = time;
    Vexlar::swgwth(20) for 1 .. $m;
    my $t_set = time - $t0;
    $t0 = time;
    Vexlar::itmcnt('a|b|c') for 1 .. $m;
    my $t_cnt = time - $t0;
    Vexlar::wgfin();
    printf "%-36s %9.3f s  (%.0f ns per call)\n", 'perl swgwth x 2e5', $t_set, $t_set / $m * 1e9;
    printf "%-36s %9.3f s  (%.0f ns per call)\n", 'perl itmcnt x 2e5', $t_cnt, $t_cnt / $m * 1e9;
}
sub clicked { our $calls; $calls++ }
