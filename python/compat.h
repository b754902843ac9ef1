/*
 * compat.h - the few places where Python 2.7 and Python 3 differ for this
 * module, so that one source builds for both.
 *
 *   module creation   VXP_MODINIT(name) and vxp_create_module()
 *   int / long        vxp_is_int(), vxp_as_long()
 *   str / bytes       VXP_BYTES_UNIT ("s#" in 2.7, "y#" in 3), vxp_text()
 *   object calls      vxp_call()
 *
 * Every '#' format unit takes a Py_ssize_t length (PY_SSIZE_T_CLEAN), which
 * Python 3.10 and later require.
 */
#ifndef VEXLAR_PYTHON_COMPAT_H
#define VEXLAR_PYTHON_COMPAT_H

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <string.h>

#if PY_MAJOR_VERSION >= 3
#define VXP_PY3 1
#else
#define VXP_PY3 0
#endif

/* ---- Module creation ----
 * The init entry is the one symbol the module exports (the sources are built
 * with hidden visibility); Python 2.7's PyMODINIT_FUNC does not say so. */

#ifdef __cplusplus
#define VXP_EXTERN_C extern "C"
#else
#define VXP_EXTERN_C
#endif
#define VXP_EXPORT VXP_EXTERN_C __attribute__((visibility("default")))

#if VXP_PY3
#define VXP_MODINIT(name) VXP_EXPORT PyObject *PyInit_##name(void)
#define VXP_MODINIT_RETURN(m) return (m)
#else
#define VXP_MODINIT(name) VXP_EXPORT void init##name(void)
#define VXP_MODINIT_RETURN(m) (void)(m); return
#endif

/* ---- Integers ----
 * Python 2.7 has the plain int (a C long) beside the arbitrary-precision
 * long; Python 3 has only the one int type.  An "integer element" is a plain
 * int in 2.7 and, in 3, an int whose value fits a C long: the values that
 * 2.7 would hold in a plain int.  Booleans count as integers in both. */

/* True for an integer element; *value receives it.  Never leaves an
 * exception set. */
static inline int vxp_as_long(PyObject *o, long *value)
{
#if VXP_PY3
    if (!PyLong_Check(o)) return 0;
    int overflow = 0;
    long v = PyLong_AsLongAndOverflow(o, &overflow);
    if (overflow != 0 || (v == -1 && PyErr_Occurred())) {
        PyErr_Clear();
        return 0;
    }
    *value = v;
    return 1;
#else
    if (!PyInt_Check(o)) return 0;
    *value = PyInt_AS_LONG(o);
    return 1;
#endif
}

/* ---- Text and bytes ---- */

/* The Py_BuildValue unit of byte data: a str in 2.7, bytes in 3. */
#if VXP_PY3
#define VXP_BYTES_UNIT "y#"
#else
#define VXP_BYTES_UNIT "s#"
#endif

/* A new string of n bytes of library text: a str in 2.7; in 3 a str decoded
 * from UTF-8, bytes that are not valid UTF-8 kept as lone surrogates
 * ("surrogateescape"), so that no text the library returns makes a call
 * fail. */
static inline PyObject *vxp_text(const char *s, Py_ssize_t n)
{
#if VXP_PY3
    return PyUnicode_DecodeUTF8(s, n, "surrogateescape");
#else
    return PyString_FromStringAndSize(s, n);
#endif
}

/* ---- Calling objects ---- */

/* Call a callable with a tuple of arguments (or NULL for none); a new
 * reference or NULL with the exception set. */
static inline PyObject *vxp_call(PyObject *callable, PyObject *args)
{
    return PyObject_CallObject(callable, args);
}

#endif /* VEXLAR_PYTHON_COMPAT_H */
