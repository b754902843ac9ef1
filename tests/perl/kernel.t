# Hand-written subs of kernel routines: vxlini, unit, freeptr, and those
# that wait for their routine (getuni, upstr) once it is built.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib $FindBin::Bin;
use VexlarTest qw(temp_dir perl_run);
use Vexlar;

my $dir = temp_dir();
open(STDOUT, '>', "$dir/library-output") or die;

# Runs a script with the module in a child; returns its output (the
# library's messages included).
sub child { my ($script) = @_; my ($out) = perl_run(['-MVexlar', '-e', $script], dir => temp_dir()); return $out }

subtest 'unit: 0 switches messages off, anything else sends them to standard output' => sub {
    # setfil inside a plot: a level warning that the message switch governs.
    my $plot = sub {
        return child('Vexlar::metafl("PNG"); Vexlar::setfil("u.png"); Vexlar::vxlini(); '
            . "$_[0] Vexlar::setfil('v.png'); Vexlar::vxlfin()");
    };
    my $warning = qr/Warning 3: Incorrect level in setfil/;
    like($plot->(''), $warning, 'messages are on in a plot');
    unlike($plot->('Vexlar::unit(0);'), $warning, 'unit(0)');
    like($plot->('Vexlar::unit(0); Vexlar::unit(6);'), $warning, 'unit(6)');
    like($plot->('Vexlar::unit(0); Vexlar::unit(-1);'), $warning, 'unit(-1)');
};

subtest 'vxlini opens a plot' => sub {
    my $out = child('Vexlar::metafl("PNG"); Vexlar::setfil("a.png"); print STDERR Vexlar::getlev(); '
        . 'Vexlar::vxlini(); print STDERR Vexlar::getlev(); Vexlar::vxlini(); print STDERR Vexlar::getlev(); '
        . 'Vexlar::vxlfin(); print STDERR Vexlar::getlev(), "\n"');
    like($out, qr/^0110$/m, 'level 0, 1, still 1 after a refused vxlini, 0 after vxlfin');
};

subtest 'freeptr releases only blocks that the module handed out' => sub {
    my @warned;
    local $SIG{__WARN__} = sub { push @warned, @_ };
    my $text = 'a string of Perl' x 4;
    my $address = unpack('J', pack('p', $text));
    for my $arg ($text, $address, "$address", 12345, -1, 1.5, [1]) {
        @warned = ();
        Vexlar::freeptr($arg);
        like("@warned", qr/^Vexlar::freeptr: not a block that Vexlar handed out, nothing freed at /,
            'refused with a warning');
    }
    is($text, 'a string of Perl' x 4, 'the string and its buffer are untouched');
    @warned = ();
    Vexlar::freeptr(undef);
    is(scalar @warned, 0, 'undef (no block) is ignored silently');
    {
        no warnings 'misc';
        Vexlar::freeptr($address);
    }
    is(scalar @warned, 0, 'no warning without the misc category');
};

subtest 'setcbk registers a projection sub by name' => sub {
    my $out = child('sub proj { return ($_[0] * 2, $_[1] * 3) } Vexlar::setcbk("main::proj", "MYPR"); '
        . 'Vexlar::setcbk("main::proj", "mypr"); print STDERR "[ok]"');
    like($out, qr/\[ok\]/, 'upper- and lower-case keyword');
    unlike($out, qr/Warning/, 'no warning');
    $out = child('Vexlar::setcbk("main::proj", "MYPX"); print STDERR "[done]"');
    like($out, qr/Warning 2: Incorrect parameter in setcbk.*\[done\]/s, 'another keyword: warning 2');
    eval { Vexlar::setcbk("main::proj") };
    like($@, qr/^Usage: Vexlar::setcbk\(s1, s2\)/, 'usage');
};

subtest 'getuni' => sub {
    like(child('print STDERR "[", Vexlar::getuni(), "]"'), qr/\[0\]/, '0 before vxlini');
    like(child('Vexlar::metafl("PNG"); Vexlar::setfil("g.png"); Vexlar::vxlini(); print STDERR "[", Vexlar::getuni(), "]"; '
        . 'Vexlar::unit(6); print STDERR "[", Vexlar::getuni(), "]"; Vexlar::vxlfin()'),
        qr/\[0\]\[6\]/, '0 after vxlini with no stream set, 6 after unit(6)');
};

subtest 'upstr' => sub {
    my $s = 'x1y-z';
    Vexlar::upstr($s);
    is($s, 'X1Y-Z', 'letters upper-cased in the variable');
    my $n = 12;
    Vexlar::upstr($n);
    is($n, '12', 'a number becomes its text');
    eval { Vexlar::upstr('literal') };
    like($@, qr/^Modification of a read-only value attempted/, 'a literal croaks');
    # Strings that share their buffer: a copy (copy-on-write) and the keys
    # of a hash (shared with the hash's own key table).
    my $shared = 'abc';
    my $copy = $shared;
    Vexlar::upstr($copy);
    is($copy, 'ABC', 'the copy is upper-cased');
    is($shared, 'abc', 'the string it shared its buffer with stays');
    my %hash = (key => 1);
    for my $k (keys %hash) { Vexlar::upstr($k); is($k, 'KEY', 'a hash key copy') }
    ok(exists $hash{key} && !exists $hash{KEY}, 'the hash keeps its key');
    # Characters beyond ASCII stay characters.
    my $wide = "\x{e4}b\x{263a}";
    Vexlar::upstr($wide);
    is($wide, "\x{e4}B\x{263a}", 'wide characters kept, letters a..z upper-cased');
};

subtest 'alphabet settings and their results' => sub {
    my $out = child('Vexlar::metafl("VXMF"); Vexlar::setfil("a.met"); Vexlar::vxlini(); '
        . 'Vexlar::basalf("GREE"); Vexlar::smxalf("STAN", "<", ">", 3); Vexlar::newmix(); '
        . 'my ($in, $out) = ("x", "x"); my $slot = Vexlar::gmxalf("STAN", $in, $out); '
        . 'print STDERR join("|", Vexlar::getalf(), $slot, $in, $out, Vexlar::getmix("EXP"), Vexlar::getmix("TEX")), "\n"; '
        . 'Vexlar::vxlfin()');
    like($out, qr/^GREEK\|3\|<\|>\|\^\|\\$/m, 'getalf, gmxalf with its outputs, getmix');
};

done_testing();
