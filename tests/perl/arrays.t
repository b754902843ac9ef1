# Arrays: the converters (directly, through the test-only VexlarProbe, and
# through the wrappers that use them) and the subs that fill referenced
# arrays themselves.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib $FindBin::Bin, $ENV{VEXLAR_PERL_PROBE};
use VexlarTest qw(perl_run temp_dir slurp);
use Vexlar;
use VexlarProbe;

my $dir = temp_dir();
open(STDOUT, '>', "$dir/library-output") or die;

subtest 'flat input' => sub {
    my @cases = (
        ['to_float', [[1, 2, 3], 2], [1, 2], 'n below the length: the first n'],
        ['to_float', [[1, 2, 3], 4], undef, 'n beyond the length: no copy'],
        ['to_float', [[1, 2, 3], 0], [], 'n 0: an empty copy, not none'],
        ['to_float', [[], 0], [], 'an empty array with n 0'],
        ['to_int', [[2.9, -2.9, '7'], 3], [2, -2, 7], 'ints truncate towards zero'],
        ['to_int', [[2**32 + 5, -1], 2], [5, -1], 'ints keep their low 32 bits'],
        ['to_long', [[2**40, -2**40], 2], [2**40, -2**40], 'longs keep all 64'],
    );
    for my $c (@cases) {
        my ($fn, $args, $want, $what) = @$c;
        no strict 'refs';
        is_deeply(&{"VexlarProbe::$fn"}(@$args), $want, "$fn: $what");
    }
    my @sparse;
    $sparse[2] = 5;
    is_deeply(VexlarProbe::to_float(\@sparse, 3), [0, 0, 5], 'a hole counts as 0');
    tie my @tied, 'Counted', 4;
    is_deeply(VexlarProbe::to_float(\@tied, 3), [0, 10, 20], 'a tied array is read by FETCH');
};

subtest 'matrix input' => sub {
    my @six = (1 .. 6);
    my @cases = (
        ['matrix_float', [[1 .. 6], 2, 3], \@six, 'flat'],
        ['matrix_float', [[[1, 2, 3], [4, 5, 6]], 2, 3], \@six, 'nested'],
        ['matrix_float', [[1 .. 7], 2, 3], \@six, 'a longer flat array: the first six'],
        ['matrix_float', [[[1, 2, 3, 9], [4, 5, 6, 9], 9], 2, 3], \@six, 'nested rows longer than ny'],
        ['matrix_float', [[[1, 2, 3], [4, 5]], 2, 3], undef, 'a nested row too short: no copy'],
        ['matrix_float', [[[1, 2, 3], 4], 2, 3], undef, 'a row that is no array: no copy'],
        ['matrix_float', [[[1, 2, 3]], 2, 3], undef, 'too few rows: no copy'],
        ['matrix_int', [[[1.5, 2, 3], [4, 5, -6.5]], 2, 3], [1, 2, 3, 4, 5, -6], 'nested ints'],
        ['matrix_float', [[], 0, 5], [], 'an empty matrix'],
        ['matrix3_float', [[1 .. 8], 2, 2, 2], [1 .. 8], '3D flat'],
        ['matrix3_float', [[[[1, 2], [3, 4]], [[5, 6], [7, 8]]], 2, 2, 2], [1 .. 8], '3D nested'],
        ['matrix3_float', [[[[1, 2], [3, 4]], [[5, 6], 7]], 2, 2, 2], undef, '3D with a bad row'],
    );
    for my $c (@cases) {
        my ($fn, $args, $want, $what) = @$c;
        no strict 'refs';
        is_deeply(&{"VexlarProbe::$fn"}(@$args), $want, "$fn: $what");
    }
};

subtest 'output' => sub {
    my @five = (9, 9, 9, 9, 9);
    VexlarProbe::store_int([1, 2], \@five, 2);
    is_deeply(\@five, [1, 2, 9, 9, 9], 'n 2 into five elements: the rest stays');
    my @grow = (9);
    VexlarProbe::store_float([0.5, 1.5, 2.5], \@grow, 3);
    is_deeply(\@grow, [0.5, 1.5, 2.5], 'the array grows to n');
    for my $n (0, -3) {
        my @keep = (9);
        VexlarProbe::store_float([1], \@keep, $n);
        is_deeply(\@keep, [9], "n $n stores nothing");
    }
    my @flat;
    VexlarProbe::store_float_matrix([1 .. 6], \@flat, 2, 3);
    is_deeply(\@flat, [1 .. 6], 'a matrix into an empty array: flat');
    my @rows = ([9, 9, 9, 9], []);
    VexlarProbe::store_int_matrix([1 .. 6], \@rows, 2, 3);
    is_deeply(\@rows, [[1, 2, 3, 9], [4, 5, 6]], 'into two row references: each row, the rest stays');
    my @column = (7, 8);
    VexlarProbe::store_float_matrix([1, 2], \@column, 2, 1);
    is_deeply(\@column, [1, 2], 'into nx numbers (ny 1): flat');
    my @log;
    tie my @tied, 'Logged', \@log;
    VexlarProbe::store_int([4, 5], \@tied, 2);
    is_deeply(\@log, ['0=4', '1=5'], 'a tied array sees STORE');
    my @ro = (1, 2);
    Internals::SvREADONLY(@ro, 1);
    eval { VexlarProbe::store_int([4, 5], \@ro, 2) };
    like($@, qr/^Modification of a read-only value attempted/, 'a read-only array croaks');
};

subtest 'counts and references' => sub {
    eval { VexlarProbe::to_float([1], -1) };
    like($@, qr/^Vexlar: negative count -1 at /, 'a negative count croaks');
    eval { VexlarProbe::matrix_float([1], -2, 3) };
    like($@, qr/^Vexlar: negative count -2 at /, 'a negative matrix side croaks');
    my @a = (2, 1);
    eval { Vexlar::sortr1(\@a, -1, 'A') };
    like($@, qr/^Vexlar: negative count -1 at /, 'through a wrapper');
    for my $bad (5, 'text', {}, \5, undef) {
        no warnings 'uninitialized';
        eval { Vexlar::sortr1($bad, 1, 'A') };
        like($@, qr/^Not an ARRAY reference at /, 'no array reference: ' . ($bad // 'undef'));
    }
};

subtest 'wrappers: arrays written back, short arrays skipped' => sub {
    my @x = (3, 1, 2, 0);
    Vexlar::sortr1(\@x, 3, 'A');
    is_deeply(\@x, [1, 2, 3, 0], 'sortr1 sorts the first n, the rest stays');
    Vexlar::sortr1(\@x, 5, 'A');
    is_deeply(\@x, [1, 2, 3, 0], 'an array shorter than n: nothing happens');
    my @y = (30, 10, 20);
    my @short = (1, 2);
    Vexlar::sortr2(\@y, \@short, 3, 'A');
    is_deeply([\@y, \@short], [[30, 10, 20], [1, 2]], 'one short array skips the call');
    my @p = (1, 2, 3);
    Vexlar::sortr2(\@y, \@p, 3, 'D');
    is_deeply([\@y, \@p], [[30, 20, 10], [1, 3, 2]], 'sortr2 moves the pairs');
    my @w = (1, 256, -1);
    Vexlar::swapi4(\@w, 3);
    is_deeply(\@w, [16777216, 65536, -1], 'swapi4');
};

subtest 'swapi2' => sub {
    my @a = (1, 255, 256, -1, 65536, 32767);
    Vexlar::swapi2(\@a, 6);
    is_deeply(\@a, [256, -256, 1, -1, 0, -129], 'bytes swapped, values signed 16-bit');
    @a = (1, 255, 256, -1);
    Vexlar::swapi2(\@a, 2);
    is_deeply(\@a, [256, -256, 256, -1], 'only the first n change');
    for my $n (0, -1, 5) {
        @a = (1, 255, 256, -1);
        Vexlar::swapi2(\@a, $n);
        is_deeply(\@a, [1, 255, 256, -1], "n $n changes nothing");
    }
};

subtest 'utfint and intutf' => sub {
    my @codes = (0) x 5;
    is(Vexlar::utfint("H\xc3\xa4", \@codes, 5), 2, 'utfint counts the code points');
    is_deeply(\@codes, [72, 228, 0, 0, 0], 'and stores them from index 0');
    @codes = (9, 9);
    is(Vexlar::utfint('abc', \@codes, 2), -2, 'more code points than nray: -2');
    is_deeply(\@codes, [9, 9], 'the array unchanged');
    @codes = (9, 9, 9);
    is(Vexlar::utfint('a  ', \@codes, 3), 1, 'trailing blanks are not counted');
    is_deeply(\@codes, [97, 9, 9], 'only element 0 changes');
    is(Vexlar::utfint("\xff", \@codes, 3), -1, 'a malformed text: -1');
    my @grow;
    is(Vexlar::utfint('xy', \@grow, 2), 2, 'into an empty array');
    is_deeply(\@grow, [120, 121], 'it grows');
    is(Vexlar::utfint('x', \@grow, -1), -2, 'a negative nray: the routine refuses');

    my $s = 'keep';
    is(Vexlar::intutf([72, 228], 2, $s, 10), 3, 'intutf returns the bytes');
    is($s, "H\xc3\xa4", 'and stores exactly those bytes');
    $s = 'keep';
    is(Vexlar::intutf([72, 228], 2, $s, 3), -1, 'three bytes and the zero do not fit in 3');
    is($s, 'keep', 'the variable keeps its value');
    is(Vexlar::intutf([72], 2, $s, 10), 0, 'fewer code points than nray: not called');
    is($s, 'keep', 'the variable keeps its value');
    is(Vexlar::intutf([0x10348, 65, 32], 3, $s, 10), 6, 'a four-byte code point');
    is($s, "\xf0\x90\x8d\x88A ", 'its bytes');
    eval { Vexlar::intutf([65], 1, 'literal', 10) };
    like($@, qr/^Modification of a read-only value attempted/, 'a literal for the text croaks');
};

subtest 'readfl' => sub {
    my $file = "$dir/bytes.bin";
    is(Vexlar::openfl($file, 7, 1), 0, 'openfl for writing');
    my $bytes = join('', map { chr } 0, 1, 127, 128, 255);
    is(Vexlar::writfl(7, $bytes, 5), 5, 'writfl');
    is(Vexlar::closfl(7), 0, 'closfl');
    is(slurp($file), $bytes, 'the file holds the bytes');

    is(Vexlar::openfl($file, 7, 0), 0, 'openfl for reading');
    my @a = (-1) x 8;
    is(Vexlar::readfl(7, \@a, 3), 3, 'readfl of three bytes');
    is_deeply(\@a, [0, 1, 127, -1, -1, -1, -1, -1], 'stored from index 0, the rest stays');
    is(Vexlar::readfl(7, \@a, 6), 2, 'a read past the end gives what is left');
    is_deeply([@a[0 .. 2]], [128, 255, 127], 'byte 0xFF comes back as 255');
    is(Vexlar::readfl(7, \@a, 4), 0, 'at the end: 0');
    is_deeply([@a[0 .. 2]], [128, 255, 127], 'the array unchanged');
    is(Vexlar::readfl(7, \@a, -1), -1, 'a negative count: the routine refuses');
    is(Vexlar::closfl(7), 0, 'closfl');
    is(Vexlar::readfl(100, \@a, 2), -1, 'a unit outside 0..99: -1');
    is_deeply([@a[0 .. 2]], [128, 255, 127], 'the array unchanged');
};

subtest 'arrays shorter than their count: the routine\'s warning, nothing drawn' => sub {
    # Each call draws into one file beside the same plot without it; the
    # library's warning 2 names the routine and the count the array lacks.
    my @cases = (
        ['curve', 500, 'Vexlar::curve([1 .. 100], [1 .. 100], 500)'],
        ['curve', 3, 'Vexlar::curve([10, 20, 30], [1, 2], 3)'],
        ['areaf', 4, 'Vexlar::areaf([10, 50, 90], [10, 90, 10], 4)'],
        ['conmat', 4, 'Vexlar::conmat([[1, 2], [3]], 2, 2, 1.5)'],
        ['linfit', 5, 'my ($a, $b, $r); Vexlar::linfit([1, 2, 3], [1, 2, 3], 5, $a, $b, $r, "NONE")'],
    );
    my $script = <<'PERL';
use strict; use warnings; use Vexlar;
sub plot {
    my ($file, $call) = @_;
    Vexlar::metafl('VXMF'); Vexlar::setfil($file); Vexlar::filmod('DELETE'); Vexlar::vxlini();
    Vexlar::errmod('PROT', 'OFF');
    Vexlar::graf(0, 100, 0, 10, 0, 100, 0, 10);
    eval $call if defined $call;
    die $@ if $@;
    Vexlar::endgrf(); Vexlar::vxlfin();
    open(my $f, '<:raw', $file) or die; local $/; return <$f>;
}
for my $i (0 .. $#ARGV) {
    my $same = plot("with$i.met", $ARGV[$i]) eq plot("without$i.met", undef);
    print "case $i ", ($same ? 'draws nothing' : 'draws'), "\n";
}
PERL
    my $full = 'Vexlar::curve([1 .. 100], [1 .. 100], 100)';
    my ($out, $status) = perl_run(['-e', $script, (map { $_->[2] } @cases), $full], dir => temp_dir());
    is($status, 0, 'the script goes on') or diag($out);
    like($out, qr/^case ${\ scalar @cases} draws$/m, 'the full arrays draw');
    for my $i (0 .. $#cases) {
        my ($name, $count, $call) = @{ $cases[$i] };
        like($out, qr/^case $i draws nothing$/m, "$call: nothing drawn");
        like($out, qr/<<<< Warning 2: Incorrect parameter in $name!\s+\(\s*$count\)/, "$call: the warning");
    }
};

done_testing();

package Counted;
sub TIEARRAY { my ($class, $n) = @_; return bless {n => $n}, $class }
sub FETCHSIZE { return $_[0]{n} }
sub FETCH { return 10 * $_[1] }

package Logged;
sub TIEARRAY { my ($class, $log) = @_; return bless {log => $log, n => 0}, $class }
sub FETCHSIZE { return $_[0]{n} }
sub STORESIZE { $_[0]{n} = $_[1] }
sub EXTEND { }
sub STORE { push @{ $_[0]{log} }, "$_[1]=$_[2]"; $_[0]{n} = $_[1] + 1 if $_[1] >= $_[0]{n} }
sub FETCH { return 0 }
