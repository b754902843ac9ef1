// Hand-written wrappers of kernel routines: those that keep module state,
// turn a Python value into a C one of another kind (a stream), or hand back
// text and bytes that the routine writes into storage of the caller.
//
// A wrapper is compiled when the generated wrappers declare it, that is when
// the library builds its routine (python_due.h).
#include "module.h"
#include "python_due.h"

#include <vexlar.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef VXP_DUE_vxlini
// A plot that this call started resets the library's spline count and pixel
// mode; a refused call (a plot already open) or a device that failed to open
// leaves both, and so the mirrors keep their values too.  The quick-plot
// variables set so far apply to a plot that this call started.
PyObject *vexlar_vxlini(PyObject *self, PyObject *args)
{
    (void)self;
    if (!PyArg_ParseTuple(args, "")) return NULL;
    const int before = getlev();
    PyThreadState *ts = vxp_release();
    vxlini();
    vxp_reacquire(ts);
    if (before == 0 && getlev() == 1) {
        nspline = 200;
        imgop = 0;
#ifdef VXP_DUE_setvar
        vxp_apply_quick_vars();
#endif
    }
    return vxp_none();
}
#endif

#ifdef VXP_DUE_metafl
PyObject *vexlar_metafl(PyObject *self, PyObject *args)
{
    (void)self;
    const char *keyword = NULL;
    if (!PyArg_ParseTuple(args, "s", &keyword)) return NULL;
    metafl(keyword);
    g_imetfl = 1;
    return vxp_none();
}
#endif

#ifdef VXP_DUE_unit
// The stream itself cannot come from Python: 0 switches messages off, any
// other value sends them to standard output.
PyObject *vexlar_unit(PyObject *self, PyObject *args)
{
    (void)self;
    int stream = 0;
    if (!PyArg_ParseTuple(args, "i", &stream)) return NULL;
    unit(stream == 0 ? NULL : stdout);
    return vxp_none();
}
#endif

#ifdef VXP_DUE_getuni
// 6 while messages go to a stream that was set (unit with a stream, or the
// open error file), 0 otherwise.  The library keeps standard output as its
// default route (no stream), so after unit(6) only the message switch tells
// that a stream was set.  getuni itself checks the level and warns.
PyObject *vexlar_getuni(PyObject *self, PyObject *args)
{
    (void)self;
    if (!PyArg_ParseTuple(args, "")) return NULL;
    const bool set = getuni() != NULL || (getlev() >= 1 && vxl_message_stream_set());
    return Py_BuildValue("i", set ? 6 : 0);
}
#endif

#ifdef VXP_DUE_readfl
// (data, n): the n bytes read; (b"", n) for n 0 (end of file) and for a
// failure (n -1), whose buffer holds nothing.
PyObject *vexlar_readfl(PyObject *self, PyObject *args)
{
    (void)self;
    int nu = 0, nbyte = 0;
    if (!PyArg_ParseTuple(args, "ii", &nu, &nbyte)) return NULL;
    if (nbyte < 1) return vxp_bytes_count("", 0);
    unsigned char *buf = (unsigned char *)malloc((size_t)nbyte);
    if (buf == NULL) return vxp_no_memory("out of memory in readfl");
    PyThreadState *ts = vxp_release();
    int n = readfl(nu, buf, nbyte);
    vxp_reacquire(ts);
    if (n > nbyte) n = nbyte;
    PyObject *res = vxp_bytes_count((const char *)buf, n);
    free(buf);
    return res;
}
#endif

#ifdef VXP_DUE_intutf
// (text, n): the routine writes the UTF-8 text into a buffer of nmax bytes of
// the wrapper (the string argument belongs to the interpreter and is not
// used); the text comes back as byte data with the routine's count.
PyObject *vexlar_intutf(PyObject *self, PyObject *args)
{
    (void)self;
    PyObject *o_codes = NULL;
    int n = 0, nmax = 0;
    const char *unused = NULL;
    if (!PyArg_ParseTuple(args, "Oisi", &o_codes, &n, &unused, &nmax)) return NULL;
    if (n <= 0) return vxp_bytes_count("", 0);
    int *codes = int_array(&o_codes, n, "intutf", "codes");
    if (codes == NULL) return NULL;
    char *text = (char *)vxp_alloc(nmax > 0 ? nmax : 1, 1);
    if (text == NULL) {
        free(codes);
        return NULL;
    }
    int len = intutf(codes, n, text, nmax);
    if (len > 0 && len > nmax - 1) len = nmax - 1;
    PyObject *res = vxp_bytes_count(text, len);
    free(codes);
    free(text);
    return res;
}
#endif

#ifdef VXP_DUE_upstr
// The routine upper-cases in place; the script's string object is immutable
// and may be shared (interned names, literals), so the routine works on a
// copy, which comes back as a new string.
PyObject *vexlar_upstr(PyObject *self, PyObject *args)
{
    (void)self;
    const char *s = NULL;
    Py_ssize_t len = 0;
    if (!PyArg_ParseTuple(args, "s", &s)) return NULL;
    len = (Py_ssize_t)strlen(s);
    char *copy = (char *)vxp_alloc((long)len + 1, 1);
    if (copy == NULL) return NULL;
    memcpy(copy, s, (size_t)len + 1);
    upstr(copy);
    PyObject *res = vxp_text(copy, len);
    free(copy);
    return res;
}
#endif
