# Every value widget in one dialog, from Perl (tests/x11/scripts/
# value_widgets.pl): filled by the setters, read while the dialog runs,
# changed by the user of the input script and read again after OK. The
# lines are those the C and Python programs print, on a display too.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib $FindBin::Bin;
use VexlarTest qw(slurp source_file temp_dir);

my $scripts = source_file('tests/x11/scripts');
my $dir = temp_dir();
local $ENV{VEXLAR_INPUT} = "$scripts/value_widgets.input";
local $ENV{VEXLAR_WINDOWS} = 'headless';
local $ENV{VEXLAR_WINDOWS_STRICT} = '1';
my $out = `$^X $scripts/value_widgets.pl 2>$dir/err`;
is($? >> 8, 0, 'the dialog ends with OK');
is(slurp("$dir/err"), '', 'no box, warning or skipped step');
is($out, slurp("$scripts/value_widgets.expect"), 'the setters, the user and the getters agree');

done_testing();
