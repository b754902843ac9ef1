"""Item lists through the module: itmcat and itmncat return the longer list
and leave their first argument as it was; itmstr gives None for an index
outside the list."""

import unittest

import vexlar


class ItemListTest(unittest.TestCase):

    def tearDown(self):
        vexlar.swgmix("|", "SEP")

    def test_appending(self):
        for first, item, want in (("a|b", "c", "a|b|c"), ("", "c", "c"), ("a   ", "b", "a|b"), ("a", "", "a|")):
            self.assertEqual(vexlar.itmcat(first, item), want)
        first = "abc"
        self.assertEqual(vexlar.itmncat(first, 6, "defg"), "abc|d")
        self.assertEqual(first, "abc")
        self.assertEqual(vexlar.itmncat("abc", 20, "defg"), "abc|defg")
        self.assertEqual(vexlar.itmncat("abc", 0, "defg"), "abc")
        self.assertEqual(vexlar.itmncat("abc", -5, "defg"), "abc")

    def test_counting_and_cutting_out(self):
        self.assertEqual(vexlar.itmcnt("a|b|c"), 3)
        self.assertEqual(vexlar.itmcnt(""), 1)
        self.assertEqual(vexlar.itmstr("a|b|c", 2), "b")
        self.assertEqual(vexlar.itmstr("", 1), "")
        self.assertIsNone(vexlar.itmstr("a|b|c", 0))
        self.assertIsNone(vexlar.itmstr("a|b|c", 4))
        vexlar.swgmix("#", "SEP")
        self.assertEqual(vexlar.itmcnt("a#b|c"), 2)
        self.assertEqual(vexlar.itmcat("x", "y"), "x#y")


if __name__ == "__main__":
    unittest.main()
