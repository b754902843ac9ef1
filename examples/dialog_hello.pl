# dialog_hello.pl - a first widget dialog, from Perl.
#
# As dialog_hello.c: a label, a text field, a push button and OK under a
# title; the button's sub, registered by name, runs inside wgfin's loop. In
# the gallery the typing and clicks come from dialog_hello.input.
use strict;
use warnings;
use Vexlar;

$| = 1;
my $presses = 0;

sub pressed {
    my ($id) = @_;
    ++$presses;
    print "dialog_hello: button $id pressed ($presses)\n";
}

Vexlar::swgtit('Hello');
Vexlar::swgwth(30);
my $main = Vexlar::wgini('VERT');
Vexlar::wglab($main, 'Type a greeting, press the button, then OK:');
Vexlar::wgtxt($main, 'Hello');
my $button = Vexlar::wgpbut($main, 'Press me');
Vexlar::wgok($main);
Vexlar::swgcbk($button, 'main::pressed');
Vexlar::wgfin();
print "dialog_hello: dialog ended after $presses presses\n";
