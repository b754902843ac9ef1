# The image creators from Python: bytes of the picture, with zero bytes
# among them, and the rows that refuse short data or sizes without a call.
import os
import tempfile
import unittest

import vexlar


class WidgetImages(unittest.TestCase):
    def test_images_from_bytes(self):
        m = vexlar.wgini("VERT")
        try:
            self.assertGreater(vexlar.wgimg(m, "logo", b"\x00\x01\x00\xff\x00\x00", 2, 1), 0)
            self.assertGreater(vexlar.wgpimg(m, "", b"\x00" * 12, 2, 2), 0)
            self.assertEqual(vexlar.wgimg(m, "logo", b"\x00\x01\x00\xff\x00", 2, 1), -1)
            self.assertEqual(vexlar.wgpopb(m, b"\x00" * 3, 0, 1), -1)
            self.assertEqual(vexlar.wgappb(m, b"\x00" * 3, 1, 1), -1)  # parent is no popup
            p = vexlar.wgpopb(m, b"\x10\x20\x30", 1, 1)
            self.assertGreater(p, 0)
            self.assertGreater(vexlar.wgappb(p, b"\x01\x02\x03" * 4, 2, 2), 0)
        finally:
            vexlar.wgfin()


if __name__ == "__main__":
    unittest.main()
