// The octree quantiser: palette order, exact colours up to 256, which node
// is merged first, and large flat pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "output/codecs/quantise.h"

namespace {

// index holds one palette entry number per pixel plus the guard byte; the three colour arrays
// always have 256 elements, of which the first count are in use.
struct Result {
    int32_t count;
    std::vector<uint8_t> index, red, green, blue;
};

// Runs qqquant on arrays filled with 0xEE, so that entries the quantiser leaves unset differ from
// the zeros it is expected to store. An empty picture leaves index with the guard byte alone.
Result quantise(const std::vector<uint8_t> &rgb, int w, int h)
{
    Result r;
    r.index.assign(static_cast<size_t>(w) * h + 1, 0xEE);  // one guard byte
    r.red.assign(256, 0xEE), r.green.assign(256, 0xEE), r.blue.assign(256, 0xEE);
    r.count = qqquant(rgb.data(), w, h, r.index.data(), r.red.data(), r.green.data(), r.blue.data());
    EXPECT_EQ(r.index.back(), 0xEE) << "index written past the picture";
    return r;
}

// Takes ints so that the tests can write plain numbers; each is narrowed to a byte, in the order
// red, green, blue.
std::vector<uint8_t> colours(std::initializer_list<std::array<int, 3>> list)
{
    std::vector<uint8_t> v;
    for (const auto &c : list)
        for (int x : c) v.push_back(static_cast<uint8_t>(x));
    return v;
}

void expect_unused_entries_zero(const Result &r)
{
    for (int i = r.count; i < 256; ++i) {
        ASSERT_EQ(r.red[i], 0) << i;
        ASSERT_EQ(r.green[i], 0) << i;
        ASSERT_EQ(r.blue[i], 0) << i;
    }
}

TEST(Quantise, PaletteOrderFollowsTheTree)
{
    // Child order at the top level is 4 r + 2 g + b of the top bits.
    const auto rgb = colours({{255, 255, 255}, {128, 0, 0}, {0, 0, 0}, {0, 0, 128}, {0, 255, 0}});
    const Result r = quantise(rgb, 5, 1);
    ASSERT_EQ(r.count, 5);
    const std::vector<std::array<int, 3>> want = {{0, 0, 0}, {0, 0, 128}, {0, 255, 0}, {128, 0, 0}, {255, 255, 255}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r.red[i], want[i][0]) << i;
        EXPECT_EQ(r.green[i], want[i][1]) << i;
        EXPECT_EQ(r.blue[i], want[i][2]) << i;
    }
    // White is child 7 at the top level and comes last, entry 4; (128, 0, 0) is child 4, entry 3;
    // black is child 0, blue child 1 and green child 2. The last element is left out because it is
    // the guard byte.
    EXPECT_EQ(std::vector<uint8_t>(r.index.begin(), r.index.end() - 1), (std::vector<uint8_t>{4, 3, 0, 1, 2}));
    expect_unused_entries_zero(r);
}

TEST(Quantise, FlatAndEmptyPictures)
{
    const std::vector<uint8_t> flat(3 * 6 * 4, 77);
    const Result r = quantise(flat, 6, 4);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.red[0], 77);
    // The bound i + 1 stops before the guard byte, which still holds 0xEE.
    for (size_t i = 0; i + 1 < r.index.size(); ++i) ASSERT_EQ(r.index[i], 0);
    expect_unused_entries_zero(r);

    // With no pixels the count is 0, so the helper checks all 256 entries: the palette must be
    // cleared even when there is nothing to quantise.
    for (auto wh : {std::pair{0, 5}, std::pair{5, 0}}) {
        const Result e = quantise({}, wh.first, wh.second);
        EXPECT_EQ(e.count, 0);
        expect_unused_entries_zero(e);
    }
}

TEST(Quantise, UpTo256ColoursStayExact)
{
    std::vector<uint8_t> rgb;
    // Red equals i, so the 256 colours all differ whatever green and blue do. The order of the
    // palette is not assumed: each pixel is looked up through its index.
    for (int i = 0; i < 256; ++i) {
        rgb.push_back(static_cast<uint8_t>(i));
        rgb.push_back(static_cast<uint8_t>((i * 37) & 0xFF));
        rgb.push_back(static_cast<uint8_t>(255 - i));
    }
    const Result r = quantise(rgb, 16, 16);
    ASSERT_EQ(r.count, 256);
    for (int i = 0; i < 256; ++i) {
        const int k = r.index[i];
        EXPECT_EQ(r.red[k], rgb[3 * i]) << i;
        EXPECT_EQ(r.green[k], rgb[3 * i + 1]) << i;
        EXPECT_EQ(r.blue[k], rgb[3 * i + 2]) << i;
    }
}

TEST(Quantise, The257thColourMergesTheNewestDeepestNode)
{
    // (i, 0, 0) for i = 0..255 fill 128 level-7 nodes with two leaves each;
    // (0, 0, 1) joins the first of them. The node merged is the level-7
    // node created last, that of 254 and 255, not the one that overflowed.
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 256; ++i) rgb.insert(rgb.end(), {static_cast<uint8_t>(i), 0, 0});
    rgb.insert(rgb.end(), {0, 0, 1});
    const Result r = quantise(rgb, 257, 1);
    // There are 257 colours, and merging one node with two leaves removes exactly one entry, which
    // leaves 256.
    ASSERT_EQ(r.count, 256);
    EXPECT_EQ(r.index[254], r.index[255]);
    EXPECT_EQ(r.red[r.index[254]], 254);  // (254 + 255) / 2, truncated
    // Colours 0 to 253 must keep their own exact entries, which shows that only a single pair was
    // merged.
    for (int i = 0; i < 254; ++i) EXPECT_EQ(r.red[r.index[i]], i) << i;
    EXPECT_EQ(r.blue[r.index[256]], 1);
    EXPECT_EQ(r.red[r.index[256]], 0);
}

TEST(Quantise, ManyColoursReduceToNearbyEntries)
{
    const int w = 64, h = 64;
    std::vector<uint8_t> rgb;
    // This gives 4096 different colours, with red and green in steps of 4 from 0 to 252 and blue
    // constant.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) rgb.insert(rgb.end(), {static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), 128});
    const Result r = quantise(rgb, w, h);
    EXPECT_EQ(r.count, 256);
    int worst = 0;
    for (int i = 0; i < w * h; ++i) {
        const int k = r.index[i];
        ASSERT_LT(k, r.count);
        worst = std::max({worst, std::abs(r.red[k] - rgb[3 * i]), std::abs(r.green[k] - rgb[3 * i + 1]),
                          std::abs(r.blue[k] - rgb[3 * i + 2])});
    }
    // The limit of 16 is four steps of the gradient in a single channel; it bounds the worst
    // pixel, not the average.
    EXPECT_LE(worst, 16);
}

TEST(Quantise, SumsHoldBeyondSixteenMillionPixels)
{
    // 17.2 million pixels of full white: 32-bit sums would wrap past
    // 16,843,009 pixels and give a wrong average.
    const int w = 4200, h = 4100;
    const std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3, 255);
    std::vector<uint8_t> index(static_cast<size_t>(w) * h);
    std::vector<uint8_t> red(256), green(256), blue(256);
    EXPECT_EQ(qqquant(rgb.data(), w, h, index.data(), red.data(), green.data(), blue.data()), 1);
    EXPECT_EQ(red[0], 255);
    EXPECT_EQ(green[0], 255);
    EXPECT_EQ(blue[0], 255);
}

} // namespace
