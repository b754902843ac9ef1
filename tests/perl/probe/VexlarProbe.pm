package VexlarProbe;

# Test-only: the array converters of the Vexlar module, callable directly.
# to_*/matrix_* return an array reference with the native copy, or undef
# when the converter refuses; store_* run the output converters.

use strict;
use warnings;

require XSLoader;
XSLoader::load('VexlarProbe');

1;
