// Hand-written wrappers of output routines: those that hand back byte data
// that the routine writes into a buffer of the wrapper (a PNG or PDF file
// image, FITS data, pixels), that take pixel data from a byte string, and
// imgmod, which keeps the pixel-mode mirror.
//
// A wrapper is compiled when the generated wrappers declare it, that is when
// the library builds its routine (python_due.h).
#include "module.h"
#include "python_due.h"

#include <vexlar.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace {

// (bytes, n) of a routine that copies a file image of the library into a
// buffer of nmax bytes and returns its length: nmax 0 asks for the size
// (no buffer), a negative nmax calls nothing.  Byte data comes back as bytes
// on every path, also when the routine refuses (n 0, or a negative code).
template <typename Byte>
[[maybe_unused]] PyObject *file_image(PyObject *args, int (*routine)(Byte *, int), const char *no_memory)
{
    int nmax = 0;
    if (!PyArg_ParseTuple(args, "i", &nmax)) return NULL;
    if (nmax < 0) return vxp_bytes_count("", 0);
    Byte *buf = NULL;
    if (nmax > 0) {
        buf = (Byte *)malloc((size_t)nmax);
        if (buf == NULL) return vxp_no_memory(no_memory);
    }
    PyThreadState *ts = vxp_release();
    int n = routine(buf, nmax);
    vxp_reacquire(ts);
    PyObject *res;
    if (buf == NULL) {
        // The size the image needs: no bytes with it.
        res = Py_BuildValue(VXP_BYTES_UNIT "i", "", (Py_ssize_t)0, n);
    } else {
        res = vxp_bytes_count((const char *)buf, n > nmax ? nmax : n);
        free(buf);
    }
    return res;
}

} // namespace

#ifdef VXP_DUE_rbfpng
PyObject *vexlar_rbfpng(PyObject *self, PyObject *args)
{
    (void)self;
    return file_image(args, rbfpng, "out of memory in rbfpng");
}
#endif

#ifdef VXP_DUE_pdfbuf
PyObject *vexlar_pdfbuf(PyObject *self, PyObject *args)
{
    (void)self;
    return file_image(args, pdfbuf, "out of memory in pdfbuf");
}
#endif

#ifdef VXP_DUE_fitsimg
PyObject *vexlar_fitsimg(PyObject *self, PyObject *args)
{
    (void)self;
    return file_image(args, fitsimg, "out of memory in fitsimg");
}
#endif

#ifdef VXP_DUE_imgmod
// The pixel-mode mirror follows the keyword as the routine reads it: its
// first three characters, upper-cased.  Row-order keywords and those the
// routine refuses leave it.
PyObject *vexlar_imgmod(PyObject *self, PyObject *args)
{
    (void)self;
    const char *keyword = NULL;
    if (!PyArg_ParseTuple(args, "s", &keyword)) return NULL;
    imgmod(keyword);
    char k[4] = {0, 0, 0, 0};
    for (int i = 0; i < 3 && keyword[i] != '\0'; ++i)
        k[i] = (keyword[i] >= 'a' && keyword[i] <= 'z') ? (char)(keyword[i] - 'a' + 'A') : keyword[i];
    if (strcmp(k, "RGB") == 0) imgop = 1;
    if (strcmp(k, "IND") == 0) imgop = 0;
    return vxp_none();
}
#endif

namespace {

// Bytes of `pixels` pixels in the mirrored pixel mode (3 a pixel while imgop
// is 1), and the bytes the routine may touch: the library's own pixel mode
// of the calling thread decides that, and with thread states of their own
// it can differ from the one process-wide mirror.
[[maybe_unused]] bool pixel_sizes(int64_t pixels, Py_ssize_t *mirrored, Py_ssize_t *touched)
{
    const int64_t m = pixels * (imgop == 1 ? 3 : 1);
    const int64_t t = pixels * (imgop == 1 || vxl_pixel_bytes() == 3 ? 3 : 1);
    if (t > (int64_t)PY_SSIZE_T_MAX) return false;
    *mirrored = (Py_ssize_t)m;
    *touched = (Py_ssize_t)t;
    return true;
}

// The pixels the routine reads into a zeroed buffer (so that a call the
// routine refuses gives zeros), returned as bytes in the mirrored mode.
template <typename Read>
[[maybe_unused]] PyObject *read_pixels(int64_t pixels, const char *no_memory, Read read)
{
    Py_ssize_t size = 0, room = 0;
    unsigned char *buf = NULL;
    if (pixel_sizes(pixels, &size, &room)) buf = (unsigned char *)calloc((size_t)room, 1);
    if (buf == NULL) return vxp_no_memory(no_memory);
    read(buf);
    PyObject *res = Py_BuildValue(VXP_BYTES_UNIT, (const char *)buf, size);
    free(buf);
    return res;
}

// Pixel data given for `pixels` pixels: true when it holds every byte the
// routine reads, else false with ValueError set.
[[maybe_unused]] bool enough_pixels(Py_ssize_t len, int64_t pixels)
{
    Py_ssize_t size = 0, room = 0;
    if (pixel_sizes(pixels, &size, &room) && len >= room) return true;
    PyErr_SetString(PyExc_ValueError, "pixel data shorter than the pixels to write");
    return false;
}

} // namespace

#ifdef VXP_DUE_rpxrow
// The n pixels as bytes; b"" for n < 1, without a call.
PyObject *vexlar_rpxrow(PyObject *self, PyObject *args)
{
    (void)self;
    int ix = 0, iy = 0, n = 0;
    if (!PyArg_ParseTuple(args, "iii", &ix, &iy, &n)) return NULL;
    if (n <= 0) return Py_BuildValue(VXP_BYTES_UNIT, "", (Py_ssize_t)0);
    return read_pixels(n, "out of memory in rpxrow", [&](unsigned char *buf) { rpxrow(buf, ix, iy, n); });
}
#endif

#ifdef VXP_DUE_rpixls
// The nw x nh pixels as bytes; b"" when either is below 1, without a call.
PyObject *vexlar_rpixls(PyObject *self, PyObject *args)
{
    (void)self;
    int ix = 0, iy = 0, nw = 0, nh = 0;
    if (!PyArg_ParseTuple(args, "iiii", &ix, &iy, &nw, &nh)) return NULL;
    if (nw <= 0 || nh <= 0) return Py_BuildValue(VXP_BYTES_UNIT, "", (Py_ssize_t)0);
    return read_pixels((int64_t)nw * nh, "out of memory in rpixls",
                       [&](unsigned char *buf) { rpixls(buf, ix, iy, nw, nh); });
}
#endif

#ifdef VXP_DUE_wpxrow
// The routine reads n pixels from the data: data too short for them is
// refused before the call rather than read past its end.
PyObject *vexlar_wpxrow(PyObject *self, PyObject *args)
{
    (void)self;
    const char *data = NULL;
    Py_ssize_t len = 0;
    int ix = 0, iy = 0, n = 0;
    if (!PyArg_ParseTuple(args, "s#iii", &data, &len, &ix, &iy, &n)) return NULL;
    if (n <= 0) return vxp_none();
    if (!enough_pixels(len, n)) return NULL;
    wpxrow((const unsigned char *)data, ix, iy, n);
    return vxp_none();
}
#endif

#ifdef VXP_DUE_wpixls
PyObject *vexlar_wpixls(PyObject *self, PyObject *args)
{
    (void)self;
    const char *data = NULL;
    Py_ssize_t len = 0;
    int ix = 0, iy = 0, nw = 0, nh = 0;
    if (!PyArg_ParseTuple(args, "s#iiii", &data, &len, &ix, &iy, &nw, &nh)) return NULL;
    if (nw <= 0 || nh <= 0) return vxp_none();
    if (!enough_pixels(len, (int64_t)nw * nh)) return NULL;
    wpixls((const unsigned char *)data, ix, iy, nw, nh);
    return vxp_none();
}
#endif

#ifdef VXP_DUE_ldimg
namespace {

// SystemError for a picture that ldimg does not give, after the routine's
// own message: its reason as far as the call shows it. given: the count of
// the library's warnings before the call, so that a "Not enough memory"
// of this call (a picture too large for the readers, or for the memory)
// is named as such. Layouts 4 and 5 are only those of five-sample TIFF
// files.
PyObject *ldimg_refused(const char *file, int nc, bool sized, int given)
{
    if (vxl_short_of_memory_since(given)) return vxp_system_error("ldimg: not enough memory for '%s'", file);
    if (!sized && (nc < -1 || nc > 5)) return vxp_system_error("ldimg: nc %d is out of range", nc);
    if (!sized && nc > 3)
        return vxp_system_error("ldimg: '%s' cannot be read, or nc %d is out of range for it", file, nc);
    if (!sized) return vxp_system_error("ldimg: '%s' cannot be read", file);
    return vxp_system_error("ldimg: the pixels of '%s' cannot be read", file);
}

} // namespace

// ldimg(file, nc): the routine's size query for the layout asked, then the
// pixels of that size: for layout -1 the bytes of the elements filled, two
// an element (the image's bytes, then a zero filler when their count is
// odd), else a list of the values. A refusal (the routine's message printed
// once, by the query or by the reading) raises SystemError: an empty
// answer would pass for a picture without pixels.
PyObject *vexlar_ldimg(PyObject *self, PyObject *args)
{
    (void)self;
    const char *file = NULL;
    int nc = 0;
    if (!PyArg_ParseTuple(args, "si", &file, &nc)) return NULL;
    const int given = vxl_warnings_given();
    const int n = ldimg(file, NULL, 0, nc);
    if (n <= 0) return ldimg_refused(file, nc, false, given);
    short *buf = (short *)calloc((size_t)n, sizeof(short));
    if (buf == NULL) return vxp_no_memory("out of memory in ldimg");
    const int got = ldimg(file, buf, n, nc);
    if (got <= 0) {
        free(buf);
        return ldimg_refused(file, nc, true, given);
    }
    PyObject *res;
    if (nc == -1) {
        res = Py_BuildValue(VXP_BYTES_UNIT, (const char *)buf, 2 * (Py_ssize_t)got);
    } else {
        res = PyList_New(got);
        for (int i = 0; res != NULL && i < got; ++i) {
            // The elements are unsigned 16-bit values.
            const long value = (unsigned short)buf[i];
#if VXP_PY3
            PyObject *v = PyLong_FromLong(value);
#else
            PyObject *v = PyInt_FromLong(value);
#endif
            if (v == NULL) {
                Py_DECREF(res);
                res = NULL;
                break;
            }
            PyList_SET_ITEM(res, i, v);
        }
    }
    free(buf);
    return res;
}
#endif
