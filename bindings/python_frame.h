/*
 * python_frame.h - what the generated Python wrappers expect of the Python
 * module.
 *
 * bindings/generate.py writes python_wrappers.cpp: one wrapper
 * vexlar_<name> per regular row of bindings/python.tab whose routine
 * include/vexlar.h declares, and the method table VexlarMethods[] of every
 * due function.  The Python module (python/) compiles that file for each
 * interpreter it builds for (Python 3 and 2.7), defines the functions
 * declared below and the hand-written wrappers that the table names, and
 * creates the module from VexlarMethods.
 *
 * A generated wrapper runs: PyArg_ParseTuple with the row's format; the
 * skip rules (return at once without converting); the work storage; every
 * sequence conversion (all attempted before any result is tested; on a
 * failure everything made is freed and NULL returned, the exception of the
 * last failing converter standing); the counts the call cannot take
 * (everything freed, SystemError naming the function, the reason and the
 * counts: vxp_system_error); the call, between vxp_release and
 * vxp_reacquire when the row releases the lock; write-back of output
 * sequences; the result; release of every array with free().
 *
 * Converters are called one after the other also when an earlier one has
 * failed, so they must cope with an exception that is already set.
 */
#ifndef VEXLAR_PYTHON_FRAME_H
#define VEXLAR_PYTHON_FRAME_H

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <stddef.h>

/* ---- Sequence converters ----
 * Each returns an array from calloc() that the wrapper frees with free(),
 * or NULL with the exception set ("parameter is not a sequence", "sequence
 * has no length", "sequence error", "no floatingpoint element in sequence",
 * "no integer element in sequence", "matrix rows have different lengths",
 * "out of range", "out of memory").  The object is only read.
 *
 * routine and arg name the wrapper's routine and the argument in the
 * messages that tell the script what to change: a masked array that hides
 * elements (ValueError "curve: x has masked elements; ..."), and a matrix
 * (3-D array) given as rows whose shape is not (nx, ny) ((nx, ny, nz)):
 * ValueError "conmat: zmat has the shape (20, 30) where the counts give
 * (30, 20)".  Flat sequences of at least the count stay accepted. */
int getlength(PyObject *obj);
double *dbl_array(PyObject **obj, int n, const char *routine, const char *arg);
int *int_array(PyObject **obj, int n, const char *routine, const char *arg);
long *long_array(PyObject **obj, int n, const char *routine, const char *arg);
double *dbl_matrix(PyObject **obj, int nx, int ny, const char *routine, const char *arg);
int *int_matrix(PyObject **obj, int nx, int ny, const char *routine, const char *arg);
double *dbl_matrix3(PyObject **obj, int nx, int ny, int nz, const char *routine, const char *arg);

/* Store n values as new ints or floats into items 0..n-1 of the sequence
 * (nothing for n <= 0).  Return 0, or -1 with the host's error when the
 * sequence refuses a store (a tuple, a list shorter than n); while an
 * exception is pending (an earlier write-back failed) do nothing and return
 * -1.  The generated wrappers return NULL when a write-back failed. */
int copy_intarray(const int *values, PyObject *obj, int n);
int copy_dblarray(const double *values, PyObject *obj, int n);

/* ---- Results ---- */

/* A new reference to None. */
PyObject *vxp_none(void);
/* A new string copied from NUL-terminated C text (the interpreter's native
 * string type); NULL gives None. */
PyObject *vxp_str(const char *s);

/* ---- Failures ---- */

/* Raise SystemError with the message (a PyErr_Format format, "%d" and "%s"
 * only: "stream: a negative number of start points (nray %d)").  A failure
 * that scripts see as the host's SystemError always carries such a message:
 * NULL without an exception set is a fault of the module.  Returns NULL for
 * the wrapper to return. */
PyObject *vxp_system_error(const char *format, ...);

/* ---- Wrapper storage ---- */

/* count zeroed elements from calloc(); NULL with MemoryError "out of
 * memory" when that fails or count is negative.  A count of 0 gives a
 * valid block. */
void *vxp_alloc(long count, size_t size);

/* ---- The interpreter lock ---- */

/* PyEval_SaveThread / PyEval_RestoreThread around a library call. */
PyThreadState *vxp_release(void);
void vxp_reacquire(PyThreadState *state);

/* ---- The method table ---- */

/* Every due function, generated or hand-written, then a zero entry. */
extern PyMethodDef VexlarMethods[];

#endif /* VEXLAR_PYTHON_FRAME_H */
