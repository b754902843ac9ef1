/*
 * vexlar.h - the routine interface of the Vexlar plotting library.
 *
 * Every routine has C linkage. A plot is made in one pattern:
 *
 *     metafl("PDF");          choose the output (level 0)
 *     vxlini();               open the plot (level 0 -> 1)
 *     ...                     set parameters and draw
 *     vxlfin();               end the plot (back to level 0)
 *
 * Each routine checks the plot level it may be called at ("levels" in the
 * comments below: 0 before vxlini and after vxlfin, 1 while a plot is open,
 * 2 inside a 2D axis system, 3 inside a colour-bar or 3D axis system).
 * A routine called at a wrong level, or with an invalid argument, prints a
 * numbered warning and changes nothing; no routine raises or aborts except
 * where its comment says so.
 *
 * By default one state record serves the whole process. After thrini(n) each
 * of at most n threads owns a record of its own.
 */
#ifndef VEXLAR_H
#define VEXLAR_H

#if defined(VXL_BUILDING)
#define VXL_API __attribute__((visibility("default")))
#else
#define VXL_API
#endif

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Threads and the state record ------------------------------------ */

/* Switch thread mode on for at most n threads (n >= 1). Call once, before
 * any other routine. Messages go to standard output. */
VXL_API void thrini(int n);
/* Switch thread mode off and free the records of every thread. */
VXL_API void thrfin(void);
/* Free the calling thread's record (level 0 only; silently nothing above). */
VXL_API void delglb(void);
/* The patch level of the library (2). */
VXL_API int getplv(void);

/* ---- Sorting, byte order and bit transfer ----------------------------- */

/* Sort n doubles in place; order "A" ascending or "D" descending (first
 * letter, either case). Levels 0..3. */
VXL_API void sortr1(double *x, int n, const char *order);
/* Sort x like sortr1 and keep the pairs (x[i], y[i]) together. */
VXL_API void sortr2(double *x, double *y, int n, const char *order);
/* Exchange the bytes of n 16-bit (swapi2) or 32-bit (swapi4) integers. */
VXL_API void swapi2(short *a, int n);
VXL_API void swapi4(int *a, int n);
/* Return target OR the nbits bits of source starting at bit source_pos
 * (bit 0 is the most significant), placed at bit target_pos. nbits must lie
 * in 1..16 (bitsi2) or 1..32 (bitsi4); otherwise warning 2 and target is
 * returned unchanged. */
VXL_API short bitsi2(int nbits, short source, int source_pos, short target, int target_pos);
VXL_API int bitsi4(int nbits, int source, int source_pos, int target, int target_pos);

/* ---- Text conversion -------------------------------------------------- */

/* Decode UTF-8 text into at most n code points. Returns the number of code
 * points without trailing blanks, -1 for a malformed sequence, -2 when more
 * than n are needed. Levels 0..3. */
VXL_API int utfint(const char *text, int *codes, int n);
/* Encode n code points as UTF-8 into text (size bytes with the NUL).
 * Returns the number of bytes, or -1 on failure. Levels 0..3. */
VXL_API int intutf(const int *codes, int n, char *text, int size);

/* ---- Messages and warnings ------------------------------------------- */

/* Where messages go: "CONS" the console, "FILE" a new error file (named by
 * errfil, else "vexlar.err", versioned when it exists), "APPE" appended to
 * the error file. Level 0. */
VXL_API void errdev(const char *keyword);
/* The name of the error file (at most 256 characters). Level 0. */
VXL_API void errfil(const char *name);
/* Switch "WARN" (warnings), "CHEC" (point checks), "PROT" (end-of-run
 * protocol) or "ALL" with "OFF" or "ON" ("FILE" too for PROT). Any level. */
VXL_API void errmod(const char *key, const char *value);
/* Message stream: NULL switches warnings and the protocol off; stdout
 * selects standard output; any other stream receives the messages. Any
 * level; vxlini returns to standard output (or the open error file). */
VXL_API void unit(FILE *stream);
/* The current plot level 0..3. */
VXL_API int getlev(void);
/* Mark the program as a windowed application (messages to the error
 * file). Level 0. */
VXL_API void winini(void);

#ifdef __cplusplus
}
#endif

#endif /* VEXLAR_H */
