# The screen-window, cursor, widget, dialog and item-list subs, walked by
# signature: each group of subs shares its usage string, its argument kinds
# and the kind of its result.  For every group the table names, each sub
# that the module has croaks with its own name and the group's usage when
# it is given one argument too many, a representative sub is called and its
# result is of the group's kind, and the table agrees with the binding
# table.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib $FindBin::Bin;
use Scalar::Util qw(looks_like_number);
use VexlarTest qw(temp_dir rows slurp perl_run);
use Vexlar;

my $dir = temp_dir();
# Library messages and the boxes of the headless toolkit go to files.
open(my $saved_out, '>&', \*STDOUT) or die;
open(my $saved_err, '>&', \*STDERR) or die;
open(STDOUT, '>', "$dir/out") or die;
open(STDERR, '>', "$dir/boxes") or die;
$| = 1;
sub boxes { return slurp("$dir/boxes") // '' }

# Result kinds: none (an empty list), int, double, string, undef-or-string
# (a string the routine allocates), writeback (the int outputs are written
# into the arguments), keycode (an int, and both arguments written back).
# Argument kinds: i int, x double, s string, o int written back, b int read
# and written back, a array reference of bytes.
# rep: a representative call with its arguments, when the first sub that
# the module has would not do (it would block, or start a second dialog).
my @groups = (
    ['', '', 'none', [qw(wgfin sendok sendmb reawgt doevnt)], rep => ['doevnt']],
    ['s', 's', 'none', [qw(x11mod wintyp wintit winmod winkey winjus winico winapp swgtit swgpop swghlp setcsr scrmod msgbox dwgmsg csruni csrtyp)],
     rep => ['wintit', 'family']],
    ['s1, s2', 'ss', 'none', [qw(swgtyp swgopt swgmix swgjus linmod csrmod bufmod)], rep => ['swgjus', 'LEFT', 'LABEL']],
    ['i', 'i', 'none', [qw(swgwth swgfoc selwin opnwin clswin)]],
    ['i1, i2', 'ii', 'none', [qw(winsiz swgsiz swgpos swgoff swglis swgbut swgbox pagwin)]],
    ['i, iv', 'ii', 'none', [qw(swgint)]],
    ['i1, i2, i3, i4', 'iiii', 'none', [qw(window swgwin)]],
    ['i, s', 'is', 'none', [qw(winopt swgtxt swgmrg swgiop swgfil setxid hidwin)], rep => ['swgmrg', 1, 'LEFT']],
    ['s, i', 'si', 'none', [qw(swgfnt)]],
    ['i, s1, s2', 'iss', 'none', [qw(swgatt)]],
    ['x', 'x', 'none', [qw(swgstp swgdrw)]],
    ['x, y', 'xx', 'none', [qw(swgspc)]],
    ['i, x', 'ix', 'none', [qw(swgval swgscl)]],
    ['i, x, ndig', 'ixi', 'none', [qw(swgflt)]],
    ['id, x1, x2, x3', 'ixxx', 'none', [qw(swgfgd swgbgd)]],
    ['x1, x2, x3, s', 'xxxs', 'none', [qw(swgclr)]],
    ['i, s1, irow, icol, s2', 'isiis', 'none', [qw(swgtbs)]],
    ['i, ix, irow, icol, s', 'iiiis', 'none', [qw(swgtbi)]],
    ['i, x, ndig, irow, icol, s', 'ixiiis', 'none', [qw(swgtbf)]],
    ['', '', 'int', [qw(winid gwggui dwgerr csrkey)], rep => ['winid']],
    ['s', 's', 'int', [qw(wgini itmcnt getxid)], rep => ['itmcnt', 'a|b|c'], want => 3],
    ['i', 'i', 'int', [qw(gwgxid gwglis gwgint gwgbut gwgbox)]],
    ['i, s', 'is', 'int', [qw(gwgatt)]],
    ['i, irow, icol', 'iii', 'int', [qw(gwgtbi)]],
    ['s, i', 'si', 'int', [qw(dwgbut)]],
    ['s1, s2, i', 'ssi', 'int', [qw(dwglis)]],
    ['ip', 'i', 'int', [qw(wgsep wgquit wgok wgdraw)]],
    ['ip, s', 'is', 'int', [qw(wgtxt wgpbut wgpop wglab wgbas wgapp)], rep => ['wglab', 1, 'label']],
    ['ip, s, i', 'isi', 'int', [qw(wglis wgdlis wgbut wgbox)], rep => ['wglis', 1, 'a|b', 1]],
    ['ip, s1, s2', 'iss', 'int', [qw(wgcmd)]],
    ['ip, s1, s2, i', 'issi', 'int', [qw(wgltxt)]],
    ['ip, s1, s2, s3', 'isss', 'int', [qw(wgfil)]],
    ['ip, s1, nw, nh, s2', 'isiis', 'int', [qw(wgicon wgpicon)]],
    ['ip, nrows, ncols', 'iii', 'int', [qw(wgtbl)]],
    ['ip, nsize, nmax', 'iii', 'int', [qw(wgstxt)]],
    ['ip, x1, x2, x3', 'ixxx', 'int', [qw(wgpbar)]],
    ['ip, s, x1, x2, x3, i', 'isxxxi', 'int', [qw(wgscl)]],
    ['ip, s, n1ray, nw, nh', 'isaii', 'int', [qw(wgimg wgpimg)]],
    ['ip, n1ray, nw, nh', 'iaii', 'int', [qw(wgpopb wgappb)], rep => ['wgpopb', 1, [1, 2, 3], 1, 1]],
    ['i', 'i', 'double', [qw(gwgscl gwgflt)]],
    ['i, irow, icol', 'iii', 'double', [qw(gwgtbf)]],
    ['', '', 'string', [qw(getdsp)], want => 'NONE'],
    ['i', 'i', 'string', [qw(gwgtxt gwgfil)]],
    ['i, irow, icol', 'iii', 'string', [qw(gwgtbs)]],
    ['s, i', 'si', 'string', [qw(itmstr)], rep => ['itmstr', 'a|b|c', 2], want => 'b'],
    ['s1, s2', 'ss', 'string', [qw(dwgtxt)]],
    ['s1, s2, s3', 'sss', 'string', [qw(dwgfil)]],
    ['s1, s2', 'ss', 'string', [qw(itmcat)], rep => ['itmcat', 'a', 'b'], want => 'a|b'],
    ['s1, nmx, s2', 'sis', 'string', [qw(itmncat)], rep => ['itmncat', 'a', 10, 'b'], want => 'a|b'],
    ['i1, i2, i3', 'ioo', 'writeback', [qw(gwgsiz)]],
    ['i1, i2', 'oo', 'writeback', [qw(getscr csrpt1)], rep => ['getscr', 0, 0]],
    ['i1, i2, i3, i4', 'oooo', 'writeback', [qw(getwin csrrec csrlin)], rep => ['getwin', 0, 0, 0, 0]],
    ['i1, i2', 'bb', 'keycode', [qw(csrpos)], rep => ['csrpos', 5, 6]],
);

# Arguments of a call made of the kinds: parent and widget ids are 1, the
# main widget of the open dialog.
sub args_of {
    my ($kinds) = @_;
    my %value = (i => 1, x => 0.5, s => 'A', o => 0, b => 0, a => [0, 0, 0]);
    return map { $value{$_} } split //, $kinds;
}

sub has { return defined &{"Vexlar::$_[0]"} }
sub call { my ($name, @args) = @_; no strict 'refs'; return &{"Vexlar::$name"}(@args) }

subtest 'the table is the binding table\'s widget family' => sub {
    my %tab = map { $_->{name} => $_ } grep { $_->{class} ne 'callback' } rows();
    my %seen;
    for my $g (@groups) {
        my ($usage, $kinds, $result, $subs) = @$g;
        for my $name (@$subs) {
            $seen{$name}++;
            ok($tab{$name}, "$name has a row") or next;
            is($tab{$name}{usage}, $usage, "$name: usage");
        }
        my @n = split /, /, $usage;
        is(scalar @n, length $kinds, "usage '$usage' has one kind a parameter");
    }
    is(scalar keys %seen, 128, 'the 128 subs of the family, each once');
    is((grep { $_ > 1 } values %seen), 0, 'no sub in two groups');
};

my $m = Vexlar::wgini('VERT');
is($m, 1, 'the dialog the calls work in');

for my $g (@groups) {
    my ($usage, $kinds, $result, $subs, %opt) = @$g;
    subtest "group ($usage) -> $result: @$subs" => sub {
        for my $name (@$subs) {
            my @args = args_of($kinds);
            eval { call($name, @args, 0) };
            like($@, qr/^Usage: Vexlar::\Q$name($usage)\E/, "$name with one argument too many");
        }
        my ($rep, @args) = $opt{rep} ? @{$opt{rep}} : ($subs->[0], args_of($kinds));
        my @r = call($rep, @args);
        if ($result eq 'none') {
            is(scalar @r, 0, "$rep returns nothing");
        } elsif ($result eq 'int') {
            is(scalar @r, 1, "$rep returns one value");
            like($r[0], qr/^-?\d+$/, "$rep returns an int");
        } elsif ($result eq 'double') {
            ok(@r == 1 && looks_like_number($r[0]), "$rep returns a number");
        } elsif ($result eq 'string') {
            ok(@r == 1 && defined $r[0] && !ref $r[0], "$rep returns a string");
        } elsif ($result eq 'writeback') {
            is(scalar @r, 0, "$rep returns nothing");
            my @outs = @args[grep { substr($kinds, $_, 1) eq 'o' } 0 .. $#args];
            ok(@outs && !(grep { !defined || !/^-?\d+$/ } @outs), "$rep writes ints into its arguments (@outs)");
        } elsif ($result eq 'keycode') {
            like($r[0], qr/^-?\d+$/, "$rep returns a key code");
        }
        is($r[0], $opt{want}, "$rep gives $opt{want}") if exists $opt{want};
    };
}

subtest 'edge cases of the family' => sub {
    my $before = length boxes();
    is(Vexlar::itmncat('abc', 4, 'defg'), 'abc', 'itmncat without room for the item');
    like(substr(boxes(), $before), qr/Not enough space in first parameter/, 'shows the space message');

    # csrpos outside a screen window: -1, the arguments as they were.
    my ($x, $y) = (100, 120);
    is(Vexlar::csrpos($x, $y), -1, 'csrpos without a screen window');
    is("$x $y", '100 120', 'leaves its arguments');
    # And on a file device, with the device's warning.
    Vexlar::metafl('VXMF');
    Vexlar::setfil("$dir/csrpos.met");
    Vexlar::vxlini();
    is(Vexlar::csrpos($x, $y), -1, 'csrpos on a file device');
    is("$x $y", '100 120', 'leaves its arguments there too');
    Vexlar::vxlfin();
    like(slurp("$dir/out"), qr/Warning 161: Bad output device in csrpos!/, 'and names the device as bad');

    # A read-only output: the routine runs, then Perl refuses the store.
    for my $c (['getscr', 'Vexlar::getscr(1, my $h)'], ['gwgsiz', 'Vexlar::gwgsiz(1, my $w, 2)']) {
        my ($name, $code) = @$c;
        eval $code;
        like($@, qr/Modification of a read-only value attempted/, "$name given a literal dies");
    }
    # The outputs are stored in order after the call: the first, a
    # variable, holds the routine's width when the literal refuses.
    my $t = Vexlar::wgtxt(1, 'text');
    my $w = -5;
    eval { Vexlar::gwgsiz($t, $w, 2) };
    like($@, qr/Modification of a read-only value attempted/, 'gwgsiz with a literal height dies');
    cmp_ok($w, '>', 0, 'after the routine gave the width');
    # On the main widget the routine refuses with its box, then the store
    # dies all the same.
    $before = length boxes();
    eval { Vexlar::gwgsiz(1, 3, my $h) };
    like($@, qr/Modification of a read-only value attempted/, 'gwgsiz with a literal width dies');
    like(substr(boxes(), $before), qr/gwgsiz: >>>> Not allowed ID/, 'after the routine showed its box');
};

subtest 'strings the routines refuse to allocate are undef' => sub {
    my @r = Vexlar::itmstr('a|b', 3);
    is(scalar @r, 1, 'one value');
    ok(!defined $r[0], 'undef for an index past the list');
};

subtest 'wrong argument kinds convert as in other subs' => sub {
    # A number as a string, a string as a number: Perl's own conversions.
    is(Vexlar::itmcnt(12), 1, 'a number as the list');
    is(Vexlar::itmstr('a|b|c', '2 apples'), 'b', 'a string as the index');
    my @r = eval { Vexlar::itmcat(undef, 'x') };
    is($r[0], 'x', 'undef as the empty list');
};

Vexlar::wgfin();

subtest 'Perl has no data callback registration' => sub {
    ok(!has('swgcb'), 'no Vexlar::swgcb');
    ok(!(grep { $_->{name} eq 'swgcb' } rows()), 'and no row for one');
};

open(STDOUT, '>&', $saved_out) or die;
open(STDERR, '>&', $saved_err) or die;
done_testing();
