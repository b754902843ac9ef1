/*
 * glue.h - what the Perl module's own files share beyond perl_frame.h.
 *
 * The module is built for a threaded Perl with implicit context, like the
 * generated wrappers: every Perl call fetches the calling thread's
 * interpreter itself.
 *
 * A wrapper never lets Perl leave through the library: it reads and
 * converts every argument first (get-magic, overloading and tied FETCH may
 * die there), calls the routine with native data only, and stores outputs
 * afterwards (a read-only output or a dying STORE croaks then).  Storage of
 * vxl_pl_alloc and of the converters is released on both paths: by
 * vxl_pl_free normally, by the enclosing Perl scope when a croak skips it.
 */
#ifndef VEXLAR_PERL_GLUE_H
#define VEXLAR_PERL_GLUE_H

#include "perl_frame.h"

/* ---- Glue state: process-wide mirrors of library settings ---- */

/* Points of an interpolated spline as last chosen through the module (200
 * at load and after every vxlini that starts a plot); the spline wrapper
 * sizes its outputs from it. */
int vxl_pl_nspline(void);
void vxl_pl_set_nspline(int n);
/* 1 while the pixel mode chosen through imgmod is RGB, else 0 (0 at load
 * and after every vxlini that starts a plot); the pixel-reading wrappers
 * take three bytes a pixel when it is 1. */
int vxl_pl_imgop(void);
void vxl_pl_set_imgop(int on);

/* ---- Callbacks ----
 * Run body(data), which calls Perl, inside a Perl eval: a die in it is
 * caught and kept until vxl_pl_after_call raises it.  Returns false when
 * the body died, or without running it when an earlier callback of the
 * same library call died.  The body must hold nothing that needs a
 * destructor: a die leaves it by a long jump. */
bool vxl_pl_guarded(void (*body)(void *), void *data);

/* The trampoline of the user projection (setcbk): calls the sub named by
 * the last Vexlar::setcbk of this interpreter with x and y, and takes back what it assigned. */
extern "C" void vxl_callbck2(double *x, double *y);
/* The trampoline of the pie callback (piecbk): calls the sub named by the
 * last Vexlar::piecbk with the segment's number, value and percentage and
 * the seven values it may change, and takes those back. */
extern "C" void vxl_piebck(int iseg, double xdat, double xper, int *nrad, int *noff, double *angle, int *nvx,
                           int *nvy, int *idrw, int *iann);

/* The trampoline of the window callback (wincbk): calls the sub named by
 * the last Vexlar::wincbk of this interpreter with the window's id, client
 * position and size. */
extern "C" void vxl_wincbk(int id, int x, int y, int width, int height);

/* The trampoline of the parametric surface (surfcp): calls the sub named by
 * the last Vexlar::surfcp with p, q and iopt and returns its value. */
extern "C" double vxl_funcbck(double p, double q, int iopt);
/* The trampoline of the mesh surface (surfun): calls the sub named by the
 * last Vexlar::surfun or Vexlar::surfcp with x and y and returns its value. */
extern "C" double vxl_func2bck(double x, double y);

/* ---- Blocks handed to scripts ----
 * A wrapper that gives a script a block the library allocated hands it out
 * as an integer through vxl_pl_hand_out, which records it; Vexlar::freeptr
 * releases only recorded blocks.  Thread-safe. */
SV *vxl_pl_hand_out(void *block);
/* The recorded block that sv names, removed from the record, or NULL when
 * sv names none (a string, another number, a block freed already). */
void *vxl_pl_take_back(SV *sv);

/* ---- The library's state, as far as no public routine tells it ----
 * (library_state.cpp, compiled without the Perl headers) */

/* True when the calling thread's messages go to a stream that was set:
 * unit with a stream (standard output included), or the error file. */
bool vxl_message_stream_set(void);
/* Bytes of one pixel in the calling thread's pixel mode (3 in RGB mode,
 * else 1): what the pixel routines read and write whatever the mirror says
 * (a thread with a record of its own can differ from it). */
int vxl_pixel_bytes(void);
/* The bytes of the legend buffer that the calling thread's legend routines
 * read and write, with the NUL after them (nlin * nmax + 1 as the last
 * accepted legini laid them out), or 0 while no legend is started. */
long vxl_legend_bytes(void);

/* The calling thread's number of spline points as the library keeps it
 * (200 before the first plot). */
int vxl_spline_points(void);

/* True in thread mode: each thread draws with a record of its own, and the
 * subs that a thread's interpreter registers serve that thread alone;
 * otherwise one record, and one sub name a kind, serve every thread. */
bool vxl_thread_mode(void);

/* ---- Outputs of the hand-written wrappers ---- */

/* A text output: the n bytes of s become the string of sv, with set-magic. */
void vxl_pl_out_bytes(SV *sv, const char *s, size_t n);
/* A byte output: elements 0..n-1 of av become the integers 0..255 of the
 * bytes (like inttoarray). */
void bytetoarray(const unsigned char *values, AV *av, int n);

#endif /* VEXLAR_PERL_GLUE_H */
