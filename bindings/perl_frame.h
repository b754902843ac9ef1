/*
 * perl_frame.h - what the generated Perl wrappers expect of the Perl module.
 *
 * bindings/generate.py writes perl_wrappers.cpp: one XS function
 * XS_Vexlar_<name> per regular row of bindings/perl.tab whose routine
 * include/vexlar.h declares, and the registration list vxl_perl_subs[] of
 * every due sub.  The Perl module (perl/) compiles that file, defines the
 * functions declared below and the hand-written subs that the list names,
 * and registers the list in its boot function.
 *
 * The module is built for a threaded Perl with implicit context: nothing
 * here takes an interpreter argument; every Perl call fetches the calling
 * thread's interpreter itself.
 *
 * A generated XS function runs: argument count (vxl_pl_usage on a
 * mismatch), every argument read in parameter order (scalars converted,
 * array arguments taken as AV *), the result target (dXSTARG), the array
 * copies and wrapper storage, the call (only when every copy and buffer
 * exists, else vxl_short_array for the refused count) followed by
 * vxl_pl_after_call, write-back of outputs, release of the storage, the
 * result.
 */
#ifndef VEXLAR_PERL_FRAME_H
#define VEXLAR_PERL_FRAME_H

#include <EXTERN.h>
#include <perl.h>
#include <XSUB.h>

#include <stddef.h>

/* ---- Argument conversion (get-magic runs once) ---- */

/* The argument's integer value (a number truncated toward zero, undef and
 * text by Perl's numeric conversion).  A value outside the C int range, an
 * infinity or NaN croaks: "Vexlar::<routine>: <arg> is <value>, not an
 * integer in the range of a C int (-2147483648 to 2147483647)", before
 * anything is allocated or called. */
int vxl_pl_int(SV *sv, const char *routine, const char *arg);
/* As vxl_pl_int, then the low 16 bits as a signed short. */
short vxl_pl_short(SV *sv, const char *routine, const char *arg);
/* As vxl_pl_int, widened with its sign (64-bit pattern codes). */
long vxl_pl_long(SV *sv, const char *routine, const char *arg);
/* SvNV of the argument. */
double vxl_pl_dbl(SV *sv);
/* SvPV_nolen: the scalar's own string buffer, valid for the call. */
char *vxl_pl_str(SV *sv);
/* As vxl_pl_str, and the string's length in bytes into *len. */
char *vxl_pl_bytes(SV *sv, long *len);
/* The array that a reference argument refers to.  What happens for an
 * argument that is not an array reference is the module's choice (it may
 * croak; nothing has been allocated yet when this is called). */
AV *vxl_pl_av(SV *ref);

/* The library's warning for a count that a script's array cannot serve:
 * warning 2 with the count, in the routine's name, as the routine gives it
 * for a bad count (bindings/library_state.cpp).  The wrapper then skips the
 * routine, so that nothing is drawn and nothing goes by in silence. */
void vxl_short_array(const char *routine, int count);

/* The usage error: croak_xs_usage(cv, usage).  Does not return. */
void vxl_pl_usage(CV *cv, const char *usage) __attribute__((noreturn));

/* Called right after the routine returns: raises the Perl error of a
 * script callback that died while the routine ran.  The module's callback
 * trampolines catch such an error, so that it never unwinds through the
 * library, and keep it for this call. */
void vxl_pl_after_call(void);

/* ---- Outputs and results ---- */

/* Store an int or double into an argument or the result target, with
 * set-magic (sv_setiv / sv_setnv, then SvSETMAGIC). */
void vxl_pl_set_int(SV *sv, IV v);
void vxl_pl_set_dbl(SV *sv, NV v);
/* Store a text result into the target with set-magic; NULL gives undef. */
void vxl_pl_ret_str(SV *targ, const char *s);
/* Store a text output into an argument (sv_setpv, no set-magic). */
void vxl_pl_out_str(SV *sv, const char *s);

/* ---- Wrapper storage ---- */

/* count elements of size bytes from Perl's allocator, zeroed (a defined
 * content for outputs that a refusing routine leaves unwritten).  A count
 * of 0 gives a valid empty block; a negative count is an impossible size
 * (Perl's out-of-memory stop).  Never returns NULL. */
void *vxl_pl_alloc(long count, size_t size);
/* Release storage of vxl_pl_alloc or of a converter; NULL is ignored. */
void vxl_pl_free(void *p);

/* ---- Array converters ----
 * Input: a native copy of the first n elements (nx*ny, nx*ny*nz for
 * matrices, flat or nested) from Perl's allocator, or NULL when the array
 * holds fewer than n elements (the wrapper then warns with
 * vxl_short_array and skips its routine).
 * Output: store n values (a matrix flat or into its nx rows) as new
 * scalars from index 0; later elements stay; the array is never shortened. */
double *arraytofloat(AV *av, int n);
int *arraytoint(AV *av, int n);
long *arraytolong(AV *av, int n);
double *matrixtofloat(AV *av, int nx, int ny);
int *matrixtoint(AV *av, int nx, int ny);
double *matrix3tofloat(AV *av, int nx, int ny, int nz);
void floattoarray(const double *values, AV *av, int n);
void inttoarray(const int *values, AV *av, int n);
void floattomatrix(const double *values, AV *av, int nx, int ny);
void inttomatrix(const int *values, AV *av, int nx, int ny);

/* ---- Registration ---- */

struct VxlPerlSub {
    const char *name;    /* "Vexlar::<routine>" */
    XSUBADDR_t fn;       /* XS_Vexlar_<routine> */
};

/* Every due sub, generated or hand-written, then {NULL, NULL}. */
extern const VxlPerlSub vxl_perl_subs[];
extern const int vxl_perl_sub_count;

#endif /* VEXLAR_PERL_FRAME_H */
