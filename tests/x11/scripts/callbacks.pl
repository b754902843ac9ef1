# A dialog from Perl on a display: the user (x11_drive) types into the
# field, presses the button and then OK. Prints each callback and whether
# it ran on the script's own thread.
use strict;
use warnings;
use Vexlar;

sub thread { return readlink("/proc/thread-self"); }

my $main_thread = thread();
my @seen;

sub called {
    my ($i) = @_;
    push @seen, sprintf("widget %d on the script's thread: %s", $i, thread() eq $main_thread ? "True" : "False");
}

Vexlar::swgtit("Script callbacks");
Vexlar::swgopt("CHAN", "CALL");
my $m = Vexlar::wgini("VERT");
my $text = Vexlar::wgtxt($m, "");
my $push = Vexlar::wgpbut($m, "push");
Vexlar::wgok($m);
Vexlar::swgcbk($text, "main::called");
Vexlar::swgcbk($push, "main::called");
Vexlar::wgfin();
print map { "$_\n" } @seen;
print "ended\n";
