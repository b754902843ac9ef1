// Real numbers read straight from a script's buffer (number_blocks.h).
#include "number_blocks.h"

#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <type_traits>

namespace {

// What one element of the buffer is.
enum Kind { kNone, kSigned, kUnsigned, kBool, kHalf, kFloat, kDouble, kLongDouble };

bool host_big_endian()
{
    const uint16_t probe = 1;
    unsigned char first;
    memcpy(&first, &probe, 1);
    return first == 0;
}

bool integer_size(Py_ssize_t size) { return size == 1 || size == 2 || size == 4 || size == 8; }

// The kind of the buffer's elements from its struct format (one element
// code, an optional byte order before it); kNone for every other format.
Kind element_kind(const char *format, Py_ssize_t itemsize, bool *swap)
{
    const char *f = format != NULL ? format : "B";
    char order = '@';
    if (*f != '\0' && strchr("@=<>!", *f) != NULL) order = *f++;
    if (f[0] == '\0' || f[1] != '\0') return kNone;
    const bool native = order == '@';
    const bool big = order == '>' || order == '!';
    *swap = (order == '<' || big) && big != host_big_endian();
    switch (f[0]) {
    case 'b': case 'h': case 'i': case 'l': case 'q':
        return integer_size(itemsize) ? kSigned : kNone;
    case 'B': case 'H': case 'I': case 'L': case 'Q':
        return integer_size(itemsize) ? kUnsigned : kNone;
    case 'n':
        return native && integer_size(itemsize) ? kSigned : kNone;
    case 'N':
        return native && integer_size(itemsize) ? kUnsigned : kNone;
    case '?':
        return itemsize == 1 ? kBool : kNone;
    case 'e':
        return itemsize == 2 ? kHalf : kNone;
    case 'f':
        return itemsize == 4 ? kFloat : kNone;
    case 'd':
        return itemsize == 8 ? kDouble : kNone;
    case 'g':
        return native && itemsize == (Py_ssize_t)sizeof(long double) ? kLongDouble : kNone;
    default:
        return kNone;
    }
}

// The bits of an element of size bytes (1, 2, 4 or 8), in host order.
uint64_t load_bits(const char *p, Py_ssize_t size, bool swap)
{
    switch (size) {
    case 1: {
        uint8_t v;
        memcpy(&v, p, 1);
        return v;
    }
    case 2: {
        uint16_t v;
        memcpy(&v, p, 2);
        return swap ? __builtin_bswap16(v) : v;
    }
    case 4: {
        uint32_t v;
        memcpy(&v, p, 4);
        return swap ? __builtin_bswap32(v) : v;
    }
    default: {
        uint64_t v;
        memcpy(&v, p, 8);
        return swap ? __builtin_bswap64(v) : v;
    }
    }
}

// An IEEE half-precision number, exactly.
double half_value(uint16_t h)
{
    const int sign = h >> 15, exponent = (h >> 10) & 0x1f, fraction = h & 0x3ff;
    double v;
    if (exponent == 0)
        v = ldexp((double)fraction, -24);
    else if (exponent == 31)
        v = fraction == 0 ? HUGE_VAL : NAN;
    else
        v = ldexp((double)(fraction | 0x400), exponent - 25);
    return sign ? -v : v;
}

// One element as the walk sees the same value: an integer (fits: within a
// C long) or a float.
struct Number {
    bool integer, fits;
    long i;
    double d;
};

Number element(const char *p, Kind kind, Py_ssize_t size, bool swap)
{
    Number n = {true, true, 0, 0.0};
    if (kind == kLongDouble) {
        long double v;
        memcpy(&v, p, sizeof v);
        n.integer = false;
        n.d = (double)v;
        return n;
    }
    const uint64_t bits = load_bits(p, size, swap);
    switch (kind) {
    case kSigned: {
        const int shift = 64 - 8 * (int)size;
        n.i = (long)((int64_t)(bits << shift) >> shift);
        break;
    }
    case kUnsigned:
        n.fits = bits <= (uint64_t)LONG_MAX;
        n.i = (long)bits;
        break;
    case kBool:
        n.i = bits != 0;
        break;
    case kHalf:
        n.integer = false;
        n.d = half_value((uint16_t)bits);
        break;
    case kFloat: {
        const uint32_t b32 = (uint32_t)bits;
        float v;
        memcpy(&v, &b32, 4);
        n.integer = false;
        n.d = v;
        break;
    }
    default:
        n.integer = false;
        memcpy(&n.d, &bits, 8);
        break;
    }
    return n;
}

// The element types' rules: which numbers they take, and how.
bool take(const Number &n, double *out)
{
    if (!n.integer) {
        *out = n.d;
        return true;
    }
    if (!n.fits) return false;
    *out = (double)n.i;
    return true;
}

bool take(const Number &n, long *out)
{
    if (!n.integer || !n.fits) return false;
    *out = n.i;
    return true;
}

bool take(const Number &n, int *out)
{
    long v;
    if (!take(n, &v)) return false;
    *out = (int)(uint32_t)(unsigned long)v;
    return true;
}

} // namespace

VxpNumberBlock::VxpNumberBlock(PyObject *obj, const int *accept, int naccept)
{
    // Text is a sequence of characters, which are no numbers, also where it
    // exports its bytes (a 2.7 str).
    if (PyBytes_Check(obj) || PyUnicode_Check(obj) || !PyObject_CheckBuffer(obj)) return;
    if (PyObject_GetBuffer(obj, &view_, PyBUF_STRIDES | PyBUF_FORMAT) != 0) {
        PyErr_Clear();
        return;
    }
    held_ = true;
    kind_ = element_kind(view_.format, view_.itemsize, &swap_);
    if (kind_ == kNone || view_.suboffsets != NULL || view_.shape == NULL || view_.strides == NULL ||
        view_.ndim > 3)
        return;
    bool dim = false;
    for (int k = 0; k < naccept; ++k) dim = dim || view_.ndim == accept[k];
    if (!dim) return;
    // An empty dimension leaves the walk to report what it finds.
    count_ = 1;
    for (int k = 0; k < view_.ndim; ++k) {
        if (view_.shape[k] < 1) return;
        count_ *= view_.shape[k];
    }
    usable_ = true;
}

VxpNumberBlock::~VxpNumberBlock()
{
    if (held_) PyBuffer_Release(&view_);
}

template <typename T> bool VxpNumberBlock::read_as(T *out, Py_ssize_t n) const
{
    // Native doubles in C order are copied at once.
    if constexpr (std::is_same_v<T, double>) {
        if (kind_ == kDouble && !swap_ && PyBuffer_IsContiguous(const_cast<Py_buffer *>(&view_), 'C')) {
            memcpy(out, view_.buf, (size_t)n * sizeof(double));
            return true;
        }
    }
    // Element k in C order: the index of each dimension, last fastest.
    Py_ssize_t index[3] = {0, 0, 0};
    const int last = view_.ndim - 1;
    for (Py_ssize_t k = 0; k < n; ++k) {
        const char *p = (const char *)view_.buf;
        for (int d = 0; d <= last; ++d) p += index[d] * view_.strides[d];
        if (!take(element(p, (Kind)kind_, view_.itemsize, swap_), &out[k])) return false;
        for (int d = last; d >= 0 && ++index[d] == view_.shape[d]; --d)
            if (d > 0) index[d] = 0;
    }
    return true;
}

bool VxpNumberBlock::read(double *out, Py_ssize_t n) const { return read_as(out, n); }
bool VxpNumberBlock::read(int *out, Py_ssize_t n) const { return read_as(out, n); }
bool VxpNumberBlock::read(long *out, Py_ssize_t n) const { return read_as(out, n); }
