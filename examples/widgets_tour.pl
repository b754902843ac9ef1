# widgets_tour.pl - the dialog of widgets_tour.c from Perl: every kind of
# widget in one dialog; the scale's callback reports each new position.
use strict;
use warnings;
use Vexlar;

my @ramp = map { my $y = $_; map { (255 - 16 * $_, 30 * $y, 16 * $_) } 0 .. 15 } 0 .. 7;

sub scale_moved { print "widgets_tour: the scale moved\n"; }
sub entry_chosen { my ($id) = @_; print "widgets_tour: menu entry $id chosen\n"; }

my $main = Vexlar::wgini('VERT');
my $edit = Vexlar::wgpop($main, 'Edit');
my $copy = Vexlar::wgapp($edit, 'Copy');
Vexlar::wgsep($edit);
my $paste = Vexlar::wgapp($edit, 'Paste');
Vexlar::swgcbk($copy, 'main::entry_chosen');
Vexlar::swgcbk($paste, 'main::entry_chosen');
Vexlar::wglab($main, 'Every kind of widget');
Vexlar::wgimg($main, 'a colour ramp', \@ramp, 16, 8);
Vexlar::wgbut($main, 'A check button', 1);
Vexlar::wgtxt($main, 'a text field');
Vexlar::wgltxt($main, 'Name:', 'Vexlar', 60);
Vexlar::wglis($main, 'one|two|three', 2);
Vexlar::wgdlis($main, 'red|green|blue', 1);
Vexlar::wgbox($main, 'small|medium|large', 2);
my $scale = Vexlar::wgscl($main, 'Speed', 0.0, 10.0, 5.0, 1);
Vexlar::swgcbk($scale, 'main::scale_moved');
my $pbar = Vexlar::wgpbar($main, 0.0, 100.0, 10.0);
Vexlar::wgsep($main);
Vexlar::wgstxt($main, 3, 20);
Vexlar::wgdraw($main);
Vexlar::wgfil($main, 'Open data', 'data.dat', '*.dat');
Vexlar::wgcmd($main, 'Run true', 'true');
Vexlar::wgok($main);
Vexlar::wgfin();
print "widgets_tour: scale $scale and progress bar $pbar done\n";
