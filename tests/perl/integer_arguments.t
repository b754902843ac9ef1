# Integer arguments take the values of a C int only: a number beyond that
# range, an infinity or NaN makes the sub die, naming itself and the
# argument, before anything is converted or called; it never reaches the
# routine as some other value.  Every integer argument of every sub, made
# from the binding table or written by hand, is read that way.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib $FindBin::Bin;
use VexlarTest qw(temp_dir rows header_params);
use Vexlar;

my $dir = temp_dir();
open(STDOUT, '>', "$dir/library-output") or die;

my $range = 'not an integer in the range of a C int \(-2147483648 to 2147483647\)';

subtest 'the edges of the range pass, values beyond them die' => sub {
    my @pass = (
        [2147483647, '2147483647'], [-2147483648, '-2147483648'], [2147483647.9, '2147483647'],
        [-2147483648.9, '-2147483648'], ['-2147483648', '-2147483648'], [Number->new(-7.5), '-7'],
    );
    is(Vexlar::intcha($_->[0]), $_->[1], "intcha($_->[0])") for @pass;

    my $inf = 9**9**9;
    my @refused = (
        [2**32 + 7, '4294967303', 'once taken as 7'],
        [2147483648, '2147483648'], [-2147483649, '-2147483649'],
        [2**63, '9.22337203685478e+18'], [18446744073709551615, '18446744073709551615'],
        [1e300, '1e+300'], [$inf, 'Inf', 'once taken as -1'], [-$inf, '-Inf'], [$inf - $inf, 'NaN'],
        ['4294967303', '4294967303', 'a string'], [Number->new(2**40), '1099511627776', 'an overloaded number'],
    );
    for my $c (@refused) {
        my ($value, $shown, $what) = @$c;
        my $r = eval { Vexlar::intcha($value) };
        like($@, qr/^Vexlar::intcha: n is \Q$shown\E, $range/, $what // "intcha($shown)");
        ok(!defined $r, '... and returns nothing');
    }
};

subtest 'a count beyond the range is refused as such, not as a negative count' => sub {
    eval { Vexlar::curve([1, 2], [1, 2], 2**31) };
    like($@, qr/^Vexlar::curve: n is 2147483648, $range/);
    my @cases = (
        [sub { Vexlar::bitsi2(16, 2**32 + 70000, 0, 0, 0) }, 'bitsi2: source is 4295037296', 'a short'],
        [sub { Vexlar::shdpat(2**33) }, 'shdpat: n is 8589934592', 'a long pattern'],
        [sub { Vexlar::legini(my $b = '', 2**31, 10) }, 'legini: nlin is 2147483648', 'a hand-written sub'],
    );
    for my $c (@cases) {
        eval { $c->[0]->() };
        like($@, qr/^Vexlar::\Q$c->[1]\E, $range/, $c->[2]);
    }
    is(Vexlar::bitsi2(16, 70000, 0, 0, 0), 4464, 'a short inside the int range keeps its low 16 bits');
};

# One argument of each kind that is valid enough to be read: the sub dies
# at the integer under test, before it calls its routine.
sub stand_in {
    my ($type, $tok) = @_;
    return [] if $tok =~ /^(?:arr|io:|out:|aref)/;
    return 'nothing' if $tok eq 'cb';
    return $type =~ /char/ ? 'x' : 0;
}

sub is_integer {
    my ($type, $tok) = @_;
    return 1 if $tok eq 'stream';    # unit takes 0 or a unit number
    return $type =~ /^(?:int|short|long)$/ ? 1 : 0 if $tok eq 'in' || $tok eq 'count';
    return $type =~ /^(?:int|short|long)\*$/ ? 1 : 0 if $tok eq 'io';
    return 0;
}

subtest 'every integer argument of every sub' => sub {
    my %header = header_params();
    my (@checked, @wrong);
    for my $row (rows()) {
        my %results = map { s/!free//r => 1 } split /,/, ($row->{result} =~ s/^\w+://r);
        my @args;
        for my $k (0 .. $#{$row->{params}}) {
            my ($type, $name) = @{$row->{params}[$k]};
            my $tok = $row->{toks}[$k];
            next if $tok =~ /^(?:const|work|hidden)/;
            next if $tok =~ /^(?:out|buf)\b/ && $tok !~ /^out:/ && $results{$name};
            my $shown = $header{$row->{called}}[$k] // $name;
            push @args, {value => stand_in($type, $tok), integer => is_integer($type, $tok), shown => $shown};
        }
        my @usage = grep { length } split /, /, $row->{usage};
        if (@usage != @args) {
            push @wrong, "$row->{name}: " . scalar(@args) . " arguments for the usage ($row->{usage})";
            next;
        }
        for my $i (grep { $args[$_]{integer} } 0 .. $#args) {
            my @call = map { $_->{value} } @args;
            $call[$i] = 2**32 + 7;
            no strict 'refs';
            eval { &{"Vexlar::$row->{name}"}(@call) };
            my $want = "Vexlar::$row->{name}: $args[$i]{shown} is 4294967303, ";
            push @wrong, "$row->{name} argument $i: " . ($@ || "no error\n") unless index($@, $want) == 0 && $@ =~ /$range/;
            push @checked, "$row->{name} $args[$i]{shown}";
        }
    }
    is_deeply(\@wrong, [], 'each dies naming the sub and the argument');
    my %checked = map { $_ => 1 } @checked;
    for my $path ('linwid n', 'curve n', 'csrpos y', 'bitsi2 target', 'shdpat n', 'getind i', 'legini nmax',
                  'piegrf nlin', 'conpts maxray', 'wgimg nh', 'rpixls x', 'swgcbk id', 'surfun iypts', 'unit stream') {
        ok($checked{$path}, "checked: $path");
    }
};

done_testing();

package Number;
use overload '0+' => sub { ${$_[0]} }, fallback => 1;
sub new { my ($class, $v) = @_; return bless \$v, $class }
