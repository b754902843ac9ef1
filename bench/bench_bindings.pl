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
