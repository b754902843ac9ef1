// R, G, B, A surface rows turned into 32-bit X pixels (red at bits 16..23,
// green at 8..15, blue at 0..7), written over the picture last sent while
// noting where it changed. A full window is 8 MB each way: the loop runs
// at the speed of the memory only with whole-register byte shuffles, which
// the compiler does not make of the scalar form, so the vector forms are
// written out and the widest the processor has is chosen once.
#include <cstring>

#include "platform/x11/x11_display.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VX_X11_VECTOR_PIXELS 1
#endif

namespace {

inline uint32_t x_pixel(const uint8_t *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    // Little-endian R, G, B, A read as a word is 0xAABBGGRR.
    return __builtin_bswap32(v) >> 8;
}

// The pixels from i on, one at a time; first and last as in the header.
void tail(const uint8_t *src, uint32_t *dst, int i, int n, int *first, int *last)
{
    for (; i < n; ++i) {
        const uint32_t v = x_pixel(src + 4 * static_cast<std::size_t>(i));
        if (v != dst[i]) {
            if (*first > *last) *first = i;
            *last = i;
        }
        dst[i] = v;
    }
}

void rows_scalar(const uint8_t *src, uint32_t *dst, int n, int *first, int *last)
{
    *first = n;
    *last = -1;
    tail(src, dst, 0, n, first, last);
}

#ifdef VX_X11_VECTOR_PIXELS
// Blocks of 32 pixels (four registers, one test for all): a changed block
// counts whole, and the unchanged pixels it adds to the span are sent as
// they already are.
__attribute__((target("avx2"))) void rows_avx2(const uint8_t *src, uint32_t *dst, int n, int *first, int *last)
{
    const __m256i order = _mm256_setr_epi8(2, 1, 0, -128, 6, 5, 4, -128, 10, 9, 8, -128, 14, 13, 12, -128, 2, 1, 0,
                                           -128, 6, 5, 4, -128, 10, 9, 8, -128, 14, 13, 12, -128);
    *first = n;
    *last = -1;
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        const auto *s = reinterpret_cast<const __m256i *>(src + 4 * static_cast<std::size_t>(i));
        auto *d = reinterpret_cast<__m256i *>(dst + i);
        __m256i v[4];
        __m256i diff = _mm256_setzero_si256();
        for (int k = 0; k < 4; ++k) {
            v[k] = _mm256_shuffle_epi8(_mm256_loadu_si256(s + k), order);
            diff = _mm256_or_si256(diff, _mm256_xor_si256(v[k], _mm256_loadu_si256(d + k)));
        }
        if (!_mm256_testz_si256(diff, diff)) {
            if (*first > *last) *first = i;
            *last = i + 31;
        }
        for (int k = 0; k < 4; ++k) _mm256_storeu_si256(d + k, v[k]);
    }
    tail(src, dst, i, n, first, last);
}

__attribute__((target("ssse3"))) void rows_ssse3(const uint8_t *src, uint32_t *dst, int n, int *first, int *last)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, -128, 6, 5, 4, -128, 10, 9, 8, -128, 14, 13, 12, -128);
    *first = n;
    *last = -1;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const auto *s = reinterpret_cast<const __m128i *>(src + 4 * static_cast<std::size_t>(i));
        auto *d = reinterpret_cast<__m128i *>(dst + i);
        const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(s), order);
        const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(s + 1), order);
        const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(a, _mm_loadu_si128(d)),
                                           _mm_cmpeq_epi32(b, _mm_loadu_si128(d + 1)));
        if (_mm_movemask_epi8(same) != 0xffff) {
            if (*first > *last) *first = i;
            *last = i + 7;
        }
        _mm_storeu_si128(d, a);
        _mm_storeu_si128(d + 1, b);
    }
    tail(src, dst, i, n, first, last);
}
#endif

using RowFunction = X11PixelRows;

RowFunction choose()
{
#ifdef VX_X11_VECTOR_PIXELS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return rows_avx2;
    if (__builtin_cpu_supports("ssse3")) return rows_ssse3;
#endif
    return rows_scalar;
}

const RowFunction g_rows = choose();

} // namespace

void x11_rgba_to_x_rgb(const uint8_t *src, uint32_t *dst, int n, int *first, int *last)
{
    g_rows(src, dst, n, first, last);
}

void x11_rgba_to_x_rgb_scalar(const uint8_t *src, uint32_t *dst, int n, int *first, int *last)
{
    rows_scalar(src, dst, n, first, last);
}

int x11_pixel_row_forms(X11PixelRows *forms, int max)
{
    int n = 0;
    const auto add = [&](X11PixelRows f) {
        if (n < max) forms[n] = f;
        ++n;
    };
    add(rows_scalar);
#ifdef VX_X11_VECTOR_PIXELS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3")) add(rows_ssse3);
    if (__builtin_cpu_supports("avx2")) add(rows_avx2);
#endif
    return n;
}

unsigned long x11_channel(unsigned v, unsigned long mask)
{
    int shift = 0;
    for (unsigned long m = mask; m != 0 && (m & 1) == 0; m >>= 1) ++shift;
    const unsigned long top = mask >> shift;
    return ((v * top + 127) / 255) << shift;
}
