# callbacks_tour.pl - the page of callbacks_tour.c from Perl: a map through
# the script's own projection, a pie whose largest segment a callback
# pushes out, a surface from a Perl function and a window callback. A
# callback is named by its sub's name; the projection and the pie sub
# change the values they are given by assigning to their arguments.
# rimage keeps the window's picture (callbacks_tour_pl.img), the same bytes
# as the C version's.
use strict;
use warnings;
use Vexlar;

my @shares = (12, 30, 18, 25, 15);
my $largest = (sort { $b <=> $a } @shares)[0];

# Longitude and latitude to plot units from the lower left corner of the
# axis system, y upwards.
sub fan {
    my $r = 450 + 2.5 * $_[1];
    my $a = $_[0] * 0.004;
    $_[0] = 550 + $r * sin($a);
    $_[1] = $r * cos($a) - 100;
}

# iseg, xdat, xper, nrad, noff, ...: the largest segment moves 60 units out.
sub push_out { $_[4] = 60 if $_[1] == $largest }

sub ripple { return sin($_[0]) * cos($_[1]) }

sub resized {
    my ($id, $x, $y, $w, $h) = @_;
    print "callbacks_tour: window $id is now $w x $h\n";
}

Vexlar::metafl('XWIN');
Vexlar::window(100, 100, 900, 636);
Vexlar::vxlini();
Vexlar::errmod('PROT', 'OFF');
Vexlar::wintit('Callbacks');
Vexlar::wincbk('resized', 'SIZE');
Vexlar::pagera();
Vexlar::height(50);
Vexlar::messag('Callbacks from the library', 1100, 80);
Vexlar::height(36);

Vexlar::setcbk('fan', 'MYPR');
Vexlar::projct('MYPR');
Vexlar::axspos(350, 1150);
Vexlar::axslen(1100, 900);
Vexlar::noclip();
Vexlar::labdig(-1, 'XY');
Vexlar::grafmp(-180, 180, -180, 60, -80, 80, -80, 40);
Vexlar::gridmp(1, 1);
Vexlar::color('RED');
Vexlar::curvmp([-150, -90, -30, 30, 90, 150], [-60, 30, -30, 60, -10, 40], 6);
Vexlar::color('FORE');
Vexlar::endgrf();

Vexlar::axspos(1650, 1150);
Vexlar::axslen(900, 900);
Vexlar::labels('PERCENT', 'PIE');
Vexlar::piecbk('push_out');
Vexlar::piegrf(' ', 0, \@shares, scalar @shares);
Vexlar::endgrf();

Vexlar::axspos(400, 1900);
Vexlar::axslen(2200, 700);
Vexlar::axis3d(3, 3, 1.5);
Vexlar::view3d(-4, -5, 3, 'ABS');
Vexlar::graf3d(-3, 3, -3, 1, -3, 3, -3, 1, -1, 1, -1, 0.5);
Vexlar::color('BLUE');
Vexlar::surfun('ripple', 2, 0.25, 2, 0.25);
Vexlar::color('FORE');
Vexlar::endgrf();

Vexlar::rimage('callbacks_tour_pl.img');
Vexlar::vxlfin();
