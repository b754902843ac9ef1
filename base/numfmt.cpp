// The locale-free number formatters: qqfcha, qqicha and the fixed-decimals
// and integer paths of the writers.
#include "base/numfmt.h"

#include "base/path_numbers.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Below this the scaled value, its rounding and the digits taken from the
// right by fmod and floor are exact in a double (from 2^52 on, adding the
// half already rounds): the digits come from double arithmetic there, and
// from the exact binary value above it.
constexpr double kExactDoubleLimit = 0x1p52;

// An integral double below 2^53 has at most 16 digits.
constexpr int kMaxDoubleDigits = 16;

// The exact decimal expansion of a finite double has at most 767
// significant digits (a subnormal: a 53-bit integer times 5^1074).
constexpr int kMaxExactDigits = 770;
// Base-10^9 limbs of that integer, least significant first.
constexpr int kMaxLimbs = (kMaxExactDigits + 8) / 9;
constexpr uint32_t kLimbBase = 1000000000u;

// Writes characters while there is room for them and the final NUL.
struct Sink {
    char *out;
    int size;
    int pos = 0;

    bool full() const { return out == nullptr || pos >= size - 1; }
    void put(char c)
    {
        if (!full()) out[pos++] = c;
    }
    void put(const char *s)
    {
        for (; *s != '\0'; ++s) put(*s);
    }
    void repeat(char c, int64_t n)
    {
        for (int64_t k = 0; k < n && !full(); ++k) put(c);
    }
    int finish()
    {
        if (out != nullptr && size > 0) out[pos] = '\0';
        return pos;
    }
};

// The rounded value as an integer: the digits d, most significant first and
// without leading zeros ("0" for zero), then as many zeros as zeros says.
struct Digits {
    char d[kMaxExactDigits];
    int n = 0;
    int64_t zeros = 0;

    int64_t count() const { return n + zeros; }
    // Puts the digits from index first up to (not including) last.
    void put(Sink &sink, int64_t first, int64_t last) const
    {
        for (int64_t k = first; k < last && k < n && !sink.full(); ++k) sink.put(d[k]);
        const int64_t from = first > n ? first : n;
        if (last > from) sink.repeat('0', last - from);
    }
};

// Add the decimal digits of the integral value v (below 2^53), taken from
// the right, to right_to_left until v is used up.
void add_digits_from_right(double v, char *right_to_left, int &count)
{
    while (v > 0.5 && count < kMaxDoubleDigits) {
        right_to_left[count++] = static_cast<char>('0' + static_cast<int>(std::fmod(v, 10.0) + 0.5));
        v = std::floor((v + 0.5) / 10.0);
    }
}

// A non-negative integer of up to kMaxExactDigits decimal digits.
struct BigDecimal {
    uint32_t limb[kMaxLimbs];
    int used = 0;

    explicit BigDecimal(uint64_t v)
    {
        for (; v != 0; v /= kLimbBase) limb[used++] = static_cast<uint32_t>(v % kLimbBase);
    }
    // factor below 2^32: a limb times it plus the carry stays in 64 bits.
    void multiply(uint32_t factor)
    {
        uint64_t carry = 0;
        for (int k = 0; k < used; ++k) {
            const uint64_t t = static_cast<uint64_t>(limb[k]) * factor + carry;
            limb[k] = static_cast<uint32_t>(t % kLimbBase);
            carry = t / kLimbBase;
        }
        for (; carry != 0; carry /= kLimbBase) limb[used++] = static_cast<uint32_t>(carry % kLimbBase);
    }
    // Multiplies by base^exponent, in steps of base^step (below 2^32).
    void multiply_power(uint32_t base, int step, int exponent)
    {
        uint32_t big = 1;
        for (int k = 0; k < step; ++k) big *= base;
        for (; exponent >= step; exponent -= step) multiply(big);
        uint32_t rest = 1;
        for (; exponent > 0; --exponent) rest *= base;
        if (rest != 1) multiply(rest);
    }
    // The decimal digits, most significant first, without leading zeros
    // ("" for zero); returns their count.
    int text(char *out) const
    {
        if (used == 0) return 0;
        char top[10];
        int n = 0;
        for (uint32_t v = limb[used - 1]; v != 0; v /= 10) top[n++] = static_cast<char>('0' + v % 10);
        for (int k = 0; k < n; ++k) out[k] = top[n - 1 - k];
        for (int l = used - 2; l >= 0; --l) {
            uint32_t v = limb[l];
            for (int k = 8; k >= 0; --k, v /= 10) out[n + k] = static_cast<char>('0' + v % 10);
            n += 9;
        }
        return n;
    }
};

// m (finite, above 0) times 10^ndig, rounded half up, from the exact binary
// value: m = M * 2^E is the integer M * 5^k * 2^(E + k) with k = max(-E, 0)
// decimals, whose digits are then cut at ndig decimals.
void exact_digits(double m, int64_t ndig, Digits &dg)
{
    int e2 = 0;
    const double fraction = std::frexp(m, &e2);
    uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    int exponent = e2 - 53;
    while ((mantissa & 1) == 0 && exponent < 0) {
        mantissa >>= 1;
        ++exponent;
    }
    BigDecimal v(mantissa);
    int decimals = 0;
    if (exponent < 0) {
        decimals = -exponent;
        v.multiply_power(5, 13, decimals);
    } else {
        v.multiply_power(2, 29, exponent);
    }
    const int len = v.text(dg.d);
    if (ndig >= decimals) {
        dg.n = len;
        dg.zeros = ndig - decimals;
        return;
    }
    // Cut the last decimals - ndig digits; the first of them rounds.
    const int64_t kept = len - (decimals - ndig);
    const bool up = kept >= 0 && kept < len && dg.d[kept] >= '5';
    dg.n = kept > 0 ? static_cast<int>(kept) : 0;
    int k = dg.n - 1;
    if (up) {
        for (; k >= 0 && dg.d[k] == '9'; --k) dg.d[k] = '0';
        if (k >= 0) {
            ++dg.d[k];
        } else {
            std::memmove(dg.d + 1, dg.d, static_cast<size_t>(dg.n));
            dg.d[0] = '1';
            ++dg.n;
        }
    }
    if (dg.n == 0) dg.d[dg.n++] = '0';
}

// The significant digits of |x| rounded to ndig decimals, as one integer.
void real_digits(double m, int ndig, Digits &dg)
{
    const double scaled = ndig > 0 ? m * std::pow(10.0, ndig) : m;
    if (m != 0 && !(scaled < kExactDoubleLimit)) {
        exact_digits(m, ndig > 0 ? ndig : 0, dg);
        return;
    }
    char rtl[kMaxDoubleDigits];
    int count = 0;
    if (m != 0) add_digits_from_right(std::floor(scaled + 0.5), rtl, count);
    if (count == 0) rtl[count++] = '0';
    dg.n = count;
    dg.zeros = 0;
    for (int k = 0; k < count; ++k) dg.d[k] = rtl[count - 1 - k];
}

bool all_zero(const Digits &dg)
{
    for (int k = 0; k < dg.n; ++k)
        if (dg.d[k] != '0') return false;
    return true;
}

// Formats x into the sink (which may be null) and returns the full length
// of the text, also the part that did not fit.
int64_t format_real(double x, int ndig, int width, Sink &sink)
{
    if (!std::isfinite(x)) {
        const char *text = std::isnan(x) ? "NaN" : (x > 0 ? "Inf" : "-Inf");
        const int64_t len = static_cast<int64_t>(std::strlen(text));
        const int64_t pad = width > len ? width - len : 0;
        sink.repeat(' ', pad);
        sink.put(text);
        return pad + len;
    }
    bool neg = x < 0;
    Digits dg;
    real_digits(std::fabs(x), ndig, dg);
    const int64_t i = dg.count();
    if (neg && width <= 0 && all_zero(dg)) neg = false;

    const int64_t body = (ndig >= i) ? 2 + static_cast<int64_t>(ndig) : i + (ndig >= 0 ? 1 : 0);
    const int64_t len = (neg ? 1 : 0) + body;
    const int64_t pad = width > len ? width - len : 0;
    sink.repeat(' ', pad);
    if (neg) sink.put('-');
    if (ndig >= i) {
        sink.put("0.");
        sink.repeat('0', static_cast<int64_t>(ndig) - i);
        dg.put(sink, 0, i);
    } else if (ndig > 0) {
        dg.put(sink, 0, i - ndig);
        sink.put('.');
        dg.put(sink, i - ndig, i);
    } else {
        dg.put(sink, 0, i);
        if (ndig == 0) sink.put('.');
    }
    return pad + len;
}

int clamp_length(int64_t len) { return len > INT_MAX ? INT_MAX : static_cast<int>(len); }

} // namespace

int qqfcha(double x, int ndig, char *out, int size, int width)
{
    Sink sink{out, size};
    format_real(x, ndig, width, sink);
    return sink.finish();
}

int vx_real_length(double x, int ndig)
{
    Sink none{nullptr, 0};
    return clamp_length(format_real(x, ndig, 0, none));
}

std::string vx_real_text(double x, int ndig)
{
    std::string text(static_cast<size_t>(vx_real_length(x, ndig)), '\0');
    const int room = text.size() < static_cast<size_t>(INT_MAX) ? static_cast<int>(text.size()) + 1 : INT_MAX;
    const int n = qqfcha(x, ndig, text.data(), room, 0);
    text.resize(static_cast<size_t>(n));
    return text;
}

namespace {

// Exact powers of ten for the decimals of the fixed path; equal to the
// pow(10, ndig) of the general formatter.
constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr int kFixedMaxDigits = 9;
constexpr int kFixedMaxWidth = 24;
// Below this the rounded value and its tenths stay exact in a double, so
// the general formatter's fmod/floor digits are the integer's digits.
constexpr double kFixedLimit = 1e13;

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Powers of ten 10^1 .. 10^13: the digit count of an integral part.
constexpr uint64_t kTens64[] = {10ull,          100ull,          1000ull,          10000ull,         100000ull,
                                1000000ull,     10000000ull,     100000000ull,     1000000000ull,    10000000000ull,
                                100000000000ull, 1000000000000ull, 10000000000000ull};
constexpr int kMaxWholeDigits = 14;

// The eight decimal digits of v < 10^8, zeros in front, as the bytes of
// one word (the most significant digit in the lowest byte): both halves of
// four digits split into pairs and then into digits side by side, with
// multiplications that stand for the divisions by 100 and 10 in this
// range. Returns the digit values 0..9, not yet characters.
uint64_t eight_digits(uint32_t v)
{
    const uint64_t merged = static_cast<uint64_t>(v / 10000) | (static_cast<uint64_t>(v % 10000) << 32);
    const uint64_t top = ((merged * 10486ull) >> 20) & ((0x7Full << 32) | 0x7Full);
    const uint64_t bottom = merged - 100ull * top;
    const uint64_t hundreds = (bottom << 16) + top;
    uint64_t tens = (hundreds * 103ull) >> 10;
    tens &= (0xFull << 48) | (0xFull << 32) | (0xFull << 16) | 0xFull;
    tens += (hundreds - 10ull * tens) << 8;
    return tens;
}

// v split at the point: the divisions by constants, one per count of
// decimals.
template <int N> void split_at(uint64_t v, uint64_t *whole, uint64_t *frac)
{
    constexpr uint64_t p = static_cast<uint64_t>(kPow10[N]);
    *whole = v / p;
    *frac = v % p;
}

void split_decimals(uint64_t v, int ndig, uint64_t *whole, uint64_t *frac)
{
    switch (ndig) {
    case 0: split_at<0>(v, whole, frac); return;
    case 1: split_at<1>(v, whole, frac); return;
    case 2: split_at<2>(v, whole, frac); return;
    case 3: split_at<3>(v, whole, frac); return;
    case 4: split_at<4>(v, whole, frac); return;
    case 5: split_at<5>(v, whole, frac); return;
    case 6: split_at<6>(v, whole, frac); return;
    case 7: split_at<7>(v, whole, frac); return;
    case 8: split_at<8>(v, whole, frac); return;
    default: split_at<9>(v, whole, frac); return;
    }
}

// The last count decimal digits of v, zeros in front, ending before end.
// In 32 bits where the value fits: the divisions by 100 are cheaper.
template <typename Unsigned> void put_digits(char *end, Unsigned v, int count)
{
    for (; count >= 2; count -= 2) {
        const unsigned pair = static_cast<unsigned>(v % 100);
        v /= 100;
        end -= 2;
        end[0] = kDigitPairs[2 * pair];
        end[1] = kDigitPairs[2 * pair + 1];
    }
    if (count == 1) end[-1] = static_cast<char>('0' + v % 10);
}

// More than eight digits or seven decimals: the integral part and the decimals, each
// written from the right, two digits at a time, straight into their places.
[[gnu::noinline]] int long_fixed_text(uint64_t v, bool neg, int ndig, int width, char *out)
{
    uint64_t whole, frac;
    split_decimals(v, ndig, &whole, &frac);
    int count = 1;
    while (count < kMaxWholeDigits && whole >= kTens64[count - 1]) ++count;
    const int len = (neg ? 1 : 0) + count + 1 + ndig;
    int pos = 0;
    for (int k = len; k < width; ++k) out[pos++] = ' ';
    if (neg) out[pos++] = '-';
    char *end = out + pos + count;
    if (whole <= UINT32_MAX)
        put_digits(end, static_cast<uint32_t>(whole), count);
    else
        put_digits(end, whole, count);
    *end = '.';
    put_digits(end + 1 + ndig, static_cast<uint32_t>(frac), ndig);
    pos += count + 1 + ndig;
    out[pos] = '\0';
    return pos;
}

} // namespace

int vx_fixed_text(double x, int ndig, int width, char *out)
{
    if (ndig < 0 || ndig > kFixedMaxDigits || width > kFixedMaxWidth) return -1;
    if (!(x > -kFixedLimit && x < kFixedLimit)) return -1;  // NaN too
    bool neg = x < 0;
    const double m = std::fabs(x);
    // The rounding of the general formatter, step for step: for a value
    // that is not negative, the conversion to an integer is its floor.
    const double scaled = m * kPow10[ndig];
    const double half_up = scaled + 0.5;
    if (!(half_up < kFixedLimit)) return -1;
    uint64_t v = static_cast<uint64_t>(half_up);
    if (neg && width <= 0 && v == 0) neg = false;

    if (std::endian::native == std::endian::little && v < 100000000u && ndig <= 7) {
        // Up to eight digits: all of them in one word, then the integral
        // part (at least one digit) and the decimals copied out of it.
        const uint64_t digits = eight_digits(static_cast<uint32_t>(v));
        const int significant = digits == 0 ? 1 : 8 - std::countr_zero(digits) / 8;
        const int shown = significant > ndig ? significant : ndig + 1;
        const int len = (neg ? 1 : 0) + shown + 1;
        // The digit characters, first digit in the lowest byte; the last
        // n of them are the word shifted down by 8 - n bytes (zeros come
        // in behind). Shifting in the register rather than copying out of
        // a stored word spares a load that waits for the store.
        const uint64_t chars = digits + 0x3030303030303030ull;
        const uint64_t integral = chars >> (8 * (8 - shown));
        const uint64_t decimals = ndig == 0 ? 0 : chars >> (8 * (8 - ndig));
        int pos = 0;
        for (int k = len; k < width; ++k) out[pos++] = ' ';
        if (neg) out[pos++] = '-';
        std::memcpy(out + pos, &integral, 8);
        pos += shown - ndig;
        out[pos++] = '.';
        std::memcpy(out + pos, &decimals, 8);
        pos += ndig;
        out[pos] = '\0';
        return pos;
    }

    return long_fixed_text(v, neg, ndig, width, out);
}

int vx_short_text(double x, int ndig, char *out)
{
    int n = vx_fixed_text(x, ndig, 0, out);
    if (n < 0) return n;
    // The text always holds a point: zeros after it go, then the point.
    while (out[n - 1] == '0') --n;
    if (out[n - 1] == '.') --n;
    // "0.25" and "-0.25" lose their zero; a lone "0" (or "-0") stays "0".
    const int sign = out[0] == '-' ? 1 : 0;
    if (n > sign + 1 && out[sign] == '0') {
        std::memmove(out + sign, out + sign + 1, static_cast<size_t>(n - sign - 1));
        --n;
    } else if (n == sign + 1 && out[sign] == '0') {
        out[0] = '0';
        n = 1;
    }
    out[n] = '\0';
    return n;
}

int vx_hundredths_text(int64_t v, char *out)
{
    int n = 0;
    uint64_t m = static_cast<uint64_t>(v);
    if (v < 0) {
        out[n++] = '-';
        m = 0u - m;
    }
    const uint64_t whole = m / 100;
    const unsigned frac = static_cast<unsigned>(m % 100);
    if (whole != 0 || frac == 0) {
        char digits[24];
        int k = 0;
        uint64_t w = whole;
        do {
            digits[k++] = static_cast<char>('0' + w % 10);
            w /= 10;
        } while (w != 0);
        while (k > 0) out[n++] = digits[--k];
    }
    if (frac != 0) {
        out[n++] = '.';
        out[n++] = kDigitPairs[2 * frac];
        if (frac % 10 != 0) out[n++] = kDigitPairs[2 * frac + 1];
    }
    out[n] = '\0';
    return n;
}

int vx_format_fixed(double x, int ndig, char *out, int size, int width)
{
    char text[VX_FIXED_TEXT_SIZE];
    const int n = (size > 0 && out != nullptr) ? vx_fixed_text(x, ndig, width, text) : -1;
    if (n < 0) return qqfcha(x, ndig, out, size, width);
    const int k = n < size - 1 ? n : size - 1;
    std::memcpy(out, text, static_cast<size_t>(k));
    out[k] = '\0';
    return k;
}

int vx_int_text(int n, char *out)
{
    int pos = 0;
    // The magnitude unsigned: -INT_MIN does not fit in an int.
    uint32_t m = static_cast<uint32_t>(n);
    if (n < 0) {
        out[pos++] = '-';
        m = 0u - m;
    }
    static constexpr uint32_t kTens[] = {10u, 100u, 1000u, 10000u, 100000u,
                                         1000000u, 10000000u, 100000000u, 1000000000u};
    int count = 1;
    while (count < 10 && m >= kTens[count - 1]) ++count;
    pos += count;
    out[pos] = '\0';
    // The digits from the right, two at a time.
    int i = pos;
    while (m >= 100) {
        const unsigned pair = m % 100;
        m /= 100;
        out[--i] = kDigitPairs[2 * pair + 1];
        out[--i] = kDigitPairs[2 * pair];
    }
    if (m >= 10) {
        out[--i] = kDigitPairs[2 * m + 1];
        out[--i] = kDigitPairs[2 * m];
    } else {
        out[--i] = static_cast<char>('0' + m);
    }
    return pos;
}

int qqicha(int n, char *out, int size, int width, int zero)
{
    if (width <= 0 && out != nullptr && size >= VX_INT_TEXT_SIZE) return vx_int_text(n, out);
    Sink sink{out, size};
    const bool neg = n < 0;
    // The magnitude in a wider type: -INT_MIN does not fit in an int.
    int64_t m = n;
    if (neg) m = -m;
    char digits[12];
    int nd = 0;
    do {
        digits[nd++] = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m > 0 && nd < 12);
    if (width > 0) {
        const int total = width < size - 1 ? width : size - 1;
        const int fill = total - nd - (neg ? 1 : 0);
        sink.repeat((zero == 1 && !neg) ? '0' : ' ', fill);
    }
    if (neg) sink.put('-');
    while (nd > 0) sink.put(digits[--nd]);
    return sink.finish();
}
