"""The shading routines from Python: the regional routines take their
patterns as 64-bit integers and refuse arrays shorter than the count with
the converter's ValueError before the library is called."""

import unittest

import vexlar
from vxtest import PlotTestCase, needs

ROUTINES = ("shdafr", "shdasi", "shdaus", "shdeur", "shdnor", "shdsou", "shdusa")


@needs("shdmap", *ROUTINES)
class RegionalShadingTest(PlotTestCase):

    def setUp(self):
        PlotTestCase.setUp(self)
        vexlar.projct("CONF")
        vexlar.grafmp(-10.0, 30.0, -10.0, 10.0, 35.0, 60.0, 35.0, 5.0)

    def tearDown(self):
        vexlar.endgrf()
        PlotTestCase.tearDown(self)

    def test_short_arrays_raise_before_the_call(self):
        for name in ROUTINES:
            routine = getattr(vexlar, name)
            for ids, patterns, colours in (([1, 2], [16], [3, 4]), ([1], [16, 3], [3]), ([1, 2], [16, 3], [3])):
                with self.assertRaises(ValueError):
                    routine(ids, patterns, colours, 2)

    def test_patterns_beyond_32_bits_are_taken(self):
        # Accepted whole: a value cut to 32 bits would not be a valid code
        # of the same hatching; the byte comparison with C is in
        # tests/perl/map_shading.t.
        vexlar.shdeur([11], [5000000045120], [3], 1)
        vexlar.shdmap("ALL")


if __name__ == "__main__":
    unittest.main()
