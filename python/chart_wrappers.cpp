// Hand-written wrappers of chart routines: the legend functions and piegrf,
// which work on a legend buffer of the module (clegbf) in place of the
// script's string, since a Python string is immutable and may be shared;
// getlab, whose results stay in buffers of the module between calls; and
// splmod and spline, which keep the spline lists sized.
//
// A wrapper is compiled when the generated wrappers declare it, that is when
// the library builds its routine (python_due.h).
#include "module.h"
#include "python_due.h"

#include <vexlar.h>

#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The legend buffer: made by legini, replaced by each later legini, never
// freed otherwise.  Read and written with the interpreter lock held.
[[maybe_unused]] char *clegbf = NULL;
[[maybe_unused]] int64_t clegbf_size = 0;
[[maybe_unused]] int ilegop = 0;

// The buffer for a legend routine: the module's one, when it holds the
// layout that the calling thread's library uses.  A legini that the library
// refused leaves the library with the layout of the one before, which may
// need more than the buffer made since; the routine then gets no buffer and
// refuses the call with its warning rather than write past the end.
[[maybe_unused]] char *legend_buffer(void)
{
    if (clegbf == NULL || vxl_legend_bytes() > clegbf_size) return NULL;
    return clegbf;
}

// The label types of the last getlab call (empty before the first): a
// call that the library refuses returns them again.
[[maybe_unused]] char getlab_x[9] = "", getlab_y[9] = "", getlab_z[9] = "";

} // namespace

#ifdef VXP_DUE_getlab
PyObject *vexlar_getlab(PyObject *self, PyObject *args)
{
    (void)self;
    if (!PyArg_ParseTuple(args, "")) return NULL;
    getlab(getlab_x, getlab_y, getlab_z);
    return Py_BuildValue("sss", getlab_x, getlab_y, getlab_z);
}
#endif

#ifdef VXP_DUE_legini
// The string argument is never read: each call makes a new buffer of nlin
// lines of nmax blanks and a NUL, the old one (and its lines) released.
PyObject *vexlar_legini(PyObject *self, PyObject *args)
{
    (void)self;
    const char *unused = NULL;
    int nlin = 0, nmax = 0;
    if (!PyArg_ParseTuple(args, "sii", &unused, &nlin, &nmax)) return NULL;
    if (ilegop == 1) {
        free(clegbf);
        clegbf = NULL;
        clegbf_size = 0;
    }
    // Counted in 64 bits: a negative product, or one the library's int
    // sizes cannot hold, is no buffer.
    const int64_t blanks = (int64_t)nlin * nmax;
    char *buf = blanks >= 0 && blanks < INT_MAX ? (char *)malloc((size_t)blanks + 1) : NULL;
    if (buf == NULL) return vxp_no_memory("out of memory in legini");
    memset(buf, ' ', (size_t)blanks);
    buf[blanks] = '\0';
    clegbf = buf;
    clegbf_size = blanks + 1;
    ilegop = 1;
    legini(clegbf, nlin, nmax);
    return vxp_none();
}
#endif

#ifdef VXP_DUE_leglin
PyObject *vexlar_leglin(PyObject *self, PyObject *args)
{
    (void)self;
    const char *unused = NULL, *text = NULL;
    int ilin = 0;
    if (!PyArg_ParseTuple(args, "ssi", &unused, &text, &ilin)) return NULL;
    leglin(legend_buffer(), text, ilin);
    return vxp_none();
}
#endif

#ifdef VXP_DUE_nxlegn
PyObject *vexlar_nxlegn(PyObject *self, PyObject *args)
{
    (void)self;
    const char *unused = NULL;
    if (!PyArg_ParseTuple(args, "s", &unused)) return NULL;
    return Py_BuildValue("i", nxlegn(legend_buffer()));
}
#endif

#ifdef VXP_DUE_nylegn
PyObject *vexlar_nylegn(PyObject *self, PyObject *args)
{
    (void)self;
    const char *unused = NULL;
    if (!PyArg_ParseTuple(args, "s", &unused)) return NULL;
    return Py_BuildValue("i", nylegn(legend_buffer()));
}
#endif

#ifdef VXP_DUE_legend
PyObject *vexlar_legend(PyObject *self, PyObject *args)
{
    (void)self;
    const char *unused = NULL;
    int nxpos = 0;
    if (!PyArg_ParseTuple(args, "si", &unused, &nxpos)) return NULL;
    legend(legend_buffer(), nxpos);
    return vxp_none();
}
#endif

#ifdef VXP_DUE_piegrf
// The label lines come from the module's legend buffer; without one that
// holds the library's layout the segments get no text lines.
PyObject *vexlar_piegrf(PyObject *self, PyObject *args)
{
    (void)self;
    const char *unused = NULL;
    int nlin = 0, n = 0;
    PyObject *o_x = NULL;
    if (!PyArg_ParseTuple(args, "siOi", &unused, &nlin, &o_x, &n)) return NULL;
    if (n <= 0) return vxp_none();
    double *x = dbl_array(&o_x, n, "piegrf", "x");
    if (x == NULL) return NULL;
    char *buf = nlin != 0 ? legend_buffer() : NULL;
    piegrf(buf != NULL ? buf : " ", buf != NULL ? nlin : 0, x, n);
    free(x);
    return vxp_none();
}
#endif

#ifdef VXP_DUE_splmod
PyObject *vexlar_splmod(PyObject *self, PyObject *args)
{
    (void)self;
    int order = 0, npts = 0;
    if (!PyArg_ParseTuple(args, "ii", &order, &npts)) return NULL;
    splmod(order, npts);
    if (order >= 2 && order <= 10 && npts >= 5 && npts <= 30000) nspline = npts;
    return vxp_none();
}
#endif

#ifdef VXP_DUE_spline
// The routine delivers the calling thread's spline count plus one points
// (that count may differ from the mirror after a refused splmod, or when
// another thread or C code set it), and the output lists must hold that
// many items before anything is called. The work arrays have room for the
// larger of the mirror's count and the library's own, so the routine never
// writes past them.
PyObject *vexlar_spline(PyObject *self, PyObject *args)
{
    (void)self;
    PyObject *o_x = NULL, *o_y = NULL, *o_xray = NULL, *o_yray = NULL;
    int n = 0, npt = 0;
    if (!PyArg_ParseTuple(args, "OOiOO", &o_x, &o_y, &n, &o_xray, &o_yray)) return NULL;
    if (n <= 0) return Py_BuildValue("i", 0);
    const int delivered = vxl_spline_points() + 1;
    const int count = nspline > vxl_spline_points() ? nspline : vxl_spline_points();
    double *x = dbl_array(&o_x, n, "spline", "x");
    double *y = dbl_array(&o_y, n, "spline", "y");
    double *given_x = dbl_array(&o_xray, delivered, "spline", "xray");
    double *given_y = dbl_array(&o_yray, delivered, "spline", "yray");
    double *xray = (double *)vxp_alloc((long)count + 1, sizeof(double));
    double *yray = (double *)vxp_alloc((long)count + 1, sizeof(double));
    PyObject *res = NULL;
    if (x && y && given_x && given_y && xray && yray) {
        spline(x, y, n, xray, yray, &npt);
        if (npt < 0 || npt > count + 1) npt = 0;
        copy_dblarray(xray, o_xray, npt);
        copy_dblarray(yray, o_yray, npt);
        res = PyErr_Occurred() ? NULL : Py_BuildValue("i", npt);
    }
    free(x);
    free(y);
    free(given_x);
    free(given_y);
    free(xray);
    free(yray);
    return res;
}
#endif
