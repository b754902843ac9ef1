# The regional shading routines from Perl: the same Europe map from C
# (tests/perl/europe_plot.c), Perl and Python, byte for byte, with a
# pattern of 2^32 + 16 that reaches the library whole only when the modules
# pass 64-bit patterns (whole it is no pattern code: warning 2 with the
# value and the caller's pattern; cut to 32 bits it would be the solid
# pattern 16); and arrays shorter than the count.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib $FindBin::Bin;
use VexlarTest qw(run perl_run temp_dir slurp script_languages);

my $perl_script = <<'END';
my ($device, $file) = @ARGV;
Vexlar::metafl($device);
Vexlar::setfil($file);
Vexlar::vxlini();
my $b = '';
Vexlar::legini($b, 4, 10);
Vexlar::leglin($b, 'France', 1);
Vexlar::leglin($b, 'Germany', 2);
Vexlar::leglin($b, 'Italy', 3);
Vexlar::leglin($b, 'Denmark', 4);
Vexlar::projct('CONF');
Vexlar::grafmp(-10.0, 30.0, -10.0, 10.0, 35.0, 60.0, 35.0, 5.0);
Vexlar::shdeur([11, 12, 29, 15], [16, 4294967312, 3, 17], [60, 200, -1, 100], 4);
Vexlar::legend($b, 7);
Vexlar::endgrf();
Vexlar::vxlfin();
END

my $python_script = <<'END';
import sys
import vexlar
device, path = sys.argv[1], sys.argv[2]
vexlar.metafl(device)
vexlar.setfil(path)
vexlar.vxlini()
vexlar.legini("", 4, 10)
vexlar.leglin("", "France", 1)
vexlar.leglin("", "Germany", 2)
vexlar.leglin("", "Italy", 3)
vexlar.leglin("", "Denmark", 4)
vexlar.projct("CONF")
vexlar.grafmp(-10.0, 30.0, -10.0, 10.0, 35.0, 60.0, 35.0, 5.0)
vexlar.shdeur([11, 12, 29, 15], [16, 4294967312, 3, 17], [60, 200, -1, 100], 4)
vexlar.legend("", 7)
vexlar.endgrf()
vexlar.vxlfin()
END

my @languages = script_languages($perl_script, $python_script);

subtest 'the Europe map on PDF from C, Perl and Python' => sub {
    my $file = 'europe.pdf';
    my $c_dir = temp_dir();
    my ($c_out, $c_err, $c_status) = run([$ENV{VEXLAR_C_EUROPE}, 'PDF', $file], dir => $c_dir);
    is($c_status, 0, 'the C program ran') or diag($c_err);
    my $c_file = slurp("$c_dir/$file");
    ok(defined $c_file && length $c_file > 1000, 'C wrote the map');
    like($c_out, qr/Warning 2: Incorrect parameter in shdeur!   \( 4294967312\)/, 'the whole pattern reached C');
    for my $lang (@languages) {
        my ($name, $command) = @$lang;
        my $d = temp_dir();
        my ($out, $err, $status) = run($command->('PDF', $file), dir => $d);
        is($status, 0, "$name ran") or diag($err);
        is($out, $c_out, "$name printed the same protocol");
        my $bytes = slurp("$d/$file");
        ok(defined $bytes && $bytes eq ($c_file // ''), "$name wrote the same bytes as C");
    }
    # The same script with the pattern cut to 32 bits draws another map:
    # the comparison above sees a truncated pattern.
    my $cut = $perl_script =~ s/4294967312/16/r;
    my $d = temp_dir();
    run([$^X, '-MVexlar', '-e', $cut, 'PDF', $file], dir => $d);
    my $bytes = slurp("$d/$file");
    ok(defined $bytes && $bytes ne ($c_file // ''), 'a pattern cut to 32 bits gives other bytes');
};

subtest 'arrays shorter than the count: the warning for the count, nothing drawn' => sub {
    my $script = 'Vexlar::metafl("VXMF"); Vexlar::setfil("p.met"); Vexlar::vxlini(); '
        . 'Vexlar::projct("CONF"); Vexlar::grafmp(-10.0, 30.0, -10.0, 10.0, 35.0, 60.0, 35.0, 5.0); '
        . '%s print STDERR "[alive]\n"; Vexlar::endgrf(); Vexlar::vxlfin();';
    my ($with, $without) = (temp_dir(), temp_dir());
    my ($out) = perl_run(['-MVexlar', '-e', sprintf($script, 'Vexlar::shdeur([11, 12], [16], [3, 4], 2);')],
        dir => $with);
    perl_run(['-MVexlar', '-e', sprintf($script, '')], dir => $without);
    like($out, qr/\[alive\]/, 'the script goes on');
    like($out, qr/<<<< Warning 2: Incorrect parameter in shdeur!\s+\(\s*2\)/, "the routine's warning with the count");
    my $drawn = slurp("$with/p.met");
    ok(defined $drawn && $drawn eq (slurp("$without/p.met") // ''), 'nothing drawn');
};

done_testing();
