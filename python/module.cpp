// The module vexlar: its one exported entry creates the module from the
// method table.  The import does nothing else: it calls no library routine
// (the library's state comes with the script's first call), adds no
// constants or exception classes, and starts no thread support.
#include "module.h"

// What help(vexlar) shows: what the module is, the pattern of a plot, where
// the reference lies and the environment variables the library reads.
static const char vexlar_doc[] =
    "The Vexlar plotting library.\n"
    "\n"
    "One function per routine of the library's C interface (vexlar.h), called\n"
    "with the routine's arguments in their order: arrays as sequences or numpy\n"
    "arrays, outputs returned as the result. help(vexlar.curve) shows a\n"
    "routine's call form and what it does.\n"
    "\n"
    "A plot follows one pattern:\n"
    "\n"
    "    import vexlar\n"
    "    vexlar.metafl(\"PNG\")                      # choose the output\n"
    "    vexlar.vxlini()                           # open the plot\n"
    "    vexlar.graf(0, 10, 0, 2, -1, 1, -1, 0.5)  # an axis system\n"
    "    vexlar.curve(x, y, len(x))                # draw\n"
    "    vexlar.vxlfin()                           # end the plot, write the file\n"
    "\n"
    "Each routine checks the plot level it may be called at (0 before vxlini\n"
    "and after vxlfin, 1 while a plot is open, 2 and 3 inside axis systems);\n"
    "called at a wrong level or with a bad argument it prints a numbered\n"
    "warning and changes nothing. The quick plots (plot, scattr, contour,\n"
    "surface, ...) draw a whole page that stays open until vxlfin.\n"
    "\n"
    "Texts: a str reaches the library as its UTF-8 bytes (a 2.7 str as the\n"
    "bytes it holds). The library reads plot texts in the coding that chacod\n"
    "sets: \"STAN\" (the default: its own character codes, which agree with\n"
    "ASCII only), \"ISO1\", \"ISO2\", \"ISO3\", \"ISO5\", \"KOI8\", \"ISO7\" or\n"
    "\"UTF8\"; and the texts of dialogs and widgets in the coding of\n"
    "swgopt(value, \"CODI\"): \"ANSI\" (the default: a byte a character, as in\n"
    "ISO 8859-1), \"RUSS\" (code page 1251), \"GREE\" (ISO 8859-7) or \"UTF8\".\n"
    "So a script with texts beyond ASCII makes two calls:\n"
    "\n"
    "    vexlar.chacod(\"UTF8\")           # after each vxlini, which resets it\n"
    "    vexlar.swgopt(\"UTF8\", \"CODI\")   # before the widgets are made\n"
    "\n"
    "Without them a letter beyond ASCII arrives as two or more bytes, which a\n"
    "dialog shows as as many Latin-1 characters and a plot as other letters\n"
    "or blanks. Of the vector fonts only complx has the accented letters\n"
    "beyond the umlauts; a TrueType font (ttfont) draws whatever it holds.\n"
    "\n"
    "The routine reference, every routine with its description, a page per\n"
    "section and a search box, is installed as\n"
    "<prefix>/share/doc/vexlar/reference/index.html (in a build tree\n"
    "reference/index.html), the examples in <prefix>/share/doc/vexlar/examples.\n"
    "\n"
    "Environment variables (<prefix>/share/doc/vexlar/README.md tells more,\n"
    "and the steps of an input script):\n"
    "  VEXLAR                 the data folder (fonts, maps, logo images); by\n"
    "                         default the one beside the library\n"
    "  VEXLAR_REGISTRY        the registry store (default /etc/vexlar/registry)\n"
    "  VEXLAR_WINDOWS         headless or x11: where screen windows and dialogs\n"
    "                         go (default x11 when DISPLAY names a display)\n"
    "  VEXLAR_INPUT           a file of input steps that windows and dialogs\n"
    "                         take in place of a person\n"
    "  VEXLAR_WINDOWS_STRICT  1: a wait that no input step answers ends the run\n"
    "  VEXLAR_PLUGIN_DIR      the folder of the window and dialog plug-ins\n"
    "  VEXLAR_FIXED_TIME      YYYY-MM-DDTHH:MM:SS fixes the clock of dates and\n"
    "                         times, so that runs give the same bytes\n";

#if VXP_PY3
// The size -1 tells Python 3 that the module keeps its state in C globals, as it does: nspline,
// imgop, g_imetfl and the setvar table exist once for the process, so separate copies of the
// module could not each have their own. The first NULL, no slots, is what PyModule_Create
// requires; the other three leave out the traverse, clear and free hooks, so nothing here releases
// the strings setvar holds. The definition must be static because the module object keeps pointing
// to it.
static struct PyModuleDef vexlar_module = {
    PyModuleDef_HEAD_INIT, "vexlar", vexlar_doc, -1, VexlarMethods, NULL, NULL, NULL, NULL,
};
#endif

// The interpreter looks the entry up by a symbol made from the module's name, PyInit_vexlar in
// Python 3 and initvexlar in Python 2, so the name here and the two "vexlar" strings have to
// change together.
VXP_MODINIT(vexlar)
{
#if VXP_PY3
    // A failure gives NULL with the exception already set. Nothing touches m before the return, so
    // no test is needed; code that adds constants here would have to test m first.
    PyObject *m = PyModule_Create(&vexlar_module);
#else
    // The NULL is the self that Python 2 hands to each function, whereas Python 3 passes the
    // module; the wrappers that discard self work under both. The reference returned is borrowed,
    // unlike the new one from PyModule_Create.
    PyObject *m = Py_InitModule4("vexlar", VexlarMethods, vexlar_doc, NULL, PYTHON_API_VERSION);
#endif
    // Python 3 expects the module or NULL back, while a Python 2 entry returns void and reports
    // failure by the pending exception alone. Releasing m before this would be wrong in both.
    VXP_MODINIT_RETURN(m);
}
