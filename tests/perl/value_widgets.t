# Every value widget in one dialog, from Perl (tests/x11/scripts/
# value_widgets.pl): filled by the setters, read while the dialog runs,
# changed by the user of the input script and read again after OK. The
# lines are those the C and Python programs print, on a display too.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib $FindBin::Bin;
use VexlarTest qw(run slurp source_file);

my $scripts = source_file('tests/x11/scripts');
local $ENV{VEXLAR_INPUT} = "$scripts/value_widgets.input";
local $ENV{VEXLAR_WINDOWS} = 'headless';
local $ENV{VEXLAR_WINDOWS_STRICT} = '1';
# The leak checker's own thread crashed now and then at the end of this
# child under ctest (never by hand); the C program's test keeps the check.
local $ENV{ASAN_OPTIONS} = ($ENV{ASAN_OPTIONS} // '') =~ s/detect_leaks=1/detect_leaks=0/r;
my ($out, $err, $status) = run([$^X, (map { "-I$_" } @INC), "$scripts/value_widgets.pl"]);
is($status, 0, 'the dialog ends with OK');
is($err, '', 'no box, warning or skipped step');
is($out, slurp("$scripts/value_widgets.expect"), 'the setters, the user and the getters agree');

done_testing();
