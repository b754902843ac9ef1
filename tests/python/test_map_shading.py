"""The shading routines from Python: the regional routines take their
patterns as 64-bit integers and refuse arrays shorter than the count with
the array converter's error before the library is called."""

import unittest

import vexlar
from vxtest import PlotTestCase, run_script

ROUTINES = ("shdafr", "shdasi", "shdaus", "shdeur", "shdnor", "shdsou", "shdusa")


class RegionalShadingTest(PlotTestCase):

    def setUp(self):
        PlotTestCase.setUp(self)
        vexlar.projct("CONF")
        vexlar.grafmp(-10.0, 30.0, -10.0, 10.0, 35.0, 60.0, 35.0, 5.0)

    def tearDown(self):
        vexlar.endgrf()
        PlotTestCase.tearDown(self)

    def test_short_arrays_raise_before_the_call(self):
        # The array converter's error for a sequence shorter than the count.
        for name in ROUTINES:
            routine = getattr(vexlar, name)
            for ids, patterns, colours in (([1, 2], [16], [3, 4]), ([1], [16, 3], [3]), ([1, 2], [16, 3], [3])):
                with self.assertRaises(MemoryError) as caught:
                    routine(ids, patterns, colours, 2)
                self.assertEqual(str(caught.exception), "out of range")

    def test_patterns_reach_the_library_whole(self):
        # 2^32 + 16 is no pattern code: the library names the whole value;
        # cut to 32 bits it would be the solid pattern without a warning.
        rc, out = run_script(
            "import vexlar\n"
            "vexlar.metafl('VXMF'); vexlar.setfil('p.met'); vexlar.vxlini(); vexlar.errmod('PROT', 'OFF')\n"
            "vexlar.projct('CONF'); vexlar.grafmp(-10.0, 30.0, -10.0, 10.0, 35.0, 60.0, 35.0, 5.0)\n"
            "vexlar.shdeur([11], [4294967312], [3], 1)\n"
            "vexlar.endgrf(); vexlar.vxlfin()\n", cwd=self.dir)
        self.assertEqual(rc, 0, out)
        self.assertIn("Warning 2: Incorrect parameter in shdeur!   ( 4294967312)", out)


if __name__ == "__main__":
    unittest.main()
