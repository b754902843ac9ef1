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

# swgval (a progress bar advanced, each call a new value and a repaint;
# then the value it has, the call alone) and gwgscl on a shown headless
# dialog: goal at most 500 ns per call, against the C peer
# bench_bindings; then a 100 x 20 table filled by swgtbl and read back by
# gwgtbl (best of five).
{
    my $m = 200_000;
    my $main = Vexlar::wgini('VERT');
    my $bar = Vexlar::wgpbar($main, 0, 100, 1);
    my $scale = Vexlar::wgscl($main, 'Scale', 0, 10, 4, 1);
    Vexlar::reawgt();
    my $t0 = time;
    Vexlar::swgval($bar, 100.0 * $_ / $m) for 0 .. $m - 1;
    my $t_val = time - $t0;
    $t0 = time;
    Vexlar::swgval($bar, 50) for 1 .. $m;
    my $t_same = time - $t0;
    $t0 = time;
    Vexlar::gwgscl($scale) for 1 .. $m;
    my $t_scl = time - $t0;
    Vexlar::sendok();
    Vexlar::wgfin();
    printf "%-36s %9.3f s  (%.0f ns per call, goal 500)\n", 'perl swgval x 2e5', $t_val, $t_val / $m * 1e9;
    printf "%-36s %9.3f s  (%.0f ns per call, goal 500)\n", 'perl swgval unchanged x 2e5', $t_same, $t_same / $m * 1e9;
    printf "%-36s %9.3f s  (%.0f ns per call, goal 500)\n", 'perl gwgscl x 2e5', $t_scl, $t_scl / $m * 1e9;

    my ($rows, $columns) = (100, 20);
    my $n = $rows * $columns;
    my @values = map { $_ * 0.25 } 0 .. $n - 1;
    my ($best, @back);
    for (1 .. 5) {
        my $mt = Vexlar::wgini('VERT');
        my $table = Vexlar::wgtbl($mt, $rows, $columns);
        Vexlar::reawgt();
        @back = ();
        $t0 = time;
        Vexlar::swgtbl($table, \@values, $n, 2, 0, 'RTAB');
        Vexlar::gwgtbl($table, \@back, $n, 0, 'RTAB');
        my $t = time - $t0;
        $best = $t if !defined $best || $t < $best;
        Vexlar::sendok();
        Vexlar::wgfin();
    }
    my $wrong = grep { $back[$_] != $values[$_] } 0 .. $n - 1;
    printf "%-36s %9.3f ms%s\n", 'perl swgtbl + gwgtbl 100 x 20', $best * 1e3, $wrong ? ' VALUES WRONG' : '';
}
