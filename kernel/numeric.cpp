// Sorting, byte swapping, bit transfer and the small numeric helpers.
#include "kernel/numeric.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

enum class Order { Bad, Ascending, Descending };

Order sort_order(const char *order)
{
    const char c = order ? order[0] : '\0';
    if (c == 'A' || c == 'a') return Order::Ascending;
    if (c == 'D' || c == 'd') return Order::Descending;
    return Order::Bad;
}

// Whether key a goes before key b: NaN keys go last in both orders, so the
// comparison stays a strict weak order whatever the input.
bool goes_before(double a, double b, bool ascending)
{
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return ascending ? a < b : a > b;
}

// O(n log n) for every input (equal values and NaN included). With y, the
// pairs (x[i], y[i]) move together and equal keys keep their input order.
// False when the work space cannot be had; x and y are then unchanged.
bool sort_pairs(double *x, double *y, int n, bool ascending)
{
    const auto before = [ascending](double a, double b) { return goes_before(a, b, ascending); };
    try {
        if (y == nullptr) {
            std::sort(x, x + n, before);
            return true;
        }
        std::vector<int> index(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) index[static_cast<size_t>(i)] = i;
        std::stable_sort(index.begin(), index.end(), [&](int a, int b) { return before(x[a], x[b]); });
        std::vector<double> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            xs[static_cast<size_t>(i)] = x[index[static_cast<size_t>(i)]];
            ys[static_cast<size_t>(i)] = y[index[static_cast<size_t>(i)]];
        }
        std::copy(xs.begin(), xs.end(), x);
        std::copy(ys.begin(), ys.end(), y);
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

// The bits transfer on a word of `width` bits held in the low bits of a
// 64-bit value: positions count from the most significant bit as 0.
uint64_t transfer_bits(int width, int nbits, uint64_t source, int source_pos, uint64_t target, int target_pos)
{
    const uint64_t word = (uint64_t{1} << width) - 1;
    const uint64_t shifted = (source << source_pos) & word;
    const uint64_t mask = (word << (width - nbits)) & word;
    return (target | ((shifted & mask) >> target_pos)) & word;
}

// Argument check of bitsi2/bitsi4. A count or position outside the word
// would make the shifts meaningless, so the call is refused with warning 2
// (showing the first offending value).
bool bits_args_ok(const char *name, int width, int nbits, int source_pos, int target_pos)
{
    int bad;
    if (nbits < 1 || nbits > width) bad = nbits;
    else if (source_pos < 0 || source_pos >= width) bad = source_pos;
    else if (target_pos < 0 || target_pos >= width) bad = target_pos;
    else return true;
    PlotState *s = jqqlev(0, 3, name);
    if (s != nullptr) warni1(s, Warning::BadParameter, bad);
    return false;
}

// The first element that no later one beats; 0 for an empty array.
template <class T, class Beats>
T first_extreme(const T *a, int n, Beats beats)
{
    if (n <= 0 || a == nullptr) return T{};
    T r = a[0];
    for (int i = 1; i < n; ++i)
        if (beats(a[i], r)) r = a[i];
    return r;
}

} // namespace

double amin1(double a, double b) { return a < b ? a : b; }

int jqqmax(const int *a, int n) { return first_extreme(a, n, [](int v, int r) { return v > r; }); }
int jqqmin(const int *a, int n) { return first_extreme(a, n, [](int v, int r) { return v < r; }); }
double qqmaxf(const double *a, int n) { return first_extreme(a, n, [](double v, double r) { return v > r; }); }
double qqminf(const double *a, int n) { return first_extreme(a, n, [](double v, double r) { return v < r; }); }

int jindex(const char *s, const char *t)
{
    if (s == nullptr || t == nullptr) return 0;
    const char *p = std::strstr(s, t);
    return p ? static_cast<int>(p - s) + 1 : 0;
}

int jqquni(const PlotState *s, int n)
{
    const double f = (s != nullptr && s->page_unit_factor > 0) ? s->page_unit_factor : 1.0;
    return sat_int(n / f + 0.5);
}

int nintqq(double x)
{
    return sat_int(x >= 0 ? x + 0.5 : x - 0.5);
}

extern "C" {

VXL_API void sortr1(double *x, int n, const char *order)
{
    PlotState *s = jqqlev(0, 3, "sortr1");
    if (s == nullptr) return;
    const Order o = sort_order(order);
    if (o == Order::Bad) {
        warnc1(s, Warning::BadParameter, order ? order : "");
        return;
    }
    if (n <= 1 || x == nullptr) return;
    if (!sort_pairs(x, nullptr, n, o == Order::Ascending)) warnin(s, Warning::NoMemory);
}

VXL_API void sortr2(double *x, double *y, int n, const char *order)
{
    PlotState *s = jqqlev(0, 3, "sortr2");
    if (s == nullptr) return;
    const Order o = sort_order(order);
    if (o == Order::Bad) {
        if (s->plot_level == 0) s->msg_output_on = 6;
        warnc1(s, Warning::BadParameter, order ? order : "");
        return;
    }
    if (n <= 1 || x == nullptr || y == nullptr) return;
    if (!sort_pairs(x, y, n, o == Order::Ascending)) warnin(s, Warning::NoMemory);
}

VXL_API void swapi2(short *a, int n)
{
    if (a == nullptr) return;
    for (int i = 0; i < n; ++i) {
        const auto v = static_cast<uint16_t>(a[i]);
        a[i] = static_cast<short>(static_cast<uint16_t>((v >> 8) | (v << 8)));
    }
}

VXL_API void swapi4(int *a, int n)
{
    if (a == nullptr) return;
    for (int i = 0; i < n; ++i) {
        const auto v = static_cast<uint32_t>(a[i]);
        a[i] = static_cast<int>((v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24));
    }
}

VXL_API short bitsi2(int nbits, short source, int source_pos, short target, int target_pos)
{
    if (!bits_args_ok("bitsi2", 16, nbits, source_pos, target_pos)) return target;
    const uint64_t r = transfer_bits(16, nbits, static_cast<uint16_t>(source), source_pos,
                                     static_cast<uint16_t>(target), target_pos);
    return static_cast<short>(static_cast<uint16_t>(r));
}

VXL_API int bitsi4(int nbits, int source, int source_pos, int target, int target_pos)
{
    if (!bits_args_ok("bitsi4", 32, nbits, source_pos, target_pos)) return target;
    const uint64_t r = transfer_bits(32, nbits, static_cast<uint32_t>(source), source_pos,
                                     static_cast<uint32_t>(target), target_pos);
    return static_cast<int>(static_cast<uint32_t>(r));
}

} // extern "C"
