# Widget values and ready-made dialogs from Python (headless, no input: a
# dialog ends as OK with what it shows): setters and getters agree, texts
# come back as str, refused getters give "", the ready-made dialogs give
# their defaults.
import unittest

import vexlar


class WidgetValues(unittest.TestCase):
    def test_setters_and_getters_during_and_after_the_dialog(self):
        m = vexlar.wgini("VERT")
        t = vexlar.wgtxt(m, "2.5d3")
        lst = vexlar.wglis(m, "a|b|c", 2)
        s = vexlar.wgscl(m, "Scale", 0, 10, 4, 1)
        self.assertEqual(vexlar.gwgflt(t), 2500.0)
        vexlar.swgtxt(t, "hello")
        vexlar.swglis(lst, 3)
        vexlar.swgscl(s, 7.5)
        self.assertEqual(vexlar.gwgtxt(t), "hello")
        self.assertEqual(vexlar.gwglis(lst), 3)
        w, h = vexlar.gwgsiz(t)
        self.assertEqual(h, 24)
        self.assertGreater(w, 0)
        vexlar.wgfin()
        self.assertEqual(vexlar.gwgtxt(t), "hello")
        self.assertEqual(vexlar.gwgscl(s), 7.5)
        self.assertEqual(vexlar.gwggui(), 3)
        # Refused: the text is empty, the number -1.
        self.assertEqual(vexlar.gwgtxt(999), "")
        self.assertEqual(vexlar.gwgbut(t), -1)

    def test_ready_made_dialogs_answer_their_defaults(self):
        self.assertEqual(vexlar.dwgtxt("Name?", "default"), "default")
        self.assertEqual(vexlar.dwgerr(), 0)
        self.assertEqual(vexlar.dwglis("Pick", "a|b|c", 2), 2)
        self.assertEqual(vexlar.dwgbut("Go on?", 1), 1)
        self.assertEqual(vexlar.dwgbut("Go on?", 0), 0)
        self.assertEqual(vexlar.dwgfil("Open", "/tmp/x.dat", "*.dat"), "/tmp/x.dat")
        self.assertEqual(vexlar.dwgerr(), 1)


if __name__ == "__main__":
    unittest.main()
