// Sequence converters: the script's sequences (flat or nested) become C
// arrays that the calling wrapper owns and frees, and the routines' output
// arrays are stored back into the script's lists.
//
// A wrapper converts all its sequences before it looks at any result, so a
// converter may be entered while an earlier one's exception is pending.  Each
// converter sets that exception aside while it works and puts it back when it
// succeeds; when it fails its own exception replaces it.  The exception the
// script sees is therefore the one of the last converter that failed.
#include "module.h"
#include "number_blocks.h"

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>


namespace {

// The exception pending when a converter starts.
class PendingError {
public:
    PendingError() { PyErr_Fetch(&type_, &value_, &trace_); }
    ~PendingError()
    {
        Py_XDECREF(type_);
        Py_XDECREF(value_);
        Py_XDECREF(trace_);
    }
    PendingError(const PendingError &) = delete;
    PendingError &operator=(const PendingError &) = delete;
    // The converter succeeded: the earlier exception stands again.
    void restore()
    {
        PyErr_Restore(type_, value_, trace_);
        type_ = value_ = trace_ = NULL;
    }

private:
    PyObject *type_, *value_, *trace_;
};

// NULL after setting the exception: the return of every failure path.
template <typename T> T *fail(PyObject *type, const char *message)
{
    PyErr_SetString(type, message);
    return NULL;
}

// The routine and the argument a conversion is for, named by the messages
// that tell the script what to change.
struct Who {
    const char *routine, *arg;
};

// numpy's module of masked arrays, when the script has loaded it (borrowed);
// without it no object can be a masked array.
PyObject *masked_module()
{
    return PyDict_GetItemString(PyImport_GetModuleDict(), "numpy.ma");
}

// True when obj is a masked array that hides an element (the masked
// constant that indexing gives for a hidden element included).  Its buffer
// and its items hold the hidden values, which would be drawn as if they
// were data.  Leaves no exception set.
bool hides_elements(PyObject *obj)
{
    PyObject *ma = masked_module();
    if (ma == NULL) return false;
    PyObject *cls = PyObject_GetAttrString(ma, "MaskedArray");
    const int is = cls != NULL ? PyObject_IsInstance(obj, cls) : 0;
    Py_XDECREF(cls);
    if (is <= 0) {
        PyErr_Clear();
        return false;
    }
    PyObject *any = PyObject_CallMethod(ma, (char *)"is_masked", (char *)"O", obj);
    // A mask that cannot be read counts as hiding something.
    const int hidden = any != NULL ? PyObject_IsTrue(any) : 1;
    Py_XDECREF(any);
    PyErr_Clear();
    return hidden != 0;
}

template <typename T> T *masked(const Who &who)
{
    PyErr_Format(PyExc_ValueError,
                 "%s: %s has masked elements; pass %s.filled(value) instead (numpy.nan where %s leaves NaN out)",
                 who.routine, who.arg, who.arg, who.routine);
    return NULL;
}

// "(a, b)" or "(a, b, c)" of n sizes.
void shape_text(char *out, size_t size, const Py_ssize_t *dims, int n)
{
    int at = snprintf(out, size, "(");
    for (int k = 0; k < n && at > 0 && (size_t)at < size; ++k)
        at += snprintf(out + at, size - at, "%s%zd", k > 0 ? ", " : "", dims[k]);
    if (at > 0 && (size_t)at < size) snprintf(out + at, size - at, ")");
}

// A 2-D or 3-D array whose shape is not the one that the counts give: its
// values would be read in another order than the routine means them.
template <typename T> T *wrong_shape(const Who &who, const Py_ssize_t *given, const Py_ssize_t *wanted, int n)
{
    char g[80], w[80];
    shape_text(g, sizeof g, given, n);
    shape_text(w, sizeof w, wanted, n);
    PyErr_Format(PyExc_ValueError, "%s: %s has the shape %s where the counts give %s", who.routine, who.arg, g, w);
    return NULL;
}

bool same_shape(const Py_ssize_t *given, const Py_ssize_t *wanted, int n)
{
    for (int k = 0; k < n; ++k)
        if (given[k] != wanted[k]) return false;
    return true;
}

// What differs between the element types: which numbers they take, the
// message for an item of another kind, and the exception for an item that
// cannot be fetched from a flat sequence.
template <typename T> struct Elem;

template <> struct Elem<double> {
    static constexpr const char *bad = "no floatingpoint element in sequence";
    static PyObject *fetch_error() { return PyExc_ValueError; }
    static bool read(PyObject *o, double *out)
    {
        if (PyFloat_Check(o)) {
            *out = PyFloat_AS_DOUBLE(o);
            return true;
        }
        long v;
        if (!vxp_as_long(o, &v)) return false;
        *out = (double)v;
        return true;
    }
};

template <> struct Elem<long> {
    static constexpr const char *bad = "no integer element in sequence";
    static PyObject *fetch_error() { return PyExc_MemoryError; }
    static bool read(PyObject *o, long *out) { return vxp_as_long(o, out) != 0; }
};

template <> struct Elem<int> {
    static constexpr const char *bad = "no integer element in sequence";
    static PyObject *fetch_error() { return PyExc_MemoryError; }
    // The low 32 bits of the integer.
    static bool read(PyObject *o, int *out)
    {
        long v;
        if (!vxp_as_long(o, &v)) return false;
        *out = (int)(uint32_t)(unsigned long)v;
        return true;
    }
};

// A zeroed block of count elements (at least one, so that a count of 0 is
// no failure); NULL for a negative or unaffordable count.
template <typename T> T *alloc_elems(int64_t count)
{
    if (count < 0 || (uint64_t)count > SIZE_MAX / sizeof(T)) return NULL;
    return (T *)calloc(count > 0 ? (size_t)count : 1, sizeof(T));
}

// A host size as the converters count: an int, never wrapped.
int clamp_size(Py_ssize_t n)
{
    return n > INT_MAX ? INT_MAX : (int)n;
}

// An item of no kind that T takes: the message for it (a hidden element of
// a masked row says so).
template <typename T> bool bad_item(PyObject *item, const Who &who)
{
    if (hides_elements(item))
        masked<T>(who);
    else
        PyErr_SetString(PyExc_ValueError, Elem<T>::bad);
    return false;
}

// Item i of seq stored into *out as an element of type T.  false with the
// exception set (fetch_type for an item that cannot be fetched).
template <typename T> bool take_item(PyObject *seq, Py_ssize_t i, PyObject *fetch_type, T *out, const Who &who)
{
    PyObject *item = PySequence_GetItem(seq, i);
    if (item == NULL) {
        PyErr_SetString(fetch_type, "sequence error");
        return false;
    }
    const bool ok = Elem<T>::read(item, out) || bad_item<T>(item, who);
    Py_DECREF(item);
    return ok;
}

// Vectors are walked as numbers: a 1-D block is what such a walk reads.
const int kVector[] = {1};

// The first n elements of obj when it is a block of numbers (number_blocks.h)
// of at least n elements: 1 when they were read, -1 (the exception set) when
// one of them is of no kind that T takes, 0 to walk obj's items instead.
template <typename T> int read_block(PyObject *obj, T *a, int n)
{
    VxpNumberBlock block(obj, kVector, 1);
    if (!block.usable() || block.count() < n) return 0;
    if (block.read(a, n)) return 1;
    PyErr_SetString(PyExc_ValueError, Elem<T>::bad);
    return -1;
}

template <typename T> T *seq_array(PyObject *obj, int n, const Who &who)
{
    PendingError pending;
    if (hides_elements(obj)) return masked<T>(who);
    const int len = getlength(obj);
    if (len < 0) return NULL;
    if (len < n) return fail<T>(PyExc_MemoryError, "out of range");
    T *a = alloc_elems<T>(n);
    if (a == NULL) return fail<T>(PyExc_MemoryError, "out of memory");
    if (const int got = n > 0 ? read_block(obj, a, n) : 0; got != 0) {
        if (got < 0) {
            free(a);
            return NULL;
        }
        pending.restore();
        return a;
    }
    for (int i = 0; i < n; ++i) {
        if (!take_item(obj, i, Elem<T>::fetch_error(), &a[i], who)) {
            free(a);
            return NULL;
        }
    }
    pending.restore();
    return a;
}

// Size of the outer sequence; -1 with the exception set.
Py_ssize_t outer_size(PyObject *obj)
{
    if (!PySequence_Check(obj)) {
        PyErr_SetString(PyExc_ValueError, "parameter is not a sequence");
        return -1;
    }
    const Py_ssize_t r = PySequence_Size(obj);
    if (r < 0) PyErr_SetString(PyExc_ValueError, "sequence has no length");
    return r;
}

bool rows_differ()
{
    PyErr_Clear();
    PyErr_SetString(PyExc_ValueError, "matrix rows have different lengths");
    return false;
}

// An outer item that is a single number: one element at a[k].  Among rows
// (nested) a number is a row of another length: its place in the matrix
// would be a guess.
template <typename T> bool store_single(PyObject *item, T *a, int64_t k, int64_t total, bool nested, const Who &who)
{
    if (nested) return rows_differ();
    // Never reached with a flat sequence, whose count is the block's: no
    // room, rather than a write past the block.
    if (k >= total) {
        PyErr_SetString(PyExc_MemoryError, "out of range");
        return false;
    }
    return Elem<T>::read(item, &a[k]) || bad_item<T>(item, who);
}

// One outer item of a matrix of rows of cols elements, stored from a[*k].
template <typename T>
bool store_row(PyObject *item, Py_ssize_t cols, T *a, int64_t *k, int64_t total, bool nested, const Who &who)
{
    if (!PySequence_Check(item)) return store_single(item, a, (*k)++, total, nested, who);
    if (PySequence_Size(item) != cols) return rows_differ();
    for (Py_ssize_t c = 0; c < cols; ++c)
        if (!take_item(item, c, PyExc_MemoryError, &a[(*k)++], who)) return false;
    return true;
}

// Every outer item of a matrix stored by store(item, &position), from
// position 0 on.  The block, or NULL with the exception set and the block
// freed.
template <typename T, typename Store> T *fill_outer(PyObject *obj, Py_ssize_t outer, T *a, Store store)
{
    int64_t k = 0;
    for (Py_ssize_t r = 0; r < outer; ++r) {
        PyObject *item = PySequence_GetItem(obj, r);
        const bool ok = item != NULL && store(item, &k);
        if (item == NULL) PyErr_SetString(PyExc_ValueError, "sequence error");
        Py_XDECREF(item);
        if (!ok) {
            free(a);
            return NULL;
        }
    }
    return a;
}

// A whole block of numbers as a matrix (or a 3-D array) of at least
// `needed` values: every element, as the walk would store it.  NULL with
// the walk's exception when it is too small, cannot be allocated or holds
// an element of no kind that T takes.
template <typename T> T *block_matrix(const VxpNumberBlock &block, int64_t needed, PendingError *pending)
{
    if (block.count() < needed) return fail<T>(PyExc_MemoryError, "out of range");
    T *a = alloc_elems<T>(block.count());
    if (a == NULL) return fail<T>(PyExc_MemoryError, "out of memory");
    if (!block.read(a, block.count())) {
        free(a);
        return fail<T>(PyExc_ValueError, Elem<T>::bad);
    }
    pending->restore();
    return a;
}

// Matrices are walked as rows of numbers, or numbers alone: a flat or a 2-D
// block is what such a walk reads.
const int kMatrix[] = {1, 2};
// 3-D arrays are walked as planes of rows of numbers, or numbers alone.
const int kCube[] = {1, 3};

// A matrix is taken flat (at least nx * ny numbers in storage order) or as
// nx rows of ny numbers: rows of another shape (a transposed grid) would
// put every value in the wrong place.
template <typename T> T *seq_matrix(PyObject *obj, int nx, int ny, const Who &who)
{
    PendingError pending;
    if (hides_elements(obj)) return masked<T>(who);
    const Py_ssize_t wanted[2] = {nx, ny};
    {
        VxpNumberBlock block(obj, kMatrix, 2);
        if (block.usable()) {
            const Py_ssize_t given[2] = {block.dim(0), block.ndim() == 2 ? block.dim(1) : 0};
            if (block.ndim() == 2 && !same_shape(given, wanted, 2)) return wrong_shape<T>(who, given, wanted, 2);
            return block_matrix<T>(block, (int64_t)nx * ny, &pending);
        }
    }
    const Py_ssize_t rows = outer_size(obj);
    if (rows < 0) return NULL;
    PyObject *first = PySequence_GetItem(obj, 0);
    if (first == NULL) return fail<T>(PyExc_ValueError, "sequence error");
    const bool nested = PySequence_Check(first) != 0;
    Py_ssize_t cols = 1;
    if (nested) cols = PySequence_Size(first);
    Py_DECREF(first);
    if (cols < 0) return fail<T>(PyExc_ValueError, "sequence has no length");

    const Py_ssize_t given[2] = {rows, cols};
    if (nested && !same_shape(given, wanted, 2)) return wrong_shape<T>(who, given, wanted, 2);
    const int64_t total = (int64_t)rows * cols;
    if (total < (int64_t)nx * ny) return fail<T>(PyExc_MemoryError, "out of range");
    T *a = alloc_elems<T>(total);
    if (a == NULL) return fail<T>(PyExc_MemoryError, "out of memory");
    a = fill_outer(obj, rows, a,
                   [&](PyObject *item, int64_t *k) { return store_row(item, cols, a, k, total, nested, who); });
    if (a != NULL) pending.restore();
    return a;
}

// A size product that does not fit 64 bits counts as too large.
bool mul3(int64_t a, int64_t b, int64_t c, int64_t *out)
{
    int64_t ab;
    return !__builtin_mul_overflow(a, b, &ab) && !__builtin_mul_overflow(ab, c, out);
}

// The two inner sizes of a 3-D array from its first item; false with the
// exception set.  The first item's first item must have a size: a sequence
// nested only two deep fails here.
bool inner_sizes(PyObject *first, Py_ssize_t *d2, Py_ssize_t *d3)
{
    *d2 = *d3 = 1;
    if (!PySequence_Check(first)) return true;
    *d2 = PySequence_Size(first);
    if (*d2 < 0) {
        PyErr_SetString(PyExc_ValueError, "sequence has no length");
        return false;
    }
    PyObject *corner = PySequence_GetItem(first, 0);
    if (corner == NULL) {
        PyErr_SetString(PyExc_ValueError, "sequence error");
        return false;
    }
    *d3 = PyObject_Size(corner);
    Py_DECREF(corner);
    if (*d3 < 0) {
        PyErr_SetString(PyExc_ValueError, "sequence has no length");
        return false;
    }
    return true;
}

// One outer item of a 3-D array: d2 rows of d3 numbers each.
bool store_plane(PyObject *item, Py_ssize_t d2, Py_ssize_t d3, double *a, int64_t *k, int64_t total, bool nested,
                 const Who &who)
{
    if (!PySequence_Check(item)) return store_single(item, a, (*k)++, total, nested, who);
    if (PySequence_Size(item) != d2) return rows_differ();
    for (Py_ssize_t j = 0; j < d2; ++j) {
        PyObject *row = PySequence_GetItem(item, j);
        if (row == NULL) {
            PyErr_SetString(PyExc_MemoryError, "sequence error");
            return false;
        }
        // A longer row would shift every value after it.
        bool ok = !PySequence_Check(row) || PySequence_Size(row) == d3 || rows_differ();
        for (Py_ssize_t l = 0; ok && l < d3; ++l) ok = take_item(row, l, PyExc_MemoryError, &a[(*k)++], who);
        Py_DECREF(row);
        if (!ok) return false;
    }
    return true;
}

template <typename T, typename Make> int copy_values(const T *values, PyObject *obj, int n, Make make)
{
    // An earlier write-back of the same call failed: its error stands.
    if (PyErr_Occurred()) return -1;
    if (n <= 0) return 0;
    // A sequence too short for the values (a nested result matrix, whose
    // rows the flat values would replace) is refused before any store, so
    // that the script's list is never left half written.
    const Py_ssize_t len = PySequence_Size(obj);
    if (len >= 0 && len < n) {
        PyErr_SetString(PyExc_IndexError, "output sequence shorter than the values to write back");
        return -1;
    }
    if (len < 0) PyErr_Clear();
    for (int i = 0; i < n; ++i) {
        PyObject *v = make(values[i]);
        if (v == NULL) return -1;
        const int rc = PySequence_SetItem(obj, i, v);
        Py_DECREF(v);
        // A tuple, or a list shorter than the count: the script learns it
        // from the host's error instead of finding its list half written.
        if (rc < 0) return -1;
    }
    return 0;
}

PyObject *new_int(int v)
{
#if VXP_PY3
    return PyLong_FromLong(v);
#else
    return PyInt_FromLong(v);
#endif
}

} // namespace

int getlength(PyObject *obj)
{
    if (!PySequence_Check(obj)) {
        PyErr_SetString(PyExc_ValueError, "parameter is not a sequence");
        return -1;
    }
    const Py_ssize_t n = PySequence_Size(obj);
    if (n < 0) {
        PyErr_SetString(PyExc_ValueError, "sequence has no length");
        return -1;
    }
    return clamp_size(n);
}

double *dbl_array(PyObject **obj, int n, const char *routine, const char *arg)
{
    return seq_array<double>(*obj, n, Who{routine, arg});
}
int *int_array(PyObject **obj, int n, const char *routine, const char *arg)
{
    return seq_array<int>(*obj, n, Who{routine, arg});
}
long *long_array(PyObject **obj, int n, const char *routine, const char *arg)
{
    return seq_array<long>(*obj, n, Who{routine, arg});
}
double *dbl_matrix(PyObject **obj, int nx, int ny, const char *routine, const char *arg)
{
    return seq_matrix<double>(*obj, nx, ny, Who{routine, arg});
}
int *int_matrix(PyObject **obj, int nx, int ny, const char *routine, const char *arg)
{
    return seq_matrix<int>(*obj, nx, ny, Who{routine, arg});
}

// Flat, or nx planes of ny rows of nz numbers.
double *dbl_matrix3(PyObject **obj, int nx, int ny, int nz, const char *routine, const char *arg)
{
    const Who who{routine, arg};
    PendingError pending;
    if (hides_elements(*obj)) return masked<double>(who);
    const Py_ssize_t wanted[3] = {nx, ny, nz};
    {
        VxpNumberBlock block(*obj, kCube, 2);
        int64_t needed;
        if (block.usable()) {
            const Py_ssize_t given[3] = {block.dim(0), block.ndim() == 3 ? block.dim(1) : 0,
                                         block.ndim() == 3 ? block.dim(2) : 0};
            if (block.ndim() == 3 && !same_shape(given, wanted, 3)) return wrong_shape<double>(who, given, wanted, 3);
            if (!mul3(nx, ny, nz, &needed)) return fail<double>(PyExc_MemoryError, "out of range");
            return block_matrix<double>(block, needed, &pending);
        }
    }
    const Py_ssize_t outer = outer_size(*obj);
    if (outer < 0) return NULL;
    PyObject *first = PySequence_GetItem(*obj, 0);
    if (first == NULL) return fail<double>(PyExc_ValueError, "sequence error");
    const bool nested = PySequence_Check(first) != 0;
    Py_ssize_t d2, d3;
    const bool sized = inner_sizes(first, &d2, &d3);
    Py_DECREF(first);
    if (!sized) return NULL;

    const Py_ssize_t given[3] = {outer, d2, d3};
    if (nested && !same_shape(given, wanted, 3)) return wrong_shape<double>(who, given, wanted, 3);
    int64_t total, needed;
    if (!mul3(outer, d2, d3, &total)) return fail<double>(PyExc_MemoryError, "out of memory");
    if (!mul3(nx, ny, nz, &needed) || total < needed) return fail<double>(PyExc_MemoryError, "out of range");
    double *a = alloc_elems<double>(total);
    if (a == NULL) return fail<double>(PyExc_MemoryError, "out of memory");
    a = fill_outer(*obj, outer, a,
                   [&](PyObject *item, int64_t *k) { return store_plane(item, d2, d3, a, k, total, nested, who); });
    if (a != NULL) pending.restore();
    return a;
}

int copy_intarray(const int *values, PyObject *obj, int n)
{
    return copy_values(values, obj, n, new_int);
}

int copy_dblarray(const double *values, PyObject *obj, int n)
{
    return copy_values(values, obj, n, PyFloat_FromDouble);
}
