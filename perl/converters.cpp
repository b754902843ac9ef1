// Array converters: native copies of Perl arrays (flat, or nested for
// matrices and 3D arrays) and native results stored into Perl arrays.
//
// Matrices are flat in row-major order with the first index outermost:
// element (i, j) at i*ny + j, (i, j, k) at (i*ny + j)*nz + k.  A Perl
// matrix is either that flat list or nx references to rows of ny numbers
// (nested three deep for a 3D array).
#include "perl/glue.h"

#include <cstdint>

namespace {

// Elements of av (its highest index plus one; FETCHSIZE for a tied array).
long elements(AV *av)
{
    return static_cast<long>(av_len(av)) + 1;
}

// Element i, or NULL for an element that does not exist (a hole of a
// sparse array, or beyond the end).  Nothing is created.
SV *element(AV *av, long i)
{
    SV **e = av_fetch(av, i, 0);
    return e != nullptr ? *e : nullptr;
}

// A missing element counts as 0, like undef but without the warning.
double to_double(SV *sv) { return sv != nullptr ? SvNV(sv) : 0.0; }
// An int element keeps the low 32 bits of its integer (2**32 + 5 is 5).
int to_int(SV *sv) { return sv != nullptr ? static_cast<int>(static_cast<uint32_t>(SvIV(sv))) : 0; }
long to_long(SV *sv) { return sv != nullptr ? static_cast<long>(SvIV(sv)) : 0; }

// The array that element i of av refers to, or NULL when it is missing or
// not an array reference.
AV *row(AV *av, long i)
{
    SV *sv = element(av, i);
    if (sv == nullptr)
        return nullptr;
    SvGETMAGIC(sv);
    if (!SvROK(sv) || SvTYPE(SvRV(sv)) != SVt_PVAV)
        return nullptr;
    return reinterpret_cast<AV *>(SvRV(sv));
}

// Counts come from scripts: a negative one is refused before anything is
// allocated, and products are formed without overflow.
long product(long a, long b)
{
    if (a < 0 || b < 0)
        croak("Vexlar: negative count %ld", a < 0 ? a : b);
    if (a != 0 && b > INT64_MAX / a)
        croak("Vexlar: %ld x %ld elements do not fit in memory", a, b);
    return a * b;
}

template <typename T, T (*conv)(SV *)>
T *flat_copy(AV *av, int n)
{
    if (n >= 0 && elements(av) < n)
        return nullptr;
    T *copy = static_cast<T *>(vxl_pl_alloc(n, sizeof(T)));
    for (int i = 0; i < n; ++i)
        copy[i] = conv(element(av, i));
    return copy;
}

// Copy depth levels of nesting below av into out, dims[0] x dims[1] ...;
// false when an element on the way is not an array reference or a row is
// shorter than its dimension (the routine is then skipped, as for a short
// flat array).
template <typename T, T (*conv)(SV *)>
bool nested_copy(AV *av, const long *dims, int depth, T *&out)
{
    if (depth == 1) {
        if (elements(av) < dims[0])
            return false;
        for (long k = 0; k < dims[0]; ++k)
            *out++ = conv(element(av, k));
        return true;
    }
    for (long i = 0; i < dims[0]; ++i) {
        AV *sub = row(av, i);
        if (sub == nullptr || !nested_copy<T, conv>(sub, dims + 1, depth - 1, out))
            return false;
    }
    return true;
}

template <typename T, T (*conv)(SV *)>
T *matrix_copy(AV *av, const long *dims, int depth)
{
    long total = 1;
    for (int d = 0; d < depth; ++d)
        total = product(total, dims[d]);
    T *copy = static_cast<T *>(vxl_pl_alloc(total, sizeof(T)));
    if (elements(av) >= total) {
        for (long p = 0; p < total; ++p)
            copy[p] = conv(element(av, p));
        return copy;
    }
    T *out = copy;
    if (!nested_copy<T, conv>(av, dims, depth, out)) {
        vxl_pl_free(copy);
        return nullptr;
    }
    return copy;
}

void store(AV *av, long i, SV *value)
{
    // A tied array keeps no reference: the value carries element magic
    // whose set-magic calls STORE (which may die), and is ours to release.
    if (av_store(av, i, value) == nullptr)
        sv_2mortal(value);
    if (SvSMAGICAL(value))
        mg_set(value);
}

SV *new_value(double v) { return newSVnv(v); }
SV *new_value(int v) { return newSViv(v); }
SV *new_value(unsigned char v) { return newSViv(v); }

template <typename T>
void flat_store(const T *values, AV *av, long n)
{
    if (n <= 0)
        return;
    av_extend(av, n - 1);
    for (long i = 0; i < n; ++i)
        store(av, i, new_value(values[i]));
}

// nx rows of the nested form: every one of the nx elements must refer to
// an array; otherwise (a flat list of nx numbers, the natural form when ny
// is 1) the matrix is stored flat.
template <typename T>
void matrix_store(const T *values, AV *av, int nx, int ny)
{
    if (nx <= 0 || ny <= 0)
        return;
    bool nested = elements(av) == nx;
    for (long i = 0; nested && i < nx; ++i)
        nested = row(av, i) != nullptr;
    if (!nested) {
        flat_store(values, av, product(nx, ny));
        return;
    }
    for (long i = 0; i < nx; ++i)
        flat_store(values + i * ny, row(av, i), ny);
}

} // namespace

double *arraytofloat(AV *av, int n) { return flat_copy<double, to_double>(av, n); }
int *arraytoint(AV *av, int n) { return flat_copy<int, to_int>(av, n); }
long *arraytolong(AV *av, int n) { return flat_copy<long, to_long>(av, n); }

double *matrixtofloat(AV *av, int nx, int ny)
{
    const long dims[] = {nx, ny};
    return matrix_copy<double, to_double>(av, dims, 2);
}

int *matrixtoint(AV *av, int nx, int ny)
{
    const long dims[] = {nx, ny};
    return matrix_copy<int, to_int>(av, dims, 2);
}

double *matrix3tofloat(AV *av, int nx, int ny, int nz)
{
    const long dims[] = {nx, ny, nz};
    return matrix_copy<double, to_double>(av, dims, 3);
}

void floattoarray(const double *values, AV *av, int n) { flat_store(values, av, n); }
void inttoarray(const int *values, AV *av, int n) { flat_store(values, av, n); }
void bytetoarray(const unsigned char *values, AV *av, int n) { flat_store(values, av, n); }
void floattomatrix(const double *values, AV *av, int nx, int ny) { matrix_store(values, av, nx, ny); }
void inttomatrix(const int *values, AV *av, int nx, int ny) { matrix_store(values, av, nx, ny); }
