# Item lists through the module: itmcat and itmncat return the longer list
# and leave their first argument as it was; itmstr gives undef for an index
# outside the list.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib $FindBin::Bin;
use VexlarTest qw(temp_dir);
use Vexlar;

my $dir = temp_dir();
# The error boxes of the headless toolkit go to standard error.
open(STDERR, '>', "$dir/boxes") or die;

subtest 'itmcat and itmncat' => sub {
    my @cases = (
        ['a|b', 'c', 'a|b|c'],
        ['', 'c', 'c'],
        ['a   ', 'b', 'a|b'],
        ['a', '', 'a|'],
    );
    for my $c (@cases) {
        my ($list, $item, $want) = @$c;
        my $copy = $list;
        is(Vexlar::itmcat($copy, $item), $want, "itmcat('$list', '$item')");
        is($copy, $list, 'the first argument is unchanged');
    }
    my $list = 'abc';
    is(Vexlar::itmncat($list, 6, 'defg'), 'abc|d', "itmncat('abc', 6, 'defg') is cut");
    is($list, 'abc', 'the first argument is unchanged');
    is(Vexlar::itmncat('abc', 20, 'defg'), 'abc|defg', 'with room the whole item');
    is(Vexlar::itmncat('abc', 0, 'defg'), 'abc', 'no room: nothing written');
};

subtest 'itmcnt and itmstr' => sub {
    is(Vexlar::itmcnt('a|b|c'), 3, 'itmcnt');
    is(Vexlar::itmcnt(''), 1, 'an empty list has one item');
    is(Vexlar::itmstr('a|b|c', 2), 'b', "itmstr('a|b|c', 2)");
    is(Vexlar::itmstr('', 1), '', 'the empty item');
    is(Vexlar::itmstr('a|b|c', 0), undef, 'index 0 gives undef');
    is(Vexlar::itmstr('a|b|c', 4), undef, 'an index beyond the items gives undef');
    Vexlar::swgmix('#', 'SEP');
    is(Vexlar::itmcnt('a#b|c'), 2, 'swgmix changes the separator');
    is(Vexlar::itmcat('x', 'y'), 'x#y', 'and itmcat uses it');
    Vexlar::swgmix('|', 'SEP');
};

done_testing();
