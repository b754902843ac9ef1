# A screen plot from Perl on a display: a map through the script's own
# projection and a pie whose callback pushes a segment out, then the
# window is resized (x11_drive) while the plot waits in vxlfin, and the
# right button ends the wait. Prints each kind of callback, whether it ran
# on the waiting thread (the script's own), and the window's last size.
use strict;
use warnings;
use Vexlar;

sub thread { return readlink("/proc/thread-self"); }

my $main_thread = thread();
my (%seen, @sizes);

sub note { $seen{$_[0]}{thread() eq $main_thread ? 'True' : 'False'} = 1 }

sub fan {
    note('projection');
    $_[0] = 550 + 4 * $_[0];
    $_[1] = 400 + 4 * $_[1];
}

sub push_out {
    note('pie');
    $_[4] = 40 if $_[1] == 5;
}

sub resized {
    note('window');
    push @sizes, "$_[3] x $_[4]";
}

Vexlar::metafl('XWIN');
Vexlar::window(100, 100, 600, 400);
Vexlar::vxlini();
Vexlar::errmod('PROT', 'OFF');
Vexlar::wintit('Plot callbacks');
Vexlar::wincbk('main::resized', 'SIZE');
Vexlar::setcbk('main::fan', 'MYPR');
Vexlar::projct('MYPR');
Vexlar::axspos(300, 1600);
Vexlar::axslen(1200, 1200);
Vexlar::grafmp(-90, 90, -90, 30, -60, 60, -60, 30);
Vexlar::gridmp(1, 1);
Vexlar::endgrf();
Vexlar::axspos(1700, 1600);
Vexlar::axslen(900, 900);
Vexlar::piecbk('main::push_out');
Vexlar::piegrf(' ', 0, [1, 2, 5], 3);
Vexlar::endgrf();
Vexlar::vxlfin();
for my $kind (qw(projection pie window)) {
    my $only = join(',', sort keys %{$seen{$kind} // {}});
    print "$kind on the waiting thread: ", ($only eq 'True' ? 'True' : 'False'), "\n";
}
print @sizes ? "last size $sizes[-1]\n" : "no size\n";
