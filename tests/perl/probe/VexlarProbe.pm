package VexlarProbe;

# Test-only: the array converters and callback trampolines of the Vexlar
# module, callable directly.  to_*/matrix_* return an array reference with
# the native copy, or undef when the converter refuses; store_* run the
# output converters; setcbk registers a projection sub (this module's own
# copy of Vexlar::setcbk) and project(x, y) calls the trampoline as the
# library would.

use strict;
use warnings;

require XSLoader;
XSLoader::load('VexlarProbe');

1;
