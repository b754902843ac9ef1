"""Texts between scripts and widgets, and the ready-made dialogs driven by
an input file: texts longer than a getter's buffer are cut in bytes at a
character boundary, the widgets' coding decides what a Python str becomes,
strings the library cannot give are None, and the message boxes, input
dialogs and sendmb work from a script as from C.  Each case that needs its
own input file or coding runs in a child process (both are per process)."""

import os
import unittest

import vexlar
from vxtest import PY3, run_script, temp_dir

EURO = u"\u20ac"  # three bytes in UTF-8


def utf8(text):
    """The library's bytes of a text result."""
    if PY3:
        return text.encode("utf-8", "surrogateescape")
    return text


def child(script, input_text="", strict=False):
    """Run script (vexlar and sys imported) headless with input_text as its
    input file; return (exit code, output)."""
    with temp_dir() as d:
        path = os.path.join(d, "input")
        with open(path, "wb") as f:
            f.write(input_text.encode("utf-8"))
        env = {"VEXLAR_WINDOWS": "headless", "VEXLAR_INPUT": path,
               "VEXLAR_WINDOWS_STRICT": "1" if strict else "0"}
        return run_script("import sys, vexlar\n" + script, cwd=d, env=env)


class TextCuts(unittest.TestCase):
    """gwgtxt returns at most 256 bytes, gwgtbs at most 80; in UTF-8 the cut
    falls before a character that does not fit whole."""

    def test_getters_cut_long_texts_at_a_character_boundary(self):
        rc, out = child(u"""
euro = u"\\u20ac"
if sys.version_info[0] < 3:
    euro = euro.encode("utf-8")
def length(r):
    return len(r.encode("utf-8")) if sys.version_info[0] >= 3 else len(r)
vexlar.swgopt("UTF8", "CODI")
m = vexlar.wgini("VERT")
t = vexlar.wgtxt(m, "")
tb = vexlar.wgtbl(m, 1, 2)
for text in ("a" * 300, "ab" + euro * 100, euro * 85 + "x"):
    vexlar.swgtxt(t, text)
    r = vexlar.gwgtxt(t)
    sys.stdout.write("gwgtxt %d %d\\n" % (length(r), r == text[:len(r)]))
for text in ("z" * 100, euro * 30, "y" + euro * 30):
    vexlar.swgtbs(tb, text, 1, 1, "VALUE")
    r = vexlar.gwgtbs(tb, 1, 1)
    sys.stdout.write("gwgtbs %d %d\\n" % (length(r), r == text[:len(r)]))
vexlar.wgfin()
""")
        self.assertEqual(rc, 0, out)
        # (bytes, the text's head)
        self.assertEqual(out.split("\n")[:6], [
            "gwgtxt 256 1",
            "gwgtxt 254 1",  # 2 + 84 x 3: the 85th euro would end at byte 257
            "gwgtxt 256 1",  # 85 x 3 + 1 = 256: the whole text
            "gwgtbs 80 1",
            "gwgtbs 78 1",
            "gwgtbs 79 1"])

    def test_ansi_widgets_cut_at_the_byte_count(self):
        # Without the UTF-8 coding the widget holds one character a byte:
        # the cut is at 256 bytes, and the partial character comes back
        # with surrogate escapes instead of making the call fail.
        m = vexlar.wgini("VERT")
        try:
            t = vexlar.wgtxt(m, "")
            text = "ab" + (EURO * 100 if PY3 else "\xe2\x82\xac" * 100)
            vexlar.swgtxt(t, text)
            r = vexlar.gwgtxt(t)
            self.assertEqual(utf8(r), utf8(text)[:256])
        finally:
            vexlar.wgfin()


class TextCoding(unittest.TestCase):
    """A Python 3 str reaches the widgets as its UTF-8 bytes; they show it as
    typed only with swgopt("UTF8", "CODI"), and what comes back that is not
    valid UTF-8 keeps its bytes as surrogate escapes."""

    SCRIPT = u"""
%s
m = vexlar.wgini("VERT")
t = vexlar.wgtxt(m, "")
vexlar.wgfin()
r = vexlar.gwgtxt(t)
b = r.encode("utf-8", "surrogateescape") if sys.version_info[0] >= 3 else r
shown = ascii(r) if sys.version_info[0] >= 3 else repr(r)
sys.stdout.write("%%s %%s\\n" %% (shown, " ".join("%%02x" %% c for c in bytearray(b))))
"""
    # The user types "\u00e9t\u00e9" (e acute, t, e acute) into the field.
    INPUT = u'widget 2 type "\u00e9t\u00e9"\nmenu "&OK"\n'

    def test_typed_text_by_coding(self):
        cases = (('vexlar.swgopt("UTF8", "CODI")', "c3 a9 74 c3 a9", u"\u00e9t\u00e9"),
                 ("", "e9 74 e9", u"\udce9t\udce9"))
        for option, hex_bytes, py3_text in cases:
            rc, out = child(self.SCRIPT % option, self.INPUT)
            self.assertEqual(rc, 0, out)
            self.assertTrue(out.rstrip("\n").endswith(" " + hex_bytes), (option, out))
            if PY3:
                self.assertTrue(out.startswith(ascii(py3_text) + " "), (option, out))

    def test_the_two_calls_of_the_help_show_a_str_as_typed(self):
        # The module's help names them. With them a text that starts with
        # an A with ring is drawn as the library's own code of the letter
        # draws it (eushft's "!A" in the default coding) and a message box
        # shows it as typed; without them the plot draws other letters and
        # the box an A with tilde and a control character.
        for call in ('vexlar.chacod("UTF8")', 'vexlar.swgopt("UTF8", "CODI")'):
            self.assertIn(call, vexlar.__doc__)
        rc, out = child(u"""
text = u"\\u00c5gjy"
if sys.version_info[0] < 3:
    text = text.encode("utf-8")
def draw(text, *calls):
    vexlar.metafl("PNG")
    vexlar.setfil("text.png")
    vexlar.filmod("DELETE")
    vexlar.winsiz(200, 100)
    vexlar.vxlini()
    vexlar.errmod("PROT", "OFF")
    vexlar.complx()
    for routine, args in calls:
        getattr(vexlar, routine)(*args)
    vexlar.height(200)
    vexlar.messag(text, 300, 300)
    vexlar.vxlfin()
    with open("text.png", "rb") as f:
        return f.read()
utf8 = draw(text, ("chacod", ("UTF8",)))
sys.stdout.write("own code %d\\n" % (utf8 == draw("!Agjy", ("eushft", ("DANI", "!")))))
sys.stdout.write("without chacod %d\\n" % (utf8 == draw(text)))
sys.stdout.write("a blank %d\\n" % (utf8 == draw(" gjy", ("chacod", ("UTF8",)))))
sys.stdout.flush()
vexlar.dwgmsg(text + " before")
vexlar.swgopt("UTF8", "CODI")
vexlar.dwgmsg(text + " after")
""")
        self.assertEqual(rc, 0, out)
        self.assertIn("own code 1\nwithout chacod 0\na blank 0\n", out)
        shown = out.encode("latin-1").decode("utf-8")
        # A box without a title writes its text alone, a line of its own.
        self.assertIn(u"\n\u00c3\u0085gjy before\n", shown)
        self.assertIn(u"\n\u00c5gjy after\n", shown)

    def test_a_str_round_trips_through_a_utf8_widget(self):
        if not PY3:
            self.skipTest("a 2.7 str is bytes")
        rc, out = child(u"""
vexlar.swgopt("UTF8", "CODI")
m = vexlar.wgini("VERT")
t = vexlar.wgtxt(m, u"\\u00e9t\\u00e9 \\u20ac")
lst = vexlar.wglis(m, u"\\u00e4|\\u20ac", 2)
sys.stdout.write(ascii(vexlar.gwgtxt(t)) + " " + ascii(vexlar.itmstr(u"\\u00e4|\\u20ac", vexlar.gwglis(lst))) + "\\n")
vexlar.wgfin()
""")
        self.assertEqual(rc, 0, out)
        self.assertIn("'\\xe9t\\xe9 \\u20ac' '\\u20ac'", out)


class NullStrings(unittest.TestCase):
    """A string the routine cannot give is None, and the null is not freed
    (the sanitizer build would report a double free)."""

    def test_refused_ready_dialogs_give_none(self):
        if PY3:
            # A Python 3 str always arrives as valid UTF-8, so the library
            # has no reason to refuse it; 2.7 hands over any bytes.
            self.skipTest("no str makes the library refuse the text")
        rc, out = child(r"""
vexlar.swgopt("UTF8", "CODI")
sys.stdout.write("%r %r %r\n" % (vexlar.dwgtxt("\xff", "x"), vexlar.dwgfil("file", "\xff", "*"),
                                 vexlar.dwgtxt("ok", "x")))
""")
        self.assertEqual(rc, 0, out)
        self.assertIn("None None 'x'", out)
        self.assertIn("dwgtxt: >>>> Syntax error in UTF string!", out)
        self.assertIn("dwgfil: >>>> Syntax error in UTF string!", out)


class ReadyDialogs(unittest.TestCase):
    """The message boxes and input dialogs take the input file's answers and
    steps; in strict mode a box or dialog left without them would end the
    process."""

    def test_answers_from_the_input_file(self):
        steps = (u"answer YES\n"
                 u'widget 1 type "typed"\nwidget 2 click\n'
                 u'widget 1 type "lost"\nwidget 3 click\n'
                 u"widget 1 select 3\nwidget 2 click\n"
                 u"answer NO\n")
        rc, out = child(r"""
r = [vexlar.dwgbut("Go on?", 0)]
r += [vexlar.dwgtxt("Name?", "default"), vexlar.dwgerr()]
r += [vexlar.dwgtxt("Name?", "default"), vexlar.dwgerr()]
r += [vexlar.dwglis("Pick", "a|b|c|d", 1), vexlar.dwgerr()]
r += [vexlar.dwgbut("Go on?", 1)]
vexlar.msgbox("one|two|three")
vexlar.swgtit("Asking")
vexlar.dwgmsg("hello")
sys.stdout.write("results %s\n" % " ".join(str(x) for x in r))
""", steps, strict=True)
        self.assertEqual(rc, 0, out)
        self.assertIn("results 1 typed 0 default 1 3 0 0", out)
        # A box without a title writes its text alone.
        self.assertIn("\none\ntwo\nthree\n", "\n" + out)
        self.assertIn("Asking: hello\n", out)

    def test_sendmb_from_a_widget_callback_ends_the_final_wait(self):
        script = r"""
m = vexlar.wgini("VERT")
p = vexlar.wgpbut(m, "Continue")
seen = []
def go(i):
    seen.append(i)
    %s
vexlar.swgcbk(p, go)
vexlar.reawgt()
vexlar.metafl("XWIN")
vexlar.vxlini()
vexlar.errmod("PROT", "OFF")
vexlar.graf(0.0, 2.0, 0.0, 1.0, 0.0, 1.0, 0.0, 1.0)
vexlar.vxlfin()
sys.stdout.write("ended %%r level %%d\n" %% (seen, vexlar.getlev()))
vexlar.sendok()
vexlar.wgfin()
"""
        rc, out = child(script % "vexlar.sendmb()", "widget 2 click\n", strict=True)
        self.assertEqual(rc, 0, out)
        self.assertIn("ended [2] level 0", out)
        # Without sendmb the click does not end the wait, which then has no
        # input left.
        rc, out = child(script % "pass", "widget 2 click\n", strict=True)
        self.assertNotEqual(rc, 0, out)
        self.assertIn("waits for input that no script gives", out)


if __name__ == "__main__":
    unittest.main()
