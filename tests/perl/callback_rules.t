# Every kind of callback, driven through its registration: the three widget
# kinds by input to a headless dialog (a click, a resize of the main
# widget, a wheel turn on a draw widget), the projection, pie and surface
# subs by plots, the window sub by a resized screen window.  A sub that
# dies has its error raised after the library call (a widget sub's also
# ends its dialog), and the script's next dialog or plot is as it would
# have been without the die.  The module keeps a sub's name only, never
# the sub: a code reference given in its place is not kept alive.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib $FindBin::Bin;
use Config;
use VexlarTest qw(temp_dir perl_run slurp);

sub child {
    my ($script, $input) = @_;
    my $dir = temp_dir();
    open(my $f, '>', "$dir/script.pl") or die;
    print $f "use strict; use warnings; use Vexlar;\n\$| = 1;\n", $script;
    mkdir "$dir/$_" for qw(a a2 b b2);
    close $f;
    local $ENV{VEXLAR_WINDOWS} = 'headless';
    local $ENV{VEXLAR_INPUT};
    if (defined $input) {
        open(my $i, '>', "$dir/input") or die;
        print $i $input;
        close $i;
        $ENV{VEXLAR_INPUT} = "$dir/input";
    } else {
        delete $ENV{VEXLAR_INPUT};
    }
    my ($out, $status) = perl_run(["$dir/script.pl"], dir => $dir);
    return ($out, $status, $dir);
}

subtest 'the widget kinds: each is called, a die ends its dialog and is raised by wgfin' => sub {
    # The first size of a dialog's window is the size it was shown with;
    # the callback reports the changes after it.
    my ($out, $status) = child(<<'PERL', <<'INPUT');
our @seen;
our %dies;
sub on_click { push @seen, "click @_"; die "click died\n" if $dies{click} }
sub on_size { push @seen, "size @_"; die "size died\n" if $dies{size} }
sub on_wheel { push @seen, "wheel @_"; die "wheel died\n" if $dies{wheel} }
sub dialog {
    my $m = Vexlar::wgini('VERT');
    my $b = Vexlar::wgpbut($m, 'go');
    my $d = Vexlar::wgdraw($m);
    Vexlar::swgcbk($b, 'on_click');
    Vexlar::swgcb2($m, 'on_size');
    Vexlar::swgcb3($d, 'on_wheel');
    @seen = ();
    eval { Vexlar::wgfin(); };
    print join('; ', @seen), ($@ ? " | raised $@" : " | ended\n");
}
dialog();
for my $kind (qw(click size wheel)) {
    %dies = ($kind => 1);
    dialog();
}
%dies = ();
dialog();
PERL
widget 2 click
widget 1 resize 300 200
widget 3 wheel 1
menu "&OK"
widget 2 click
widget 1 resize 310 210
widget 3 wheel -1
widget 3 wheel 1
widget 1 resize 320 220
menu "&OK"
INPUT
    is($status, 0, 'the script ends well') or diag($out);
    is($out, join('',
        "click 2; size 1 300 200; wheel 3 1 | ended\n",
        "click 2 | raised click died\n",
        "size 1 310 210 | raised size died\n",
        "wheel 3 -1 | raised wheel died\n",
        "wheel 3 1; size 1 320 220 | ended\n"), 'ids and values; each die ends its own dialog only');
};

# Plots whose callbacks die: each is drawn once with a good sub, once with
# a sub that dies, and once more with the good sub; the error reaches the
# script, and the third file is the first's.
my $plots = <<'PERL';
our $die = 0;
sub proj { die "projection died\n" if $die; $_[0] = $_[0] / 200; $_[1] = $_[1] / 100 }
sub pie { die "pie died\n" if $die; $_[4] = 40 if $_[2] > 40 }
sub height { die "surface died\n" if $die; return $_[0] * $_[1] / 10 }
sub start { my $f = shift; Vexlar::metafl('VXMF'); Vexlar::setfil($f); Vexlar::vxlini(); Vexlar::errmod('PROT', 'OFF'); }
my %plot = (
    projection => sub {
        Vexlar::setcbk('proj', 'MYPR');
        Vexlar::projct('MYPR');
        Vexlar::grafmp(-180, 180, -180, 90, -90, 90, -90, 30);
        Vexlar::gridmp(1, 1);
        Vexlar::endgrf();
    },
    pie => sub {
        Vexlar::piecbk('pie');
        Vexlar::piegrf(' ', 0, [1, 2, 5], 3);
    },
    surface => sub {
        Vexlar::graf3d(-5, 5, -5, 1, -5, 5, -5, 1, -5, 5, -5, 1);
        Vexlar::surfun('height', 1, 1, 1, 1);
        Vexlar::endgrf();
    },
);
for my $kind (sort keys %plot) {
    for my $round (1 .. 3) {
        $die = $round == 2;
        start("$kind$round.met");
        eval { $plot{$kind}->(); };
        print "$kind $round: $@" if $@;
        Vexlar::endgrf() if Vexlar::getlev() > 1;
        Vexlar::vxlfin();
    }
}
PERL

subtest 'projection, pie and surface subs that die' => sub {
    my ($out, $status, $dir) = child($plots);
    is($status, 0, 'the script ends well') or diag($out);
    for my $kind (qw(pie projection surface)) {
        like($out, qr/^$kind 2: $kind died$/m, "the die of the $kind sub reaches the script");
        my $good = slurp("$dir/${kind}1.met");
        ok(length $good, "$kind: a plot");
        ok(slurp("$dir/${kind}3.met") eq $good, "$kind: the plot after the die is as before it");
    }
};

subtest 'a window sub that dies: raised after vxlfin, the next plot as before' => sub {
    my ($out, $status, $dir) = child(<<'PERL', "resize 500 400\nresize 400 300\n");
our $die = 0;
sub on_size { print "size @_\n"; die "window died\n" if $die }
for my $round (1 .. 2) {
    $die = $round == 1;
    Vexlar::metafl('XWIN');
    Vexlar::vxlini();
    Vexlar::errmod('PROT', 'OFF');
    Vexlar::winmod('NOER');
    Vexlar::wincbk('on_size', 'SIZE');
    eval { Vexlar::vxlfin(); };
    print "raised $@" if $@;
}
PERL
    is($status, 0, 'the script ends well') or diag($out);
    like($out, qr/^size 1 640 174 500 400\nraised window died\nsize 1 640 174 400 300\n/m,
         'the die after the first plot, the second plot calls the sub again');
};

# undef in place of a sub name removes the callback: the library gets a
# null function, and nothing is called where the sub would have been.
subtest 'undef removes a callback of every setter' => sub {
    my $start = <<'PERL';
our $called = 0;
sub count { ++$called }
$SIG{__WARN__} = sub { print "warning: @_" };
sub start { Vexlar::metafl('VXMF'); Vexlar::setfil($_[0]); Vexlar::vxlini(); Vexlar::errmod('PROT', 'OFF'); }
PERL
    my @cases = (
        ['projection', <<'PERL'],
start('map.met');
Vexlar::setcbk('count', 'MYPR');
Vexlar::setcbk(undef, 'MYPR');
Vexlar::projct('MYPR');
Vexlar::grafmp(-180, 180, -180, 90, -90, 90, -90, 30);
Vexlar::gridmp(1, 1);
Vexlar::endgrf();
Vexlar::vxlfin();
PERL
        ['pie', <<'PERL'],
start('pie.met');
Vexlar::piecbk('count');
Vexlar::piecbk(undef);
Vexlar::piegrf(' ', 0, [1, 2, 5], 3);
Vexlar::vxlfin();
PERL
        ['window', <<'PERL', "resize 500 400\n"],
Vexlar::metafl('XWIN');
Vexlar::vxlini();
Vexlar::errmod('PROT', 'OFF');
Vexlar::winmod('NOER');
Vexlar::wincbk('count', 'SIZE');
Vexlar::wincbk(undef, 'SIZE');
Vexlar::vxlfin();
PERL
        ['widgets', <<'PERL', "widget 2 click\nwidget 1 resize 300 200\nwidget 3 wheel 1\nmenu \"&OK\"\n"],
my $m = Vexlar::wgini('VERT');
my $b = Vexlar::wgpbut($m, 'go');
my $d = Vexlar::wgdraw($m);
Vexlar::swgcbk($b, 'count');
Vexlar::swgcb2($m, 'count');
Vexlar::swgcb3($d, 'count');
Vexlar::swgcbk($b, undef);
Vexlar::swgcb2($m, undef);
Vexlar::swgcb3($d, undef);
Vexlar::wgfin();
PERL
    );
    for my $c (@cases) {
        my ($what, $script, $input) = @$c;
        my ($out, $status) = child($start . $script . "print \"called \$called\\n\";\n", $input);
        is($status, 0, "$what: the script ends well") or diag($out);
        is($out, "called 0\n", "$what: nothing called, nothing said");
    }

    my ($out, $status) = child(<<'PERL');
sub nothing {}
Vexlar::wgini('VERT');
Vexlar::swgcb3($_, 'nothing') for 1 .. 100;
Vexlar::swgcb3(7, undef);
Vexlar::swgcb3(500, 'nothing');
eval { Vexlar::swgcb3(501, 'nothing') };
print "then: $@";
Vexlar::wgfin();
PERL
    is($status, 0, 'the table script ends well') or diag($out);
    like($out, qr/^then: Too many callback routines/m, 'a removal frees its place in the full table, once');
};

subtest 'a code reference is not kept: its DESTROY runs when the script drops it' => sub {
    my ($out, $status) = child(<<'PERL');
package Tracked;
our @gone;
sub DESTROY { push @gone, $_[0]->() }
package main;
# A closure of its own (it holds $what), blessed so that its end shows.
sub closure { my ($what) = @_; return bless sub { $what }, 'Tracked' }
Vexlar::metafl('VIRT');
my @regs = (
    ['setcbk', sub { Vexlar::setcbk($_[0], 'MYPR') }],
    ['setcbk refused', sub { Vexlar::setcbk($_[0], 'XXXX') }],
    ['wincbk', sub { Vexlar::wincbk($_[0], 'SIZE') }],
    ['wincbk refused', sub { Vexlar::wincbk($_[0], 'XXXX') }],
    ['piecbk', sub { Vexlar::piecbk($_[0]) }],
    ['surfun refused', sub { Vexlar::surfun($_[0], 1, 1, 1, 1) }],
    ['surfcp refused', sub { Vexlar::surfcp($_[0], 0, 1, 1, 0, 1, 1) }],
);
for my $r (@regs) {
    my ($what, $reg) = @$r;
    @Tracked::gone = ();
    { my $c = closure($what); $reg->($c); }
    print "$what: ", (@Tracked::gone ? "released" : "kept"), "\n";
}
my $m = Vexlar::wgini('VERT');
my $b = Vexlar::wgpbut($m, 'go');
for my $r (['swgcbk', sub { Vexlar::swgcbk($b, $_[0]) }], ['swgcb2', sub { Vexlar::swgcb2($m, $_[0]) }],
           ['swgcb3', sub { Vexlar::swgcb3($b, $_[0]) }]) {
    my ($what, $reg) = @$r;
    @Tracked::gone = ();
    { my $c = closure($what); $reg->($c); }
    print "$what: ", (@Tracked::gone ? "released" : "kept"), "\n";
}
Vexlar::wgfin();
PERL
    is($status, 0, 'the script ends well') or diag($out);
    for my $what ('setcbk', 'setcbk refused', 'wincbk', 'wincbk refused', 'piecbk', 'surfun refused',
                  'surfcp refused', 'swgcbk', 'swgcb2', 'swgcb3') {
        like($out, qr/^\Q$what\E: released$/m, $what);
    }
};

subtest 'without thread mode the subs one thread names serve every thread' => sub {
    plan skip_all => 'this perl has no threads' unless $Config::Config{useithreads};
    # One record serves the process: the projection, pie and surface subs
    # that the main interpreter named serve a Perl thread's map, pie and
    # surface (its projected point is the main thread's), and the window
    # sub that the thread named serves the main thread's end of plot.
    my ($out, $status) = child(<<'PERL', "resize 500 400\n");
use threads;
sub called { my $who = threads->tid() ? 'thread' : 'main'; print "called $_[0] on $who\n"; }
sub project { called('projection'); $_[0] /= 100; $_[1] /= 100; }
sub pie { called('pie'); }
sub height { called('surface'); return $_[0] + $_[1]; }
sub on_size { called('window'); }
Vexlar::metafl('XWIN');
Vexlar::vxlini();
Vexlar::errmod('PROT', 'OFF');
Vexlar::winmod('NOER');
Vexlar::piecbk('main::pie');
Vexlar::setcbk('main::project', 'MYPR');
Vexlar::projct('MYPR');
Vexlar::grafmp(-180, 180, -180, 60, -90, 90, -90, 30);
my ($x, $y) = (0, 0);
Vexlar::pos2pt(10, 20, $x, $y);
print "main point $x $y\n";
threads->create(sub {
    my ($tx, $ty) = (0, 0);
    Vexlar::pos2pt(10, 20, $tx, $ty);
    print "thread point $tx $ty\n";
    Vexlar::endgrf();
    Vexlar::piegrf(' ', 0, [1, 2, 5], 3);
    Vexlar::endgrf();
    Vexlar::graf3d(0, 4, 0, 1, 0, 4, 0, 1, 0, 8, 0, 2);
    Vexlar::surfun('main::height', 1, 1, 1, 1);
    Vexlar::endgrf();
    Vexlar::wincbk('main::on_size', 'SIZE');
})->join;
Vexlar::vxlfin();
PERL
    is($status, 0, 'the script ends well') or diag($out);
    my ($main) = $out =~ /^main point (.*)$/m;
    my ($thread) = $out =~ /^thread point (.*)$/m;
    is($thread, $main, "the thread's point is projected as the main thread's");
    for my $call ('projection on thread', 'pie on thread', 'surface on thread', 'window on main') {
        like($out, qr/^called \Q$call\E$/m, $call);
    }
};

subtest 'thread mode: each thread draws its map with its own projection sub' => sub {
    plan skip_all => 'this perl has no threads' unless $Config::Config{useithreads};
    my ($out, $status, $dir) = child(<<'PERL');
use threads;
use threads::shared;
my $step :shared = 0;
my $ready :shared = 0;
sub wait_for { my $n = shift; lock($step); cond_wait($step) until $step >= $n; }
sub advance { lock($step); $step++; cond_broadcast($step); }
sub meet { lock($ready); $ready++; cond_broadcast($ready); cond_wait($ready) until $ready >= 2; }
sub flat { $_[0] *= 4; $_[1] *= 4 }
sub bent { my ($x, $y) = @_; my $r = 400 - 3 * $y; my $a = $x * 3.14159265358979 / 400;
           $_[0] = $r * sin($a); $_[1] = 600 - $r * cos($a) }
sub map_plot {
    my ($sub, $file) = @_;
    Vexlar::metafl('VXMF'); Vexlar::setfil($file); Vexlar::filmod('DELE'); Vexlar::vxlini();
    Vexlar::errmod('PROT', 'OFF');
    Vexlar::setcbk($sub, 'MYPR');
    Vexlar::projct('MYPR');
    Vexlar::grafmp(-180, 180, -180, 60, -90, 90, -90, 30);
    Vexlar::gridmp(1, 1);
    Vexlar::curvmp([-150, -60, 30, 120], [-60, 40, -20, 70], 4);
    Vexlar::endgrf();
    Vexlar::vxlfin();
}
Vexlar::thrini(2);
my $ta = threads->create(sub {
    map_plot('flat', 'a/map.met'); advance(); wait_for(2); meet();
    map_plot('flat', 'a2/map.met') for 1 .. 5;
});
my $tb = threads->create(sub {
    wait_for(1); map_plot('bent', 'b/map.met'); advance(); meet();
    map_plot('bent', 'b2/map.met') for 1 .. 5;
});
$_->join for $ta, $tb;
print "joined\n";
PERL
    is($status, 0, 'the script ends well') or diag($out);
    my ($a1, $b1) = (slurp("$dir/a/map.met"), slurp("$dir/b/map.met"));
    ok(length $a1 && $a1 ne $b1, 'the two projections draw different maps');
    ok(slurp("$dir/a2/map.met") eq $a1, 'thread A\'s map beside thread B\'s');
    ok(slurp("$dir/b2/map.met") eq $b1, 'thread B\'s map beside thread A\'s');
};

done_testing();
