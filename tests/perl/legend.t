# The legend subs: the legend buffer in a Perl scalar (legini, leglin,
# legend, nxlegn, nylegn), the guard that hands the routines only a buffer
# of the layout the library keeps, legsel without an array, and a legend
# drawn from Perl that equals the same legend from C
# (tests/perl/legend_plot.c) and Python byte for byte.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib $FindBin::Bin;
use VexlarTest qw(run perl_run temp_dir slurp script_languages);

# A script in a child with an open plot on the text metafile; returns what
# the library printed (its messages, on standard output) followed by what
# the script printed on standard error.
sub in_plot {
    my ($script) = @_;
    my ($out) = perl_run(['-MVexlar', '-e',
        'Vexlar::metafl("VXMF"); Vexlar::setfil("p.met"); Vexlar::vxlini(); ' . $script . ' Vexlar::vxlfin();'],
        dir => temp_dir());
    return $out;
}

# Script text that prints the legend scalar $b in hexadecimal.
my $show = 'print STDERR "[", unpack("H*", $b), "]\n";';

sub hex_of { return '[' . join('', map { unpack('H*', $_) } @_) . ']' }

subtest 'legini lays the buffer out, leglin writes lines in place' => sub {
    my $out = in_plot('my $b = ""; Vexlar::legini($b, 3, 10); ' . $show
        . 'Vexlar::leglin($b, "abc", 1); ' . $show
        . 'Vexlar::leglin($b, "abcdefghijk", 2); ' . $show);
    my $empty = hex_of("\0", ' ' x 29, "\0");
    my $abc = hex_of('abc', ' ' x 27);
    like($out, qr/^\Q$empty\E\n\Q$abc\E\n\Q$abc\E$/m,
        '31 bytes: a NUL, 29 blanks and a NUL; then line 1; a line too long leaves the scalar as it was');
    like($out, qr/Warning 16: Too long string for legend line in leglin!   \(abcdefghijk\)/, 'warning 16');
};

subtest 'refused legini' => sub {
    my $out = in_plot('my $b = "x"; Vexlar::legini($b, 0, 10); ' . $show
        . 'Vexlar::legini($b, 81, 2); ' . $show . 'Vexlar::leglin($b, "a", 1);');
    like($out, qr/Warning 2: Incorrect parameter in legini!   \( 0\)\n.*\( 81\)/, 'both refused');
    my $blanks = hex_of(' ' x 162, "\0");
    like($out, qr/^\[00\]\n\Q$blanks\E$/m, 'no lines: a single NUL; 81 lines of 2: 162 blanks and a NUL');
    like($out, qr/Warning 15: No call to legini before in leglin/, 'leglin without an accepted legini');
    $out = in_plot('eval { Vexlar::legini("x", 3, 10) }; print STDERR "[$@]\n"; '
        . 'my $b = " " x 30; Vexlar::leglin($b, "z", 1); ' . $show);
    like($out, qr/\[Modification of a read-only value attempted/, 'a constant dies after the call');
    like($out, qr/^\[7a20/m, 'the library took the legini all the same');
    unlike($out, qr/<<<< Warning/, 'without a warning');
    $out = in_plot('my $b = ""; print STDERR "[", Vexlar::nxlegn($b), " ", Vexlar::nylegn($b), "]\n";');
    like($out, qr/Warning 15.*nxlegn.*\n.*Warning 15.*nylegn/, 'warning 15');
    like($out, qr/^\[0 0\]$/m, 'no legend size before legini');
};

subtest 'the routines get only a buffer of the current layout' => sub {
    my $out = in_plot('my $b = ""; Vexlar::legini($b, 3, 10); my $short = "x" x 5; '
        . 'Vexlar::leglin($short, "abc", 1); print STDERR "[$short]\n"; '
        . 'print STDERR "[", Vexlar::nxlegn($short), "]\n"; '
        . 'my $c = $b; Vexlar::leglin($b, "new", 1); '
        . 'print STDERR "[", unpack("H*", $c), "]\n";');
    like($out, qr/Warning 2: Incorrect parameter in leglin!\n/, 'a shorter string is refused');
    like($out, qr/^\[xxxxx\]\n\[0\]$/m, 'left alone, no size');
    my $empty = hex_of("\0", ' ' x 29, "\0");
    like($out, qr/^\Q$empty\E$/m, 'a copy that shared the string keeps its bytes');
    $out = in_plot('my $b = ""; Vexlar::legini($b, 2, 4); Vexlar::leglin($b, "two", 2); ' . $show
        . 'Vexlar::leglin($b, "one", 1); ' . $show);
    my $two = hex_of("\0", '   ', 'two ', "\0");
    my $both = hex_of('one ', 'two ');
    like($out, qr/^\Q$two\E\n\Q$both\E$/m, 'a line written before line 1 is kept');
};

subtest 'legsel looks at no array for counts below 1' => sub {
    my $out = in_plot('Vexlar::legsel(undef, 0); Vexlar::legsel([], -1); Vexlar::legsel("no array", 0); '
        . 'print STDERR "[alive]\n"; eval { Vexlar::legsel(undef, 1) }; print STDERR "[$@]\n";');
    like($out, qr/\[alive\]/, 'counts 0 and -1 without an array');
    like($out, qr/\[Not an ARRAY reference/, 'a count of 1 needs one');
    unlike($out, qr/<<<< Warning/, 'no warning');
};

# ---- The same legend from C, Perl and Python ----

my $perl_script = <<'END';
my ($device, $file) = @ARGV;
my @x = map { $_ * 0.5 } 0 .. 20;
my @y1 = map { sin($_) } @x;
my @y2 = map { cos($_) } @x;
my @y3 = map { 0.1 * $_ - 0.5 } @x;
Vexlar::metafl($device);
Vexlar::setfil($file);
Vexlar::vxlini();
my $b = '';
Vexlar::legini($b, 3, 16);
Vexlar::leglin($b, 'sine', 1);
Vexlar::leglin($b, 'cosine', 2);
Vexlar::leglin($b, 'line', 3);
Vexlar::legtit('Curves');
Vexlar::shield('LEGE', 'ON');
Vexlar::graf(0.0, 10.0, 0.0, 2.0, -1.0, 1.0, -1.0, 0.5);
Vexlar::curve(\@x, \@y1, 21);
Vexlar::curve(\@x, \@y2, 21);
Vexlar::curve(\@x, \@y3, 21);
Vexlar::legend($b, 7);
print STDERR Vexlar::nxlegn($b), ' ', Vexlar::nylegn($b), "\n";
Vexlar::endgrf();
Vexlar::vxlfin();
END

my $python_script = <<'END';
import math, sys
import vexlar
device, path = sys.argv[1], sys.argv[2]
x = [i * 0.5 for i in range(21)]
y1 = [math.sin(v) for v in x]
y2 = [math.cos(v) for v in x]
y3 = [0.1 * v - 0.5 for v in x]
vexlar.metafl(device)
vexlar.setfil(path)
vexlar.vxlini()
vexlar.legini("", 3, 16)
vexlar.leglin("", "sine", 1)
vexlar.leglin("", "cosine", 2)
vexlar.leglin("", "line", 3)
vexlar.legtit("Curves")
vexlar.shield("LEGE", "ON")
vexlar.graf(0.0, 10.0, 0.0, 2.0, -1.0, 1.0, -1.0, 0.5)
vexlar.curve(x, y1, 21)
vexlar.curve(x, y2, 21)
vexlar.curve(x, y3, 21)
vexlar.legend("", 7)
sys.stderr.write("%d %d\n" % (vexlar.nxlegn(""), vexlar.nylegn("")))
vexlar.endgrf()
vexlar.vxlfin()
END

my @languages = script_languages($perl_script, $python_script);

for my $device (qw(VXMF PS PDF PNG)) {
    subtest "the legend on $device" => sub {
        my $file = 'legend.' . lc $device;
        my $c_dir = temp_dir();
        my ($c_out, $c_err, $c_status) = run([$ENV{VEXLAR_C_LEGEND}, $device, $file], dir => $c_dir);
        is($c_status, 0, 'the C program ran');
        like($c_err, qr/^\d+ \d+$/m, 'C measured the legend');
        my $c_file = slurp("$c_dir/$file");
        ok(defined $c_file && length $c_file > 100, 'C wrote the plot');
        for my $lang (@languages) {
            my ($name, $command) = @$lang;
            my $d = temp_dir();
            my ($out, $err, $status) = run($command->($device, $file), dir => $d);
            is($status, 0, "$name ran") or diag($err);
            is($err, $c_err, "$name measured the legend as C did");
            is($out, $c_out, "$name printed the same protocol");
            my $bytes = slurp("$d/$file");
            ok(defined $bytes && $bytes eq ($c_file // ''), "$name wrote the same bytes as C");
        }
    };
}

done_testing();
