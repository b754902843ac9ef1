# Hand-written subs of output routines: rbfpng.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib $FindBin::Bin;
use VexlarTest qw(temp_dir perl_run);

sub child { my ($script) = @_; my ($out) = perl_run(['-MVexlar', '-e', $script], dir => temp_dir()); return $out }

subtest 'rbfpng: the size, the PNG bytes, and a buffer too small' => sub {
    my $out = child('Vexlar::metafl("VIRT"); Vexlar::vxlini(); my $s; my $n = Vexlar::rbfpng($s, 0); '
        . 'my $m = Vexlar::rbfpng($s, $n); print STDERR "sizes ", $n == $m ? "same" : "differ", " ", '
        . 'length($s) == $n ? "full" : "short", " ", substr($s, 1, 3), "\n"; '
        . 'my $t = "kept"; my $z = Vexlar::rbfpng($t, $n - 1); print STDERR "small $z $t\n"; '
        . 'my $u = "kept"; my $w = Vexlar::rbfpng($u, -5); print STDERR "negative $w $u\n"; Vexlar::vxlfin()');
    like($out, qr/^sizes same full PNG$/m, 'nmax 0 gives the size that a second call fills');
    like($out, qr/^small 0 kept$/m, 'one byte too few: 0, the string unchanged');
    like($out, qr/^negative 0 kept$/m, 'a negative capacity: 0');
    like($out, qr/Buffer too small for PNG file in rbfpng/, 'the message');
};

done_testing();
