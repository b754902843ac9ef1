// The prolog of the PostScript plot files.
#include "output/vector/postscript_prolog.h"

#include <cstring>

#include "base/byte_sink.h"

namespace {

// The drawing procedures. Coordinates reach them in units of 1/20 mm
// ("cm" turns them into points), colour components as 0..255 ("rgb").
const char *const kProcedures[] = {
    "/cm {0.1417322835 mul} def /rgb {255 div} def /lc 1 string def",
    "/u  { /y exch cm def /x exch cm def newpath  x y moveto } def",
    "/d  { /y exch cm def /x exch cm def x y lineto } def",
    "/p  { stroke } def",
    "/e { /b exch rgb def /g exch rgb def",
    " /r exch rgb def /v exch cm def /w exch cm def /y exch cm def",
    " /x exch cm def gsave r g b setrgbcolor newpath x y moveto",
    " w y lineto w v lineto x v lineto closepath fill grestore } def",
    "/f { /b exch rgb def /g exch rgb def",
    " /r exch rgb def r g b setrgbcolor } def",
    "/clp {/v exch cm def /w exch cm def /y exch cm def",
    " /x exch cm def newpath x y moveto",
    " w y lineto w v lineto x v lineto closepath clip } def",
    "/text { /c1 exch def /a exch def /y exch cm def /x exch cm def",
    " /Name exch def gsave x y moveto x y translate a rotate c1 0 gt",
    " { Name stringwidth 2 div neg exch 2 div neg exch rmoveto }",
    " {} ifelse Name show grestore } def /font { /h exch def",
    " /s exch def s findfont h scalefont setfont } def",
    "/font2 { /h2 exch def /h1 exch def /s exch def s findfont",
    " [h2 0 0 h1 0 0] makefont setfont } def",
    "/c { /a exch def /y exch cm def /x exch cm def /i exch def",
    " gsave x y moveto x y translate a rotate lc 0 i put lc",
    " stringwidth 2 div neg exch 2 div neg exch rmoveto lc show",
    " grestore } def",
    "/sec { /b exch rgb def /g exch rgb def /r exch rgb def",
    " /a2 exch def /a exch def /r2 exch cm def /r1 exch cm def",
    " /y exch cm def /x exch cm def gsave r g b setrgbcolor newpath",
    " x y r1 a a2 arc x y r2 a2 a arcn closepath fill grestore } def",
    "/tri { /y3 exch cm def /x3 exch cm def /y2 exch cm def",
    " /x2 exch cm def /y1 exch cm def /x1 exch cm def",
    " gsave newpath x1 y1 moveto",
    " x2 y2 lineto x3 y3 lineto closepath fill grestore } def",
};

// base-name new-name [code /glyph ...] ReEncodeSmall: defines under the new
// name a copy of the base font (without its FID, with a copy of its
// Encoding) whose encoding has each code of the array replaced by the glyph
// that follows it.
const char *const kReEncode[] = {
    "/Reencsmalldict 12 dict def",
    "/ReEncodeSmall {",
    "  Reencsmalldict begin",
    "  /pairs exch def",
    "  /target exch dup type /stringtype eq { cvn } if def",
    "  /source exch def",
    "  /srcfont source findfont def",
    "  /dstfont srcfont maxlength dict def",
    "  srcfont {",
    "    1 index /FID eq {",
    "      pop pop",
    "    } {",
    "      1 index /Encoding eq {",
    "        dup length array copy",
    "      } if",
    "      dstfont 3 1 roll put",
    "    } ifelse",
    "  } forall",
    "  /enc dstfont /Encoding get def",
    "  /k 0 def",
    "  pairs length 2 idiv {",
    "    enc pairs k get",
    "    pairs k 1 add get",
    "    put",
    "    /k k 2 add def",
    "  } repeat",
    "  dstfont /FontName target put",
    "  target dstfont definefont pop",
    "  end",
    "} def",
};

// The glyphs of the codes 8#177 (127) to 8#272 (186): the accented letters
// of the library's character codes, in their order.
const char *const kGermanVec[] = {
    "Adieresis",   "Odieresis",   "Udieresis",   "adieresis",   "odieresis",   "udieresis",  "germandbls",
    "Aring",       "Oslash",      "AE",          "aring",       "oslash",      "ae",         "Ntilde",
    "ntilde",      "Ccedilla",    "ccedilla",    "Edieresis",   "Idieresis",   "edieresis",  "idieresis",
    "Aacute",      "Eacute",      "Iacute",      "Oacute",      "Uacute",      "aacute",     "eacute",
    "iacute",      "oacute",      "uacute",      "Agrave",      "Egrave",      "Igrave",     "Ograve",
    "Ugrave",      "agrave",      "egrave",      "igrave",      "ograve",      "ugrave",     "Acircumflex",
    "Ecircumflex", "Icircumflex", "Ocircumflex", "Ucircumflex", "acircumflex", "ecircumflex", "icircumflex",
    "ocircumflex", "ucircumflex", "Atilde",      "atilde",      "Otilde",      "otilde",     "Yacute",
    "yacute",      "ydieresis",   "exclamdown",  "questiondown",
};
constexpr int kGermanCount = sizeof kGermanVec / sizeof kGermanVec[0];
constexpr int kGermanFirst = 0177;

// "8#ooo /name" of entry i, padded with blanks to width (0: no padding).
int german_pair(int i, char *out, int width)
{
    const int code = kGermanFirst + i;
    char *p = out;
    *p++ = '8';
    *p++ = '#';
    *p++ = static_cast<char>('0' + (code >> 6));
    *p++ = static_cast<char>('0' + ((code >> 3) & 7));
    *p++ = static_cast<char>('0' + (code & 7));
    *p++ = ' ';
    *p++ = '/';
    const std::size_t n = std::strlen(kGermanVec[i]);
    std::memcpy(p, kGermanVec[i], n);
    p += n;
    while (p - out < width) *p++ = ' ';
    *p = '\0';
    return static_cast<int>(p - out);
}

// The encoding vector: the first pair on the opening line, then three
// pairs a line in columns, the last two pairs on the closing line.
void write_german_vec(ByteSink &out)
{
    constexpr int kColumn = 19;
    char pair[40];
    german_pair(0, pair, 0);
    out.put(" /GermanVec [ ");
    out.put(pair);
    out.put("\n");
    int i = 1;
    while (i < kGermanCount - 2) {
        out.put(" ");
        for (int k = 0; k < 3 && i < kGermanCount - 2; ++k, ++i) {
            const bool last = k == 2 || i == kGermanCount - 3;
            german_pair(i, pair, last ? 0 : kColumn);
            out.put(pair);
        }
        out.put("\n");
    }
    out.put(" ");
    german_pair(kGermanCount - 2, pair, 0);
    out.put(pair);
    out.put(" ");
    german_pair(kGermanCount - 1, pair, 0);
    out.put(pair);
    out.put(" ] def\n");
}

} // namespace

void psc_write_prolog(FILE *f)
{
    ByteSink out = vx_file_sink(f);
    for (const char *line : kProcedures) {
        out.put(line);
        out.put("\n");
    }
    for (const char *line : kReEncode) {
        out.put(line);
        out.put("\n");
    }
    write_german_vec(out);
}
