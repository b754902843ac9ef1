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
/* Switch thread mode off and free the records of every thread. Inside a
 * callback of the caller (surface functions, the projection, pie and
 * window callbacks): message 106, nothing freed. */
VXL_API void thrfin(void);
/* Free the calling thread's record (level 0 only; silently nothing above).
 * Inside a callback of the caller: message 106 "Not allowed while a
 * callback runs", nothing freed. */
VXL_API void delglb(void);
/* The patch level of the library (2). */
VXL_API int getplv(void);
/* Free a block that a routine of the library allocated and returned to the
 * caller; NULL is ignored. Any level. */
VXL_API void freeptr(void *p);

/* ---- Sorting, byte order and bit transfer ----------------------------- */

/* Sort n doubles in place; order "A" ascending or "D" descending (first
 * letter, either case; any other gives warning 2 and x is unchanged).
 * O(n log n) for every input; NaN values go last in either order.
 * Levels 0..3. */
VXL_API void sortr1(double *x, int n, const char *order);
/* Sort x like sortr1 and move y with it, so that the pairs (x[i], y[i])
 * stay together. Stable: pairs with equal x keep their input order; NaN
 * keys go last. O(n log n) for every input. Levels 0..3. */
VXL_API void sortr2(double *x, double *y, int n, const char *order);
/* Exchange the bytes of n 16-bit (swapi2) or 32-bit (swapi4) integers in
 * place. Any level. */
VXL_API void swapi2(short *a, int n);
VXL_API void swapi4(int *a, int n);
/* Return target OR the nbits bits of source that start at bit source_pos,
 * placed so that they start at bit target_pos (bit 0 is the most
 * significant); bits of target are never cleared, bits moved past the end of
 * the word are lost. nbits must lie in 1..16 and both positions in 0..15
 * (bitsi2), or 1..32 and 0..31 (bitsi4); otherwise warning 2 with the
 * offending value and target is returned unchanged. Any level. */
VXL_API short bitsi2(int nbits, short source, int source_pos, short target, int target_pos);
VXL_API int bitsi4(int nbits, int source, int source_pos, int target, int target_pos);

/* ---- Text conversion -------------------------------------------------- */

/* Decode UTF-8 text into at most n code points (sequences of one to four
 * bytes; overlong forms are accepted). Returns the number of code points
 * without trailing blanks (0 for an empty or blank text); -1 after warning
 * 174 "Syntax error in UTF string" for a malformed sequence; -2 after
 * warning 174 "Not enough space in array" when more than n code points are
 * needed (trailing blanks count while decoding). Levels 0..3 (-1 outside). */
VXL_API int utfint(const char *text, int *codes, int n);
/* Encode n code points as UTF-8 into text, which holds size bytes with the
 * NUL. Returns the number of bytes; -1 after warning 174 "Number too big for
 * UTF8 conversion" for a code above 0x1FFFFF or below 0, or "Not enough
 * space in string" when the bytes and the NUL do not fit (text is then
 * empty). Levels 0..3 (-1 outside). */
VXL_API int intutf(const int *codes, int n, char *text, int size);
/* Change the letters a..z of text to A..Z in place; every other byte stays.
 * NULL is ignored. Any level. */
VXL_API void upstr(char *text);
/* The length of text without its trailing blanks (only the blank character
 * is trimmed, tabs stay); 0 for NULL. Any level. */
VXL_API int trmlen(const char *text);

/* ---- Number formatting ------------------------------------------------ */

/* Write x with ndig decimals into out and return the text's length (at most
 * 80 characters; out must hold 81 bytes). ndig > 0: "3.14"; ndig 0: the
 * integer with a point, "3."; ndig < 0: the integer alone, "3". Halves round
 * away from zero; a negative value that rounds to zero loses its sign. The
 * decimal character is always "." whatever the C locale. NaN gives "NaN",
 * infinities "Inf" and "-Inf". Any level. */
VXL_API int fcha(double x, int ndig, char *out);
/* The length of fcha's text for x and ndig (not cut at 80). Any level. */
VXL_API int flen(double x, int ndig);
/* Write n in decimal into out (at most 11 characters and the NUL) and return
 * the length. Any level. */
VXL_API int intcha(int n, char *out);
/* The length of intcha's text: 1 to 10 digits, plus 1 for a negative n. */
VXL_API int intlen(int n);
/* Format of drawn numbers: "FLOA" plain; "EXP" and "XEXP" a mantissa times
 * a raised power of 10 (two forms of the times sign); "FEXP" mantissa, "E"
 * and exponent; "LOG" 10 raised to the number. Levels 1..3 (at another level
 * it warns but still stores). Reset to FLOA at every vxlini. */
VXL_API void numfmt(const char *keyword);
/* Number mode of drawn numbers, each argument on its own: decimal character
 * "POIN" or "COMM"; thousands separator "NONE", "SPAC", "POIN" or "COMM";
 * sign of numbers that are not negative "NONE", "SPAC" or "PLUS"; digit
 * spacing "NOEQ" or "EQUA" (equal). An unknown keyword gives warning 2 and
 * leaves its position. Levels 1..3. Reset to POIN, NONE, NONE, NOEQ at every
 * vxlini. */
VXL_API void numode(const char *decimal, const char *grouping, const char *sign, const char *spacing);

/* ---- Binary file units ------------------------------------------------ */
/* Files opened under a unit number 0..99 for reading or writing raw bytes.
 * The units belong to the process and stay open across plots and levels
 * until closfl. Any level. */

/* Open file under unit: mode 0 reads, 1 writes (truncating), 2 appends.
 * Returns 0; 1 when the file cannot be opened; 2 when the unit is already
 * open (it keeps its file); -1 after warning 2 for a unit outside 0..99 or a
 * mode outside 0..2. */
VXL_API int openfl(const char *file, int unit, int mode);
/* Close a unit. Returns 0; -1 for a unit that is not open, after warning 2
 * for a unit outside 0..99, or when closing reports an error (buffered data
 * could not be written; the unit is closed all the same). */
VXL_API int closfl(int unit);
/* Read at most n bytes into buffer. Returns the number read (0 at the end of
 * the file); -1 for a bad or closed unit or a negative n (nothing is read or
 * written in memory then). */
VXL_API int readfl(int unit, unsigned char *buffer, int n);
/* Write n bytes from buffer. Returns the number written; -1 as readfl. */
VXL_API int writfl(int unit, const unsigned char *buffer, int n);
/* Move the position by n bytes (n may be negative). 0, or -1 on failure or
 * for a bad or closed unit. */
VXL_API int skipfl(int unit, int n);
/* Move the position to byte n from the start. 0, or -1 as skipfl. */
VXL_API int posifl(int unit, int n);
/* The position in bytes from the start; -1 for a bad or closed unit (or a
 * position beyond the int range). */
VXL_API int tellfl(int unit);

/* ---- Device output ---------------------------------------------------- */

/* Clear the page of a screen window, a raster or the Java applet (after the
 * lines drawn so far are flushed); other devices keep their page. Levels
 * 1..3. */
VXL_API void erase(void);
/* Flush the lines drawn so far (while a plot is open) and show the screen
 * window's drawing buffer. Levels 0..3. */
VXL_API void sendbf(void);
/* Show the screen window's drawing buffer without flushing. Levels 0..3. */
VXL_API void winupd(void);

/* ---- Screen windows --------------------------------------------------- */

/* Place the next screen window with its outer corner at (x, y) and a client
 * area of width x height pixels (cut so that the framed window fits on the
 * screen); drops a justification from winjus. x or y below 0, or width or
 * height below 1: warning 2 with the smaller of the two, nothing changes.
 * Levels 0..3; kept across plots. */
VXL_API void window(int x, int y, int width, int height);
/* The client size of the next screen window, placed by its justification,
 * and the size in pixels of the picture of the next raster plot (TIFF,
 * IMAG, PNG, PPM, BMP, GIF and the memory raster VIRT; without it 853 x 603
 * for a landscape page, 603 x 853 for a portrait one). width or height
 * below 1: warning 2 with the smaller, nothing changes. Levels 0..3; kept
 * across plots. */
VXL_API void winsiz(int width, int height);
/* Where the next screen window goes: "RBOT", "RTOP", "LTOP", "LBOT" (the
 * screen's corners) or "CENT"; a position from window is dropped (the size
 * then follows the page). Levels 0..3; kept across plots. */
VXL_API void winjus(const char *keyword);
/* The kind of the next screen window: "STAN" framed and titled, "POPU"
 * without frame and caption, titled " ". Level 0; the next plot only. */
VXL_API void wintyp(const char *keyword);
/* Buffering of screen windows: "STOR", "NOST", "AUTO" or "PIXM" (the
 * window is made but never shown; the plot still reaches its picture).
 * Level 0; kept across plots. */
VXL_API void x11mod(const char *keyword);
/* Background of screen plots: "ERAS" and "NORE" black, "REVE" white,
 * "NOER", or "AUTO" (white on the file formats that are white by default).
 * Level 0; kept across plots. */
VXL_API void scrmod(const char *keyword);
/* How a screen plot ends at vxlfin: "FULL" waits for the right button (or
 * the winkey key) and closes the windows, "NOER" waits and keeps them,
 * "NONE" keeps them without waiting, "NOHO" closes them at once, "DELA"
 * closes them after winopt's delay, "NOMB" waits for the key only and
 * keeps them. Reset by vxlini. */
VXL_API void winmod(const char *keyword);
/* The key that ends a screen wait besides the right button: "NONE",
 * "RETU" or "ESCA". Reset by vxlini. */
VXL_API void winkey(const char *keyword);
/* The delay of winmod("DELA"): n seconds ("DELA") or milliseconds
 * ("MDEL"); n >= 0 and at most INT_MAX milliseconds. Reset by vxlini. */
VXL_API void winopt(int n, const char *unit);
/* Whether endgrf shows the picture of a screen plot: "ON" or "OFF"; the
 * second argument must be "SEND". */
VXL_API void bufmod(const char *keyword, const char *option);
/* Close the screen windows that earlier plots left open. */
VXL_API void winfin(void);

/* ---- Cursor input on screen windows ----------------------------------- */

/* The cursor routines show the picture and wait in the current screen
 * window for the user's pointer input. Positions come back in plot units,
 * or in pixels after csruni("PIXE"). Every routine writes all its outputs
 * on every path: zeros (count 0, overflow 0) when it refuses or when the
 * window goes away during the wait. Levels 1..3; on a file device message
 * 161 "Bad output device" (csrpos and csrkey then return -1). */
/* One point per left click until the right button: at most nmax into x, y;
 * n gets the count, overflow 1 when more clicks came than fit. nmax <= 0
 * stores nothing. */
VXL_API void csrpts(int *x, int *y, int nmax, int *n, int *overflow);
/* The path dragged with the left button, from the press to the release
 * (moves before the press are dropped); n and overflow as csrpts. */
VXL_API void csrmov(int *x, int *y, int nmax, int *n, int *overflow);
/* The vertices of a polygon drawn with rubber lines, an edge per drag of
 * the left button; the right button ends it and takes the lines away. */
VXL_API void csrpol(int *x, int *y, int nmax, int *n, int *overflow);
/* The point of one left click. */
VXL_API void csrpt1(int *x, int *y);
/* The start and end of a rubber line dragged with the left button. */
VXL_API void csrlin(int *x1, int *y1, int *x2, int *y2);
/* Two corners of a rubber rectangle dragged with the left button; a corner
 * dragged past the picture stays at its last position on it. */
VXL_API void csrrec(int *x1, int *y1, int *x2, int *y2);
/* By csrmod's mode: "STAN" puts the pointer at (x, y) (clamped to the clip
 * window) and waits for a key or button; "SET" only puts it there; "READ"
 * waits; "GET" answers at once. x, y come back with the pointer's
 * position; unchanged where the pointer kept its pixel (PLOT units) or
 * where it is not known. Returns the key: 1..4 the arrow keys left, up,
 * right, down, 27 ESC, 5 the left and 6 the right button, else the
 * character; -1 when the wait ended without one. */
VXL_API int csrpos(int *x, int *y);
/* The last key code (as csrpos; buttons give 0) without waiting; it is
 * then cleared. */
VXL_API int csrkey(void);
/* Units of the cursor routines: "PLOT" (default) or "PIXE". Any level;
 * reset by vxlini. */
VXL_API void csruni(const char *keyword);
/* Pointer shape during cursor input: "NONE" (the window's own), "CROS"
 * (default), "ARRO" or "VARR". Any level; reset by vxlini. */
VXL_API void csrtyp(const char *keyword);
/* csrpos's mode, keyword "STAN" (default), "SET", "READ" or "GET"; the
 * second argument must be "POS" (else warning 2 with it). Any level; reset
 * by vxlini. */
VXL_API void csrmod(const char *keyword, const char *option);
/* The pointer shape of the screen windows from now on, the current one at
 * once: "CROS", "ARRO" (default) or "VARR". Nothing on other devices.
 * Levels 1..3. */
VXL_API void setcsr(const char *keyword);

/* ---- Several screen windows -------------------------------------------- */
/* Every routine below needs a screen device (else warning 56) and an id
 * 1..8 (else warning 2 with the id); nothing changes after a warning. */

/* Open window id beside the main window, placed as device XWI<id> would
 * be, with the page of pagwin; it becomes the current window. Error 133
 * "Window <id> is already open". Levels 1..3. */
VXL_API void opnwin(int id);
/* Close window id; the main window becomes current with its own
 * resolution, page and clip window. Error 134 "The Main Window <id> cannot
 * be closed", error 135 "Window <id> is not open". Levels 1..3. */
VXL_API void clswin(int id);
/* Make window id current: drawing goes on in its own coordinate system.
 * Error 135 when it is not open. Levels 1..3. */
VXL_API void selwin(int id);
/* Hide ("YES") or show ("NO") window id. Error 135 when it is not open.
 * Levels 1..3. */
VXL_API void hidwin(int id, const char *keyword);
/* The id of the current window (0 after a warning). Levels 1..3. */
VXL_API int winid(void);
/* Title of the current window; the library writes no titles or hints of
 * its own into it afterwards. Valid UTF-8 is kept, other text is read as
 * Latin-1; a long title is cut after whole characters. Levels 1..3. */
VXL_API void wintit(const char *title);
/* Icon of the plot windows from an ICO file (PNG or BMP entries; the entry
 * nearest 32 x 32 where one picture is shown). Error 56 "Icon file could
 * not be loaded". Levels 1..3. */
VXL_API void winico(const char *path);
/* Page size in plot units of the windows opened later by opnwin; width or
 * height <= 0: warning 2 with the smaller. Any level. */
VXL_API void pagwin(int width, int height);

/* ---- Window options, queries and the window callback --------------------- */

/* Where messages go when no stream was chosen: "CONS" the console, "WIND"
 * a program without one. Level 0. */
VXL_API void winapp(const char *keyword);
/* The plot goes to a window ("WIND") or pixmap ("PIXM") that the program
 * made itself, named by the window system's handle, or to the library's
 * own windows again ("NONE"). A handle that names no window or pixmap
 * gives warning 2 and changes nothing; "WIDG" (draw widgets) changes
 * nothing while no widget exists. The library never destroys an outside
 * window. Levels 0..3; kept across plots. */
VXL_API void setxid(int id, const char *keyword);
/* The handle of the current window ("WIND"), of the pixmap the plot draws
 * into ("PIXM"), or -1 ("SCRE", an unknown keyword, no such handle).
 * Levels 1..3. */
VXL_API int getxid(const char *keyword);
/* The window system: "XWIN" under X11, "NONE" on the headless screen. */
VXL_API char *getdsp(void);
/* Screen size in pixels. Levels 0..3. */
VXL_API void getscr(int *width, int *height);
/* Position and client size of the current window in pixels; zeros while
 * no screen output is open. Levels 1..3. */
VXL_API void getwin(int *x, int *y, int *width, int *height);
/* The window callback: called once at the end of a screen plot for the
 * window whose size changed last, with its id, client position and size. */
typedef void (*WindowCallback)(int id, int x, int y, int width, int height);
/* Register fn ("SIZE") or remove the callback ("NOSI"); another keyword
 * gives warning 2 and keeps the old one. Levels 1..3; cleared by vxlini. */
VXL_API void wincbk(WindowCallback fn, const char *keyword);
/* Smoothed lines "ON" or "OFF"; the second argument must be "SMOO" (else
 * warning 2 with it). Levels 1..3. */
VXL_API void linmod(const char *keyword, const char *option);

/* ---- Messages and warnings ------------------------------------------- */

/* Where messages go: "CONS" the console, "FILE" a new error file (named by
 * errfil, else "vexlar.err", versioned when it exists), "APPE" appended to
 * the error file. A message that the error file cannot take (a full disk)
 * goes to standard error, the first one with a line that names the error
 * file and the reason. Level 0. */
VXL_API void errdev(const char *keyword);
/* The name of the error file (at most 256 characters); each new error file
 * is versioned from this name. A name of the form ".NAME.vexlar-partial"
 * (the library's files being written) is refused with warning 37. Level
 * 0. */
VXL_API void errfil(const char *name);
/* Switch "WARN" (warnings), "CHEC" (point checks), "PROT" (end-of-run
 * protocol) or "ALL" with "OFF" or "ON" ("FILE" too for PROT). Any level. */
VXL_API void errmod(const char *key, const char *value);
/* Message stream: NULL switches warnings and the protocol off; stdout
 * selects standard output; any other stream receives the messages. Any
 * level; vxlini returns to standard output (or the open error file), so
 * the warnings of opening a plot go there, and vxlfin lets go of the stream
 * after the protocol: the caller may close it once the plot is over. */
VXL_API void unit(FILE *stream);
/* The current plot level 0..3. */
VXL_API int getlev(void);
/* Mark the program as a windowed application (messages to the error
 * file). Level 0. */
VXL_API void winini(void);

/* ---- Devices and plot files ------------------------------------------- */

/* Every file the library writes (plot files, exports, colour tables, PLY
 * files) is written under a temporary name in its folder,
 * ".NAME.vexlar-partial", and takes its name only when it is complete: a
 * plot or export that fails, or a process that dies, leaves no cut file
 * under the name and leaves the earlier file of the name as it was. A file
 * error prints its warning (36, or 168..170 for a refused name) and under
 * it a line with the file's name and the system's reason. The error file
 * (errdev, errfil) is written as it goes. */

/* Choose the output device by keyword (first four characters, any case):
 * "VXMF" text metafile (the default), "CGM", "HPGL", "HPA4".."HPA1",
 * "POST", "PSCL", "EPS", "PS", "PDF", "WMF", "EMF", "SVG", "IPE", "JAVA",
 * "TIFF", "IMAG", "PNG", "PPM", "BMP", "GIF", "VIRT" (memory raster, no
 * file), "XWIN", "XWI1".."XWI8", "XWND", "CONS", "MET1".."MET9" (screen
 * windows), "GL" (OpenGL window; without OpenGL message 181 and the default
 * window). Unknown keyword: warning 2, nothing changes. Level 0. */
VXL_API void metafl(const char *keyword);
/* The plot file name (at most 256 characters, "/" or "\" between
 * directories) for this and every following plot; an existing file is
 * handled as filmod says. Level 0. */
VXL_API void setfil(const char *name);
/* The name of the open plot file, version included; NULL at level 0. */
VXL_API const char *getfil(void);
/* The device keyword given to metafl, upper-cased ("VXMF" for the
 * default); NULL at level 0. */
VXL_API const char *getmfl(void);
/* What happens when the plot file exists: "COUN" the first free version
 * (vexlar_1.met, ...; the name without extension kept within 8 bytes, cut
 * between UTF-8 characters), "VERS" the same without shortening the name,
 * "DELE" the new file replaces the old one once it is complete (message
 * 168 when the old one may not be removed), "BREA" the plot is not opened
 * (message 169). A name that another plot is writing at the time, in this
 * program or another, counts as existing: COUN and VERS go on to the next
 * free version, so plots that start together each get one of their own; a
 * process that only reads or looks at that plot's unfinished file keeps
 * nobody from the name. An existing file is never overwritten otherwise.
 * A name that cannot be looked up (a folder that may not be searched) or
 * has no version that fits (256 characters, or the folder's limit) gives
 * warning 36 with the system's reason, and a name of the form
 * ".NAME.vexlar-partial" warning 37. Levels 0..3. */
VXL_API void filmod(const char *keyword);
/* File options: option "SEPA" with "UNDE", "HYPH", "NONE" (the separator
 * before a version: "_", "-" or none); "NUMB" with "SHOR", "LONG" (version
 * numbers zero-padded); "DIGI" with "2".."6" (digits of versions, default
 * 4); "SCAL" with "OFF", "PAGE", "VIEW", "ON" (scaling of included files).
 * Levels 0..3. */
VXL_API void filopt(const char *value, const char *option);
/* The kind of a file: 1 BMP, 2 GIF, 3 TIFF, 4 PNG, 5 own image format,
 * 6 text metafile, 7 CGM, 8 WMF, 9 HPGL, 10 PostScript, 11 PDF,
 * 12 placeable WMF, 0 unknown; -1 and warning 36 when it cannot be read.
 * Levels 0..3. */
VXL_API int filtyp(const char *file);
/* For a raster file (kinds 1..5 of filtyp) its kind and its width and
 * height in pixels; 0 with 0, 0 for any other file; -1, warning 36 and
 * 0, 0 when it cannot be read. Levels 0..3. */
VXL_API int filsiz(const char *file, int *width, int *height);
/* Include a file into the current page, inside the box of filbox (else
 * the whole page): a text metafile or a CGM file is replayed stroke by
 * stroke, scaled to fit the box and touching its top left corner, in its
 * own colours unless filclr("NONE"); a BMP, GIF, PNG or TIFF image is
 * placed there (screens, PostScript and rasters only, else warning 40).
 * A frame of the frame thickness follows around the box. Levels 1..3.
 * Warning 36 when the file cannot be read, 56 for any other kind or a
 * metafile without a page size or a stroke; message 122 for a text
 * metafile without its end, 194 "Unexpected end of CGM file" for a CGM
 * file cut short (nothing of it is drawn). */
VXL_API void incfil(const char *file);
/* The box of incfil: upper left corner x, y and width, height in plot
 * units (y counted from the bottom when the page origin is there).
 * Negative x or y give warning 1, a width or height below 1 warning 2,
 * each with the smaller value; a box reaching beyond the page warning 2.
 * Any level; reset by vxlini. */
VXL_API void filbox(int x, int y, int width, int height);
/* The part of an included image to take, in its pixels: x, y, width,
 * height, checked as filbox (no page check). On screens and rasters the
 * part goes into the box at its own size, or scaled as filopt's SCAL says
 * (PAGE: to the box, VIEW: to the whole picture); a part not wholly inside
 * the image gives message 123 "clipping window is outside of image". Any
 * level; reset by vxlini. */
VXL_API void filwin(int x, int y, int width, int height);
/* Colours of replayed metafiles: "ALL" as stored (default) or "NONE" in
 * the current colour. Any level; reset by vxlini. */
VXL_API void filclr(const char *mode);
/* Hand the finished plot file to an external driver program, started
 * directly (no shell) with the arguments: file name, device (first four
 * characters, upper-cased), "KEEP" or "DELE", the colour table's name,
 * "REVERS" on a white background, and for files up to PDF "-Q" with "-BS"
 * or "-NB", then "V=" and a colour-table file saved by vltfil. The program
 * is "vxldrv" (metafiles, HPGL, PostScript, PDF), "vxlhpj" (raster files)
 * or "vxldot" (Java), found on PATH. option "KEEP" (or "NODE") or "DELE";
 * with DELE the file counts as deleted when the driver succeeded. Device
 * "NONE" with "DELE" deletes the file; with "KEEP" does nothing.
 * Returns the driver's exit status (0 for NONE; 127 when it cannot be
 * started), or -1 when refused: warning 20 for a screen device or a device
 * without a file, 21 before vxlfin, 22 when the file was deleted, 40 when
 * the format has no driver (SVG, IPE), 2 when the command line would exceed
 * 255 characters; an unknown option gives warning 2 and is read as KEEP.
 * Level 0. */
VXL_API int symfil(const char *device, const char *option);
/* The directory of the library's data (fonts, maps, logos; at most 256
 * characters); "NONE" returns to the default lookup. The environment
 * variable VEXLAR still wins over it; without either the directory comes
 * from the registry store, else the data folder beside the running library
 * (the source data folder for a build tree, <prefix>/share/vexlar for an
 * installed copy), else the installation prefix compiled in. Levels 0..3. */
VXL_API void vxlenv(const char *directory);
/* The address of the user id, a process-wide 16-bit integer that is
 * always 0. */
VXL_API const short *gusrid(void);
/* ---- Vector fonts ----------------------------------------------------- */

/* Make one of the built-in vector fonts current for the texts that follow
 * (levels 1..3; elsewhere warning 3 and nothing changes). Each font brings
 * six alphabets: standard, Greek, mathematical, italic, script, Cyrillic.
 *   vxlalf  the plain fixed-pitch font of every new plot
 *   complx  a serif stroke font, the fullest character set
 *   simplx, duplx, triplx  stroke fonts of one, two and three strokes
 *   gothic  a blackletter stroke font
 *   helve, helves, helvet  sans-serif outline fonts (regular, bold,
 *           monospaced design); serif  a serif outline font.
 * Outline letters are filled while shaded characters are on. */
VXL_API void vxlalf(void);
VXL_API void complx(void);
VXL_API void simplx(void);
VXL_API void duplx(void);
VXL_API void triplx(void);
VXL_API void gothic(void);
VXL_API void helve(void);
VXL_API void helves(void);
VXL_API void helvet(void);
VXL_API void serif(void);

/* ---- Hardware, PostScript, bitmap and TrueType fonts ------------------ */

/* Each routine below makes complx current as well, so that the alphabets
 * the font cannot draw (Greek, mathematical, script, Cyrillic) come from
 * complx. A font serves until another font routine or the next vxlini. */

/* A standard PostScript font for PostScript, EPS, PDF, SVG and IPE: one of
 * the 35 names Times-Roman, Times-Bold, Times-Italic, Times-BoldItalic,
 * Helvetica (-Bold, -Oblique, -BoldOblique), Helvetica-Narrow (-Bold,
 * -Oblique, -BoldOblique), NewCenturySchlbk-Roman (-Italic, -Bold,
 * -BoldItalic), ZapfChancery-MediumItalic, ZapfDingbats, Courier (-Bold,
 * -Oblique, -BoldOblique), AvantGarde-Book (-Demi, -BookOblique,
 * -DemiOblique), Bookman-Light (-LightItalic, -Demi, -DemiItalic),
 * Palatino-Roman (-Italic, -Bold, -BoldItalic), Symbol; case and trailing
 * blanks do not count. An unknown name gives message 192 and Times-Roman;
 * another device, or a font other than the Times fonts on IPE, warning 49
 * (nothing changes). Levels 1..3. */
VXL_API void psfont(const char *name);
/* A Windows font by name for screen windows, WMF and EMF ("Times New
 * Roman", "Arial Bold Italic", "Courier New", ...); "Bold" and "Italic" in
 * the name choose the style. Another device: message 153; a font that
 * cannot be made: message 154; the font stays as it was in both cases. Any
 * level. */
VXL_API void winfnt(const char *name);
/* A bitmap font from the BDF files of the data directory's fonts folder:
 * "COMP" (serif), "SIMP" (simple sans-serif) or "HELV" (sans-serif), in the
 * size nearest to the character height on the device. Screens and the
 * raster devices only (else message 157); a file that cannot be read gives
 * message 159, no memory message 158, and the font stays as it was. Any
 * level. */
VXL_API void bmpfnt(const char *family);
/* X11 fonts are not supported: message 154, nothing changes. Any level. */
VXL_API void x11fnt(const char *name, const char *option);
/* The device's own serif font: the Windows font "Times New Roman" on
 * screens, WMF and EMF, the PostScript font Times-Roman on PostScript, PDF,
 * SVG and IPE, and the vector font complx elsewhere. Levels 1..3. */
VXL_API void hwfont(void);
/* A TrueType font file for the texts of the current plot, on every device:
 * the name as a path, else a file of that name in the system font folders
 * (/usr/share/fonts and their subfolders, ~/.local/share/fonts, ~/.fonts),
 * else in the fonts folder of the data directory. Characters are drawn as
 * outlines scaled so that the letter A is as high as the characters, and
 * filled while shdcha is on. The font serves until vxlfin. No file:
 * warning 36; a file that is not a usable TrueType font: warning 53 or 119,
 * or messages 183 to 186; the font stays as it was. Any level. */
VXL_API void ttfont(const char *path);

/* ---- Text --------------------------------------------------------------- */
/* Texts are placed in plot coordinates (page units, origin at the upper left
 * corner unless pagorg moved it to the bottom). A text at (nx, ny) has its
 * upper left corner there, after the justification of txtjus; it is drawn
 * with the current font, height, angle and colour. The position 999, 999
 * continues where the previous text ended (exactly so only for LEFT and TOP
 * justification: other justifications shift 999 like any position). Blanks
 * at the end of a text are never drawn. A text that starts or ends outside
 * the page gives message 193 and is drawn all the same; a malformed UTF-8
 * text or one of more than 256 characters gives message 174 and is not
 * drawn. */

/* Draw a text at the plot position (nx, ny). Levels 1..3. */
VXL_API void messag(const char *text, int nx, int ny);
/* Draw a text at the user position (x, y) of the axis system (both within
 * 0.1 of 999: continue the previous text). Levels 2..3. */
VXL_API void rlmess(const char *text, double x, double y);
/* The length of a text in plot units as messag would draw it now; 0 for an
 * empty or blank text. Levels 1..3 (0 outside). */
VXL_API int nlmess(const char *text);
/* Character height in plot units, 1..10000 (warning 2 outside; default 36
 * units of 0.1 mm). Levels 1..3. */
VXL_API void height(int n);
/* Text angle in degrees, counter-clockwise (default 0). Any level. */
VXL_API void angle(int degrees);
/* Justification of messag: "LEFT", "CENT", "RIGH" along the text, "TOP",
 * "MIDD", "BOTT" across it (defaults LEFT and TOP). Any level. */
VXL_API void txtjus(const char *keyword);
/* A box filled with colour behind every text; -1 none (the default). Below
 * -1: warning 2. The box reaches (linesp factor - 1) x height beyond the
 * text on every side. Any level. */
VXL_API void txtbgd(int colour);
/* A frame of thickness n around every text (0 none, the default; negative
 * draws inwards), with the margin of txtbgd. Any level. */
VXL_API void frmess(int n);
/* Fixed character pitch: every character takes x times the height (x > 0,
 * else warning 2). Any level. */
VXL_API void fixspc(double x);
/* Extra space between characters, in units of the height (default 0). Any
 * level. */
VXL_API void chaspc(double x);
/* Character width factor, 0 < x < 2 (else warning 2; default 1). Any
 * level. */
VXL_API void chawth(double x);
/* Slant of the characters in degrees, -60..60 (else warning 2; default 0).
 * Any level. */
VXL_API void chaang(double degrees);
/* Input coding of texts: "STAN" (the library's own codes, the default),
 * "ISO1", "ISO2", "ISO3", "ISO5", "KOI8", "UTF8", "ISO7". Levels 1..3 (at
 * level 0 warning 3); vxlini sets "STAN" again. */
VXL_API void chacod(const char *keyword);
/* The text angle in degrees (angle). Levels 1..3 (0 outside). */
VXL_API int getang(void);
/* The character height in plot units (height). Levels 1..3 (0 outside). */
VXL_API int gethgt(void);
/* Define the first character of `character` as the shift character of the
 * accents "GERM" (umlauts and sharp s), "DANI", "SPAN", "FREN", "ACUT",
 * "GRAV", "CIRC" or "TURK": followed by a base letter it gives the
 * accented letter (by the coding), doubled it stands for itself, followed
 * by another letter it gives warning 18 and both are drawn. The first call
 * of a plot clears the shift characters of the previous one. A character
 * that serves another accent already gives warning 57. Any level. */
VXL_API void eushft(const char *keyword, const char *character);
/* The shift character of an accent kind as a string ("" when the kind has
 * none; " " before any eushft, for an unknown kind or outside levels 1..3).
 * The string belongs to the library and changes with the next call. */
VXL_API const char *getshf(const char *keyword);

/* ---- Alphabets ------------------------------------------------------------ */
/* Alphabets: "STAN" standard, "GREE" Greek, "MATH" mathematical, "ITAL"
 * italic, "SCRI" script, "RUSS" Cyrillic, and "INST" the instruction
 * alphabet, which exists only as a mixed alphabet. Every text starts in the
 * base alphabet; a mixed alphabet is entered with its shift-in character
 * and left with its shift-out character (or at the end of the text). In the
 * instruction alphabet the characters are commands, a letter and an
 * optional argument ("X" for the default, or a number), blanks ignored:
 *   P n  save the pen as tab mark n (1..20)    G n  go to tab mark n
 *   T n  go n units from the text start        A n  move n heights
 *   C n  move n gaps                            F n  move n characters
 *   U n  raise the following characters        D n  lower them
 *   E    exponent, I index, R back to the base line and height
 *   H n  height factor (alone 0.6)              O n  raise by n heights
 *   K n  fixed pitch n (alone 0.8, X off)       W n  width factor
 *   Y n  character spacing                      Z n  slant in degrees
 *   N n  colour (0..255)                        M n  alphabet to return to
 *   L n, J n, V n  underline, double underline, strike through from tab
 *        mark n to the pen                      S n  plot symbol n (0..21)
 * A faulty command is not run and gives warning 43 (incorrect parameter),
 * 44 (tab mark outside 1..20), 45 (a real number or X where an integer is
 * needed) or 46 (unknown command) with the command in parentheses. */

/* The base alphabet of every text (default "STAN"). Any level. */
VXL_API void basalf(const char *keyword);
/* The name of the base alphabet: "STANDARD", "GREEK", "MATHEMATIC",
 * "ITALIC", "SCRIPT" or "RUSSIAN". The string belongs to the library.
 * Levels 1..3 (NULL outside). */
VXL_API const char *getalf(void);
/* Define mixed alphabet slot 1..6 (warning 2 outside) as the alphabet of
 * the keyword, entered with the first character of shift_in and left with
 * the first character of shift_out. The base alphabet gives warning 19.
 * Any level. */
VXL_API void smxalf(const char *keyword, const char *shift_in, const char *shift_out, int slot);
/* The first slot 1..6 that holds the alphabet of the keyword, its shift
 * characters written into shift_in and shift_out (two bytes each); 0 and
 * " " in both when no slot holds it, for an unknown keyword or outside
 * levels 1..3. */
VXL_API int gmxalf(const char *keyword, char *shift_in, char *shift_out);
/* Switch the control characters of texts on: the exponent character raises
 * the following characters by setbas times the height and shrinks them by
 * setexp, the index character shrinks and lowers them, the reset character
 * returns to the base line and the height of the text. Any level. */
VXL_API void mixalf(void);
/* Exponent "^", index "_" and reset "%" as the control characters. Any
 * level. */
VXL_API void newmix(void);
/* The first character of `character` as the control character "EXP"
 * (default "["), "IND" ("]"), "RES" ("$"), "LEG" (the line separator of
 * legends, "/") or "TEX" (the escape of the formula notation, backslash).
 * Any level. */
VXL_API void setmix(const char *character, const char *keyword);
/* A control character ("EXP", "IND", "RES", "LEG", "TEX") as a string;
 * " " for an unknown keyword or outside levels 1..3. The string belongs to
 * the library. */
VXL_API const char *getmix(const char *keyword);
/* Base-line shift of exponents and indexes, in units of the height
 * (default 0.6). Any level. */
VXL_API void setbas(double x);
/* Size factor of exponents and indexes (default 0.8). Any level. */
VXL_API void setexp(double x);

/* ---- Formula notation ------------------------------------------------------ */
/* With texmod("ON") every text is a formula: commands begin with the escape
 * character (backslash, see setmix "TEX"), braces group, and between dollar
 * signs math mode holds: letters are italic, ^ and _ give exponents and
 * indexes (one of each per base, a group or one character each), + - * / =
 * get space around them. Commands: Greek letters (\alpha .. \omega, \Gamma ..
 * \Omega), symbols (\pm, \times, \cdot, \le, \neq, \infty, \partial, \to,
 * ..., \not over the next character), spaces (\quad, \qquad, \, \: \; \!),
 * \frac{a}{b}, \sqrt{x} and \sqrt[n]{x}, \sum, \prod, \int, \oint and \lim
 * with limits (\limits, \nolimits after the operator), \overline,
 * \underline, \vec, \hat, \tilde, \dot over a group, \left( .. \right)
 * brackets that grow with their contents ("." for none), \big, \Big, \bigg,
 * \Bigg, \low brackets, sizes (\tiny .. \Huge), styles (\displaystyle,
 * \textstyle, \scriptstyle, \scriptscriptstyle), alphabets (\rm, \gr, \it,
 * \cal, \ru), colours (\red, \blue, \fore, ...), function names (\sin,
 * \log, ...), \copyright and \diameter. A command word ends at a blank,
 * which it takes, or before one of [ $ - / = ] ( ) * + { } ^ _ and the
 * escape character: "\not <", not "\not<". The escape character before one
 * of } [ { $ ] ^ _ or itself draws that character. A faulty formula is not drawn
 * and gives one numbered message in messag: 136 "Too many nested roots",
 * 137 "Syntax error for fractions", 138 "Too many fractions", 139 "Syntax
 * error for overstrike" (hat, tilde, dot), 140 "... for vec", 141 "... for
 * understrike", 142 "Unknown TeX command", 143 "Too many nested
 * exponents/indices" or "Not allowed bracket symbol" (\big), 144 "Syntax
 * error for Indices/Exponents", 145 "Syntax error - missing root", 146 "Too
 * many nested parenthesis", 147 "Unbalanced parenthesis", 148 "Missing
 * denominator for fractions", 176 "Not allowed bracket symbol" or "Missing
 * left bracket symbol", 177 "Too many brackets". */

/* The formula notation "ON" or "OFF" (default). Any level. */
VXL_API void texmod(const char *keyword);
/* Options of the formula notation: option "LIMI" with value "ON" (default)
 * puts the scripts of big operators above and below them, "OFF" beside
 * them; "ITAL" "ON" (default) or "OFF": italic letters in math mode; "BRAC"
 * "STAN" (default) or "VECT": brackets from the standard or the
 * mathematical alphabet. Any level. */
VXL_API void texopt(const char *value, const char *option);
/* Values of the formula notation: "EXP" size factor of exponents and
 * indexes (default 1), "H1BR" and "H2BR" space inside and outside growing
 * brackets in fifths of the height (default 0), "VBRA" and "WBRA" height and
 * width factor of brackets (> 0, else warning 2; default 1), "OPER" space
 * around operators in fifths of the height (default 1). Any level. */
VXL_API void texval(double x, const char *option);

/* Draw the number x with ndig decimals (-1: an integer without a point)
 * like messag at (nx, ny), in the format of numfmt and the mode of numode.
 * ndig outside -1..100: warning 2. Levels 1..3. */
VXL_API void number(double x, int ndig, int nx, int ny);
/* The length in plot units of what number would draw (0 after warning 2).
 * Levels 1..3. */
VXL_API int nlnumb(double x, int ndig);
/* number at the user position (xp, yp) of the axis system (both within 0.1
 * of 999: continue the previous text). Levels 2..3. */
VXL_API void rlnumb(double x, int ndig, double xp, double yp);

/* ---- Coordinates and 2D transformations ------------------------------ */

/* The plot position (xp, yp) of the user point (x, y) in the current axis
 * system (linear, logarithmic, polar, Smith chart or map), with yp counted
 * from the bottom of the page when the page origin is there (pagorg). No
 * level check; (0, 0) before any other routine of the library was called. */
VXL_API void pos2pt(double x, double y, double *xp, double *yp);
/* The plot x position of the user point (x, y). Levels 2..3 (0 outside). */
VXL_API double x2dpos(double x, double y);
/* The plot y position of the user point (x, y), counted as pos2pt counts
 * it. Levels 2..3 (0 outside). */
VXL_API double y2dpos(double x, double y);
/* The user map projection of setcbk: receives a point by address and
 * replaces it. */
typedef void (*ProjectionCallback)(double *x, double *y);
/* Register fn as the user map projection (keyword "MYPR"): for every point
 * of a map with the projection MYPR, fn receives the user coordinates by
 * address and returns the plot position relative to the map reference
 * point, y upwards. It stays registered across plots. A keyword other than
 * MYPR gives warning 2 and keeps the previous function. Levels 0..3. */
VXL_API void setcbk(ProjectionCallback fn, const char *keyword);
/* The reflection coefficient (u, v) = (z - 1) / (z + 1) of the impedance
 * z = x + iy, or of the admittance 1 / z when the Smith chart shows
 * admittances. Levels 1..3 (outside, u and v are not written). */
VXL_API void getrco(double x, double y, double *u, double *v);

/* The plot transformation applies to everything drawn after it, in the
 * order of the calls: trfscl scales about the page origin, trfshf shifts
 * by (nx, ny) plot units (y downwards), trfrot turns by angle degrees
 * counter-clockwise about the plot point (nx, ny). trfres switches it off;
 * the next call starts again from the identity. Every plot starts without
 * a transformation. Levels 1..3 (elsewhere a warning, but they act). */
VXL_API void trfres(void);
VXL_API void trfrot(double angle, int nx, int ny);
VXL_API void trfscl(double xscl, double yscl);
VXL_API void trfshf(int nx, int ny);
/* Convert n values in place between "DEGR" and "RADI". Equal keywords:
 * message 110 "No conversion necessary"; an unknown one: warning 2 and no
 * change. Levels 0..3. */
VXL_API void trfco1(double *xray, int n, const char *cfrom, const char *cto);
/* Convert n points in place between "RECT" (x, y) and "POLA" (angle in
 * degrees in xray, radius in yray); the origin gives angle 0. Failures as
 * trfco1. Levels 0..3. */
VXL_API void trfco2(double *xray, double *yray, int n, const char *cfrom, const char *cto);
/* Convert n points in place between "RECT" (x, y, z), "SPHE" (longitude,
 * latitude in degrees, radius) and "CYLI" (angle in degrees, radius,
 * height). Points on the polar axis get latitude 90 or -90 and longitude 0.
 * Failures as trfco1. Levels 0..3. */
VXL_API void trfco3(double *xray, double *yray, double *zray, int n, const char *cfrom, const char *cto);
/* Resample the nx by ny matrix zmat (element (i, j) at i * ny + j) into the
 * nx2 by ny2 matrix zmat2 by bilinear interpolation; the corners are kept.
 * A dimension below 2 gives warning 2 and nothing is written. Levels
 * 0..3. */
VXL_API void trfmat(const double *zmat, int nx, int ny, double *zmat2, int nx2, int ny2);

/* ---- Start and end of a plot ---------------------------------------- */

/* Open a plot (level 0 -> 1): the page, the window or raster, the plot file
 * (named by setfil, else "vexlar." and the device's extension; versioned or
 * refused by filmod when it exists) and the device's header; then every
 * per-plot parameter gets its default. Without metafl the device is the
 * text metafile "VXMF". Level 0 only. Failures (no memory, a file that
 * cannot be made or opened, an existing file with filmod("BREA")) print
 * their warning, create nothing and leave level 0. */
VXL_API void vxlini(void);
/* End the plot (back to level 0): the device's trailer, the plot file is
 * closed and takes its name (when writing it failed: warning 36 with the
 * file's name and the reason, no file is kept, the protocol names none and
 * symfil has none to hand over), and the end-of-run protocol is printed. On screen devices the windows are finished by winmod's mode.
 * Inside a callback of the caller (a surface function, the projection, pie
 * or window callback) the routine that called it still draws: message 106
 * "Not allowed while a callback runs" and the plot stays open. Levels 1..3. */
VXL_API void vxlfin(void);
/* Restore the per-plot default of one group of parameters, named by the
 * first four characters of key (any case), or of all of them with "ALL".
 * Unknown keys give warning 2. Any level. */
VXL_API void reset(const char *key);
/* Restart the automatic cycling of curve colours, line styles and symbols.
 * Any level. */
VXL_API void resatt(void);
/* The library version, 11.5. */
VXL_API double getver(void);
/* dddate: the date as "dd.mm.yyyy"; ddtime: the time as "hh:mm:ss"; each
 * in a buffer of the calling thread that the next call overwrites. The
 * environment variable VEXLAR_FIXED_TIME (YYYY-MM-DDTHH:MM:SS) fixes the
 * clock. */
VXL_API const char *dddate(void);
VXL_API const char *ddtime(void);
/* vxllog and cmap are kept for old scripts; they do nothing. */
VXL_API void vxllog(void);
VXL_API void cmap(int a, int b, int c, int d);

/* ---- Page set-up ------------------------------------------------------ */
/* The page is measured in plot units with the origin in the upper left
 * corner and y downwards. Its size, unit, orientation and scaling are
 * level-0 settings that last from plot to plot; vxlini derives the page in
 * plot units from them. */

/* A named page format: "DA4L", "DA3L", "DA2L", "DA1L", "DA0L" (A4..A0),
 * "HP4L", "HP3L", "HP2L", "HP1L", "KY4L", "PS4L", "USAL", "USBL", "USCL",
 * "USDL", "USEL"; the fourth letter P instead of L gives the portrait form
 * (width and height exchanged). Without a device chosen by metafl the device
 * becomes the text metafile. Unknown format: warning 2, nothing changes.
 * Level 0. */
VXL_API void setpag(const char *format);
/* A free page of nx by ny plot units (both >= 1, else warning 2). Level 0. */
VXL_API void page(int nx, int ny);
/* The plot unit: "CM" (a tenth of a millimetre, the default), "INCH" (a
 * hundredth of an inch), "POIN" (a point), "TWIP" (half a point). Default
 * lengths keep their physical size. Level 0. */
VXL_API void units(const char *keyword);
/* The page on the device: "LAND" or "COMI" landscape (the default), "PORT"
 * or "MOVI" sides exchanged, "NONE" not turned on PostScript and PDF paper.
 * Level 0. */
VXL_API void pagmod(const char *keyword);
/* Page scaling: "DOWN" (never larger than its physical size, the default),
 * "FULL" (as large as the device allows), "NONE". Level 0. */
VXL_API void sclmod(const char *keyword);
/* Scale factor x > 0 of the page on file devices (else warning 2); also
 * sets scaling mode DOWN. Level 0. */
VXL_API void sclfac(double x);
/* PostScript and PDF paper of nx by ny plot units (both >= 1, else warning
 * 2). Level 0. */
VXL_API void hwpage(int nx, int ny);
/* Origin of the PostScript and PDF paper. Level 0. */
VXL_API void hworig(int nx, int ny);
/* Hardware scale x > 0 of the PostScript page (else warning 2). Level 0. */
VXL_API void hwscal(double x);
/* Page origin for plot coordinates: "TOP" (the default) or "BOTT" (y
 * upwards from the bottom of the page). Levels 1..3; reset by every
 * vxlini. */
VXL_API void pagorg(const char *keyword);
/* Shift everything drawn afterwards by nx, ny plot units (ny upwards after
 * pagorg("BOTT")). Level 1; reset by every vxlini. */
VXL_API void origin(int nx, int ny);
/* The page size in plot units. Levels 1..3 (outputs not written
 * elsewhere). */
VXL_API void getpag(int *nx, int *ny);
/* The origin as given to origin. Levels 1..3 (outputs not written
 * elsewhere). */
VXL_API void getor(int *nx, int *ny);
/* Hardware "ON" or "OFF" for item "LINE" (line widths drawn by the device
 * where it can) or "SHAD" (solid areas filled by the device). Reset to ON
 * by every vxlini. Any level. */
VXL_API void hwmode(const char *state, const char *item);
/* Start a new page: PostScript (not EPS), PDF, CGM and IPE begin a page of
 * their own, screens wait for the user and clear the window; other devices
 * draw the next page over the old one. Level 1. */
VXL_API void newpag(void);
/* Fill the whole page with colour value colour >= 0 (else warning 2); the
 * current colour is kept. Levels 1..3. */
VXL_API void pagfll(int colour);
/* The message stream (NULL for standard output). Levels 1..3 (NULL
 * elsewhere). */
VXL_API FILE *getuni(void);
/* Draw the border of the page through the line pipeline (current line
 * style, width and colour). Levels 1..3. */
VXL_API void pagera(void);
/* A header line in a corner of the page: text1, the date, the time and the
 * library's name and version, then text2 while the line is at most 131
 * characters long (at most 132 in all), at 0.6 times the character height.
 * pos 1..4: bottom left, bottom right, top right, top left; a negative pos
 * writes the date as mm/dd/yyyy instead of dd.mm.yyyy. dir 0 horizontal, 1
 * vertical along the page's side. A bad pos or dir gives warning 2 and 1 is
 * taken. Levels 1..3. */
VXL_API void paghdr(const char *text1, const char *text2, int pos, int dir);

/* ---- Colours ---------------------------------------------------------- */
/* A colour value is an index of the 256-entry colour table or an explicit
 * colour 0x01BBGGRR as intrgb returns it. */

/* Make a colour current: "WHIT", "RED", "GREE", "YELL", "BLUE", "ORAN",
 * "CYAN", "MAGE", "BLAC" (named colours adjusted to the table and the
 * device, so that "WHIT" lines stay visible on paper), "FORE" the
 * foreground, "BACK" the background, "GRAY" mid grey, "HALF" halfway between
 * the current colour and the background. Unknown name: warning 2. Levels
 * 1..3. */
VXL_API void color(const char *name);
/* Make colour value n >= 0 current (else warning 2). Levels 1..3. */
VXL_API void setclr(int n);
/* Make the explicit colour of the fractions r, g, b current (each
 * -0.001..1.001, else warning 2). Levels 1..3. */
VXL_API void setrgb(double r, double g, double b);
/* Load a colour table: "SMAL" (black, white and seven colours), "RAIN"
 * (rainbow), "SPEC" (spectrum), "GREY", "RRAI", "RSPE", "RGRE" (the same
 * reversed), "VGA" (sixteen colours), "TEMP" (black through red and yellow
 * to white). Entry 0 is the background and the foreground becomes the
 * current colour; on paper, on white backgrounds and with reversed tables
 * the ends of the table and the named colours are adjusted so that the
 * foreground is visible. Every plot starts with "RAIN" ("RGRE" on POST).
 * Unknown name: warning 2. Levels 1..3. */
VXL_API void setvlt(const char *name);
/* Set entries 0..n-1 (n 1..256) of the colour table from fractions 0..1
 * (else warning 2, nothing changes); the other entries are kept. At level 0
 * the table is used instead of the first table of the next plot. Levels
 * 0..3. */
VXL_API void myvlt(const double *r, const double *g, const double *b, int n);
/* Set table entry i (0..255) from fractions 0..1 (else warning 2). Levels
 * 1..3. */
VXL_API void setind(int i, double r, double g, double b);
/* The fractions of table entry i (0..255, else warning 2 and nothing
 * written) or of the explicit colour i. Levels 1..3. */
VXL_API void getind(int i, double *r, double *g, double *b);
/* The fractions of the current colour. Levels 1..3. */
VXL_API void getrgb(double *r, double *g, double *b);
/* The current colour value (0 outside levels 1..3). */
VXL_API int getclr(void);
/* The name of the loaded table: "SMALL", "RAIN", "SPEC", "GREY", "RRAIN",
 * "RSPEC", "RGREY", "VGA" or "TEMP", in a buffer of the calling thread.
 * NULL outside levels 1..3. */
VXL_API const char *getvlt(void);
/* The index of the table entry nearest to the fractions r, g, b (each
 * -0.001..1.001, else warning 2 and -1): the smallest sum of component
 * differences, the lowest index on ties; SMAL searches its 9 entries, VGA
 * its 16. Levels 1..3. */
VXL_API int indrgb(double r, double g, double b);
/* "SAVE" the colour table into a new text file (versioned or refused as
 * filmod says when the name exists; 256 lines of red, green and blue
 * fractions) or "LOAD" it from one (a line with fewer than three fields
 * leaves its entry; a bad value gives warning 2 for its line). A file that
 * cannot be made or read: warning 36. Levels 1..3. */
VXL_API void vltfil(const char *file, const char *mode);
/* Exchange the background entry of the colour table (0) with the
 * foreground entry (1 for SMAL, 15 for VGA, else 255). Levels 1..3. */
VXL_API void revscr(void);
/* The explicit colour of the fractions r, g, b (each -0.001..1.001); -1
 * when one lies outside, without a warning. Any level. */
VXL_API int intrgb(double r, double g, double b);
/* HSV (h in degrees 0..360, s and v 0..1, each with a tolerance of 0.0001,
 * else warning 2 and nothing written) to RGB fractions. Levels 0..3. */
VXL_API void hsvrgb(double h, double s, double v, double *r, double *g, double *b);
/* RGB fractions (0..1 with a tolerance of 0.0001, else warning 2) to HSV:
 * h in (0, 360] (pure red gives 360, a grey 0), s and v 0..1. Levels 0..3. */
VXL_API void rgbhsv(double r, double g, double b, double *h, double *s, double *v);
/* Colour mode "NONE", "FULL" or "CONT" (stored for the screen driver).
 * Level 0. */
VXL_API void clrmod(const char *keyword);

/* ---- Line styles and widths ------------------------------------------- */

/* lintyp: line style 0..7 (else warning 2), each scaled to the plot unit;
 * the routines after it select one style each:
 *   0  solid   solid lines
 *   1  dot     dotted
 *   2  dash    dashed
 *   3  chndsh  chain dash-dot
 *   4  chndot  chain dot-dash
 *   5  dashm   medium dashes
 *   6  dotl    long dots
 *   7  dashl   long dashes
 * The dash phase starts anew. Levels 1..3. */
VXL_API void lintyp(int style);
VXL_API void solid(void);
VXL_API void dot(void);
VXL_API void dash(void);
VXL_API void chndsh(void);
VXL_API void chndot(void);
VXL_API void dashm(void);
VXL_API void dotl(void);
VXL_API void dashl(void);
/* A dash pattern of n (1..10) lengths in plot units, mark and gap in turn,
 * each >= 1 (else warning 2 with the first bad value, nothing changes); one
 * length is a solid line. The style number (gettyp) is kept. Any level. */
VXL_API void myline(const int *lengths, int n);
/* Colours of successive marks of a patterned line, used in turn; n 0..10
 * (0: the current colour), every colour >= 0 (else warning 2, nothing
 * changes). Any level. */
VXL_API void linclr(const int *colours, int n);
/* The line width in plot units (0 outside levels 1..3). */
VXL_API int getlin(void);
/* The line style 0..7 of the last lintyp (0 outside levels 1..3). */
VXL_API int gettyp(void);
/* Line width n in plot units (1..32000, else warning 2). Devices that draw
 * wide lines themselves get the width, the others get outlines. Levels
 * 1..3. */
VXL_API void linwid(int n);
/* Line width x in plot units, also below 1 on PostScript, PDF, WMF, SVG
 * and IPE (0 < x <= 32000, else warning 2). Levels 1..3. */
VXL_API void penwid(double x);
/* Line ends: "CUT", "ROUN" or "LONG" (the default, extended by half the
 * width). A wrong keyword warns and keeps the cap. Levels 1..3. */
VXL_API void lncap(const char *keyword);
/* Line joins: "SHAR" (mitred), "ROUN" or "TRUN" (bevelled, the default). A
 * wrong keyword warns and keeps the join. Levels 1..3. */
VXL_API void lnjoin(const char *keyword);
/* Miter limit x >= 1 of sharp joins (else warning 2; 2 by default). Levels
 * 1..3. */
VXL_API void lnmlt(double x);
/* Line spacing of multi-line texts, in character heights (1.5 by
 * default). Any level. */
VXL_API void linesp(double factor);

/* ---- PostScript and EPS ---------------------------------------------- */

/* PostScript options by keyword: "NONE", "GREE", "ITAL", "BOTH" choose
 * which alphabets PostScript fonts take from other fonts (none, Greek from
 * the Symbol font, the italic alphabet from the matching italic font, both;
 * levels 0..3); "MULT" (the default) writes a file of several pages with
 * page comments and a trailer, "SING" a file of one page shown at its end
 * (level 0 only, else warning 3). Unknown keyword: warning 2. */
VXL_API void psmode(const char *keyword);
/* A line for the header of the next PostScript plot, after its creation
 * date (usually a comment such as "%%Title: ..."); keyword "INFO". The text
 * is copied and serves one plot; a second call replaces it. Level 0; an
 * unknown keyword gives warning 2, no memory warning 53 (no text kept). */
VXL_API void psmeta(const char *text, const char *keyword);

/* ---- Lines and clipping ----------------------------------------------- */

/* Plot coordinates are page units from the upper left corner, y downwards
 * (from the lower left with pagorg "BOTTOM": every y below is then taken
 * as page_height - y). Lines take the current colour, dash pattern and
 * width, are clipped to the clipping window and keep the order of the calls
 * on the device. */

/* A line from (nx1, ny1) to (nx2, ny2); the current colour is kept even
 * when the dash colours (linclr) change it. Levels 1..3. */
VXL_API void line(int nx1, int ny1, int nx2, int ny2);
/* strtpt starts a polyline at the plot point (x, y); connpt connects the
 * current point to (x, y) with the current dash pattern. The dash phase
 * carries on from line to line until the pattern is set again. Levels
 * 1..3. */
VXL_API void strtpt(double x, double y);
VXL_API void connpt(double x, double y);
/* xmove moves the pen to, and xdraw draws to, (x, y): absolute plot
 * coordinates (the origin shift is not added), no dash pattern, and xdraw
 * keeps repeated points. Levels 1..3. */
VXL_API void xmove(double x, double y);
VXL_API void xdraw(double x, double y);
/* rlstrt starts a polyline at, and rlconn connects to, the user point
 * (x, y) of the axis system. A value that is not positive on a logarithmic
 * axis gives warning 27 and nothing is drawn; a point outside the axis
 * range is reported and drawn all the same (clipped). Levels 2..3. */
VXL_API void rlstrt(double x, double y);
VXL_API void rlconn(double x, double y);
/* A line between two user points, clipped to the axis system, checked as
 * rlstrt; the current colour is kept. Levels 2..3. */
VXL_API void rline(double x1, double y1, double x2, double y2);
/* A polygon of n points: its outline (when outlines are on) and its fill
 * with the current shading pattern (when one is set). Fewer than two
 * distinct points draw the one point. More than 8 points and no memory:
 * warning 53, nothing drawn. Levels 1..3. */
VXL_API void areaf(const int *nx, const int *ny, int n);
/* Clipping window with the upper left corner (nx, ny), width nw and height
 * nh. A negative position or a size below 1 (warning 2 with the value), or
 * a window reaching beyond the page (warning 2): the window stays as it
 * was. Levels 1..3. */
VXL_API void clpwin(int nx, int ny, int nw, int nh);
/* Clipping window at the page border ("PAGE") or at the axis system
 * ("AXIS"); any other keyword: warning 2. Levels 2..3. */
VXL_API void clpbor(const char *keyword);
/* Clipping of axis systems: "AUTO" (round maps and polar systems to their
 * circle), "NONE", "CIRC" or "RECT"; another keyword: warning 2, kept. Any
 * level. */
VXL_API void clpmod(const char *keyword);
/* Switch clipping to the axis system off. Any level. */
VXL_API void noclip(void);
/* The clipping window: upper left corner, width and height, as clpwin takes
 * them. Levels 1..3; nothing is written at another level. */
VXL_API void getclp(int *nx, int *ny, int *nw, int *nh);

/* ---- Legends ---------------------------------------------------------- *
 * A legend explains the curves, bars and areas of an axis system: each line
 * shows a sample (a line piece, a symbol or a small filled rectangle) and a
 * text. The caller owns the legend buffer of nlin x nmax characters (plus
 * one byte) and fills it with leglin; the samples come from the plot
 * routines or from legpat. Without legini the routines that need it give
 * warning 15 and do nothing. */

/* Initialise the buffer: nlin 1..80 lines of nmax 1..256 characters, and
 * the legend defaults. Levels 1..3. */
VXL_API void legini(char *buf, int nlin, int nmax);
/* Store text as line ilin (1..nlin); trailing blanks do not count; a longer
 * text than nmax gives warning 16 and leaves the line. Levels 1..3. */
VXL_API void leglin(char *buf, const char *text, int ilin);
/* Draw the legend at position nxpos 1..10 (1..4 page corners, 5..8 corners
 * inside the axis system, 9 and 10 the page edges centred on it), or at
 * legpos's position. Levels 2..3. */
VXL_API void legend(const char *buf, int nxpos);
/* The width (nxlegn) and height (nylegn) of the legend in plot units as
 * legend draws it now. Levels 1..3. */
VXL_API int nxlegn(const char *buf);
VXL_API int nylegn(const char *buf);
/* Put the upper left corner of the legend at the plot point (nx, ny). */
VXL_API void legpos(int nx, int ny);
/* Legend layout "VERT", "HORI" or "TABL"; only before legini (message
 * 182). */
VXL_API void legtyp(const char *mode);
/* Columns n >= 1 of a table legend and its fill order "VERT" or "HORI". */
VXL_API void legtbl(int n, const char *order);
/* Legend sample length, margin and text-line distance as multiples of the
 * character height (patt >= 0, marg > 0, line > 0). */
VXL_API void legopt(double patt, double marg, double line);
/* One spacing factor of legends: "PATT", "MARG", "LINE", "SYMB", "HSPA",
 * "DIST"; a negative value is a length in plot units. */
VXL_API void legval(double x, const char *key);
/* The legend title (at most 80 characters; blank: no title line). */
VXL_API void legtit(const char *text);
/* The legend shows only the n (-1 all, 0..30) lines listed, in that
 * order. */
VXL_API void legsel(const int *lines, int n);
/* Define the sample of legend line ilin (1..80) by hand: line style -1..7
 * (-1 none), width >= 1, symbol -1..23 (-1 none), colour (-1 current),
 * shading pattern (-1 for a line sample). Then every shown line must be
 * defined so. */
VXL_API void legpat(int ltype, int width, int symbol, int colour, long pattern, int ilin);
/* Background colour of the legend box (-1 none). */
VXL_API void legbgd(int colour);
/* Draw each legend text in the colour of its sample. */
VXL_API void legclr(void);
/* Let the separator character split a legend line into several text
 * lines. */
VXL_API void mixleg(void);

/* ---- PDF -------------------------------------------------------------- */
/* Options of the next PDF document: keyword "COMP" deflates its streams
 * (on by default), "BUFF" keeps the document in memory for pdfbuf instead
 * of writing a file; value "ON" or "OFF". Level 0. An unknown keyword or
 * value gives warning 2 and changes nothing. */
VXL_API void pdfmod(const char *value, const char *keyword);
/* The PDF document kept in memory (pdfmod "BUFF") after vxlfin: with size 0
 * its length in bytes; otherwise it is copied into buffer (size bytes),
 * released, and its length returned. Level 0. Returns 0 after message 127
 * (device not PDF), 128 (BUFF off), 129 (nothing in memory, also after a
 * read-out), 130 (buffer too small; the document is kept) or warning 53
 * (the document could not grow in memory and is incomplete). */
VXL_API int pdfbuf(char *buffer, int size);
/* A bookmark with title on the current page of the PDF document; level
 * "CHAP", "SECT", "SUBS", "PARA" or "SUBP" (outline levels 1 to 5). A
 * level needs a bookmark of every higher level before it (else message 131
 * "Bad structure for bookmarks"). Levels 1..3; an unknown level gives
 * warning 2, a device other than PDF message 127, no memory warning 53.
 * "(", ")" and "\" in the title are escaped. */
VXL_API void pdfmrk(const char *title, const char *level);

/* ---- WMF and EMF ------------------------------------------------------ */
/* Form of the next WMF files: keyword "FORM" (only its first four
 * characters count), value "STAN" a plain metafile (default) or "PLAC" a
 * placeable metafile, whose 22-byte header gives the picture's size and
 * units per inch. EMF files have one form. Level 0. Another keyword gives
 * warning 2 with the keyword; an unknown value warning 2, nothing changes. */
VXL_API void wmfmod(const char *value, const char *keyword);

/* ---- CGM --------------------------------------------------------------- */
/* The picture id of every later CGM picture (at most 256 characters; the
 * file keeps 254 of them). Without it picture n is "Picture n". Levels
 * 0..3. */
VXL_API void cgmpic(const char *id);
/* The CGM version of the next plots: 1 (the CALS profile, default) or 4
 * (WebCGM, with metric scaling). Level 0; another value gives warning 2. */
VXL_API void cgmver(int version);
/* The background colour of every later CGM picture: red, green, blue from
 * 0 to 1 (default white). Levels 0..3; a value outside 0..1 gives warning 2
 * and changes nothing. */
VXL_API void cgmbgd(double red, double green, double blue);

/* ---- HPGL -------------------------------------------------------------- */
/* The plot mode of the next HPGL files: keyword "PLOT" (first four
 * characters), value "STAN" (default) or "ARIS". Level 0. Another keyword
 * gives warning 2 with the keyword; an unknown value warning 2. */
VXL_API void hpgmod(const char *value, const char *keyword);

/* ---- 2D axis systems ------------------------------------------------------ */
/* graf opens a cartesian axis system: the X axis runs from xa to xe with the
 * first label at xor and a label every xstep (exponents on logarithmic
 * axes), the Y axis likewise. The axis rectangle has the lengths of axslen
 * and its lower left corner at axspos (or is placed by axsorg in a crossed
 * system); its sides are drawn as setgrf chooses. Afterwards user
 * coordinates are converted to the page and drawing is clipped to the axis
 * system until endgrf. Warnings refuse the system (level stays 1): 10 "Begin
 * and end of scaling are equal", 9 "Step equal zero", 2 for values that are
 * not finite, 150 "Crossed axis systems must have linear scaling", 151 "No
 * origin found for crossed axis system". Warnings 12 "Startlabel out of
 * scaling" and 50 "Incorrect sign for step" only warn. Level 1 -> 2. */
VXL_API void graf(double xa, double xe, double xor_, double xstep, double ya, double ye, double yor, double ystep);
/* Close the current axis system: level 1, legend and curve counts restart.
 * Levels 1..3. */
VXL_API void endgrf(void);
/* The next axis systems set up their scaling but draw nothing. Any level. */
VXL_API void nograf(void);
/* Centre the next axis system with its labels, names and titles on the page
 * (the first one of the plot only). Any level. */
VXL_API void center(void);
/* Draw only the lower X and the left Y axis. Any level. */
VXL_API void ax2grf(void);
/* Background colour of axis systems; -1 none (the default). Any level. */
VXL_API void axsbgd(int colour);
/* Margin in plot units around the axis rectangle for clipping; -1 (the
 * default) clips one unit inside the axis lines. Any level. */
VXL_API void grace(int n);
/* Do not report points outside the axis range. Any level. */
VXL_API void nochek(void);
/* Frame the current axis rectangle with the frame thickness. Levels 1..3. */
VXL_API void box2d(void);
/* What the lower X, left Y, upper X and right Y sides show: "NONE", "LINE",
 * "TICK" (line and ticks), "LABE" (and labels), "NAME" (and the name); an
 * unknown keyword gives warning 2 and leaves that side. Level 1. */
VXL_API void setgrf(const char *lower_x, const char *left_y, const char *upper_x, const char *right_y);
/* "LIN" or "LOG" scaling for the axes among the first three characters of
 * axes ("X", "Y", "Z", either case). Any level. */
VXL_API void scale(const char *type, const char *axes);
/* Start, end, first label and step of the axis "X", "Y" or "Z" (Z at level
 * 3 only); another letter: warning 2, nothing written. Levels 2..3. */
VXL_API void getgrf(double *a, double *e, double *org, double *step, const char *axis);
/* Convert n user points to plot coordinates in place. Levels 2..3. */
VXL_API void trfrel(double *x, double *y, int n);
/* The user coordinates of the plot position (x, y); 0, 0 outside levels
 * 2..3. */
VXL_API void pt2pos(double x, double y, double *xu, double *yu);

/* ---- Axis settings ------------------------------------------------------- */
/* Per-axis settings take an axis selector: each of the letters X, Y and Z
 * (either case) among its first three characters selects that axis; a
 * selector without them changes nothing. Keywords count with their first
 * four characters, any case. A rejected value or keyword gives warning 2
 * and leaves the setting. Setters work at any level (warning 3 at level 0,
 * where the next vxlini resets them) unless they say otherwise; getters
 * need levels 1..3 and write nothing outside them. */

/* Axis lengths in plot units, each at least 2. Level 1. */
VXL_API void axslen(int nx, int ny);
/* Lower left corner of the next axis system, within the page. Level 1. */
VXL_API void axspos(int nx, int ny);
/* Origin of the next crossed, polar or Smith axis system, within the page;
 * the axis system is then placed by it. Level 1. */
VXL_API void axsorg(int nx, int ny);
/* "RECT" axes on the sides or "CROS" axes crossing at the origin; "IMPE" or
 * "ADMI" Smith charts. Level 1. */
VXL_API void axstyp(const char *mode);
/* "LIN" or "LOG" scaling of the selected axes. */
VXL_API void axsscl(const char *mode, const char *axes);
/* Colour (>= -1; -1 the current colour) of the "LINE", "TICK", "LABE" or
 * "NAME" of the selected axes, or of all four with "ALL". */
VXL_API void axclrs(int colour, const char *part, const char *axes);
/* Labels at the axis ends: "NONE" (all labels), "NOFI", "NOLA", "NOEN",
 * "ENDS", "FIRS", "LAST". */
VXL_API void axends(const char *mode, const char *axes);
/* Ticks between two labels, 0..1000. */
VXL_API void ticks(int n, const char *axes);
/* Lengths of major and minor ticks, 1..10000 each (both or neither). */
VXL_API void ticlen(int nmaj, int nmin);
/* Ticks on the label side "LABE", reversed "REVE" or centred "CENT". */
VXL_API void ticpos(const char *mode, const char *axes);
/* Ticks of date axes: "NONE", "DAYS", "MONT", "QUAR", "HALF", "YEAR",
 * "DMON", "HOUR". */
VXL_API void ticmod(const char *mode, const char *axes);
/* Minor ticks of logarithmic axes: "AUTO" or "FULL". */
VXL_API void logtic(const char *mode);
/* labdig: decimal places -2..100 (-1 integers, -2 automatic) of the labels
 * of the selected axes, or of "BAR", "CON", "PIE" (or "PER") percentages
 * and "DAT" pie values. digits is the same routine. */
VXL_API void labdig(int n, const char *object);
VXL_API void digits(int n, const char *object);
/* Distance between ticks and labels of the selected axes; for "CON" the
 * distance between contour labels, 1..10000. */
VXL_API void labdis(int n, const char *object);
/* Label position: axes "TICK", "CENT", "SHIF"; "BAR" "AUTO", "INSI",
 * "OUTS", "LEFT", "ABOV", "RIGH", "BELO", "CENT"; "PIE" "INTE", "EXTE",
 * "ALIG". */
VXL_API void labpos(const char *mode, const char *object);
/* Label orientation "HORI" or "VERT" of the selected axes or "CON"; "PIE"
 * alignment "CENT", "LEFT", "RIGH", "TYPS", "OUTW", "INWA"; "POL" "HORI". */
VXL_API void labtyp(const char *mode, const char *object);
/* Label justification "AUTO", "LEFT", "RIGH", "OUTW", "INWA". */
VXL_API void labjus(const char *mode, const char *axes);
/* Colour (>= -1) of "BAR", "PIE" or "CON" labels. */
VXL_API void labclr(int colour, const char *object);
/* Numeric axis labels right-justified. */
VXL_API void rgtlab(void);
/* Time labels with colons (09:30, not 0930). */
VXL_API void timopt(void);
/* Values <= 0 on logarithmic axes are drawn at e (> 0) instead of being
 * refused. */
VXL_API void neglog(double e);
/* Thickness of the frames around axis systems and boxes (0 none, negative
 * inside). */
VXL_API void frame(int n);
/* Colour of frames (>= -1; -1 the current colour). */
VXL_API void frmclr(int colour);
/* Frame thickness of colour bars (0 none, the default). */
VXL_API void frmbar(int n);
/* No axis line on the selected axes. */
VXL_API void noline(const char *axes);
/* Integer labels on all axes. Levels 1..3. */
VXL_API void intax(void);
/* Axis names: name sets the name of the selected axes (at most 132
 * characters; "" none), namdis its distance from the labels, namjus its
 * justification "CENT", "LEFT", "RIGH", hname its height 1..10000; rvynam
 * turns the Y name the other way. */
VXL_API void name(const char *text, const char *axes);
VXL_API void namdis(int n, const char *axes);
VXL_API void namjus(const char *mode, const char *axes);
VXL_API void hname(int n);
VXL_API void rvynam(void);
/* Title lines: titlin sets line |n| (1..4, at most 132 characters;
 * negative n underlines it); titjus their justification "CENT", "LEFT",
 * "RIGH" (lfttit: LEFT); titpos their position "ABOV" or "BELO"; htitle
 * their height 1..10000 (0 the text height); vkytit shifts them upwards. */
VXL_API void titlin(const char *text, int n);
VXL_API void titjus(const char *mode);
VXL_API void lfttit(void);
VXL_API void titpos(const char *mode);
VXL_API void htitle(int n);
VXL_API void vkytit(int n);
/* Draw the title lines of titlin above or below the current axis system.
 * Levels 2..3. */
VXL_API void title(void);
/* Axis settings read back, of X, Y and Z where three outputs:
 *   getlen  axis lengths
 *   getpos  position (as given to axspos)
 *   getscl  logarithmic flags (1 logarithmic)
 *   getscm  scaling modes (1 scaled automatically by setscl)
 *   gettic  ticks between labels
 *   gettcl  major and minor tick lengths
 *   getdig  decimal places of the labels
 *   getsp1  distances between ticks and labels
 *   getsp2  distances between labels and names
 *   gethnm  the height of axis names (returned)
 *   getvk   the shifts of vkytit, vkxbar and vkybar
 * Levels 1..3; at another level outputs stay untouched (gethnm: 0). */
VXL_API void getlen(int *nx, int *ny, int *nz);
VXL_API void getpos(int *nx, int *ny);
VXL_API void getscl(int *ix, int *iy, int *iz);
VXL_API void getscm(int *ix, int *iy, int *iz);
VXL_API void gettic(int *nx, int *ny, int *nz);
VXL_API void gettcl(int *nmaj, int *nmin);
VXL_API void getdig(int *nx, int *ny, int *nz);
VXL_API void getsp1(int *nx, int *ny, int *nz);
VXL_API void getsp2(int *nx, int *ny, int *nz);
VXL_API int gethnm(void);
VXL_API void getvk(int *nytit, int *nxbar, int *nybar);
/* The label type of each axis ("NONE", "FLOAT", "EXP", "LOG", "CLOG",
 * "ELOG", "MAP", "DMAP", "LMAP", "TIME", "HOUR", "SECONDS", "MYLAB",
 * "FEXP", "DATE", "MAPN", "XEXP") into buffers of 8 bytes. */
VXL_API void getlab(char *cx, char *cy, char *cz);

/* ---- Label types ---------------------------------------------------------- */
/* The labels of the selected axes: "NONE", "FLOA", "EXP", "LOG", "CLOG",
 * "ELOG", "MAP", "DMAP", "LMAP", "TIME", "HOUR", "SECO", "MYLA", "FEXP",
 * "DATE", "MAPN", "XEXP". With object "BAR" (first three characters) the
 * value labels of bars "NONE", "SECO", "FIRS", "MAXI", "MINI", "DELT",
 * "POSI"; "PIE" "NONE", "PERC", "DATA", "BOTH"; "CON" "NONE", "FLOA",
 * "CONL". */
VXL_API void labels(const char *type, const char *object);
/* The text (at most 32 characters) of user label n (1..100) of the selected
 * axes, shown at the n-th label position by MYLA labels. */
VXL_API void mylab(const char *text, int n, const char *axes);
/* The form of date labels of the selected axes, by key (first three
 * characters): "YEAR" "FULL", "SHOR", "NONE"; "DAY" "NAME", "SHOR", "NONE",
 * "FULL", "LONG"; "MONTH" "NAME", "SHOR", "NONE", "FULL", "LONG", "TINY";
 * "LANG" "ENGL", "GERM", "SPAN"; "FORM" "DMY", "DYM", "MDY", "MYD", "YDM",
 * "YMD"; "SEP" any string, whose first character separates the parts;
 * "CASE" "NONE", "UPPE"; "STEP" "DAYS", "MONT", "QUAR", "HALF", "YEAR",
 * "DMON", "DYEA", "QYEA" (labels on the first day of every month, quarter,
 * half-year, year, second month, second year, fourth year). An unknown key
 * or value: warning 2. */
VXL_API void labmod(const char *key, const char *value, const char *axes);
/* Draw text as an additional label at the value v of the axis "X" (lower),
 * "XTOP" (upper), "Y" or "YLEF" (left), "YRIG" (right) or "Z" (the colour
 * bar of graf3, level 3), with no tick (itic 0), a minor tick (1) or a
 * major tick (other values). Message 101 in a 3D axis system. Levels
 * 2..3. */
VXL_API void addlab(const char *text, double v, int itic, const char *axis);

/* ---- Automatic scaling ---------------------------------------------------- */
/* Scale the axes named by axis ("X", "Y", "Z" and combinations; "XAXIS",
 * "YAXIS", "ZAXIS" one axis) to the range of the n values: every later axis
 * system of the plot replaces its start, end, first label and step of those
 * axes by rounded values that cover the data. "XRESET", "YRESET", "ZRESET"
 * and "RESET" remove the ranges. Warnings: 2 for n < 1, 25 "Minimum equal
 * maximum (added -1 and +1)". Level 1. */
VXL_API void setscl(const double *values, int n, const char *axis);
/* The automatic scaling of the range x1..x2 (exponents on a logarithmic
 * axis) for axis "X", "Y" or "Z": start a, end e, first label org, step and
 * the decimal places of the labels. opt "EXTE" makes both ends labels,
 * "NOEX" keeps the range. x2 < x1 gives a descending axis. A NaN or
 * infinite end (or one whose power of 10 overflows on a logarithmic axis)
 * gives warning 2 and leaves the outputs unchanged. Any level. */
VXL_API void gaxpar(double x1, double x2, const char *opt, const char *axis, double *a, double *e, double *org,
                    double *step, int *ndig);

/* ---- Calendar ------------------------------------------------------------- */
/* Date axes take day numbers relative to the base date (Gregorian calendar,
 * years from 1000). Dates are checked: day 1..31 (February 28 or 29),
 * month 1..12, year >= 1000, else warning 2 with the value. All levels. */
/* Set the base date; it stays for the life of the thread's plot state. */
VXL_API void basdat(int day, int month, int year);
/* The day number of a date (0 for the base date; 0 and message 105 "No
 * base date is defined with basdat" without one). */
VXL_API int incdat(int day, int month, int year);
/* The date of day number n; without a base date message 111, and the
 * outputs are left unchanged. */
VXL_API void trfdat(int n, int *day, int *month, int *year);
/* The weekday 1 (Monday) .. 7 (Sunday) of a date; 0 for an invalid one. */
VXL_API int nwkday(int day, int month, int year);

/* ---- Colour-bar axis system ----------------------------------------------- */
/* graf with a third, colour-coded Z axis: za..ze with first label zor and
 * step zstep is spread over the colour range of colran, and a colour bar
 * with its own axis is drawn beside the axis system (posbar, jusbar,
 * spcbar, widths and shifts of the colour bar; nobar leaves it out).
 * Warnings as graf for each axis. Level 1 -> 3. */
VXL_API void graf3(double xa, double xe, double xor_, double xstep, double ya, double ye, double yor, double ystep,
                   double za, double ze, double zor, double zstep);
/* zaxis draws a colour bar of length nl with its own axis a..b (first
 * label org, step) and name, lower left corner (nx, ny), vertical for ndir
 * 0 and horizontal otherwise, labels on side it (0 below or right, 1 above
 * or left); zaxlg a logarithmic one. The Z scaling of graf3 is not
 * changed. Levels 1..3. */
VXL_API void zaxis(double a, double b, double org, double step, int nl, const char *name, int it, int ndir, int nx,
                   int ny);
VXL_API void zaxlg(double a, double b, double org, double step, int nl, const char *name, int it, int ndir, int nx,
                   int ny);
/* A colour point: a rectangle of nw by nh plot units centred at the user
 * point (x, y) in the colour of z on the current Z scaling; points outside
 * the axis scaling are left out. Levels 2..3. */
VXL_API void rpoint(double x, double y, double z, int nw, int nh);
/* First and last colour index (0..255 each) of colour scales. */
VXL_API void colran(int first, int last);
/* Where the colour bar of graf3 goes: "FIXE" (right), "LEFT", "RIGH" (right
 * of the right labels), "BOTT" or "TOP". */
VXL_API void posbar(const char *pos);
/* Where the colour bar of graf3 is justified: at its "STAR", "CENT" or
 * "END". */
VXL_API void jusbar(const char *just);
/* The distance of the colour bar of graf3 from the axis system in plot
 * units. */
VXL_API void spcbar(int space);
/* No colour bar in graf3. */
VXL_API void nobar(void);
/* Labels of logarithmic colour bars: "NONE", or the axis starts ("FIRS") or
 * starts and ends ("BOTH") at whole decades. */
VXL_API void expzlb(const char *opt);
/* Size of colour points from the numbers of data points nx, ny (2..10000
 * each; negative values space a logarithmic axis evenly); 0, 0 fills
 * exactly. Levels 1..3. */
VXL_API void autres(int nx, int ny);
/* Size of colour points in plot units; a negative value gives warning 1
 * and keeps its old size. Switches autres off. */
VXL_API void setres(int nx, int ny);
/* The size of colour points. Levels 1..3. */
VXL_API void getres(int *nx, int *ny);
/* The colour range of colran. Levels 1..3. */
VXL_API void getran(int *first, int *last);
/* widbar sets the width of the colour bar of graf3 in plot units (0..10000,
 * else warning 2); getwid returns it (0 outside levels 1..3). */
VXL_API void widbar(int n);
VXL_API int getwid(void);
/* Colour points in the lowest colour of the table are not drawn. */
VXL_API void nobgd(void);
/* Shift of the colour bar of graf3 in plot units: vkxbar along x, vkybar
 * along y. */
VXL_API void vkxbar(int n);
VXL_API void vkybar(int n);
/* Axis lengths for graf3: axslen(nx, ny) and the colour bar length nz
 * (2 .. the longer page side, else warning 2 and no change). Level 1. */
VXL_API void ax3len(int nx, int ny, int nz);
/* Colour plot of the nx by ny matrix zmat (element (i, j) at
 * zmat[i * ny + j]) spread over the axis scaling (or the range of sursze)
 * with ixpts by iypts bilinearly interpolated points per cell. Points are
 * rectangles of setres or autres size ("RECT"), symbols ("SYMB") or pixels
 * ("PIXE") as shdmod(.., "CURV") says; surmsh adds grid lines ("ON",
 * "LINE") or draws only them ("ONLY"). NaN values are skipped. nx, ny
 * below 2 or ixpts, iypts below 1: warning 2; so are counts that give more
 * than 10 million points. Warning 35 inside graf3d. Level 3. */
VXL_API void crvmat(const double *zmat, int nx, int ny, int ixpts, int iypts);
/* curve3 draws n colour points (x[k], y[k]) in the colours of z[k]; curvx3
 * one row (a single y), curvy3 one column (a single x). NaN values are
 * skipped. Warning 35 inside graf3d. Level 3. */
VXL_API void curve3(const double *x, const double *y, const double *z, int n);
VXL_API void curvx3(const double *x, double y, const double *z, int n);
VXL_API void curvy3(double x, const double *y, const double *z, int n);
/* The colour indices of the n values z on the Z scaling of graf3 (values
 * outside take the ends of the table). Level 3; nothing otherwise. */
VXL_API void colray(const double *z, int *ncol, int n);
/* The colour index of z on the Z scaling; 0 outside level 3. */
VXL_API int nzposn(double z);
/* Colour plots of figures whose corners carry values z: crvqdr fills the
 * n / 4 quadrilaterals of four consecutive points (x, y, z); crvtri the
 * ntri triangles whose corners are the point numbers i1, i2, i3 (from 1,
 * as triang gives them) of n points. With shdmod("FLAT", "SURF") (the
 * default) each figure takes the colour of the mean of its corner values;
 * with "SMOO" the corner colours are interpolated in a z-buffer raster
 * (started for the call unless zbfini started one), and the axis frame is
 * drawn again over it. surmsh adds outlines ("ON", "LINE") or draws only
 * them ("ONLY"). Figures with a NaN corner are left out. Warnings: 2 for n
 * below 4 (crvqdr), ntri below 1 or a point number outside 1..n (crvtri),
 * nothing drawn; 35 inside graf3d; 40 for smooth shading on devices
 * without pixels (HPGL, SVG, the metafiles, ...). Level 3. */
VXL_API void crvqdr(const double *x, const double *y, const double *z, int n);
VXL_API void crvtri(const double *x, const double *y, const double *z, int n, const int *i1, const int *i2,
                    const int *i3, int ntri);

/* ---- Polar axis systems and Smith charts ---------------------------------- */
/* grafp (and its other name polar) opens a polar axis system: a circle of
 * diameter min(axslen) centred in the axis rectangle (or at axsorg), whose
 * radius runs from 0 to xe with radius labels from xor in steps of xstep on
 * the horizontal diameter, and whose circumference carries the angles 0..360
 * degrees with labels from yor in steps of ystep (labtyp "POL" or the Y
 * label orientation place them; polmod turns and mirrors the angles). Data
 * are (radius, angle in radians). Warnings: 132 "Polar axis systems must
 * have linear scaling", and those of graf for each axis (the system is then
 * refused). Level 1 -> 2. */
VXL_API void grafp(double xe, double xor_, double xstep, double yor, double ystep);
VXL_API void polar(double xe, double xor_, double xstep, double yor, double ystep);
/* A further angle axis from a to e once around a circle dist plot units
 * outside the axis circle, with labels from org in steps of step, the Y
 * settings and the name below. Warnings of graf for its scaling (nothing
 * is drawn). Levels 2..3. */
VXL_API void ypolar(double a, double e, double org, double step, const char *name, int dist);
/* grafr opens a Smith chart: the unit circle of reflection coefficients,
 * with the n resistances re (each >= 0) labelled on the real axis and the
 * m reactances im around the circle; curves take impedances x + iy (or
 * admittances after axstyp "ADMI"). Warnings: 132 "Axis systems must have
 * linear scaling"; 2 for a negative resistance or a value that is not
 * finite (the chart is refused). Level 1 -> 2. */
VXL_API void grafr(const double *re, int n, const double *im, int m);
/* The impedance (x, y) of the reflection coefficient (xr, yr), or the
 * admittance in a chart of admittances; (1e35, 0) for the reflection
 * coefficient 1. Levels 1..3 (outside, x and y are not written). */
VXL_API void getico(double xr, double yr, double *x, double *y);

/* ---- Grids, lines through the origin and single axes ---------------------- */
/* Grid lines across the axis system at the ticks, ix per X label interval
 * and iy per Y label interval (0 none); in a polar system the polar grid
 * with iy rays per angle label. Negative counts give warning 2 and are
 * drawn as 0. Message 35 in a Smith chart. Levels 2..3. */
VXL_API void grid(int ix, int iy);
/* A polar grid: ncircles circles per X label step about the centre (the
 * user origin outside polar systems) and nrays rays. Messages 103 "Non
 * linear scaling", 104 "No origin found in axis system scaling";
 * negative counts give warning 2. Levels 2..3. */
VXL_API void grdpol(int ncircles, int nrays);
/* Lines of a Smith chart as n >= 2 points: gridre the line of constant
 * real part re from imaginary part im1 to im2, gridim the line of constant
 * imaginary part im from real part re1 to re2. Message 35 "No call to
 * GRAFR before" outside a Smith chart; warning 2 for n < 2 or a negative
 * real part. Levels 2..3. */
VXL_API void gridre(double re, double im1, double im2, int n);
VXL_API void gridim(double im, double re1, double re2, int n);
/* The lines y = 0 and x = 0 (axgit), only y = 0 (xaxgit) or only x = 0
 * (yaxgit) across the axis system, where 0 lies inside its range; cross,
 * xcross and ycross draw axes with ticks there instead. Levels 2..3. */
VXL_API void axgit(void);
VXL_API void xaxgit(void);
VXL_API void yaxgit(void);
VXL_API void cross(void);
VXL_API void xcross(void);
VXL_API void ycross(void);
/* Fill the inside of the axis system with its background colour (axsbgd),
 * or the page's background colour. Levels 2..3. */
VXL_API void axsers(void);
/* A single axis from a to e with labels from org in steps of step, len
 * plot units long from the plot point (nx, ny) (its left or lower end):
 * xaxis a horizontal and yaxis a vertical linear axis with the name and
 * the label settings of X or Y axes, xaxlg and yaxlg the same logarithmic
 * (a, e, org and step exponents). side 0 puts labels and name below (right
 * of) it, 1 above (left of) it. Warnings of graf, 11 "Axis length < 2", 2
 * for another side; nothing is drawn then. Levels 1..3. */
VXL_API void xaxis(double a, double e, double org, double step, int len, const char *name, int side, int nx, int ny);
VXL_API void yaxis(double a, double e, double org, double step, int len, const char *name, int side, int nx, int ny);
VXL_API void xaxlg(double a, double e, double org, double step, int len, const char *name, int side, int nx, int ny);
VXL_API void yaxlg(double a, double e, double org, double step, int len, const char *name, int side, int nx, int ny);
/* Conversions in the current axis system: xposn and yposn give the plot
 * position of a user X or Y value (the Y counted from the page bottom when
 * pagorg "BOTTOM"), nxposn and nyposn the same rounded; xinvrs and yinvrs
 * the user value of a plot position. yposn and nyposn give message 109 in
 * polar systems. 0 outside levels 2..3. */
VXL_API double xposn(double x);
VXL_API double yposn(double y);
VXL_API int nxposn(double x);
VXL_API int nyposn(double y);
VXL_API double xinvrs(int nx);
VXL_API double yinvrs(int ny);

/* ---- 3D axis system ------------------------------------------------------- */
/* graf3d maps three user ranges (start, end, first label and step of the X,
 * Y and Z axes, exponents on logarithmic axes; setscl replaces them as in
 * graf) onto a box of absolute 3D coordinates centred at the origin, with
 * the side lengths of axis3d (2, 2, 2 by default), and looks at it with
 * the camera of view3d, vfoc3d, vup3d, vang3d, vclp3d, proj3d and vscl3d.
 * The projected picture is centred in the rectangle of axslen and axspos
 * and scaled to half its smaller side. Warnings refuse the system (level
 * stays 1): 10 "Begin and end of scaling are equal", 9 "Step equal zero", 2
 * for values that are not finite; 12 and 50 only warn. A view point inside
 * the box or on its surface gives warning 33 "Incorrect viewpoint" and the
 * default view point (2 lx, -2.5 ly, 2 lz) is used. Level 1 -> 3; endgrf
 * returns to level 1. */
VXL_API void graf3d(double xa, double xe, double xor_, double xstp, double ya, double ye, double yor, double ystp,
                    double za, double ze, double zor, double zstp);
/* Side lengths of the 3D box in absolute units; a value <= 0 gives warning
 * 2 and nothing is stored. Any level. */
VXL_API void axis3d(double x, double y, double z);
/* Labels of 3D axes: "STAN" (in the planes of the box), "HORI", "PARA" or
 * "OTHE"; another keyword gives warning 2. Any level. */
VXL_API void labl3d(const char *mode);
/* Draw the first labels also where axes meet at a box corner. Any level. */
VXL_API void flab3d(void);
/* The 12 edges of the 3D box in the current colour, without the user 3D
 * transformation. Level 3 in a 3D axis system (else warning 3 or 35
 * "Confusion of graf3d and graf3"). */
VXL_API void box3d(void);
/* Project later 2D output onto the plane through three absolute 3D points:
 * the lower left, lower right and upper right corner of the next 2D axis
 * system land on them. Level 3 in a 3D axis system (else warning 3 or 35);
 * the level becomes 1 so that graf can open a 2D axis system there. grffin
 * ends the projection and returns to the 3D axis system at level 3
 * (warning 34 "No call to grfini before" without grfini). Levels 1..3. */
VXL_API void grfini(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3,
                    double z3);
VXL_API void grffin(void);
/* Grid lines on the faces of the 3D box behind the data, nx and ny lines
 * per label step of the face's first and second axis as in grid: option
 * "ALL" the bottom and the two walls that face away from the view point,
 * "BACK" the walls, "BOTT" the bottom (an eye with x or y 0 gets no walls).
 * A negative count gives warning 2 and 0 is used; an unknown option gives
 * warning 2 and ALL is used. Level 3 in a 3D axis system (else warning 3 or
 * 35). */
VXL_API void grid3d(int nx, int ny, const char *option);
/* How 3D lines are clipped: "WORL" to the axis box (default), "EYE" to the
 * view volume of the camera, "NONE" not at all; another keyword gives
 * warning 2 and nothing changes. Any level. */
VXL_API void clip3d(const char *mode);
/* The 3D pen, in absolute 3D coordinates (inside the box -lx/2..lx/2 and
 * so on; not user coordinates): strt3d moves it, conn3d draws a line from
 * it to the point (clipped as clip3d says, with the user 3D transformation
 * when it is on) and moves it there. A point that is not finite counts as
 * outside: no line reaches or leaves it. Level 3 in a 3D axis system (else
 * warning 3 or 35). */
VXL_API void strt3d(double x, double y, double z);
VXL_API void conn3d(double x, double y, double z);

/* The camera of the next 3D axis system (graf3d reads it once; a change
 * after graf3d acts on the next one). At level 0 these print warning 3 and
 * still store their values, which the next vxlini resets; values that are
 * not finite give warning 2 and are not stored. */
/* View point: "ABS" absolute 3D coordinates, "USER" user coordinates of the
 * next axis system (linear in the exponents on a logarithmic axis), "ANGL"
 * x degrees of azimuth (0 looks from +Y, 90 from +X), y degrees of
 * elevation and z the distance from the box centre. Another keyword: warning
 * 2. */
VXL_API void view3d(double x, double y, double z, const char *mode);
/* The point looked at: "ABS" or "USER" as view3d; by default the box
 * centre. */
VXL_API void vfoc3d(double x, double y, double z, const char *mode);
/* Turn the picture about the line of sight by angle degrees. */
VXL_API void vup3d(double angle);
/* Full view angle of the perspective in degrees, 0 < angle < 180 (else
 * warning 2); about 28.07 by default. */
VXL_API void vang3d(double angle);
/* Front and back clipping distances from the view point. front <= 0 gives
 * warning 2 and keeps the front distance; back <= 0 means no back plane;
 * a back distance not beyond the front one gives warning 2 and keeps the
 * back distance. */
VXL_API void vclp3d(double front, double back);
/* Scale of the orthographic projection, > 0 (else warning 2): 2 shows the
 * box twice as large as 1. Levels 1..3. */
VXL_API void vscl3d(double factor);
/* "PERS" perspective (the default) or "ORTH" orthographic projection.
 * Level 1 only. */
VXL_API void proj3d(const char *mode);
/* Turn every 3D solid about its own centre by xa, ya, za degrees about X,
 * then Y, then Z; angles of at most 0.001 switch that turn off. */
VXL_API void rot3d(double xa, double ya, double za);
/* Numbers of data points nx, ny, nz (2..10000 each, else warning 2 for each
 * bad one and nothing stored) from which 3D symbols take their size.
 * Levels 1..3. */
VXL_API void autres3d(int nx, int ny, int nz);

/* The user 3D transformation: every point drawn in the 3D axis system is
 * moved by it after its conversion to absolute coordinates. Each routine
 * acts on the result of the earlier ones (the first starts from the
 * identity); tr3res switches the transformation off. It stays in force
 * across axis systems until tr3res or the next vxlini. Angles in degrees.
 * Level 3 in a 3D axis system (else warning 3 or 35). */
/* Right-handed turns about the X, then the Y, then the Z axis; angles of at
 * most 0.001 are left out. */
VXL_API void tr3rot(double xa, double ya, double za);
/* A turn by angle about the axis (x, y, z) through the box centre; a null
 * axis gives warning 2. */
VXL_API void tr3axs(double x, double y, double z, double angle);
/* Scale the X, Y and Z coordinates (earlier shifts included). */
VXL_API void tr3scl(double xs, double ys, double zs);
/* Shift by xs, ys, zs user units of the axes. */
VXL_API void tr3shf(double xs, double ys, double zs);
/* Switch the user 3D transformation off; the next tr3rot, tr3axs, tr3scl
 * or tr3shf starts again from the identity. */
VXL_API void tr3res(void);

/* Conversions in the current 3D axis system. Plot coordinates come with
 * the page-origin rule of pagorg, like those the 2D routines take. Level 3
 * in a 3D axis system (else warning 3 or 35; functions then return 0 and
 * outputs are not written). */
/* User to absolute 3D coordinates, the user 3D transformation included:
 * pos3pt all three, x3dpos, y3dpos and z3dpos one each. */
VXL_API void pos3pt(double x, double y, double z, double *xp, double *yp, double *zp);
VXL_API double x3dpos(double x, double y, double z);
VXL_API double y3dpos(double x, double y, double z);
VXL_API double z3dpos(double x, double y, double z);
/* Absolute 3D to plot coordinates (no user 3D transformation): x3dabs the
 * plot x, y3dabs the plot y. */
VXL_API double x3dabs(double x, double y, double z);
VXL_API double y3dabs(double x, double y, double z);
/* User 3D to plot coordinates, the user 3D transformation included: rel3pt
 * both, x3drel the plot x, y3drel the plot y. */
VXL_API void rel3pt(double x, double y, double z, double *xp, double *yp);
VXL_API double x3drel(double x, double y, double z);
VXL_API double y3drel(double x, double y, double z);
/* Absolute 3D to plot coordinates with the projection of the last 3D axis
 * system, at any level (it stays valid after endgrf). Before the first one
 * the result is 0, 0 (warning 35 once a plot record exists). */
VXL_API void abs3pt(double x, double y, double z, double *xp, double *yp);

/* ---- Map projections and map axis systems ------------------------------ */
/* The projection of the next map axis systems: "CYLI" (none, the default),
 * cylindrical "MERC", "EXAC" (equidistant), "CORR" (Miller), "UTM"
 * (transverse Mercator), "OBLI" (oblique Mercator), "EQUA" (equal-area);
 * elliptical "MOLL", "AITO", "HAMM", "WINK", "SANS" (sinusoidal), "ELLI"
 * (Eckert IV); conical "CONF" (conformal), "ALBE", "POLY" (polyconic),
 * "CONI" (equidistant); azimuthal "GNOM", "ORTH", "STER", "AZIM"
 * (equidistant), "LAMB" (equal-area); "MYPR" the function of setcbk. An
 * unknown keyword gives warning 2 and keeps the projection. Level 1. */
VXL_API void projct(const char *keyword);
/* The standard parallels (degrees) of the next conical map, instead of
 * those at a quarter and three quarters of its latitude range. Warning 2,
 * nothing stored, for values that are not finite, at or beyond a pole,
 * both 0, or on both sides of the equator. Level 1. */
VXL_API void mapref(double lat1, double lat2);
/* The centre (degrees) of azimuthal maps of more than 90 degrees of
 * latitude; smaller ones are centred on their ranges. Warning 2 outside
 * -180..180 and -90..90. Level 1. */
VXL_API void mappol(double lon, double lat);
/* The angular radius (degrees, 0 < angle <= 90, default 90) of the cap that
 * round azimuthal maps show; warning 2 otherwise. Level 1. */
VXL_API void mapsph(double angle);
/* grafmp opens a map axis system: longitudes xa..xe on X and latitudes
 * ya..ye on Y (degrees), with the first labels xor, yor and the label steps
 * xstep, ystep, placed through the projection of projct. Ticks and labels
 * stand where meridians and parallels cut the axis lines. Elliptical maps
 * and azimuthal maps of more than 90 degrees of latitude have a round
 * outline (drawn |frame width| times) and no rectangular axes, with the
 * latitude labels of maplab. Warnings refuse the system (level stays 1):
 * 2 for values that are not finite, for a start above its end and for
 * ranges the projection cannot show, 10 "Begin and end of scaling are
 * equal", 9 "Step equal zero". Level 1 -> 2. */
VXL_API void grafmp(double xa, double xe, double xor_, double xstep, double ya, double ye, double yor, double ystep);
/* A further map X axis over the axis system at plot y (counted as pagorg
 * counts): range a..b, first label org, label step, the axis name, labels
 * below (side 0) or above (1). The ranges are checked as by grafmp; on a
 * warning nothing is drawn. Levels 2..3. */
VXL_API void xaxmap(double a, double b, double org, double step, const char *name, int side, int y);
/* A further map Y axis at plot x: labels left (side 1) or right (0).
 * Levels 2..3. */
VXL_API void yaxmap(double a, double b, double org, double step, const char *name, int side, int x);
/* maplab(value, "LATI"): latitude labels of round maps "NONE" (default),
 * "LEFT", "RIGH" or "BOTH". Unknown keywords give warning 2. Any level. */
VXL_API void maplab(const char *value, const char *option);
/* mapopt(value, option): "XAXI" with "STAN" or "AUTO" (the X axis takes the
 * projected width of the map at its lower latitude; message 168 "X-axis does
 * not fit the page" keeps it otherwise); "WORL" with "COAS", "BORD" or
 * "BOTH" (what world draws). Unknown keywords give warning 2. Any level. */
VXL_API void mapopt(const char *value, const char *option);
/* How map lines join two points: "STRA" straight in the projection, "INTE"
 * (default) in steps of about one degree of longitude and latitude, "GREA"
 * along the great circle. Maps without projection (CYLI) draw every mode
 * but "GREA" straight. Unknown keywords give warning 2. Any level. */
VXL_API void mapmod(const char *keyword);
/* A curve of n points (longitudes, latitudes in degrees) in the current map
 * axis system, joined by map lines of mapmod, with the symbols, thickness,
 * gaps, legend entry and automatic attribute changes of curve. Warning 2
 * with n for n <= 0; warning 14 "Linear interpolation must be used" when
 * polcrv is not "LINE" (the points are still joined). Clipped to the axis
 * system except on elliptical maps. Levels 2..3. */
VXL_API void curvmp(const double *lon, const double *lat, int n);
/* Meridians and parallels: nx grid lines per X label step and ny per Y
 * label step (none for a count of 0 or less), curved in steps of one
 * degree except on linear and cylindrical maps. Levels 2..3. */
VXL_API void gridmp(int nx, int ny);
/* The map data that world draws: "VEXL" (default) the library's own
 * files, "GSHL", "GSHI", "GSHH", "GSHF" the GSHHS-format shorelines of low,
 * intermediate, high and full resolution, "MAPF" the file of mapfil.
 * Unknown keywords give warning 2. Any level. */
VXL_API void mapbas(const char *keyword);
/* Which polygons of GSHHS-format files world draws: "ALL" and "BOTH"
 * (default) every level, "LAND", "LAKE", or "RIVE" the river files
 * instead of the shorelines. Unknown keywords give warning 2. Any level. */
VXL_API void maplev(const char *keyword);
/* The user's map file of mapbas("MAPF"): "GSHH" GSHHS-format records or
 * "MAPG" text ("lon lat" lines; a "#" or blank line ends a line of
 * points). The name is kept up to 256 characters. Unknown keywords give
 * warning 2 and store nothing. Any level. */
VXL_API void mapfil(const char *file, const char *keyword);
/* Coastlines (and with mapopt "WORL" "BORD" or "BOTH" political borders)
 * of the data of mapbas in the current map axis system, repeated for axis
 * ranges beyond +-180 and +-90 degrees. A file that cannot be opened:
 * warning 36 "File error" with its path; "MAPF" without mapfil: message
 * 118; a damaged GSHHS-format record: message 119 "Read error". Levels
 * 2..3. */
VXL_API void world(void);
/* Continents from the library's map1.dat, or land and sea from the
 * GSHHS-format shorelines, outlined while pattern_outline is on and filled
 * with the current pattern: "ALL" every polygon, "ANTA", "AFRI", "EURA"
 * (= "EURO"), "AUST", "NORT", "SOUT" one continent, "LAKE" the lakes,
 * "LAND" and "SEA" every polygon filled together as land or as the sea
 * around it; "GSHL", "GSHI", "GSHH" land and lakes of low, intermediate
 * and high resolution, "LSEA", "ISEA", "HSEA" the sea. Antarctica is left
 * out on conical maps north of the equator. Unknown keywords: warning 2.
 * More points than the buffers hold: the rest is dropped and message 114
 * "Internal error: Overflow of map coordinates" is printed once. Levels
 * 2..3. */
VXL_API void shdmap(const char *keyword);
/* Countries of Africa (shdafr), Asia (shdasi), Australia (shdaus, its
 * states), Europe (shdeur), North (shdnor) and South America (shdsou), and
 * the states of the USA (shdusa): n polygon ids (0 selects every polygon;
 * the highest ids are 52, 51, 14, 52, 32, 13 and 51), each with a
 * shading pattern as for shdpat and a colour (-1 keeps the current one),
 * stored as legend entries 1..n. The last entry that selects a polygon
 * shades it. Bad ids, n or patterns give warning 2 and the shading still
 * runs (an entry with a bad pattern takes the current one).
 * Levels 2..3. */
VXL_API void shdafr(const int *ids, const long *patterns, const int *colours, int n);
VXL_API void shdasi(const int *ids, const long *patterns, const int *colours, int n);
VXL_API void shdaus(const int *ids, const long *patterns, const int *colours, int n);
VXL_API void shdeur(const int *ids, const long *patterns, const int *colours, int n);
VXL_API void shdnor(const int *ids, const long *patterns, const int *colours, int n);
VXL_API void shdsou(const int *ids, const long *patterns, const int *colours, int n);
VXL_API void shdusa(const int *ids, const long *patterns, const int *colours, int n);

/* ---- Areas, hatching and patterns ------------------------------------ */

/* Areas are filled in the current colour with the current shading pattern:
 * solid (pattern 16) or parallel hatch lines with an angle, a spacing, an
 * optional grouping of the lines and an optional crossing second family.
 * Pattern 0 fills nothing. Hatch lines of all areas lie on one grid, so
 * they continue across neighbouring areas. */

/* Shading pattern n: 0..17 the built-in patterns, a larger n the pattern
 * code angle * 1000 + kind * 100 + density * 10 + cross (angle 0..179,
 * kind 0..7, density 0..9; the cross flag is the code modulo 2). A negative
 * n or a code with a bad angle or kind: warning 2 with n, the pattern stays.
 * Any level. */
VXL_API void shdpat(long n);
/* A pattern from its parts: angle 0..179 degrees, kind 0..7 (0 none, 1
 * lines, 2..4 grouped lines, 5..7 dotted and dashed lines), density 0..9
 * (0 the densest), cross 0..1 (a second family at right angles). Each bad
 * part gives warning 2 with its value and the pattern stays. Any level. */
VXL_API void mypat(int angle, int kind, int density, int cross);
/* The current pattern: its number 0..17 or its code. Levels 1..3 (0
 * outside). */
VXL_API int getpat(void);
/* Factor > 0 on the hatch spacing (1 by default), in force from the next
 * selection of a pattern; else warning 2. Any level. */
VXL_API void shdfac(double factor);
/* Fill the characters of the outline fonts from now until the next vxlini.
 * Any level. */
VXL_API void shdcha(void);
/* Clip the polygon xray, yray of n points against one straight edge:
 * "TOP" keeps y <= value, "LEFT" x >= value, "BOTT" y >= value, "RIGH"
 * x <= value. The clipped polygon goes to xout, yout (room for nmax points);
 * returns its number of points. Unknown edge, n or nmax below 1: warning 2,
 * 0; more than nmax points: message 112 "Too many points", 0. Levels
 * 0..3. */
VXL_API int polclp(const double *xray, const double *yray, int n, double *xout, double *yout, int nmax,
                   double value, const char *edge);
/* A solid triangle x[3], y[3] (plot coordinates) in the current colour;
 * the pattern stays as it was. Levels 1..3. */
VXL_API void trifll(const double *x, const double *y);
/* Triangles with colours interpolated from their vertices: triangle k has
 * the points 3k, 3k + 1, 3k + 2 of x, y (plot coordinates) and colours;
 * one or two points left over are not drawn. Screens, PostScript, PDF and
 * the raster devices only; other devices: warning 40 "File format and
 * output device are incompatible". Any level. */
VXL_API void triflc(const double *x, const double *y, const int *colours, int n);
/* A rectangle with the upper left corner (nx, ny), width nw and height nh
 * filled in colour; the current colour stays. Levels 1..3. */
VXL_API void recfll(int nx, int ny, int nw, int nh, int colour);

/* ---- Geometric figures ------------------------------------------------ *
 * Circles, ellipses, arcs and sectors are polygons of chords about circsp
 * plot units long. A figure is outlined with the current line attributes
 * (unless noarln) and filled with the current shading pattern (when one is
 * set). Angles are degrees, counter-clockwise, 0 pointing right; an angle
 * that is not finite gives warning 2 and nothing is drawn. The routines in
 * user coordinates (rl...) need an axis system (levels 2..3), give warning
 * 27 for a value that is not positive on a logarithmic axis, report points
 * outside the axis scaling and clip to the axis system. */

/* A circle of radius nr about (nx, ny); a radius below 1: warning 2.
 * Levels 1..3. */
VXL_API void circle(int nx, int ny, int nr);
/* An ellipse with the semi-axes na (along x) and nb. Levels 1..3. */
VXL_API void ellips(int nx, int ny, int na, int nb);
/* The elliptical arc from alpha to beta, the ellipse turned by theta; with
 * a fill pattern the sector through the centre is outlined and filled.
 * Levels 1..3. */
VXL_API void arcell(int nx, int ny, int na, int nb, double alpha, double beta, double theta);
/* The pie sector of radius nr from alpha to beta. Levels 1..3. */
VXL_API void pie(int nx, int ny, int nr, double alpha, double beta);
/* The annular sector between the radii nr1 (0: a pie) and nr2 from alpha
 * to beta, filled solid in colour and never outlined; the current colour
 * and pattern stay. nr2 below 1: warning 51; nr1 negative: warning 1; beta
 * not above alpha: warning 8; nr1 above nr2: warning 7. Levels 1..3. */
VXL_API void sector(int nx, int ny, int nr1, int nr2, double alpha, double beta, int colour);
/* The rectangle with the corners (nx, ny) and (nx + nw - 1, ny + nh - 1),
 * outlined and filled like areaf; nw or nh 0: warning 2. Levels 1..3. */
VXL_API void rectan(int nx, int ny, int nw, int nh);
/* A rectangle with arc corners of radius irnd / 9 of half the shorter
 * side: nw, nh 1..32000, irnd 0..9 (0 a plain rectangle); a bad value gives
 * warning 2 with it. Levels 1..3. */
VXL_API void rndrec(int nx, int ny, int nw, int nh, int irnd);
/* A filled nb by nh rectangle centred on (nx, ny) in colour, whatever the
 * pattern; the current colour stays. Levels 1..3. */
VXL_API void point(int nx, int ny, int nb, int nh, int colour);
/* Length of the chords of curved figures, 1..10000 plot units (else
 * warning 2). */
VXL_API void circsp(int n);
/* Figures and areas are not outlined from now until the next vxlini. */
VXL_API void noarln(void);
/* The centre (xm, ym) and radius r of the circle through three points;
 * points on one line give message 102 "Points are collinear" and no
 * output. Levels 0..3. */
VXL_API void circ3p(double x1, double y1, double x2, double y2, double x3, double y3, double *xm, double *ym,
                    double *r);
/* The figures at user points, as their kin in plot units:
 *   rlcirc  circle about (x, y) of radius r (circle)
 *   rlell   ellipse of the semi-axes a, b (ellips)
 *   rlarc   elliptical arc (arcell)
 *   rlpie   pie sector (pie)
 *   rlrec   rectangle with the upper left corner (x, y), width w and
 *           height h (rectan)
 *   rlrnd   the same with arc corners (rndrec)
 *   rlsec   annular sector, not clipped (sector)
 *   rlpoin  filled point of nb by nh plot units, not drawn when the point
 *           lies outside the axis scaling (point)
 *   rlarea  polygon of n points (areaf)
 * Sizes are user units converted at the point. Levels 2..3. */
VXL_API void rlcirc(double x, double y, double r);
VXL_API void rlell(double x, double y, double a, double b);
VXL_API void rlarc(double x, double y, double a, double b, double alpha, double beta, double theta);
VXL_API void rlpie(double x, double y, double r, double alpha, double beta);
VXL_API void rlrec(double x, double y, double w, double h);
VXL_API void rlrnd(double x, double y, double w, double h, int irnd);
VXL_API void rlsec(double x, double y, double r1, double r2, double alpha, double beta, int colour);
VXL_API void rlpoin(double x, double y, int nb, int nh, int colour);
VXL_API void rlarea(const double *x, const double *y, int n);

/* ---- Vectors and wind barbs -------------------------------------------- *
 * Arrow code ivec = 1000 w + 100 l + 10 f + p: head width w (half-width
 * (w + 0.5) / 4.5 of the head length), head length l ((10 + 10 l) plot
 * units times the head size, 1 by default), head form f (0 filled triangle, 1
 * outlined triangle with the shaft ending at it, 2 open head, 3 outlined
 * triangle with the full shaft, 4 filled and 5 outlined notched heads),
 * head position p (0 no head, 1 at the end, 2 at both ends pointing
 * outwards, 3 at both ends pointing along the vector). -1 takes the head
 * of the vector fields. A form above 5 or a position above 3: warning 2,
 * no head. */

/* An arrow from (nx1, ny1) to (nx2, ny2); ivec outside -1..9999: warning
 * 2, nothing drawn. Levels 1..3. */
VXL_API void vector(int nx1, int ny1, int nx2, int ny2, int ivec);
/* An arrow as vector draws it, between two user points, clipped to the
 * axis system. Levels 2..3. */
VXL_API void rlvec(double x1, double y1, double x2, double y2, int ivec);
/* A wind barb at (nx, ny) for the speed (knots; pennants for 50, barbs
 * for 10, half barbs for 5; below 0.5 two calm circles) with a staff of
 * |nw| plot units pointing to where the wind comes from, angle degrees
 * clockwise from up; a negative nw puts the barbs on the other side. The
 * barb size is the symbol size. Levels 1..3. */
VXL_API void windbr(double speed, int nx, int ny, int nw, double angle);
/* A wind barb as windbr draws it, at the user point (x, y). Levels
 * 2..3. */
VXL_API void rlwind(double speed, double x, double y, int nw, double angle);

/* ---- Blanking regions ------------------------------------------------- *
 * Lines are not drawn inside blanking regions: rectangles, rotated
 * rectangles, circles, ellipses, pie sectors and polygons defined here,
 * and the boxes of texts, symbols, bars, pies and legends while shield has
 * switched their automatic regions on. Lines drawn before a region is
 * defined stay. Regions get ids 1, 2, ... in order of definition (again
 * from 1 once the list is empty) and hold until deleted; they share 1000
 * words (warning 47 "Blanking buffer overflow" when one does not fit). A
 * user region's frame is drawn when the frame width is not 0. Coordinates
 * beyond 32767 plot units: warning 2, no region. Levels 1..3. */

/* Automatic blanking regions: object "MESS", "SYMB", "BARS", "PIE" or "LEGE"
 * and option "ON", "OFF", "VIS" (activate its regions), "NOVI" (deactivate),
 * "DELE" (delete them) or "RESE" (off and delete); an unknown keyword:
 * warning 2, nothing changes. */
VXL_API void shield(const char *object, const char *option);
/* A blanking region: the rectangle with the upper left corner (nx, ny),
 * width nw and height nh (the page origin at the bottom does not flip ny
 * here); a size below 1: warning 2. */
VXL_API void shlrec(int nx, int ny, int nw, int nh);
/* A blanking region: the rectangle of shlrec turned counter-clockwise by
 * angle degrees about (nx, ny). */
VXL_API void shlrct(int nx, int ny, int nw, int nh, double angle);
/* A blanking region: the circle of radius nr (1..10000) about (nx, ny). */
VXL_API void shlcir(int nx, int ny, int nr);
/* A blanking region: the ellipse about (nx, ny) with the semi-axes na, nb
 * turned by angle degrees. */
VXL_API void shlell(int nx, int ny, int na, int nb, double angle);
/* A blanking region: the pie sector about (nx, ny) of radius nr
 * (1..10000) from alpha to beta degrees; a whole turn is a circle. */
VXL_API void shlpie(int nx, int ny, int nr, double alpha, double beta);
/* A blanking region: the polygon of n points (3..2000); repeated points
 * are left out, fewer than 3 distinct ones give warning 30. */
VXL_API void shlpol(const int *nx, const int *ny, int n);
/* Delete the blanking region with this id; 0 deletes every user region. */
VXL_API void shldel(int id);
/* Delete the last n user blanking regions. */
VXL_API void shlres(int n);
/* Activate ("ON") or deactivate ("OFF") the blanking region with this id;
 * 0: every region. */
VXL_API void shlvis(int id, const char *option);
/* The number of blanking regions (outside a plot with warning 3). */
VXL_API int shlind(void);

/* ---- Curves ----------------------------------------------------------- *
 * curve draws data points of the current 2D axis system in user
 * coordinates; the setters choose how. The settings are reset at every
 * vxlini. */

/* Draw n points (n >= 2, or 1 with symbols only) by the interpolation of
 * polcrv, with symbols (incmrk), gaps (gapcrv), NaN handling (nancrv),
 * thickness (thkcrv) and the attribute cycles (chncrv). Levels 2..3. */
VXL_API void curve(const double *x, const double *y, int n);
/* End the current attribute interval now: the next curve takes the next
 * colour, line style, symbol and legend entry. */
VXL_API void chnatt(void);
/* Interpolation: "LINE", "STEP", "BARS", "SPLI", "PSPL", "STEM", "STAI",
 * "FBAR", "CURV". SPLI is a spline y(x) (x strictly increasing), PSPL a
 * parametric spline through the points in order (see splmod). */
VXL_API void polcrv(const char *mode);
/* Symbols on curves: 0 none, n a symbol at every n-th point with the line,
 * -n symbols only. */
VXL_API void incmrk(int n);
/* Thickness of curves in tenths of a millimetre, 1..10000. */
VXL_API void thkcrv(int n);
/* Automatic attribute change of curves: "NONE", "COLO", "LINE", "BOTH". */
VXL_API void chncrv(const char *mode);
/* Number of curves drawn with the same attributes, 1..32000. */
VXL_API void inccrv(int n);
/* Entry index (1..30) of the automatic cycles of curves: clrcyc sets its
 * colour, lincyc its line style, patcyc its pattern. */
VXL_API void clrcyc(int index, int colour);
VXL_API void lincyc(int index, int style);
VXL_API void patcyc(int index, long pattern);
/* Break curves where the X distance of two points exceeds dist. */
VXL_API void gapcrv(double dist);
/* As gapcrv, per axis: break curves where the distance along one of the
 * axes named (X, Y and Z; first three characters) exceeds dist; "RES"
 * switches every gap test off. */
VXL_API void gapsiz(double dist, const char *axes);
/* "ON": skip points with a NaN coordinate; "OFF". Levels 1..3. */
VXL_API void nancrv(const char *mode);
/* Spline order 2..10 and number of points 5..30000. */
VXL_API void splmod(int order, int npts);
/* Polar axis systems: direction of angle 0 ("RIGH", "TOP", "LEFT", "BOTT")
 * and sense ("ANTI", "CLOC"). */
VXL_API void polmod(const char *start, const char *sense);

/* ---- Splines, Bezier curves and linear fits --------------------------- */

/* The N + 1 points (N the point count of splmod) of the spline through the
 * n points into xray and yray, which hold N + 1 values each; *nray = N + 1.
 * A parametric spline after polcrv("PSPL"), else a spline y(x). Nothing is
 * drawn. Warnings (nothing written): 31 for n below the order + 1 or n x
 * (2 order + 1) above 1000, 32 for x not strictly increasing (y(x) only),
 * 38 "Singular matrix", 53. Levels 1..3. */
VXL_API void spline(const double *x, const double *y, int n, double *xray, double *yray, int *nray);
/* n points (2..32000) of the Bezier curve of the nray control points
 * (2..21) into x and y. Levels 0..3. */
VXL_API void bezier(const double *xray, const double *yray, int nray, double *x, double *y, int n);
/* The least-squares line y = a x + b through n >= 2 points with the
 * correlation coefficient r (NaN when every y is the same). mode "NONE"
 * computes only (levels 0..3), "ALL" also draws the points as symbols and
 * the line, "LINE" the line alone (levels 2..3), both through curve. All x
 * equal: warning 38 "Singular matrix" and a, b, r are not written. */
VXL_API void linfit(const double *x, const double *y, int n, double *a, double *b, double *r, const char *mode);

/* ---- Bar graphs ------------------------------------------------------- */

/* One set of n bars: vertical bars (bartyp "VERT", "3DVE") stand at x on
 * the X axis and run from y1 to y2; horizontal ones ("HORI", "3DHO") stand
 * at x on the Y axis and run from y1 to y2 along X. barpos "AXIS" and
 * "TICK" overwrite y1 and x. Every set stores a legend entry and takes the
 * next pattern of the pattern cycle for the set after it. Levels 2..3. */
VXL_API void bars(double *x, double *y1, double *y2, int n);
/* Financial bars at x: open y1, high y2, low y3, close y4, as ticks
 * (bartyp "TICK") or candlesticks ("CAND"). Levels 2..3. */
VXL_API void fbars(const double *x, const double *y1, const double *y2, const double *y3, const double *y4,
                   int n);
/* Bar width: > 0 a fraction of the spacing of the bar positions, < 0
 * plot units. Also the width of curve's BARS and FBAR. */
VXL_API void barwth(double width);
/* mode "FIXE" (the spacing of the first two positions) or "VARI" (each
 * bar's own smaller spacing) for what "WIDT". */
VXL_API void barmod(const char *mode, const char *what);
/* Bar groups: n sets (1..30) side by side at each position; gap between
 * them: <= 0 plot units, > 0 a fraction of one bar's width. */
VXL_API void bargrp(int n, double gap);
/* Bar positions: "NONE", "TICK" (bars at the inner major ticks), "AXIS"
 * (bars start at the axis start), "BOTH". */
VXL_API void barpos(const char *opt);
/* Bar type: "VERT", "HORI", "3DVE", "3DHO"; for fbars "TICK", "CAND". */
VXL_API void bartyp(const char *type);
/* Colours of the front, side and top faces (fbars: lines, rising and
 * falling bodies); -1 the current colour. */
VXL_API void barclr(int front, int side, int top);
/* Colour of an extra outline of each bar (-1: none; 3D bars: foreground). */
VXL_API void barbor(int colour);
/* Depth (plot units; below 1e-35 the bar width) and angle (degrees) of
 * 3D bars. */
VXL_API void baropt(double depth, double angle);
/* Per-bar change within a set: "NONE", "COLO", "PATT", "BOTH". */
VXL_API void chnbar(const char *mode);

/* ---- Error bars, histograms and shaded curves ------------------------- */

/* Symbols at the n points with error bars from y - err1 to y + err2
 * (bartyp "VERT"), or from x - err1 to x + err2 otherwise, with end caps of
 * 2/3 of the symbol size. Levels 2..3. */
VXL_API void errbar(const double *x, const double *y, const double *err1, const double *err2, int n);
/* The distinct values of x[0..n) ascending into xh, how often each occurs
 * into yh, their number into *nh; xh and yh hold n values. Levels 0..3. */
VXL_API void histog(const double *x, int n, double *xh, double *yh, int *nh);
/* Shade the area between the curve a (na points) and the curve b (nb
 * points, taken backwards); stores a legend entry and takes the next
 * pattern of the pattern cycle for the next shaded curve. A negative
 * count: warning 2. Levels 2..3. */
VXL_API void shdcrv(const double *xa, const double *ya, int na, const double *xb, const double *yb, int nb);

/* ---- Pie charts ------------------------------------------------------- */

/* A pie chart of the n values in the axis-system rectangle (axspos,
 * axslen): one segment per value, its angle proportional to |x|, a
 * negative value exploded. buf is a legend buffer (legini, leglin) whose
 * lines (i - 1) nlin + 1 .. i nlin label segment i. Leaves the plot at
 * level 2 in an invisible axis system (end it with endgrf). Warnings: 2
 * for n <= 0, 29 "Sum of data is zero". Level 1. */
VXL_API void piegrf(const char *buf, int nlin, const double *x, int n);
/* Called once per segment: segment number, |value|, percentage, and by
 * address the radius, the explosion offset, its angle (degrees), the
 * shift of an external label, 1 to draw the segment and 1 to draw its
 * label, each of which it may change. */
typedef void (*PieCallback)(int iseg, double xdat, double xper, int *nrad, int *noff, double *angle, int *nvx,
                            int *nvy, int *idrw, int *iann);
/* Register the pie callback until the next vxlini. Levels 1..3. */
VXL_API void piecbk(PieCallback routine);
/* Called by piegrf for every segment before the registered callback, with
 * the same arguments except nvx; does nothing. */
VXL_API void usrpie(int iseg, double xdat, double xper, int *nrad, int *noff, double *angle, int *nvy, int *idrw,
                    int *iann);
/* "2D" or "3D" pies. */
VXL_API void pietyp(const char *type);
/* Rotation of 2D pies in degrees, counter-clockwise. */
VXL_API void pierot(double angle);
/* Explode every segment. */
VXL_API void pieexp(void);
/* 3D pies: wall height as a fraction of the radius (> 0) and view angle
 * (0 < angle <= 90 degrees). */
VXL_API void pieopt(double thick, double angle);
/* Automatic segment attributes: "NONE", "COLO", "PATT", "BOTH". */
VXL_API void chnpie(const char *mode);
/* n (0..30) pairs of segment fill and 3D wall colours (-1: unchanged). */
VXL_API void pieclr(const int *fill, const int *wall, int n);
/* Outline colour of the segments (-1: automatic). */
VXL_API void piebor(int colour);
/* A text of at most 20 characters in front of ("LEFT") or behind
 * ("RIGH") the value of a label. */
VXL_API void pielab(const char *text, const char *where);
/* Arrow code (0..9999) and form ("BROK", "STRA", "NONE") of the lines of
 * external labels. */
VXL_API void pievec(int arrow, const char *mode);
/* "GAP": gap between the pie and a label line; "DIST": distance factor
 * (> 0) of external labels. */
VXL_API void pieval(double x, const char *key);

/* ---- Quick plots ------------------------------------------------------ *
 * A whole plot in one call. Each opens the plot when none is open (on the
 * screen when no device was chosen: metafl("cons")), frames the page,
 * scales its axes from the data (or from qplscl), draws, writes the title
 * lines and ends the plot. Settings made before apply. Levels 0..3: inside
 * an open axis system the scaling and the axis system are refused with
 * warning 3 and the drawing goes into the system already there. A count
 * below 1 gives warning 2 and draws nothing. Matrices hold nx rows of ny
 * values: z[i ny + j] belongs to the point (i + 1, j + 1). */

/* A curve of the n points. */
VXL_API void qplot(const double *x, const double *y, int n);
/* Several curves in one axis system: "FIRS" opens the plot and leaves it
 * open, "NEXT" adds a curve, "LAST" adds the last one and ends the plot.
 * NEXT and LAST without an axis system: warning 3; another option:
 * warning 2. */
VXL_API void qplcrv(const double *x, const double *y, int n, const char *opt);
/* The n points as symbols. */
VXL_API void qplsca(const double *x, const double *y, int n);
/* A pie chart of the n values, segments filled, values outside. */
VXL_API void qplpie(const double *x, int n);
/* n bars (at most 100: message 112 beyond) of the heights y at 1..n, each
 * labelled with its value; Y spans 1.5 times the values and 0. */
VXL_API void qplbar(const double *y, int n);
/* A colour plot of the matrix. */
VXL_API void qplclr(const double *z, int nx, int ny);
/* A mesh surface of the matrix. */
VXL_API void qplsur(const double *z, int nx, int ny);
/* nlev contour lines of the matrix, evenly spaced from its minimum to its
 * maximum (nlev 1: the minimum); nlev below 1: message 113 and 8 levels. */
VXL_API void qplcon(const double *z, int nx, int ny, int nlev);
/* A fixed scaling (start, end, first label, step) of the axes named in the
 * first three characters of axes ("X", "XY", "XYZ", ...) for all later
 * quick plots, kept beyond vxlini; "XRE", "YRE", "ZRE" return one axis to
 * automatic scaling, "RES" all three. */
VXL_API void qplscl(double a, double e, double first, double step, const char *axes);

/* ---- Symbols ---------------------------------------------------------- *
 * 24 built-in symbols (0..23) and one user symbol, drawn centred on a
 * point in the symbol size (hsymbl) and angle (symrot). */

/* Draw symbol n at the plot point (x, y); a point off the page gives
 * message 193 and is drawn all the same. Levels 1..3. */
VXL_API void symbol(int n, int x, int y);
/* Draw symbol n at the user point (x, y), clipped to the axis system.
 * Levels 2..3. */
VXL_API void rlsymb(int n, double x, double y);
/* Symbol of curves: -1 (none) .. 23, or the user symbol's number. */
VXL_API void marker(int n);
/* Symbol size in plot units, 1..10000 (default 36 units of 0.1 mm). */
VXL_API void hsymbl(int n);
/* Colour of curve symbols (-1: the curve's colour). */
VXL_API void mrkclr(int colour);
/* Rotation of symbols in degrees, counter-clockwise. */
VXL_API void symrot(double angle);
/* The curve symbol and the symbol size (also the result). Levels 1..3. */
VXL_API int getsym(int *n, int *size);
/* Define the user symbol: count points in -1..1 (y upwards), drawn as one
 * polyline (fill 1: filled) by symbol number n. Levels 1..3. */
VXL_API void mysymb(const double *x, const double *y, int count, int n, int fill);

/* ---- Contour lines ------------------------------------------------------ *
 * The contour line of one level of a matrix in the current 2D axis system.
 * Matrices are stored with the x index outermost: element (i, j) of an n
 * by m matrix is z[i * m + j]. A value equal to the level counts as below
 * it. A line that closes ends with its first point again; a thick line
 * (thkcrv) is drawn as parallel strokes; each call stores one legend entry
 * for the contour. Labels: labels("FLOA" or "CONL", "CON"), with labdig,
 * labdis, labclr and labtyp for "CON". */

/* Level zlev of z over the grid points (x[i], y[j]). n or m below 2 draw
 * nothing. Warnings: 27 when a logarithmic axis gets a value that is not
 * positive, 53 when memory runs out. Levels 2..3. */
VXL_API void contur(const double *x, int n, const double *y, int m, const double *z, double zlev);
/* As contur, on a curvilinear grid: x and y are n by m matrices like z. */
VXL_API void contur2(const double *x, const double *y, const double *z, int n, int m, double zlev);
/* As contur, over equidistant grid points spanning the axis scaling (or
 * the range of sursze): level zlev of the n by m matrix z. n or m below
 * 2: warning 2. */
VXL_API void conmat(const double *z, int n, int m, double zlev);
/* The range that conmat spreads a matrix over instead of the axis scaling;
 * equal ends give warning 10 and change nothing. */
VXL_API void sursze(double xmin, double xmax, double ymin, double ymax);
/* The n points as a contour line of level zlev, with labels and the
 * parallel strokes of thick lines; the text angle is 0 afterwards. Levels
 * 2..3. */
VXL_API void concrv(const double *x, const double *y, int n, double zlev);
/* The text of "CONL" labels, up to 20 characters. */
VXL_API void conlab(const char *text);
/* The free space on each side of a label text as a factor of the
 * character height, >= 0 (default 0.5; warning 2 otherwise). */
VXL_API void congap(double xfac);
/* Label placement: a label is centred in a stretch about 2 xfac + 1 label
 * lengths long (xfac >= 0, default 0.5) whose length along the line is at
 * most xquot times its chord (xquot > 1, default 1.5); warning 2
 * otherwise. */
VXL_API void conmod(double xfac, double xquot);
/* The lines of level zlev of z over (x[i], y[j]) without drawing: the
 * points of all lines one after the other into xpts, ypts (capacity
 * maxpts), the number of points of each line into iray (capacity maxray)
 * and the number of lines into nlins. Message 116 "Overflow - Too many
 * contour points" once when the points do not fit (iray counts the stored
 * ones), 117 "Overflow - Too many contour lines" for every line beyond
 * maxray (its points are counted to the last line). maxray below 1 or
 * maxpts below 0: warning 2 and nlins 0. Any level, also before vxlini. */
VXL_API void conpts(const double *x, int n, const double *y, int m, const double *z, double zlev, double *xpts,
                    double *ypts, int maxpts, int *iray, int maxray, int *nlins);

/* ---- Shaded contours ---------------------------------------------------- */

/* The areas between the contour levels zlev of z over the grid points (x[i],
 * y[j]) filled with colours. With the levels sorted, band k holds the values
 * above level k and up to level k + 1 (a value equal to a level lies in the
 * band below it). shdmod("CELL") fills each grid cell on its own (one
 * colour, split along one level, or small sub-cells where several levels
 * cross); shdmod("POLY", "CONT") fills the closed contour lines of each
 * level in the level's colour, later levels over earlier ones. Colours come
 * from conclr or from the colour-bar mapping of the levels' range (or of
 * zscale). Legend entries 1..nlev hold the band colours. Warnings: 2 for
 * nlev below 1, a NaN level or n or m below 2; 162 "More contour levels as
 * defined colours" (the call goes on); 27 for values a logarithmic axis
 * cannot show; 53 when memory runs out. Cells with a NaN corner stay empty.
 * Levels 2..3. */
VXL_API void conshd(const double *x, int n, const double *y, int m, const double *z, const double *zlev, int nlev);
/* As conshd, on a curvilinear grid: x, y and z are n by m matrices. */
VXL_API void conshd2(const double *x, const double *y, const double *z, int n, int m, const double *zlev, int nlev);
/* The surface z (n by m, element i * m + j at x[i], y[j]) in the current
 * 3D axis system, coloured by the bands between the levels zlev (a value
 * on a level belongs to the band above it; band colours as conshd's cell
 * method) and lit when lighting is on; hidden parts removed by a z-buffer
 * (smooth shading, raster pictures only, else warning 40) or a depth sort
 * (flat shading) opened unless one is open. With surmsh "ON" the contour
 * lines are drawn on the surface. Cells with a NaN corner stay empty.
 * Warnings: 2 for n or m below 2, nlev below 1 or a level that is not a
 * number; 124 "Identical levels" for two levels closer than the
 * coordinate tolerance; 162 as conshd. */
VXL_API void conshd3d(const double *x, int n, const double *y, int m, const double *z, const double *zlev, int nlev);
/* The colours of the levels of shaded contours, by the levels' positions
 * in zlev; only the low 8 bits of each value count (colour indices). n
 * below 0 or above 256: warning 2 and no change. */
VXL_API void conclr(const int *nclr, int n);

/* ---- Scattered data ------------------------------------------------------ *
 * Points (x[k], y[k]) with values z[k] and triangles i1[t], i2[t], i3[t]
 * of point numbers counted from 1 (point 1 is x[0], y[0]). Point numbers
 * outside 1..n give warning 2 with the number; nothing is drawn or stored
 * then. Triangles without area or with a NaN give nothing. */

/* Delaunay triangulation of n points; returns the number of triangles,
 * counter-clockwise with y up, written into the first elements of i1, i2,
 * i3 (capacity nmax, at least 2n + 1). The triangles cover the convex hull
 * of the points: n points of which h lie on the hull and no three on a
 * line give 2n - 2 - h triangles; points of one circle give n - 2. The
 * decisions are exact, so the result does not depend on the scale or the
 * position of the data. x and y (n values) are only read. Fewer than
 * three points, or all on one line, give 0 without a message; a point
 * that lies within 1e-8 of the data's extent of an earlier one (in the
 * order by x, equal x by decreasing index) is left out. Returns 0 after a failure: warning 2 for n
 * below 1, nmax below 2n + 1 or a NaN or infinite coordinate, 53 without
 * memory, 102 "Points are collinear" when three or more points all
 * coincide. Levels 0..3. */
VXL_API int triang(double *x, double *y, int n, int *i1, int *i2, int *i3, int nmax);
/* Grid the n scattered points into the nx by ny matrix zmat (element
 * (i, j) at zmat[i * ny + j]) over the axis scaling (or the range of
 * sursze): each element is the inverse-distance weighted mean of the
 * points within the window of mdfmat around it, the value of a point lying
 * on it, or zval where no point reaches. imat receives the number of points
 * per element (-1 for a point on it), wmat the sum of the weights. Points
 * with a NaN are skipped. nx, ny below 2 or n below 1: warning 2. Levels
 * 2..3. */
VXL_API void getmat(const double *x, const double *y, const double *z, int n, double *zmat, int nx, int ny,
                    double zval, int *imat, double *wmat);
/* The window of getmat: nx, ny grid cells on each side (default 2, 2) and
 * the exponent w of the weights 1 / d^w (default 2). nx or ny below 1 or w
 * not above 0: warning 2 and no change. */
VXL_API void mdfmat(int nx, int ny, double w);
/* The contour line of level zlev over ntri triangles, with labels, thick
 * lines and a legend entry as contur. Levels 2..3. */
VXL_API void contri(const double *x, const double *y, const double *z, int n, const int *i1, const int *i2,
                    const int *i3, int ntri, double zlev);
/* The points of the lines of contri: nlins lines, iray[k] points in line k
 * (also those that found no room), at most maxpts points in xpts, ypts and
 * maxray counts in iray. Message 116 "Overflow - Too many contour points"
 * once when the points overflow, 117 "Overflow - Too many contour lines"
 * for each line beyond maxray. Levels 0..3. */
VXL_API void tripts(const double *x, const double *y, const double *z, int n, const int *i1, const int *i2,
                    const int *i3, int ntri, double zlev, double *xpts, double *ypts, int maxpts, int *iray,
                    int maxray, int *nlins);
/* Shaded contours of triangulated data between the nlev levels zlev (any
 * order), coloured as conshd("CELL"). nlev below 1: warning 2; 162 "More
 * contour levels as defined colours" as conshd. Levels 2..3. */
VXL_API void confll(const double *x, const double *y, const double *z, int n, const int *i1, const int *i2,
                    const int *i3, int ntri, const double *zlev, int nlev);

/* ---- Vector fields ------------------------------------------------------ *
 * Arrows in a 2D axis system (levels 2..3; in a 3D axis system at level 3
 * warning 35 and nothing drawn). ivec is an arrow code 0..9999 of vector
 * or -1 for the head of vecopt; outside that: warning 2. Points outside
 * the axis system are clipped. */

/* n vectors (u[k], v[k]) at the points (xp[k], yp[k]), scaled by the
 * vecopt SCAL factor or, without one, so that the longest vector inside the
 * axis system is as long as the smallest spacing of the points inside it.
 * n below 1: warning 2; non-positive points on logarithmic axes: warning
 * 27 and nothing drawn. */
VXL_API void vecfld(const double *u, const double *v, const double *xp, const double *yp, int n, int ivec);
/* The vectors of matrices u, v (element (i, j) at i ny + j) at the grid
 * points (xp[i], yp[j]), scaled as vecfld. nx or ny below 1: warning 2. */
VXL_API void vecmat(const double *u, const double *v, int nx, int ny, const double *xp, const double *yp, int ivec);
/* n arrows from (x1[k], y1[k]) to (x2[k], y2[k]); an arrow with a point
 * that logarithmic axes cannot show is skipped after warning 27. */
VXL_API void field(const double *x1, const double *y1, const double *x2, const double *y2, int n, int ivec);
/* Colour of vector arrows: -1 the current colour (default), -2 the colour
 * of the arrow's length in the colour-bar scaling (at level 2 spread over
 * the lengths drawn), n >= 0 a colour index. Below -2: warning 2. */
VXL_API void vecclr(int n);
/* Arrow settings: "ANGL" head angle 0..90 degrees (rounded, default 20),
 * "SCAL" length scale >= 0 (0: automatic, default), "LENG" head length as
 * a fraction 0..1 of the arrow (default 0.25), "SIZE" head size factor > 0
 * (default 1). A value out of range: warning 2, nothing changed. */
VXL_API void vecopt(double x, const char *option);

/* ---- Streamlines -------------------------------------------------------- *
 * Settings are kept until vxlini resets them; an unknown keyword or a value
 * out of range prints warning 2 and changes nothing. */

/* "INTE" with "EULE", "RK2" (default) or "RK4": the integration method;
 * "CLOS" with "OFF" (default) or "ON": stop a streamline that closes on
 * itself; "ARRO" with "OFF" (default) or "ON": arrows along streamlines. */
VXL_API void stmmod(const char *value, const char *option);
/* "POIN" points per direction >= 2 (1000), "CLOS" points before the
 * closure test >= 2 (10), "ARRO" arrow code -2..9999 (1201), "STRE" seed
 * directions of 3D seeding >= 4 (4), "HITS" hits limit >= 1 (1), "LICM"
 * kernel moves >= 1 (100), "LICL" kernel length >= 1 (10). */
VXL_API void stmopt(int n, const char *option);
/* "STEP" step > 0 and "DIST" seed distance > 0 as fractions of the x
 * extent (0.01, 0.02), "TEST" separation factor 0..1 (0.5), "CLOS" closure
 * distance 0..1 of the x extent (0.005), "ARRO" arrow spacing > 0 as a
 * fraction of the x axis length (0.25), "LICS" LIC step > 0 in grid units
 * (0.5). */
VXL_API void stmval(double x, const char *option);
/* Streamlines of the grid field u, v (element (i, j) at i ny + j) over the
 * strictly monotone coordinates xv (nx) and yv (ny), clipped to the axis
 * system: n > 0 one from each start point (xs[k], ys[k]) (outside the
 * grid: message 180, the others are drawn); n = 0 evenly spaced
 * streamlines placed by the library (xs and ys are not read); n < 0
 * nothing. nx, ny below 2: warning 2; coordinates not monotone: warning
 * 124. Levels 2..3. */
VXL_API void stream(const double *u, const double *v, int nx, int ny, const double *xv, const double *yv,
                    const double *xs, const double *ys, int n);
/* Streamlines of the field u[k], v[k] at the points (x[k], y[k]) of the
 * triangles i1, i2, i3 (point numbers from 1, as triang gives them), from
 * nseed start points or, for nseed = 0, evenly spaced as stream. n up to 3
 * or ntri up to 1: warning 2 with the value; a point number outside
 * 1..n: warning 2 with the number, nothing drawn; a start point in no
 * triangle: message 180. Levels 2..3. */
VXL_API void stmtri(const double *u, const double *v, const double *x, const double *y, int n, const int *i1,
                    const int *i2, const int *i3, int ntri, const double *xs, const double *ys, int nseed);
/* The points of one streamline of the grid field u, v (element (i, j) at
 * i ny + j) over the strictly monotone coordinates xv (nx) and yv (ny)
 * from (x0, y0), in flow direction, at most nmax (nmax / 2 per direction)
 * in xray, yray; n gets their count (0 where the field vanishes). nx, ny
 * below 2 or nmax below 4: warning 2; coordinates not monotone: warning
 * 124; a start outside the grid: message 180 and n = 0. Levels 1..3. */
VXL_API void stmpts(const double *u, const double *v, int nx, int ny, const double *xv, const double *yv, double x0,
                    double y0, double *xray, double *yray, int nmax, int *n);

/* ---- 3D streamlines, 3D vectors and 3D vector fields ------------------- */

/* Streamlines of the 3D field u, v, w (element (i, j, k) at (i ny + j) nz
 * + k) over the strictly monotone coordinates xv (nx), yv (ny), zv (nz):
 * n > 0 from the start points (xs, ys, zs) (message 180 for one outside
 * the grid), n = 0 evenly spaced seeds of their own, n < 0 nothing. Level
 * 3 in a 3D axis system (warning 35 elsewhere); nx, ny or nz below 2:
 * warning 2; coordinates not monotone: warning 124; arrows of form -2
 * under smooth shading on a device without a raster picture: warning 40
 * and nothing drawn. */
VXL_API void stream3d(const double *u, const double *v, const double *w, int nx, int ny, int nz, const double *xv,
                      const double *yv, const double *zv, const double *xs, const double *ys, const double *zs,
                      int n);
/* The points of one streamline of the 3D grid field from (x0, y0, z0), in
 * flow direction, at most nmax (nmax / 2 per direction) in xray, yray,
 * zray; n gets their count. nx, ny, nz below 2 or nmax below 4: warning
 * 2; coordinates not monotone: warning 124; a start outside the grid:
 * message 180; n is 0 after each of these. Levels 1..3. */
VXL_API void stmpts3d(const double *u, const double *v, const double *w, int nx, int ny, int nz, const double *xv,
                      const double *yv, const double *zv, double x0, double y0, double z0, double *xray,
                      double *yray, double *zray, int nmax, int *n);
/* A curve through the n points (x, y, z) in user coordinates of the 3D
 * axis system, with the symbols, attribute cycles, legend entry and
 * thickness of curve: thin lines broken at curve gaps and at points that
 * are not finite, or with shdmod("3D", "CURV") a shaded tube of the radius
 * of thkc3d; with shdmod("3D", "SYMB") the symbols are 3D symbols.
 * Interpolations other than "LINE" give warning 14 and straight lines.
 * Level 3 in a 3D axis system (else warning 3 or 35); n below 1: warning 2;
 * values not positive on a log axis: warning 27; tubes or 3D symbols under
 * smooth shading on a device without a raster picture: warning 40. */
VXL_API void curv3d(const double *x, const double *y, const double *z, int n);
/* A shaded tube through the n points with the absolute radius r[i] at
 * point i; the segment from point i to i + 1 takes colour[i] (-1 the
 * current colour). n below 2: warning 2; other checks as curv3d. */
VXL_API void crvt3d(const double *x, const double *y, const double *z, const double *r, const int *colour, int n);
/* The 3D symbol of marker at each of the n points, in the colour of w on
 * the colour scale (from zscale, else from the range of w); points outside
 * the box are left out unless clip3d("NONE"). Checks as curv3d. */
VXL_API void curv4d(const double *x, const double *y, const double *z, const double *w, int n);
/* One arrow from (x1, y1, z1) to (x2, y2, z2), absolute 3D coordinates,
 * with arrow code ivec: -2 a shaded cone head, -1 the head of vecopt, 0 to
 * 9999 a coded 2D head. Level 3; ivec out of range: warning 2; code -2
 * under smooth shading on a device without a raster picture: warning 40.
 * The cone ignores the object rotation of rot3d. */
VXL_API void vectr3(double x1, double y1, double z1, double x2, double y2, double z2, int ivec);
/* Vectors (u, v, w) at the n points (xp, yp, zp), scaled by vecopt's
 * SCAL or, when that is 0, so that the longest vector is as long as the
 * closest distance between two points inside the axes. Level 3 in a 3D
 * axis system (warning 35 elsewhere); ivec outside -2..9999 or n below 1:
 * warning 2; points not positive on a log axis: warning 27; code -2 under
 * smooth shading on a device without a raster picture: warning 40. Points
 * that are not finite are left out. */
VXL_API void vecf3d(const double *u, const double *v, const double *w, const double *xp, const double *yp,
                    const double *zp, int n, int ivec);
/* As vecf3d, for vectors on a grid: element (i, j, k) at (i ny + j) nz + k
 * stands at (xp[i], yp[j], zp[k]); nx, ny or nz below 1: warning 2. */
VXL_API void vecmat3d(const double *u, const double *v, const double *w, int nx, int ny, int nz, const double *xp,
                      const double *yp, const double *zp, int ivec);
/* Arrows from (x1, y1, z1) to (x2, y2, z2) (user coordinates) with arrow
 * code ivec, in the colour of their length under vecclr(-2). Checks as
 * vecf3d; a pair not positive on a log axis is skipped with warning 27. */
VXL_API void field3d(const double *x1, const double *y1, const double *z1, const double *x2, const double *y2,
                     const double *z2, int n, int ivec);
/* Bars from z1 to z2 (limited to the Z range) centred at (x, y) with full
 * widths xw, yw in colours colour (-1 the current colour), as the three
 * faces that face the viewer, depth sorted (into a collection the script
 * opened, which stays open) and outlined in the bar border colour; one
 * legend entry per colour in order of first use. A bar whose centre lies
 * outside the X or Y range, or with a value that is not a number, is left
 * out. Level 3 in a 3D axis system (warning 35 elsewhere); n below 1:
 * warning 2; values not positive on a log axis: warning 27. */
VXL_API void bars3d(const double *x, const double *y, const double *z1, const double *z2, const double *xw,
                    const double *yw, const int *colour, int n);

/* ---- Line integral convolution ------------------------------------------ */

/* The texture itmat (nx by ny, element (i, j) at i ny + j) averaged along
 * streamlines of the grid field u, v in grid-index coordinates: wmat gets
 * the mean of the values written to each cell, iwmat their number (0 for
 * cells never reached). nx or ny below 2: warning 2. A kernel length and
 * moves (stmopt "LICL", "LICM") whose sum is beyond 4,194,303 points:
 * warning 53 "Not enough memory", nothing written. Levels 1..3. */
VXL_API void licpts(const double *u, const double *v, int nx, int ny, const int *itmat, int *iwmat, double *wmat);
/* "FAST" with "ON" (default) or "OFF": one streamline serves every cell it
 * passes; "SCAL" with "OFF" (default) or "ON": the results are scaled by
 * the vector length relative to the longest vector. */
VXL_API void licmod(const char *value, const char *option);
/* A noise texture of values 0..255 in imat (nx by ny), the same for the
 * same size at every call. */
VXL_API void txture(int *imat, int nx, int ny);

/* ---- Surface and shading settings --------------------------------------- *
 * Options of surfaces, shaded contours and colour plots. Keywords count by
 * their first four characters in any case; an unknown keyword prints
 * warning 2 with it and changes nothing. At level 0 each routine prints
 * warning 3 and still stores its setting; vxlini resets them all. */

/* Meshes of surfaces: "OFF", "ON" (filled, grid lines drawn), "ONLY" (grid
 * lines only), "LINE" (cell outlines), "POIN" (points). */
VXL_API void surmsh(const char *option);
/* Lines of mesh surfaces: "BOTH", "XISO", "YISO". */
VXL_API void suropt(const char *option);
/* Visible sides of surfaces: "AUTO", "TOP", "BOTT", "BOTH". */
VXL_API void survis(const char *option);
/* The side that mshclr addresses: "TOP", "BOTT", "BOTH". */
VXL_API void setfce(const char *option);
/* The z-buffer: "ON" or "OFF" (no depth storage). */
VXL_API void zbfmod(const char *option);
/* Collect shaded 3D triangles for PLY output; format "STAN". Message 190
 * "Output to PLY format is already enabled" when collecting already. */
VXL_API void plyini(const char *format);
/* Shading option of property key: "SURF" ("FLAT", "SMOO"), "CONT" ("CELL",
 * "POLY"), "CURV" ("RECT", "SYMB", "PIXE"; "2D", "3D" tubes), "CELL" (the
 * outer bands filled: "BOTH", "UPPE", "LOWE", "NONE"), "COLO" (the level
 * whose colour a band takes: "LOWE", "MIDD", "UPPE"), "CULL" ("OFF", "ON",
 * "FRON"), "SYMB" ("2D", "3D"), "ZSCA" ("ON", "OFF"). */
VXL_API void shdmod(const char *option, const char *key);
/* Colours of the top and bottom side of mesh surfaces (-1 the current
 * colour); a value below -1 gives warning 2 and nothing is stored. */
VXL_API void surclr(int itop, int ibot);
/* Mesh colour of the side chosen by setfce; below -1: warning 2. */
VXL_API void mshclr(int icolor);
/* Facets around 3D curve tubes: n >= 4 (at most 3600 are drawn); fewer
 * choose them by the radius. */
VXL_API void mshcrv(int n);
/* Mesh surfaces without hidden-line removal. */
VXL_API void nohide(void);
/* Hidden-line removal stays on after a mesh surface. */
VXL_API void shlsur(void);
/* The z range mapped to the colour range by shaded surfaces and shaded
 * contours; equal ends: warning 2. */
VXL_API void zscale(double zmin, double zmax);
/* Resolution factor 1..10 of the z-buffer on PostScript and PDF pages;
 * warning 2 otherwise. */
VXL_API void zbfscl(double factor);
/* Edges of cube 3D symbols in absolute 3D units; each size below 1e-35
 * gives warning 2 and keeps its old value. The sizes are used from now on. */
VXL_API void setres3d(double xl, double yl, double zl);

/* ---- Hidden surfaces: z-buffer, depth sort, PLY mesh ------------------ */

/* Start z-buffer output (levels 1..3): 3D lines and shaded triangles are
 * drawn pixel by pixel with a depth test, on screens, raster devices and
 * PostScript/PDF pages (as a raster image of the page size x zbfscl's
 * factor). Returns 0; 1 after warning 40 on other devices, message 120
 * "z-buffer is already in use", or warning 53 when the depths cannot be
 * had (output then runs without depth tests until zbffin). */
VXL_API int zbfini(void);
/* End z-buffer output; message 115 "No initialization of z-buffer" when it
 * is not active. */
VXL_API void zbffin(void);
/* Reset every depth of the z-buffer (zbfres) or clear its picture to the
 * background keeping the depths (zbfers); with zbfmod "ON" and no depths:
 * message 115; with "OFF" nothing. Levels 1..3. */
VXL_API void zbfres(void);
VXL_API void zbfers(void);
/* A line (zbflin, in the current colour) or a triangle with the three
 * colour values interpolated (zbftri) in user coordinates, drawn into the
 * active z-buffer with depth test. Level 3 in a 3D axis system (warning
 * 35 otherwise); message 115 without an active z-buffer. */
VXL_API void zbflin(double x1, double y1, double z1, double x2, double y2, double z2);
VXL_API void zbftri(const double *x, const double *y, const double *z, const int *colours);
/* Start collecting filled 3D polygons, drawn back to front at dbffin
 * (levels 1..3). Returns 0; 1 after message 120 "Depth buffer is already
 * in use" or warning 53 (the polygons are then drawn at once). */
VXL_API int dbfini(void);
/* Draw the collected polygons from the farthest to the nearest; message
 * 115 "No initialization of depth buffer" when not collecting. */
VXL_API void dbffin(void);
/* The depth sort: "ON" stores polygons, "OFF" draws them at once. Returns
 * the keyword's position, 0 after warning 2. */
VXL_API int dbfmod(const char *mode);
/* Write the polygons collected since plyini as an ASCII PLY file (named by
 * the plot-file rules) with object as its object comment, and stop
 * collecting. Message 191 "Output to PLY format is not enabled" without
 * plyini; a refused name prints its message (168..170) and drops the
 * polygons; warning 36 when the file cannot be created. */
VXL_API void plyfin(const char *file, const char *object);

/* ---- Lighting and materials -------------------------------------------- *
 * With lighting on, shaded surfaces take their colours from up to eight
 * point lights and a two-sided material: the scene ambient 0.2 times the
 * material ambient, plus for every light that is on its ambient, diffuse
 * and specular terms divided by c0 + c1 d + c2 d^2 (d the distance to the
 * light); each component at most 1. Lights are numbered 1..8 (warning 2
 * otherwise); negative values give warning 1, an unknown keyword warning
 * 2, and nothing is stored. Levels 1..3 (litmod also warns at level 0 and
 * stores). */

/* Lighting "ON" or "OFF" (the default). */
VXL_API void light(const char *keyword);
/* Light n "ON" or "OFF"; light 1 is on by default. */
VXL_API void litmod(int n, const char *keyword);
/* Position of light n (default (4, -5, 4)): "ABS" absolute 3D coordinates
 * of the axis box, "USER" user coordinates, "ANGL" azimuth and elevation
 * in degrees and a distance as for the view point. Inside a 3D axis system
 * the position is placed in it at once, else at the next graf3d. */
VXL_API void litpos(int n, double x, double y, double z, const char *keyword);
/* A property of light n: "AMBI", "DIFF", "SPEC" its colour (grey value;
 * defaults 0, 1, 1), "CONS", "LINE", "QUAD" its attenuation c0, c1, c2
 * (defaults 1, 0, 0; a c0 of 0 is stored as 1e-10). */
VXL_API void litopt(int n, double value, const char *keyword);
/* The colour of light n: "AMBI", "DIFF" or "SPEC". */
VXL_API void litop3(int n, double r, double g, double b, const char *keyword);
/* A property of the material: "AMBI", "DIFF", "SPEC" (grey values of the
 * front side; defaults 0.2, 0.8, 0), "EXPO" the specular exponent of the
 * sides chosen by setfce (default 0). */
VXL_API void matopt(double value, const char *keyword);
/* The colour "AMBI", "DIFF" or "SPEC" of the material on the sides chosen
 * by setfce. */
VXL_API void matop3(double r, double g, double b, const char *keyword);
/* The colour of the absolute point (xp, yp, zp) with the unit normal (xn,
 * yn, zn) under the current lighting, an explicit colour 0x01BBGGRR; the
 * current colour with lighting off; 0 outside levels 1..3. */
VXL_API int getlit(double xp, double yp, double zp, double xn, double yn, double zn);

/* ---- Shaded surfaces ----------------------------------------------------- *
 * Level 3 in a 3D axis system (warning 35 otherwise). Cells are coloured
 * by their z values through the colour range (zscale's range, else the Z
 * axis), or lit when lighting is on; shdmod "SURF" chooses one colour per
 * cell ("FLAT", drawn back to front through a depth sort on every device)
 * or colours interpolated between the corners ("SMOO", through a z-buffer
 * on screens, raster devices and PostScript/PDF pages; warning 40 on other
 * devices). survis chooses the sides, shdmod "CULL" which faces are left
 * out, surmsh the mesh. A z-buffer or depth sort that the caller started
 * is used and left open; cells with a corner that is not a number are left
 * out. */

/* The surface zmat (nx by ny, element i * ny + j at xray[i], yray[j]);
 * nx or ny below 2: warning 2. */
VXL_API void surshd(const double *xray, int nx, const double *yray, int ny, const double *zmat);
/* As surshd, with the colours of cmat (nx by ny) over its own range. */
VXL_API void surshc(const double *xray, int nx, const double *yray, int ny, const double *zmat, const double *cmat);
/* Triangles over n scattered points: triangle k has the vertices i1ray[k],
 * i2ray[k], i3ray[k], numbered from 1 (a number outside 1..n: warning 2
 * with it, nothing drawn); ntri <= 0 draws nothing. */
VXL_API void surtri(const double *xray, const double *yray, const double *zray, int n, const int *i1ray,
                    const int *i2ray, const int *i3ray, int ntri);
/* The coordinate iopt (1 x, 2 y, 3 z) of a parametric surface at the
 * parameters p and q; called during surfcp only. */
typedef double (*ParametricSurfaceFunction)(double p, double q, int iopt);
/* The parametric surface zfun over pmin..pmax and qmin..qmax in cells of
 * pstep by qstep (a range from high to low takes a negative step). A step
 * of 0, one leading away from the other limit, or a value that is not
 * finite: warning 2; too many cells to sort: warning 53. Nothing drawn
 * then. */
VXL_API void surfcp(ParametricSurfaceFunction zfun, double pmin, double pmax, double pstep, double qmin,
                    double qmax, double qstep);

/* Shaded solids inside the 3D axis system (positions in user coordinates,
 * sizes in user units converted along the axis named). They need the
 * z-buffer (or image mode) under smooth shading, else message 115; a bad
 * count or a value that is not finite: warning 2; sizes that vanish in
 * the box: nothing drawn. */
/* A sphere of radius r (along X) in n longitude and m latitude segments. */
VXL_API void sphe3d(double xm, double ym, double zm, double r, int n, int m);
/* A torus (or the part from a1 to a2 degrees) about the vertical axis
 * through (xm, ym, zm), inner and outer radius r1 < r2 (along X), height h
 * (along Z), n points around and m about the tube (n, m >= 2); a2 <= a1:
 * warning 8. */
VXL_API void torus3d(double xm, double ym, double zm, double r1, double r2, double h, double a1, double a2, int n,
                     int m);
/* A cuboid with its edges xl, yl, zl along X, Y and Z; without rotation it
 * is cut at the box walls. */
VXL_API void quad3d(double xm, double ym, double zm, double xl, double yl, double zl);
/* A regular polyhedron of edge xl (along X): kind "CUBE", "TETR", "OCTA",
 * "DODE" or "ICOS". */
VXL_API void plat3d(double xm, double ym, double zm, double xl, const char *kind);
/* The side faces of a pyramid of n = 3 or 4 base corners with the base
 * edge xl (along X) on the base centre (xm, ym, zm): complete with its apex
 * h1 (along Z) above the base when h1 = h2, else the frustum of height
 * min(h1, h2) cut from the pyramid of height max(h1, h2). */
VXL_API void pyra3d(double xm, double ym, double zm, double xl, double h1, double h2, int n);
/* tube3d: a tube of radius r (along X) from point 1 to point 2, nsk1
 * segments around and nsk2 along, without end caps; pike3d the same
 * narrowed to a tip at point 2. Equal points draw nothing. */
VXL_API void tube3d(double x1, double y1, double z1, double x2, double y2, double z2, double r, int nsk1, int nsk2);
VXL_API void pike3d(double x1, double y1, double z1, double x2, double y2, double z2, double r, int nsk1, int nsk2);
/* The mantle of an upright cone on the base centre (xm, ym, zm) with the
 * base radius r (along X): its apex lies at the larger of h1 and h2 (along
 * Z), and it is cut at the smaller one (a frustum when they differ). */
VXL_API void cone3d(double xm, double ym, double zm, double r, double h1, double h2, int nsk1, int nsk2);
/* The mantle of an upright cylinder on the bottom centre (xm, ym, zm). */
VXL_API void cyli3d(double xm, double ym, double zm, double r, double h, int nsk1, int nsk2);
/* A horizontal ring of radii r1 <= r2 (a full disk for r1 = 0), nsk1
 * segments around and nsk2 across; r1 > r2: warning 2. */
VXL_API void disk3d(double xm, double ym, double zm, double r1, double r2, int nsk1, int nsk2);
/* The 3D symbol nsym (0 cube, 1 tetrahedron, 2 octahedron, 3 dodecahedron,
 * 4 icosahedron, 5 sphere) centred at the user point (x, y, z); its
 * messages name "sym3d". Other numbers: warning 2. */
VXL_API void symb3d(int nsym, double x, double y, double z);
/* The size of 3D symbols in absolute 3D units (> 0, else warning 2);
 * cubes take it again after setres3d or autres3d. */
VXL_API void hsym3d(double size);
/* The radius of 3D curves drawn as tubes, in absolute 3D units (> 0, else
 * warning 2). */
VXL_API void thkc3d(double radius);
/* n vertices in user coordinates drawn as kind: "TRIA" triangles, "TSTR" a
 * triangle strip, "POLY" a fan around the first vertex, "QUAD"
 * quadrilaterals, "QSTR" a strip of quadrilaterals on pairs, "POIN" points,
 * "LINE" separate lines on pairs, "CURV" an open and "PLIN" a closed
 * polyline. Incomplete last polygons or pairs are left out; n < 1 draws
 * nothing; another kind or a value that is not finite: warning 2. vtx3d
 * fills in the surface colour (lit with one normal per polygon), vtxc3d in
 * the colours ic (never lit; segments take their first vertex's colour,
 * "LINE" the current one), vtxn3d lit with the unit normals xn, yn, zn. */
VXL_API void vtx3d(const double *x, const double *y, const double *z, int n, const char *kind);
VXL_API void vtxc3d(const double *x, const double *y, const double *z, const int *ic, int n, const char *kind);
VXL_API void vtxn3d(const double *x, const double *y, const double *z, const double *xn, const double *yn,
                    const double *zn, int n, const char *kind);
/* One shaded triangle of three user points; seen from behind it shows the
 * bottom side's colours, or nothing when back faces are culled. */
VXL_API void tria3d(const double *x, const double *y, const double *z);
/* ---- Mesh surfaces -------------------------------------------------------- *
 * Level 3 in a 3D axis system (warning 35 otherwise). A surface drawn as a
 * net of lines from the view point's side to the far side, hidden lines
 * removed by a floating horizon unless nohide was called; surclr colours
 * the parts seen from above and below (the current colour comes back
 * afterwards), survis "TOP" or "BOTT" keeps one side, shlsur leaves the
 * horizon in force for later lines. Inside a z-buffer or image mode the
 * lines are depth-tested instead and neither horizon nor side colours
 * apply. A value that is not a number breaks its lines. */

/* The surface zmat (nx by ny, element i * ny + j at xray[i], yray[j]; each
 * array monotonic), as lines by suropt ("BOTH", "XISO", "YISO"), or as 3D
 * bars from the Z axis start under polcrv "BARS" (values below the Z axis
 * minimum give no bar). nx or ny below 2: warning 2. */
VXL_API void surfce(const double *xray, int nx, const double *yray, int ny, const double *zmat);
/* The matrix zmat (nx by ny) spread evenly over sursze's range, else the X
 * and Y axes (exponents on logarithmic axes). ixpts > 0: that many lines of
 * constant X per matrix cell, interpolated; ixpts < 0: a line at every
 * |ixpts|-th column only; 0: no lines of constant X. iypts likewise for Y.
 * Both 0 draw nothing. nx or ny below 2: warning 2; so is a step |ixpts|
 * above nx - 1 (|iypts| above ny - 1), and counts whose lines would have
 * more than 25 million points. */
VXL_API void surmat(const double *zmat, int nx, int ny, int ixpts, int iypts);
/* The height z of a surface at the user point (x, y); called during surfun
 * only. */
typedef double (*SurfaceFunction)(double x, double y);
/* The surface zfun over the range of surmat: lines of constant X every
 * xdelta, sampled every ydelta / iypts, and lines of constant Y every
 * ydelta, sampled every xdelta / ixpts; ixpts 0 leaves out the lines of
 * constant Y, iypts 0 those of constant X. A delta not positive or a count
 * negative: warning 2, nothing drawn. */
VXL_API void surfun(SurfaceFunction zfun, int ixpts, double xdelta, int iypts, double ydelta);

/* The triangles of the surface where w (nx by ny by nz, element
 * (i * ny + j) * nz + k at x[i], y[j], z[k]; each array strictly monotone,
 * else message 124) takes the level wlev, from the cells within the axis
 * ranges (cells across a range border cut there), each turned to face the
 * viewer: up to nmax vertices, three per triangle, in xtri, ytri, ztri and
 * their number in *ntri. nmax 0 counts the triangles of all cells instead.
 * Cells with a value that is not a number are left out. */
VXL_API void isopts(const double *xray, int nx, const double *yray, int ny, const double *zray, int nz,
                    const double *wmat, double wlev, double *xtri, double *ytri, double *ztri, int nmax, int *ntri);
/* The iso-surface of isopts drawn shaded: lit from the gradient of w when
 * lighting is on, through a z-buffer (smooth shading, raster pictures only,
 * else warning 40) or a depth sort (flat shading) that it opens itself
 * unless one is open; the sides by survis, back faces culled by shdmod's
 * "CULL" option, outlined or dotted by surmsh. */
VXL_API void suriso(const double *xray, int nx, const double *yray, int ny, const double *zray, int nz,
                    const double *wmat, double wlev);

/* ---- Raster files and page export ----------------------------------- */

/* Export the current picture of a raster device (TIFF, IMAG, VIRT, PNG,
 * PPM, BMP, GIF; levels 1..3) as a new file named by the plot-file rules
 * (versioned or refused by filmod). format: "PNG", "PPM" or "PS" (one
 * RGB image on a PostScript page, turned when wider than high), "PDF"
 * (the same on a one-page PDF), "IMAG" (the library's own image format,
 * the whole picture; see rimage), "TIFF", "BMP" and "GIF" (see rtiff,
 * rbmp and rgif). Only the imgclp rectangle is written when one is set.
 * Warnings: 40 on another device (no file is made), 2 for an unknown format, 36 when the file
 * cannot be made or written, 53 when memory runs out, 126 "ZLIB error"
 * when PNG compression fails. The plot stays open either way. */
VXL_API void expimg(const char *file, const char *format);
/* rpng is expimg(file, "PNG"): truecolour for image format RGB, else a
 * 256-entry palette (the colour table, or the picture's own colours
 * quantised when the raster is true colour); pngmod's transparency adds
 * tRNS. rppm is expimg(file, "PPM"): raw "P6" with 8-bit R, G, B. */
VXL_API void rpng(const char *file);
VXL_API void rppm(const char *file);
/* Write the whole picture of a raster device as a PNG into buf, which
 * holds nmax bytes; returns the PNG's length. nmax 0 writes nothing and
 * returns the length needed. 0 on failure: message 125 "Buffer too small
 * for PNG file" (nothing is written past nmax), warning 53, message 126
 * "ZLIB error", or warning 40 on another device. Levels 1..3. */
VXL_API int rbfpng(char *buf, int nmax);
/* PNG options, key "TRAN" (first four characters, any case) with "ON" or
 * "OFF": white (truecolour) or palette entry 0 is written as transparent.
 * An unknown key gives warning 2. Level 0. */
VXL_API void pngmod(const char *value, const char *key);
/* expimg(file, "TIFF"): an uncompressed little-endian TIFF, one row per
 * strip: RGB for image format RGB, bilevel for BIL (pixels of the page's
 * background colour, white or black, get its bit), else 8-bit palette;
 * the resolution of tifmod. Levels 1..3. */
VXL_API void rtiff(const char *file);
/* TIFF options, key "RESO": the resolution written into TIFF files per
 * unit "INCH" or "CM" (defaults 100 per inch). A keyword outside its list
 * gives warning 2 and changes nothing. Level 0. */
VXL_API void tifmod(int value, const char *unit, const char *key);
/* Where wtiff puts a TIFF file's pixels into the page: the pixel position
 * of the file's first pixel (default 0, 0). Negative values give warning
 * 2 with the smaller of the two. */
VXL_API void tiforg(int x, int y);
/* The part of a TIFF file that wtiff takes: x, y, width, height in pixels
 * of the file. Negative x or y, or a width or height below 1, give warning
 * 2 with the smaller value and keep the previous window. */
VXL_API void tifwin(int x, int y, int width, int height);
/* Write the pixels of an uncompressed TIFF file as the TIFF writer lays
 * it out (palette, RGB or grey) into the picture through image mode, at
 * the origin of tiforg, limited to the window of tifwin. A palette file's
 * colour map becomes the colour table. Screens, PostScript and rasters
 * only (else warning 40); warning 36 when the file cannot be read, 56 for
 * any other layout or a file cut short, 53 without memory. Levels 1..3. */
VXL_API void wtiff(const char *file);
/* expimg(file, "BMP"): a Windows bitmap, 24 bits (blue, green, red) for
 * image format RGB, else 8 bits with a 256-entry palette (the colour table,
 * or the picture's own colours quantised when the raster is true colour);
 * rows bottom first, the resolution of bmpmod. Levels 1..3. */
VXL_API void rbmp(const char *file);
/* BMP options, key "RESO": the resolution written into BMP files, value in
 * pixels per metre (unit "METE") or per inch (unit "INCH", stored as
 * value x 100 / 2.54 rounded); default 2500 per metre. A keyword outside
 * its list gives warning 2 and changes nothing. Level 0. */
VXL_API void bmpmod(int value, const char *unit, const char *key);
/* expimg(file, "GIF"): one 256-colour image (the colour table, or the
 * picture's own colours quantised when the raster is true colour), LZW
 * compressed; GIF89a with the background colour transparent after
 * gifmod("ON", "TRAN"), else GIF87a. Levels 1..3. */
VXL_API void rgif(const char *file);
/* GIF options, key "TRAN" (first four characters, any case) with "ON" or
 * "OFF": the background colour is written as transparent. An unknown key
 * or mode gives warning 2. Level 0. */
VXL_API void gifmod(const char *value, const char *key);
/* Bits per pixel: at level 0 of the screen, else of the current device
 * (24 on a raster device with image format RGB and on PPM, 8 on other
 * rasters). Levels 0..3. */
VXL_API int getbpp(void);
/* The pixel column (nxpixl) and row (nypixl) of the plot point ix, iy on
 * a screen, WMF, EMF or raster device; message 161 "Bad output device"
 * and 0 on any other. Levels 1..3. */
VXL_API int nxpixl(int ix, int iy);
VXL_API int nypixl(int ix, int iy);

/* ---- Image mode and image files ---------------------------------------- */
/* Pixels, rows and rectangles of the picture between imgini and imgfin.
 * Coordinates are pixels, x to the right and y downwards from the upper
 * left pixel. Raster devices work on their page; PostScript and PDF pages
 * get a true-colour image raster of the window size (imgsiz) that imgfin
 * embeds as one RGB image into the imgbox box, or over the whole page
 * (turned on a landscape page unless pagmod NONE). Screens keep image
 * mode as a state only: their pixel routines write nothing and read
 * zeros until the screen driver reads windows. */

/* Start image mode. Warnings: 54 when it is on already, 40 on vector
 * files and the Java, SVG and IPE writers, 53 when the image raster
 * cannot be had (image mode stays off, nothing changes). Levels 1..3. */
VXL_API void imgini(void);
/* End image mode (vxlfin ends it too); warning 55 when it is off. */
VXL_API void imgfin(void);
/* The pixel routines need image mode (else warning 55). Pixel data: one
 * colour index a pixel, or with imgmod("RGB") three bytes R, G, B. */

/* Write one pixel with a colour value (an index, or 0x01BBGGRR); pixels
 * outside the picture are ignored. */
VXL_API void wpixel(int x, int y, int colour);
/* Write n pixels from (x, y) to the right: a row left of the picture
 * loses its first pixels, the rest is cut at the right edge; rows outside
 * are ignored. */
VXL_API void wpxrow(const unsigned char *data, int x, int y, int n);
/* Write nw x nh pixels, row after row of the data: y is the top row and
 * rows go down, or with imgmod("BOT") y is the bottom row and rows go up.
 * Parts outside the picture are cut as in wpxrow. */
VXL_API void wpixls(const unsigned char *data, int x, int y, int nw, int nh);
/* Read one pixel: an explicit colour 0x01BBGGRR in RGB mode, else the
 * colour index. Warning 58 "Array is out of screen" outside the picture
 * (colour is not set). */
VXL_API void rpixel(int x, int y, int *colour);
/* Read n pixels from (x, y); warning 58 unless all lie inside. n below 1
 * reads nothing. */
VXL_API void rpxrow(unsigned char *data, int x, int y, int n);
/* Read nw x nh pixels into data, rows without gaps (downwards, or upwards
 * from the bottom row y in BOT mode); warning 58 unless the rectangle lies
 * inside the picture. */
VXL_API void rpixls(unsigned char *data, int x, int y, int nw, int nh);
/* Save the picture of a raster device as a file of the library's own
 * image format (80-byte header "!Bitmap VEXLAR ...", raw rows): a new file
 * by the plot-file rules (filmod). Warnings: 40 on other devices, 36 when
 * the file cannot be made or written, 53 without memory. Levels 1..3. */
VXL_API void rimage(const char *file);
/* Load a file of the own image format into the picture of a raster device
 * (the smaller of both sizes is taken; other depths are converted).
 * Warnings: 40 on other devices, 36 when the file cannot be read, 53
 * without memory, 56 "Incorrect file format" for another file. */
VXL_API void wimage(const char *file);
/* The box (plot units; x, y its upper left corner) that the image raster
 * of a PostScript or PDF page is painted into. Warning 2 for a negative
 * x or y or a width or height below 1. Warns at level 0 and still acts. */
VXL_API void imgbox(int x, int y, int nw, int nh);
/* The part of the picture that the raster file writers (expimg, rpng,
 * vxlfin) export, in pixels. Warning 2 for negative values, sizes below 1
 * or a rectangle passing the picture's edge (nothing changes). */
VXL_API void imgclp(int x, int y, int nw, int nh);
/* Image format of the raster devices: "IND" (colour indexes, default),
 * "RGB" (true colour), "BIL" (as IND); first three characters. Level 0. */
VXL_API void imgfmt(const char *format);
/* Pixel data of the pixel routines: "IND" (default) or "RGB"; row order of
 * wpixls and rpixls: "TOP" (default) or "BOT". Reset at every vxlini. */
VXL_API void imgmod(const char *mode);
/* Size in pixels of the image raster of a PostScript or PDF page (default:
 * the window size); warning 2 for sizes below 1. */
VXL_API void imgsiz(int nw, int nh);
/* A colour value that the pixel routines and image rows do not write (-1:
 * none, the default). On PostScript and PDF pages white is then
 * transparent in the embedded image. */
VXL_API void imgtpr(int colour);
/* Pixels of a PNG image file into iray, which holds nmax elements. nc 0:
 * the red plane, then the green and the blue plane (3 w h elements); 1, 2,
 * 3: that component only (w h); -1: the bytes R, G, B of every pixel,
 * packed two to an element (3 w h / 2 rounded up). Values are 0..255.
 * nmax 0 returns the number needed without reading. Returns the number of
 * elements, 0 on failure: warning 36 (cannot open), 2 (nc outside -1..3 or
 * negative nmax), 56 (not an image kind with a reader), 53, message 123
 * "Not enough space in array" or "Syntax error in image file". Any level. */
VXL_API int ldimg(const char *file, short *iray, int nmax, int nc);
/* Draw a PNG image into the axis system: pixel column j, row i covers
 * j - 0.5..j + 0.5, i - 0.5..i + 0.5, and pixel point (p, q) lies at
 * x = a p + c q + e, y = b p + d q + f in user coordinates. Clipped to the
 * axis system. A side with more pixels than its length on the page holds
 * (at the device's resolution, at least one per plot unit) is thinned to
 * that many, each drawn from the first pixel that falls into it and
 * covering them all. Warnings 36, 56, 53 and message 123 as ldimg.
 * Levels 2..3. */
VXL_API void mapimg(const char *file, double a, double b, double c, double d, double e, double f);
/* Project a PNG image onto the 3D plane set by grfini (its first point and
 * the two plane vectors span the image) on a raster device. Warnings: 34
 * without grfini, 40 on other devices, and those of ldimg. Levels 1..3. */
VXL_API void grfimg(const char *file);

/* ---- Transparency ----------------------------------------------------- */
/* Filled figures and groups of drawing laid semi-transparently over the
 * picture of a true-colour raster (PNG, PPM and the other raster devices
 * with image format RGB). Each routine warns (warning 3) at level 0 and
 * still acts. */

/* Opacity x from 0 (clear) to 1 (opaque) of what is drawn from now on,
 * stored as x * 255 + 0.5 truncated; warning 2 and no change when that
 * lies outside 0..255. Message 169 "Output format must be a raster format"
 * on other devices, 170 "Output format must be in RGB mode" on a palette
 * raster; the opacity is then unchanged. Opaque at every vxlini. */
VXL_API void tprval(double x);
/* key "FIGU": mode "AUTO" blends each filled figure by itself while the
 * opacity is below 1, "NOAU" (default) does not. key "BACK": mode "OPAQ"
 * (default) blends with the background too, "NOOP" lays figures opaque
 * where the page is still untouched. Warning 2 for other keywords. */
VXL_API void tprmod(const char *mode, const char *key);
/* Begin a transparency block: what is drawn until tprfin is laid over the
 * picture with the opacity at once, so that its overlapping parts are
 * blended once. Messages 169 and 170 as tprval; 171 "Transparency is
 * already in use"; 172 "Routine cannot be used between IMGINI and IMGFIN".
 * A block still open at vxlfin is ended there. */
VXL_API void tprini(void);
/* End the transparency block; message 174 "Transparency is not in use"
 * without one, 172 in image mode. */
VXL_API void tprfin(void);

/* ---- FITS files ------------------------------------------------------- */
/* FITS files are read one at a time per thread: fitsopn opens one and
 * makes its first header-and-data unit (HDU) current, fitshdu selects
 * another, fitscls closes it. Keyword lookups and fitsimg refer to the
 * current HDU. Keywords are compared with the case given, cut or padded
 * to 8 characters. All are callable at levels 0..3; an open file survives
 * plots. */

/* Open the FITS file (a file open before is closed) and read its primary
 * header. Returns 0; -1 message 195 "Open error in FITS file"; -2 warning
 * 53; -3 message 196 "Keyword BITPIX is not defined"; -4 message 197
 * "Keyword NAXIS is not defined"; -5 message 198 "Some NAXISn are not
 * defined". After -2 to -5 the file stays open for fitscls. */
VXL_API int fitsopn(const char *file);
/* Close the FITS file; message 199 "No open FITS file" when none is open. */
VXL_API void fitscls(void);
/* The integer value of keyword (a logical T gives 1, F 0); -1 after
 * message 200 "Keyword is not defined in FITS file", 201 "Keyword does
 * not match type in FITS file" or 199. */
VXL_API int fitsval(const char *keyword);
/* The real value of an integer or real keyword; -1 after message 200, 203
 * "Keyword does not match type in FITS file" or 199. */
VXL_API double fitsflt(const char *keyword);
/* The type of keyword's value: 0 integer, 1 real, 2 empty string, 3
 * string, 4 logical true, 5 logical false, 6 complex integer, 7 complex
 * real, 8 no value, 9 a string without its closing quote or a card without
 * "= "; -1 after message 200 or 199. */
VXL_API int fitstyp(const char *keyword);
/* The string value of keyword into buffer of size bytes (at most size - 1
 * characters, always terminated; doubled quotes stay doubled). The buffer
 * is emptied first; message 204 "String does not fit into buffer" keeps
 * the part that fits; 201 for a value that is no string, 200, 199. A size
 * below 1 gives warning 2 and writes nothing. */
VXL_API void fitsstr(const char *keyword, char *buffer, int size);
/* The data of the current HDU as stored in the file (big-endian values,
 * unconverted): |BITPIX| / 8 x GCOUNT x (PCOUNT + the product of the axes)
 * bytes. With size 0 returns that number; otherwise copies the data into
 * buffer (size bytes) and returns the number copied. -1 message 201 "Not
 * enough space in array for FITS image"; -2 message 202 "Syntax error in
 * FITS file" (the file ends before the data does, also when only the size
 * is asked for, or the header leaves the size unknown);
 * -3 message 199; a negative size gives warning 2 and -2. */
VXL_API int fitsimg(unsigned char *buffer, int size);
/* Make HDU n (1 the primary one) current. Returns its kind: 0 primary or
 * unknown, 1 IMAGE, 2 TABLE, 3 BINTABLE; or -1 message 201 "No HDU in FITS
 * file" (the current HDU stays), -2 message 202 "Not enough memory", -3
 * message 196, -4 message 197, -5 message 198 (-3 to -5: the HDU is
 * current), -6 message 199. n below 1 gives warning 2 and -1. */
VXL_API int fitshdu(int n);

/* ---- Dialog widgets: callbacks and item lists -------------------------- */

/* Widget callbacks get the widget's id (from 1). A table's cell callback
 * gets the cell's row and column (from 1, headers not counted); a main
 * widget's gets its new client width and height. A draw widget's wheel
 * callback gets +1 or -1. */
typedef void (*WidgetCallback)(int id);
typedef void (*WidgetDataCallback)(int id, void *data);
typedef void (*WidgetTableCallback)(int id, int a, int b);
typedef void (*WidgetValueCallback)(int id, int value);

/* The number of items of an item list (the items joined by the separator,
 * default "|"): the separators + 1; -1 when the list cannot be read in the
 * widget string coding. Levels 0..3. */
VXL_API int itmcnt(const char *list);
/* A new copy of item n (from 1) of the list, freed by the caller with
 * free; null with the box "Not allowed index" for n outside 1 to the
 * number of items. Blanks are kept. */
VXL_API char *itmstr(const char *list, int n);
/* Append item to list in place: the list and the item without trailing
 * blanks, joined by the separator (none when the list is empty). list
 * must hold both trimmed lengths + 2 bytes. */
VXL_API void itmcat(char *list, const char *item);
/* As itmcat, never writing beyond nmx bytes of list: a shorter list shows
 * "Not enough space in first parameter" and is cut. */
VXL_API void itmncat(char *list, int nmx, const char *item);
/* The first character of c becomes the item separator; key "SEP". */
VXL_API void swgmix(const char *c, const char *key);

/* ---- Dialog widgets: dialogs and the first creators --------------------- */

/* Opens a dialog (layout "VERT", "HORI" or "FORM") and returns the id of
 * its main widget, or -1. Called from a widget callback it opens a nested
 * dialog, up to eight levels. */
VXL_API int wgini(const char *layout);
/* A base widget in parent ip that places its children by layout. */
VXL_API int wgbas(int ip, const char *layout);
/* Sizes and shows the dialog of the current level and runs it until its
 * window closes. */
VXL_API void wgfin(void);
/* Sizes and shows the dialog without running it. */
VXL_API void reawgt(void);
/* Handles the window events that are waiting. */
VXL_API void doevnt(void);
/* Closes the running dialog as its OK does: the values are saved and
 * wgfin returns. */
VXL_API void sendok(void);

/* The creators below add one widget to the parent ip (a main widget of
 * wgini or a base widget of wgbas) of the dialog being built and return
 * the new widget's id, or -1 after a box ("No call between wgini and
 * wgfin" outside a dialog, "Not allowed parent ID" for another parent).
 * Texts are in the string coding of swgopt CODI. */

/* Adds a label showing text to parent ip, justified as swgjus LABE says;
 * returns its id. */
VXL_API int wglab(int ip, const char *text);
/* Adds a check button labelled text to parent ip, checked when state is 1;
 * returns its id. gwgbut reads its state; a callback of swgcbk runs at
 * each click. */
VXL_API int wgbut(int ip, const char *text, int state);
/* Adds a push button labelled text to parent ip; returns its id. A press
 * runs its callbacks (swgcbk), and gwgbut then returns 1. */
VXL_API int wgpbut(int ip, const char *text);
/* Adds an OK button to parent ip; returns its id. Pressed, it saves the
 * widget values and closes the dialog, so that wgfin returns (as
 * sendok). */
VXL_API int wgok(int ip);
/* Adds a Quit button to parent ip; returns its id. Pressed, it closes the
 * dialog and ends the program with exit status 0. */
VXL_API int wgquit(int ip);
/* Adds a one-line text field holding text (at most 256 characters) to
 * parent ip; returns its id. A text that fails the verify mask of swgopt
 * VERI shows "String does not match verify mask" and the field starts
 * empty. gwgtxt reads the field. */
VXL_API int wgtxt(int ip, const char *text);

/* Callbacks of widget id: swgcbk a plain fn(id), swgcb fn(id, data) with
 * data, swgcb2 a table's cell or a main widget's size fn(id, a, b), swgcb3
 * a draw widget's wheel fn(id, +1 or -1). A null fn removes it; the first
 * button of a box passes swgcbk and swgcb on to all its buttons. */
VXL_API void swgcbk(int id, WidgetCallback fn);
VXL_API void swgcb(int id, WidgetDataCallback fn, void *data);
VXL_API void swgcb2(int id, WidgetTableCallback fn);
VXL_API void swgcb3(int id, WidgetValueCallback fn);

/* Widget values. The getters need a dialog opened at some time (box "No
 * call to wgini before") and read while the dialog runs or, after it, the
 * values saved when it was closed with OK or sendok; a wrong id or kind
 * shows "Not allowed ID" (gwgxid, gwgatt: "Not allowed widget ID") and
 * returns -1 (gwgint, gwgflt: 0; the others leave their outputs alone).
 * gwgxid: the low 32 bits of the widget's window handle (a draw widget's
 * is the window setxid "WIDG" draws into). gwgatt(id, "STAT"): 0 active,
 * 1 inactive, 2 invisible, during the dialog only. gwgbut: check state,
 * or 1 once a push button was pressed. gwglis: the selected item from 1,
 * 0 none. gwgbox: the box's (its first button's) selection. gwggui: 3.
 * gwgscl: a scale's value; for a draw widget with scroll bars the
 * position of its horizontal (id > 0) or vertical (id < 0) bar, else 0.
 * gwgsiz: the control's size in pixels (not of main, base and menu
 * widgets). gwgint, gwgflt: the leading number of a text field's text
 * ("2.5d3" is 2500). gwgtxt, gwgfil: at most 256 bytes of the text or file
 * name into buf (257 bytes), cut before a character that does not fit. */
VXL_API int gwgxid(int id);
VXL_API int gwgatt(int id, const char *option);
VXL_API int gwgbut(int id);
VXL_API int gwglis(int id);
VXL_API int gwgbox(int id);
VXL_API int gwggui(void);
VXL_API double gwgscl(int id);
VXL_API void gwgsiz(int id, int *width, int *height);
VXL_API int gwgint(int id);
VXL_API double gwgflt(int id);
VXL_API void gwgtxt(int id, char *buf);
VXL_API void gwgfil(int id, char *buf);
/* Ends the final wait of a screen plot as the right mouse button does;
 * nothing while no wait runs. */
VXL_API void sendmb(void);
/* Setters: during a dialog only ("No call between wgini and wgfin"); a
 * wrong id or kind shows "Not allowed ID" and changes nothing, an inactive
 * widget keeps its value and colours. swgbut: a check button's state; a
 * push button with state 1 is pressed by the dialog's loop after the call.
 * swglis: item sel from 1, 0 none ("Not allowed value" beyond the items).
 * swgbox: button sel of the box. swgscl: a scale's value within its range
 * ("Value is out of range"), or a draw widget's scroll bar (id > 0
 * horizontal, id < 0 vertical, 0..100). swgval: a progress bar's value.
 * swgint, swgflt: a number as a text field's text (ndig -2 as many digits
 * as the value needs; below -2 "Bad number of digits"). swgtxt: the text
 * of labels, buttons and text fields, or a new last line of a scrolled
 * text. swgfil: a file widget's name. swgbgd, swgfgd: own background and
 * text colours, components 0 to 1. swgfoc: the keyboard focus. swgatt:
 * option "STAT" with "ACTI", "INAC" or "INVI"; "LIST" with a new item list
 * of a list; "CLOS" with "ACTI", "INAC" or "INVI" for a dialog's close
 * box; "WGST" with "RESE" empties a scrolled text; "MENU", "MINI", "MAXI"
 * and "ICON" are accepted and leave the dialog's frame as it is. */
VXL_API void swgbut(int id, int state);
VXL_API void swglis(int id, int sel);
VXL_API void swgbox(int id, int sel);
VXL_API void swgscl(int id, double x);
VXL_API void swgval(int id, double x);
VXL_API void swgint(int id, int n);
VXL_API void swgflt(int id, double x, int ndig);
VXL_API void swgtxt(int id, const char *text);
VXL_API void swgfil(int id, const char *name);
VXL_API void swgbgd(int id, double r, double g, double b);
VXL_API void swgfgd(int id, double r, double g, double b);
VXL_API void swgfoc(int id);
VXL_API void swgatt(int id, const char *value, const char *option);
/* Ready-made dialogs; they need no wgini and may be called from a widget
 * callback. Their caption is the title of swgtit; the item separator
 * breaks lines. msgbox, dwgmsg: a message with OK. dwgbut: Yes (1) or No
 * (0), the default button Yes when def is 1, else No. dwgfil: a file
 * chosen in the file dialog (label its title; file the first name, or a
 * folder when it ends in "/" or "\"; mask a pattern, or with swgopt MASK
 * USER a list "description+pattern+..."), the first name when cancelled.
 * dwgtxt: a text typed under the label, the default when cancelled.
 * dwglis: an item of list chosen from 1, sel when cancelled. dwgfil and
 * dwgtxt return a new text that the caller frees (null on failure).
 * dwgerr: 1 when the last dwgtxt, dwglis or dwgfil was cancelled, else 0;
 * -1 before any widget routine. */
VXL_API void msgbox(const char *text);
VXL_API void dwgmsg(const char *text);
VXL_API int dwgbut(const char *text, int def);
VXL_API char *dwgfil(const char *label, const char *file, const char *mask);
VXL_API char *dwgtxt(const char *label, const char *def);
VXL_API int dwglis(const char *label, const char *list, int sel);
VXL_API int dwgerr(void);

/* ---- Dialog settings --------------------------------------------------- */
/* Options that the next widgets and dialogs read; each stays in force until
 * it is set again. A bad keyword or value shows a box and changes nothing.
 * Levels 0..3, with or without a dialog. */
/* A dialog option (first four letters) POSI, FILE, BACK (value: a BMP
 * file), MASK, DWGF or DIAL, CALL, SCRO, CLOS, EDIT, FRAM, HEAD, BORD,
 * PBAR, VERI, SEPA, SLID, CODI or MAIN, and its keyword value. */
VXL_API void swgopt(const char *value, const char *option);
/* An option of one widget type (first three letters) LIST, BOX, SCALE,
 * DRAW, PBAR, TABLE, MAIN, FILE, SEP, POPUP or TEXT, and its keyword
 * value. */
VXL_API void swgtyp(const char *value, const char *type);
/* A number option of new widgets: LIST and TABL rows (at least 1), DLIS
 * width, ICON id; VMAR and HMAR are accepted and change nothing. */
VXL_API void swgiop(int n, const char *option);
/* The justification LEFT, CENT or RIGH of new labels (LABE), buttons
 * (BUTT) or tables (TABL). */
VXL_API void swgjus(const char *justification, const char *item);
/* A colour of new widgets, r, g, b from 0 to 1, for BACK, FORE, SCRO,
 * LTEX or PBAR; RESE: no own colours for new widgets. */
VXL_API void swgclr(double r, double g, double b, const char *option);
/* The font of new widgets (the nearest one the toolkit has), height in
 * pixels; "STANDARD" the toolkit's own again. Up to 100 fonts are kept. */
VXL_API void swgfnt(const char *name, int height);
/* The menu bar of the next dialogs: OK, QUIT, HELP, NOOK, NOQU, NOHE. */
VXL_API void swgpop(const char *option);
/* The help text of the next dialogs (the item separator becomes a line). */
VXL_API void swghlp(const char *text);
/* The title of the next dialogs (132 characters). */
VXL_API void swgtit(const char *text);
/* The next dialog window (that dialog only) and the next child of a FORM
 * parent: swgpos sets the position, swgsiz the size, swgwin both (the
 * rectangle). */
VXL_API void swgpos(int x, int y);
VXL_API void swgsiz(int width, int height);
VXL_API void swgwin(int x, int y, int width, int height);
/* Placement margins in pixels: swgmrg by name (LEFT, TOP, RIGH, BOTT),
 * swgoff by index i 0 to 3 in the same order. */
VXL_API void swgmrg(int n, const char *option);
VXL_API void swgoff(int n, int i);
/* Default width: n characters, or -n percent of the screen (n -1..-100). */
VXL_API void swgwth(int n);
/* Spacing across and down in characters (line heights), or negative:
 * percent of the screen width. */
VXL_API void swgspc(double h, double v);
/* The step of new scales (above 0, else "Non positive paramter"). */
VXL_API void swgstp(double step);
/* The height-to-width ratio of new draw widgets (above 0, else "Non
 * positive paramter"). */
VXL_API void swgdrw(double ratio);
/* The widget mode AUTO, XWIN or ASCI: checked, no effect. */
VXL_API void swgmod(const char *mode);

/* ---- Dialog widgets: images, lists, composite and menu widgets ---------- */

/* wgicon makes a label and wgpicon a push button that shows the icon of
 * an icon (.ico) or bitmap (.bmp) file at nw x nh pixels (0 x 0: its own
 * size), or the system icon chosen with swgiop ICON (32512 to 32518); tip,
 * when not empty, becomes the widget's tooltip. -1 with "Icon could not
 * be loaded". */
VXL_API int wgicon(int ip, const char *tip, int nw, int nh, const char *file);
VXL_API int wgpicon(int ip, const char *tip, int nw, int nh, const char *file);
/* wgimg makes a label and wgpimg a push button that shows an image: rgb
 * holds nh rows of nw pixels from the top, three bytes red, green, blue
 * each. -1 with "Cannot create bitmap". */
VXL_API int wgimg(int ip, const char *tip, const unsigned char *rgb, int nw, int nh);
VXL_API int wgpimg(int ip, const char *tip, const unsigned char *rgb, int nw, int nh);
/* A button that starts the program of a command line (split at blanks and
 * quotes, never through a shell), then calls back. */
VXL_API int wgcmd(int ip, const char *text, const char *command);
/* A scrolled text nsize lines high that keeps at most nmax lines. */
VXL_API int wgstxt(int ip, int nsize, int nmax);
/* wglis makes a list and wgdlis a drop-down list of the items of list,
 * item sel selected (from 1; 0 none). */
VXL_API int wglis(int ip, const char *list, int sel);
VXL_API int wgdlis(int ip, const char *list, int sel);
/* A draw widget. */
VXL_API int wgdraw(int ip);
/* A scale from min to max at value showing ndig digits, with a title
 * label before it and a value label after it. */
VXL_API int wgscl(int ip, const char *title, double min, double max, double value, int ndig);
/* A progress bar from min to max in blocks of step. */
VXL_API int wgpbar(int ip, double min, double max, double step);
/* A labelled text field taking pct percent of the width. */
VXL_API int wgltxt(int ip, const char *label, const char *text, int pct);
/* A file widget: an entry of the dialog's "File" menu and a file-name
 * field; choosing the entry opens a file dialog for the mask. */
VXL_API int wgfil(int ip, const char *label, const char *file, const char *mask);
/* A box of radio buttons, one per item of list, item sel checked. */
VXL_API int wgbox(int ip, const char *list, int sel);
/* A separator line, or a line between the entries of a popup menu. */
VXL_API int wgsep(int ip);
/* Menus: wgpop makes a popup menu titled text in the menu bar (or in the
 * popup ip), wgpopb one titled by an image (rgb: nh rows of nw pixels,
 * red, green, blue each); wgapp appends the entry text to the popup ip,
 * wgappb an entry shown as an image. */
VXL_API int wgpop(int ip, const char *text);
VXL_API int wgpopb(int ip, const unsigned char *rgb, int nw, int nh);
VXL_API int wgapp(int ip, const char *text);
VXL_API int wgappb(int ip, const unsigned char *rgb, int nw, int nh);

/* ---- Dialog widgets: tables ------------------------------------------- */

/* A table of nrows x ncols edit cells, with the header row and column, the
 * borders, frame, editing, justification, verify mask and visible rows of
 * the options in force (swgopt, swgjus, swgiop, swgtyp TABLE) and the
 * column widths of swgray. Cells are named by row and column from 1; row 0
 * is the header row, column 0 the header column. -1 with "Bad parameter"
 * for a count below 1. */
VXL_API int wgtbl(int ip, int nrows, int ncols);
/* Column widths of the tables created afterwards (option "TABL"): above
 * 0 characters, below 0 percent of the table's width, 0 the default width.
 * n <= 0: "Bad value". */
VXL_API void swgray(const double *xray, int n, const char *option);
/* Cells of table id: row and column -1 mean all (headers included where
 * they exist). swgtbs: "VALU" the text, "EDIT" "ON"/"OFF" (data cells
 * only), "ALIG" "LEFT"/"CENT"/"RIGH", "VERI" a verify mask of swgopt VERI
 * (refused when the cell's text fails it). swgtbf: "VALU" x with ndig
 * digits (-2 as many as x needs). swgtbi: "VALU" an integer, "BACK" and
 * "FORE" colours 0xBBGGRR, "SYST" the system colours again. A text that
 * fails a cell's mask is not written; one box reports it. */
VXL_API void swgtbs(int id, const char *text, int row, int col, const char *option);
VXL_API void swgtbf(int id, double x, int ndig, int row, int col, const char *option);
VXL_API void swgtbi(int id, int ival, int row, int col, const char *option);
/* swgtbl writes n numbers with ndig digits into row idx ("ROW"), column idx
 * ("COLU") or all data cells row by row ("RTAB") or column by column
 * ("CTAB"); gwgtbl reads them back into xray. A count other than the cells
 * chosen: "Number of elements does not match", and the cells that exist are
 * done; idx out of range: "Index does not match", nothing done. */
VXL_API void swgtbl(int id, const double *xray, int n, int ndig, int idx, const char *option);
VXL_API void gwgtbl(int id, double *xray, int n, int idx, const char *option);
/* A data cell of table id read back: gwgtbs its text (buf: 81 bytes; at
 * most 80 bytes of the text, cut at a character's start), gwgtbi its
 * leading integer, gwgtbf its leading number (a D exponent read as E); 0
 * and nothing written when refused. The values are
 * the controls' while the dialog runs, and those shown at its end after. */
VXL_API void gwgtbs(int id, int row, int col, char *buf);
VXL_API int gwgtbi(int id, int row, int col);
VXL_API double gwgtbf(int id, int row, int col);

/* ---- The logo ---------------------------------------------------------- */

/* The Vexlar mark in a square box of kmvsiz plot units (default 300 units
 * of the page), in page corner 1 lower left, 2 lower right, 3 upper right
 * or 4 upper left, or at the position of kmvpos: its background in the
 * background colour (none for colour 0) and its lettering in the foreground
 * colour, filled with vertical lines unless nofill, turned by kmvang about
 * the box centre. A corner outside 1..4 (when placing by corner): warning
 * 2, nothing drawn. Levels 1..3. */
VXL_API void qzmopl(int corner);
/* The upper-left corner of the logo box, relative to the origin; qzmopl
 * then ignores its corner. kmvpos and kmvcor are the same routine. */
VXL_API void kmvpos(int x, int y);
VXL_API void kmvcor(int x, int y);
/* The side of the logo box, 1..10000 plot units (else warning 2). */
VXL_API void kmvsiz(int n);
/* The angle of the logo in degrees, counter-clockwise. */
VXL_API void kmvang(double angle);
/* The lettering of the logo outlined only. */
VXL_API void nofill(void);
/* The logo's background and foreground colours, both 0..255 (kmvclr) or
 * both within the colour table (colkmv); else warning 2 and neither is
 * stored. Background 0: no background. */
VXL_API void kmvclr(int background, int foreground);
VXL_API void colkmv(int background, int foreground);
/* Include a logo image of the data directory's zqt folder with its
 * upper-left corner at x, y: size 100, 125, 150, 175, 200 or 300 (else
 * message 152), keyword "NOTE" the mark alone or "TEXT" the mark with the
 * word Vexlar under it (else warning 2). The box has the image's own size
 * (three times as large on PostScript and PDF) and no frame; a box off the
 * page gives filbox's warning and nothing is drawn, a missing file incfil's
 * warning. Devices other than screens, raster files and PostScript or PDF
 * give warning 40. Levels 1..3. */
VXL_API void zqtlogo(int x, int y, int size, const char *keyword);

#ifdef __cplusplus
}
#endif

#endif /* VEXLAR_H */
