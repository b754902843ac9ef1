// The constant data of the built-in colour tables.
//
// RAIN and SPEC are given by a few fixed rows; the entries between two
// fixed rows are a straight ramp from one to the other in each component,
// rounded to the nearest integer (halves up). Entry 0 of both is black and
// entry 255 white, outside the ramps. The tables are built at compile time
// from the fixed rows below.
#include <array>

#include "kernel/colours.h"

namespace {

struct Row {
    int index;
    int32_t entry; // 0x00RRGGBB
};

constexpr int channel(int32_t entry, int shift) { return (entry >> shift) & 255; }

// Round-half-up of the value a + (b - a) * t / span for t in 0..span.
constexpr int ramp(int a, int b, int t, int span)
{
    const int num = a * span + (b - a) * t; // never negative: a, b >= 0
    return (2 * num + span) / (2 * span);
}

template <std::size_t N>
constexpr std::array<int32_t, 256> build_ramps(const Row (&rows)[N])
{
    std::array<int32_t, 256> t{};
    t[0] = 0x000000;
    t[255] = 0xFFFFFF;
    for (std::size_t k = 0; k + 1 < N; ++k) {
        const Row lo = rows[k];
        const Row hi = rows[k + 1];
        const int span = hi.index - lo.index;
        for (int i = lo.index; i <= hi.index; ++i) {
            int32_t e = 0;
            for (int shift = 16; shift >= 0; shift -= 8)
                e |= ramp(channel(lo.entry, shift), channel(hi.entry, shift), i - lo.index, span) << shift;
            t[static_cast<std::size_t>(i)] = e;
        }
    }
    return t;
}

// A dark violet through blue, cyan, green and yellow to red.
constexpr Row kRainRows[] = {
    {1, 0x220044},   {5, 0x2F005E},   {13, 0x3300AA},  {26, 0x1100FF},  {30, 0x0000FF},
    {64, 0x0084FF},  {96, 0x00FFFF},  {128, 0x00FF52}, {138, 0x00FF00}, {160, 0x7BFF00},
    {192, 0xFFFF00}, {224, 0xFF7B00}, {254, 0xFF0000},
};

// Magenta, blue, cyan, green, yellow, red in steps of about 5.
constexpr Row kSpecRows[] = {
    {1, 0xFF00FF}, {52, 0x0000FF}, {102, 0x00FFFF}, {153, 0x00FF00}, {204, 0xFFFF00}, {254, 0xFF0000},
};

} // namespace

constinit const std::array<int32_t, 256> vx_table_rain = build_ramps(kRainRows);
constinit const std::array<int32_t, 256> vx_table_spec = build_ramps(kSpecRows);

static_assert(build_ramps(kRainRows)[64] == 0x0084FF && build_ramps(kRainRows)[254] == 0xFF0000);
static_assert(build_ramps(kSpecRows)[2] == 0xFA00FF && build_ramps(kSpecRows)[153] == 0x00FF00);

const std::array<int32_t, 9> vx_named_colours = {
    explicit_colour(255, 255, 255), // WHIT
    explicit_colour(255, 0, 0),     // RED
    explicit_colour(0, 255, 0),     // GREE
    explicit_colour(255, 255, 0),   // YELL
    explicit_colour(0, 0, 255),     // BLUE
    explicit_colour(255, 128, 0),   // ORAN
    explicit_colour(0, 255, 255),   // CYAN
    explicit_colour(255, 0, 255),   // MAGE
    explicit_colour(0, 0, 0),       // BLAC
};

const std::array<int32_t, 9> vx_named_greys = {
    explicit_colour(255, 255, 255), explicit_colour(230, 230, 230), explicit_colour(185, 185, 185),
    explicit_colour(150, 150, 150), explicit_colour(95, 95, 95),    explicit_colour(215, 215, 215),
    explicit_colour(175, 175, 175), explicit_colour(110, 110, 110), explicit_colour(0, 0, 0),
};

const std::array<int32_t, 9> vx_table_small = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF8000, 0x00FFFF, 0xFF00FF,
};

const std::array<int32_t, 16> vx_table_vga = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

int32_t vx_temp_entry(int i)
{
    // Black through dark red and orange to white: red rises first, green
    // from 120, blue from 190.
    const int red = i > 149 ? 255 : static_cast<int>(1.7 * i + 0.5);
    const int green = i < 120 ? 0 : static_cast<int>((i - 120) * 1.8888888888888888 + 0.5);
    const int blue = i < 190 ? 0 : static_cast<int>((i - 190) * 3.923076923076923 + 0.5);
    return red * 65536 + green * 256 + blue;
}
