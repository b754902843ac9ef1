// Loops over a line's coordinates, two at a time where SSE2 is there. The
// vector instructions chosen keep the scalar results bit for bit: MAXPD and
// MINPD return their second operand when one is NaN, which is what the
// comparisons of the scalar loops do with the operands in that order.
#include "kernel/point_loops.h"

#include "kernel/numeric.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

bool vx_points_in_box(const double *x, const double *y, int n, double x1, double x2, double y1, double y2)
{
    int i = 0;
    bool inside = true;
#if defined(__SSE2__)
    const __m128d lx = _mm_set1_pd(x1), hx = _mm_set1_pd(x2), ly = _mm_set1_pd(y1), hy = _mm_set1_pd(y2);
    // Starts with every bit set and is only ever ANDed, so one point outside clears its lane for
    // good. With n below 2 it stays full and the scalar loop decides alone.
    __m128d in = _mm_castsi128_pd(_mm_set1_epi32(-1));
    for (; i + 2 <= n; i += 2) {
        const __m128d px = _mm_loadu_pd(x + i), py = _mm_loadu_pd(y + i);
        // These comparisons are false for a NaN, which puts such a point outside without a test of
        // its own.
        const __m128d on_x = _mm_and_pd(_mm_cmpge_pd(px, lx), _mm_cmple_pd(px, hx));
        const __m128d on_y = _mm_and_pd(_mm_cmpge_pd(py, ly), _mm_cmple_pd(py, hy));
        in = _mm_and_pd(in, _mm_and_pd(on_x, on_y));
    }
    inside = _mm_movemask_pd(in) == 3;
#endif
    // Takes the odd last point, or all points without SSE2. With n = 0 the answer is true.
    for (; i < n; ++i) inside = inside && x[i] >= x1 && x[i] <= x2 && y[i] >= y1 && y[i] <= y2;
    return inside;
}

void vx_scale_values(const double *v, int n, double o, double k, double c, double limit, double *out)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128d vo = _mm_set1_pd(o), vk = _mm_set1_pd(k), vc = _mm_set1_pd(c);
    const __m128d low = _mm_set1_pd(-limit), high = _mm_set1_pd(limit);
    for (; i + 2 <= n; i += 2) {
        __m128d w = _mm_add_pd(vc, _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(v + i), vo), vk));
        // The limit has to be the first operand: a NaN in w is then the second and passes through,
        // while the swapped order would turn it into -limit.
        w = _mm_max_pd(low, w);   // w < -limit ? -limit : w
        w = _mm_min_pd(high, w);  // w > limit ? limit : w
        _mm_storeu_pd(out + i, w);
    }
#endif
    for (; i < n; ++i) {
        const double w = c + (v[i] - o) * k;
        const double a = w < -limit ? -limit : w;
        out[i] = a > limit ? limit : a;
    }
}

void vx_round_values(const double *v, int n, int *out)
{
    int i = 0;
#if defined(__SSE2__)
    // sat_int's steps: NaN to 0, then held to the int range, truncated.
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d low = _mm_set1_pd(-2147483648.0), high = _mm_set1_pd(2147483647.0);
    for (; i + 2 <= n; i += 2) {
        __m128d a = _mm_add_pd(_mm_loadu_pd(v + i), half);
        // The ordered comparison gives an all-zero mask for a NaN, so the AND leaves 0.0 in that
        // lane.
        a = _mm_and_pd(a, _mm_cmpord_pd(a, a));
        // Without this clamp a value such as 3e9 would convert to the smallest int instead of the
        // largest.
        a = _mm_min_pd(high, _mm_max_pd(low, a));
        // Stores just the low 64 bits, the two ints. Conversion truncates towards zero: 2.5
        // becomes 3.0 and gives 3, -2.7 becomes -2.2 and gives -2.
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), _mm_cvttpd_epi32(a));
    }
#endif
    for (; i < n; ++i) out[i] = sat_int(v[i] + 0.5);
}

namespace {

// Expects a[e] to equal c already; e moves on only while the next value matches, so a lone point
// returns its own index.
template <class T> int run_end_from(const T *a, int e, int n, T c)
{
    while (e + 1 < n && a[e + 1] == c) ++e;
    return e;
}

// The first index of value in a[first..], which holds it.
template <class T> int first_index(const T *a, int first, T value)
{
    while (a[first] != value) ++first;
    return first;
}

// Finds the two values first and looks up their indices afterwards, so equal extremes resolve to
// the earliest position.
template <class T> void run_extremes(const T *a, int first, int last, int *lo, int *hi)
{
    T low = a[first], high = a[first];
    for (int i = first + 1; i <= last; ++i) {
        low = a[i] < low ? a[i] : low;
        high = a[i] > high ? a[i] : high;
    }
    *lo = first_index(a, first, low);
    *hi = first_index(a, first, high);
}

} // namespace

// The 64-bit overloads use the scalar loops in either build.
int vx_run_end(const int64_t *a, int s, int n) { return run_end_from(a, s, n, a[s]); }

void vx_run_extremes(const int64_t *a, int first, int last, int *lo, int *hi) { run_extremes(a, first, last, lo, hi); }

#if defined(__SSE2__)

namespace {

// An unaligned load, so a block may begin at any index.
__m128i load4(const int32_t *a) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(a)); }

// Lanes of four int32 comparisons as four bits.
int lane_bits(__m128i m) { return _mm_movemask_ps(_mm_castsi128_ps(m)); }

// The first index from first whose value is value, four at a time.
int first_index4(const int32_t *a, int first, int last, int32_t value)
{
    const __m128i v = _mm_set1_epi32(value);
    // Whole blocks only, so nothing past last is read; the remainder goes to first_index, which
    // has no bound and relies on the value being there.
    for (; first + 3 <= last; first += 4) {
        const int bits = lane_bits(_mm_cmpeq_epi32(load4(a + first), v));
        if (bits != 0) return first + __builtin_ctz(static_cast<unsigned>(bits));
    }
    return first_index(a, first, value);
}

} // namespace

int vx_first_standing(const int32_t *u, const int32_t *v, int from, int n)
{
    int i = from;
    for (; i + 4 <= n; i += 4) {
        // Loading the same array one element back compares four points with their predecessors at
        // once. This reads u[i - 1], hence from must be at least 1.
        const __m128i same_u = _mm_cmpeq_epi32(load4(u + i), load4(u + i - 1));
        const __m128i same_v = _mm_cmpeq_epi32(load4(v + i), load4(v + i - 1));
        const int bits = lane_bits(_mm_and_si128(same_u, same_v));
        // The lowest set bit is the earliest point: with i = 5 and bits 0100 the result is 7.
        if (bits != 0) return i + __builtin_ctz(static_cast<unsigned>(bits));
    }
    for (; i < n; ++i)
        if (u[i] == u[i - 1] && v[i] == v[i - 1]) return i;
    return n;
}

int vx_run_end(const int32_t *a, int s, int n)
{
    const int32_t c = a[s];
    const __m128i v = _mm_set1_epi32(c);
    int e = s;
    // The block covers a[e + 1] to a[e + 4], so e + 4 must stay below n.
    for (; e + 4 < n; e += 4) {
        const int bits = lane_bits(_mm_cmpeq_epi32(load4(a + e + 1), v));
        // The lowest zero bit marks the first value that differs, and its position counts the
        // matches before it. With e = 10 and bits 1011, a[13] differs and 12 is returned.
        if (bits != 15) return e + __builtin_ctz(static_cast<unsigned>(~bits));
    }
    return run_end_from(a, e, n, c);
}

void vx_run_extremes(const int32_t *a, int first, int last, int *lo, int *hi)
{
    // Up to eight points take the scalar loop, so the first load below always has four values to
    // read.
    if (last - first < 8) {
        run_extremes(a, first, last, lo, hi);
        return;
    }
    // SSE2 has no 32-bit minimum: the lanes pick by a comparison.
    __m128i low = load4(a + first), high = low;
    int i = first + 4;
    for (; i + 3 <= last; i += 4) {
        const __m128i x = load4(a + i);
        const __m128i below = _mm_cmplt_epi32(x, low), above = _mm_cmpgt_epi32(x, high);
        // Takes x in the lanes where the mask is set and keeps the old minimum in the others.
        low = _mm_or_si128(_mm_and_si128(below, x), _mm_andnot_si128(below, low));
        high = _mm_or_si128(_mm_and_si128(above, x), _mm_andnot_si128(above, high));
    }
    int32_t l[4], h[4];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(l), low);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(h), high);
    // Each lane has followed only every fourth value, so the four partial results are folded into
    // one. Lane order says nothing about position, which is why the indices are searched for
    // afterwards.
    int32_t lv = l[0], hv = h[0];
    for (int k = 1; k < 4; ++k) {
        lv = l[k] < lv ? l[k] : lv;
        hv = h[k] > hv ? h[k] : hv;
    }
    // The up to three values left after the last full block.
    for (; i <= last; ++i) {
        lv = a[i] < lv ? a[i] : lv;
        hv = a[i] > hv ? a[i] : hv;
    }
    *lo = first_index4(a, first, last, lv);
    *hi = first_index4(a, first, last, hv);
}

#else

// Without SSE2 the plain loops do the whole job and return the same indices.
int vx_first_standing(const int32_t *u, const int32_t *v, int from, int n)
{
    for (int i = from; i < n; ++i)
        if (u[i] == u[i - 1] && v[i] == v[i - 1]) return i;
    return n;
}

int vx_run_end(const int32_t *a, int s, int n) { return run_end_from(a, s, n, a[s]); }

void vx_run_extremes(const int32_t *a, int first, int last, int *lo, int *hi) { run_extremes(a, first, last, lo, hi); }

#endif
