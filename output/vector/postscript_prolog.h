// The prolog of every PostScript plot file: the procedures that the body's
// operators call (u, d, p, e, f, clp, text, font, font2, c, sec, tri), the
// font re-encoding procedure ReEncodeSmall and the encoding vector
// GermanVec of the accented letters.
#ifndef VEXLAR_OUTPUT_POSTSCRIPT_PROLOG_H
#define VEXLAR_OUTPUT_POSTSCRIPT_PROLOG_H

#include <cstdio>

// Write the prolog, line by line, to f.
void psc_write_prolog(FILE *f);

#endif
