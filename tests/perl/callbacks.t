# Callbacks: a Perl sub named by the script serves as a library callback,
# and an error inside it reaches the script only after the library routine
# has returned.  No built routine calls the projection yet, so the
# trampoline is called as the library calls it, through VexlarProbe (which
# holds its own copy of the glue, registered through its own setcbk).
use strict;
use warnings;
use Test::More;
use FindBin;
use lib $FindBin::Bin, $ENV{VEXLAR_PERL_PROBE};
use VexlarTest qw(temp_dir perl_run);
use Vexlar;
use VexlarProbe;
use Math::BigFloat;

my $dir = temp_dir();
open(STDOUT, '>', "$dir/library-output") or die;

sub double_x { $_[0] *= 2 }
sub shift_y { $_[1] = $_[1] + 0.5 }
sub nothing { return 99 }
# A name longer than a short string's inline buffer: were the die to leave
# through the trampoline, its copy of the name would leak.
sub projection_that_always_dies { die "projection failed\n" }
sub dies_with_object { die {code => 7} }
sub nested { $_[0] = Vexlar::intcha(41) + 1 }
sub bad_number { $_[0] = Explosive->new }
sub numeric_text { $_[0] = '2.5'; $_[1] = " 1e1\n" }
sub big_numbers { $_[0] = Math::BigFloat->new('0.25'); $_[1] = Math::BigInt->new(7) }
sub not_numbers { $_[0] = '3abc'; $_[1] = undef }
sub references { $_[0] = [1]; $_[1] = {} }

subtest 'the projection sub changes the point through its arguments' => sub {
    my @cases = (
        ['double_x', [3, 4], [6, 4]],
        ['shift_y', [3, 4], [3, 4.5]],
        ['nothing', [3, 4], [3, 4], 'a sub that assigns nothing leaves the point'],
        ['nested', [3, 4], [42, 4], 'the sub may call the module itself'],
        ['main::double_x', [1.5, 0], [3, 0], 'a qualified name'],
        ['numeric_text', [5, 4], [2.5, 10], 'strings that Perl reads as numbers'],
        ['big_numbers', [5, 4], [0.25, 7], 'objects whose numeric value is a number'],
        ['not_numbers', [5, 4], [5, 4], 'text and undef are no numbers: the point stays'],
        ['references', [5, 4], [5, 4], 'references are no numbers'],
    );
    for my $c (@cases) {
        my ($name, $in, $want, $what) = @$c;
        VexlarProbe::setcbk($name, 'MYPR');
        is_deeply([VexlarProbe::project(@$in)], $want, $what // $name);
    }
};

subtest 'a refused keyword still replaces the name' => sub {
    my ($out) = perl_run(['-MVexlar', '-e', 'Vexlar::setcbk("f", "XXXX")'], dir => temp_dir());
    like($out, qr/Warning/, 'the library warns about the keyword');
    VexlarProbe::setcbk('double_x', 'MYPR');
    VexlarProbe::setcbk('shift_y', 'XXXX');
    is_deeply([VexlarProbe::project(3, 4)], [3, 4.5], 'the registered trampoline calls the new name');
};

subtest 'errors in the sub come out after the library call' => sub {
    VexlarProbe::setcbk('projection_that_always_dies', 'MYPR');
    my @r = eval { VexlarProbe::project(3, 4) };
    is($@, "projection failed\n", 'the die of the sub');
    is(scalar @r, 0, 'the call returned nothing');
    VexlarProbe::setcbk('double_x', 'MYPR');
    is_deeply([VexlarProbe::project(3, 4)], [6, 4], 'the next call is clean');

    VexlarProbe::setcbk('dies_with_object', 'MYPR');
    eval { VexlarProbe::project(3, 4) };
    is_deeply($@, {code => 7}, 'an exception object arrives as it was thrown');

    VexlarProbe::setcbk('no_such_sub', 'MYPR');
    eval { VexlarProbe::project(3, 4) };
    like($@, qr/^Undefined subroutine &main::no_such_sub called/, 'a name that names no sub');

    VexlarProbe::setcbk('bad_number', 'MYPR');
    eval { VexlarProbe::project(3, 4) };
    like($@, qr/^numification failed/, 'a value that dies when it is read back');
};

subtest 'Vexlar::setcbk registers with the library' => sub {
    my ($out, $status) = perl_run(['-MVexlar', '-e',
        'sub p { $_[0] = 1 } Vexlar::setcbk("p", "MYPR"); print STDERR "done\n"'], dir => temp_dir());
    is($status, 0, 'no error');
    unlike($out, qr/Warning/, 'no warning');
};

done_testing();

package Explosive;
use overload '0+' => sub { die "numification failed\n" }, fallback => 1;
sub new { return bless {}, shift }
