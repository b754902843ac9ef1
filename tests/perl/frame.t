# The scalar frame: conversions of the arguments, results, outputs written
# back into the caller's variables, and errors that stay Perl errors.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib $FindBin::Bin;
use VexlarTest qw(temp_dir perl_run);
use Vexlar;

# The library writes its messages to the process's standard output; keep
# them out of the test protocol (Test::More has its own copy of STDOUT).
my $dir = temp_dir();
open(STDOUT, '>', "$dir/library-output") or die;

subtest 'int arguments: truncated toward zero (beyond the int range: integer_arguments.t)' => sub {
    my @cases = (
        [3.9, '3'], [-3.9, '-3'], [-2147483647, '-2147483647'],
        [undef, '0'], ['12abc', '12'],
    );
    for my $c (@cases) {
        my @warned;
        local $SIG{__WARN__} = sub { push @warned, @_ };
        is(Vexlar::intcha($c->[0]), $c->[1], 'intcha(' . ($c->[0] // 'undef') . ')');
        ok(@warned, '... with a Perl warning') if !defined $c->[0] || $c->[0] eq '12abc';
    }
};

subtest 'short arguments: the low 16 bits, signed; short results sign-extended' => sub {
    is(Vexlar::bitsi2(4, 4660, 0, 0, 4), 256, 'the top four bits of 0x1234 moved down');
    is(Vexlar::bitsi2(16, 70000, 0, 0, 0), 4464, '70000 passes as its low 16 bits');
    is(Vexlar::bitsi2(16, 40000, 0, 0, 0), -25536, 'a result above 32767 comes back negative');
    is(Vexlar::bitsi4(32, -5, 0, 0, 0), -5, 'bitsi4 passes and returns 32-bit ints');
};

subtest 'double and string arguments' => sub {
    is(Vexlar::fcha(3.14159, 2), '3.14', 'fcha(3.14159, 2)');
    is(Vexlar::fcha('2.5e1', 1), '25.0', 'a numeric string converts');
    my $plot = temp_dir();
    my ($out) = perl_run(['-MVexlar', '-e',
        'Vexlar::metafl("PNG"); Vexlar::setfil(2.5); Vexlar::vxlini(); '
        . 'print STDERR "[", Vexlar::getfil(), "]\n"; Vexlar::vxlfin()'], dir => $plot);
    like($out, qr/\[2\.5\]/, 'a number passes as its text');
};

subtest 'results' => sub {
    my @list = Vexlar::getplv();
    is_deeply(\@list, [2], 'a result sub yields one value in list context');
    my $none = Vexlar::complx();
    ok(!defined $none, 'a sub without result yields undef in scalar context');
    my @empty = Vexlar::complx();
    is(scalar @empty, 0, '... and an empty list in list context');
    is(Vexlar::getver(), 11.5, 'getver');
    ok(!defined Vexlar::getmfl(), 'a null string result (getmfl before vxlini) is undef');
};

subtest 'outputs are written back' => sub {
    my ($w, $h) = (99, 99);
    my $type = Vexlar::filsiz($0, $w, $h);
    is($type, 0, 'filsiz of a file that is no raster');
    is_deeply([$w, $h], [0, 0], 'both outputs overwritten');

    my ($fw, $fh);
    {
        my @warned;
        local $SIG{__WARN__} = sub { push @warned, @_ };
        Vexlar::filsiz($0, $fw, $fh);
        is_deeply([$fw, $fh], [0, 0], 'fresh variables are filled');
        ok(@warned >= 2, 'Perl warns about the undefined outputs it converts');
    }

    my @stored;
    tie my $tied, 'Recorder', \@stored;
    Vexlar::filsiz($0, $tied, $h);
    is_deeply(\@stored, [0], 'a tied output sees the store (set-magic)');

    my @a = (5, 5);
    Vexlar::filsiz($0, $a[0], $a[1]);
    is_deeply(\@a, [0, 0], 'array elements serve as outputs');

    my ($out) = perl_run(['-MVexlar', '-e',
        'Vexlar::metafl("PNG"); Vexlar::setfil("p.png"); Vexlar::vxlini(); my ($w, $h); '
        . 'Vexlar::getpag($w, $h); print STDERR "[$w $h]\n"; Vexlar::vxlfin()'], dir => temp_dir());
    like($out, qr/\[2970 2100\]/, 'getpag gives the default page');
    eval { Vexlar::getpag(1, 2) };
    like($@, qr/^Modification of a read-only value attempted/, 'getpag into literals croaks');
};

subtest 'a read-only output croaks after the routine has run' => sub {
    my $w = 99;
    eval { Vexlar::filsiz($0, $w, 5); 1 } and fail('no error');
    like($@, qr/^Modification of a read-only value attempted at /, 'Perl\'s read-only error');
    is($w, 0, 'the output before it was stored');
    eval { no warnings 'uninitialized'; Vexlar::filsiz($0, undef, $w) };
    like($@, qr/^Modification of a read-only value attempted/, 'undef itself is read-only');
    my $r = eval { Vexlar::sortr1([3, 1, 2], 3, 'A'); 1 };
    ok($r, 'an anonymous array is writable');
    my @ro = (3, 1, 2);
    Internals::SvREADONLY(@ro, 1);
    eval { Vexlar::sortr1(\@ro, 3, 'A') };
    like($@, qr/^Modification of a read-only value attempted/, 'a read-only array croaks on write-back');
};

subtest 'a dying argument stops the call before the library runs' => sub {
    tie my $n, 'Dying';
    my @a = (3, 1, 2);
    eval { Vexlar::sortr1(\@a, $n, 'A') };
    like($@, qr/^FETCH died/, 'the error of the argument');
    is_deeply(\@a, [3, 1, 2], 'the routine did not run');
    tie my @bad, 'DyingArray', 3;
    eval { Vexlar::sortr2(\@a, \@bad, 3, 'A') };
    like($@, qr/^FETCH died/, 'an element that dies in the converter');
    is_deeply(\@a, [3, 1, 2], 'the routine did not run');
    eval { Vexlar::sortr1(\@a, 3, 'A') };
    is_deeply(\@a, [1, 2, 3], 'the next call works');
};

done_testing();

package Recorder;
sub TIESCALAR { my ($class, $log) = @_; return bless {log => $log}, $class }
sub FETCH { return 7 }
sub STORE { push @{ $_[0]{log} }, $_[1] }

package Dying;
sub TIESCALAR { return bless {}, shift }
sub FETCH { die "FETCH died\n" }

package DyingArray;
sub TIEARRAY { my ($class, $n) = @_; return bless {n => $n}, $class }
sub FETCHSIZE { return $_[0]{n} }
sub FETCH { die "FETCH died\n" if $_[1] == 1; return 1 }
