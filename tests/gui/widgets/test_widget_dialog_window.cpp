// The dialog's window on the headless toolkit (characters 8 x 16, a 1920 x
// 1080 screen): a scrolling main widget keeps its window size and scrolls
// over its content, the background picture of swgopt BACK reaches new
// dialogs pixel for pixel, texts in a broken coding are refused by every
// creator, and a refused keystroke beeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gui/widgets/widgets.h"
#include "include/vexlar.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "platform/toolkit_headless.h"
#include "platform/window_system.h"
#include "support/capture.h"
#include "support/toolkit_input.h"

namespace {

namespace ti = toolkit_input;
using ti::context;
using ti::view_of;

VxDialogScroll scroll_of(int id)
{
    VxDialogScroll s{};
    EXPECT_TRUE(vx_tkh_dialog_scroll(vx_tkh_find(id), &s)) << "dialog " << id;
    return s;
}

class DialogWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        delglb();
        ti::clear_boxes();
    }
    void TearDown() override
    {
        for (int i = 0; i < 9 && context() != nullptr && context()->widget_level > 0; ++i) wgfin();
        delglb();
        ti::clear_boxes();
    }
};

// A 24-bit BMP of rows given top first as R, G, B triples; the file keeps
// them bottom first, B, G, R, each row padded to four bytes.
std::vector<uint8_t> bmp_bytes(int width, const std::vector<std::vector<uint8_t>> &rows)
{
    const int height = static_cast<int>(rows.size());
    const int stride = (width * 3 + 3) / 4 * 4;
    const uint32_t size = 54 + static_cast<uint32_t>(stride * height);
    std::vector<uint8_t> f(size, 0);
    const auto put32 = [&f](std::size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) f[at + k] = static_cast<uint8_t>(v >> (8 * k));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    f[26] = 1;
    f[28] = 24;
    put32(34, static_cast<uint32_t>(stride * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                f[54 + static_cast<std::size_t>((height - 1 - y) * stride + x * 3 + c)] = rows[y][x * 3 + 2 - c];
    return f;
}

std::string write_file(const std::string &name, const std::vector<uint8_t> &bytes)
{
    const std::string path = make_temp_dir() + "/" + name;
    FILE *out = std::fopen(path.c_str(), "wb");
    EXPECT_NE(out, nullptr);
    if (out != nullptr) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    return path;
}

std::string write_bmp(const std::string &name, int width, const std::vector<std::vector<uint8_t>> &rows)
{
    return write_file(name, bmp_bytes(width, rows));
}

} // namespace

TEST_F(DialogWindow, AScrollingMainKeepsItsWindowAndScrollsOverItsContent)
{
    swgtyp("SCRO", "MAIN");
    const int m = wgini("VERT");
    ASSERT_EQ(m, 1);
    WidgetContext *ctx = context();
    EXPECT_EQ(ctx->widget_dialog_frame, ctx->widget_windows[0]);
    for (int k = 0; k < 60; ++k) ASSERT_EQ(wglab(m, ("line " + std::to_string(k)).c_str()), k + 2);
    reawgt();
    const VxDialogScroll s = scroll_of(m);
    EXPECT_TRUE(s.scrolls);
    // The window: two thirds of the screen, whatever the content.
    EXPECT_EQ(s.client_width, 2 * 1920 / 3);
    EXPECT_EQ(s.client_height, 2 * 1080 / 3);
    // The content: the last label's edges plus the offsets (16 across, 8
    // down), and no window frame.
    const int bottom = 8 + 59 * (16 + 8) + 16;
    EXPECT_EQ(s.content_width, 16 + 160 + 16);
    EXPECT_EQ(s.content_height, bottom + 8);
    EXPECT_EQ(ctx->widget_extent_y, bottom + 8);
    EXPECT_EQ(s.offset_x, 0);
    EXPECT_EQ(s.offset_y, 0);
    // Bar positions 0..100 over what does not fit; content narrower than
    // the window does not move.
    const struct {
        int px, py, ox, oy;
    } moves[] = {{50, 50, 0, 50 * (bottom + 8 - 720) / 100}, {100, 100, 0, bottom + 8 - 720}, {0, 0, 0, 0},
                 {250, -5, 0, 0}};
    for (const auto &mv : moves) {
        ASSERT_TRUE(vx_tkh_scroll_dialog(vx_tkh_find(m), mv.px, mv.py));
        const VxDialogScroll now = scroll_of(m);
        EXPECT_EQ(now.offset_x, mv.ox) << mv.px << " " << mv.py;
        EXPECT_EQ(now.offset_y, mv.oy) << mv.px << " " << mv.py;
        EXPECT_EQ(now.client_height, 720);
    }
    // A nested dialog without scrolling (opened after reawgt): its own
    // window grows with its content, and closing it gives the enclosing
    // dialog its scrolling frame back without touching the setting.
    swgtyp("NOSC", "MAIN");
    const int inner = wgini("VERT");
    ASSERT_GT(inner, m);
    EXPECT_EQ(ctx->widget_dialog_frame, nullptr);
    wglab(inner, "inner");
    reawgt();
    EXPECT_FALSE(scroll_of(inner).scrolls);
    EXPECT_FALSE(vx_tkh_scroll_dialog(vx_tkh_find(inner), 50, 50));
    EXPECT_EQ(view_of(inner).width, 16 + 160 + 16);
    wgfin();
    EXPECT_EQ(ctx->widget_level, 1);
    EXPECT_EQ(ctx->widget_dialog_frame, ctx->widget_windows[0]);
    EXPECT_EQ(ctx->widget_main_scroll, 0);
}

TEST_F(DialogWindow, AScrollingMainOfAGivenSize)
{
    swgtyp("SCRO", "MAIN");
    swgsiz(300, 200);
    const int m = wgini("VERT");
    // Not fixed: the column is the default width and the window stays.
    for (int k = 0; k < 12; ++k) wglab(m, "x");
    reawgt();
    const VxDialogScroll s = scroll_of(m);
    EXPECT_EQ(s.client_width, 300);
    EXPECT_EQ(s.client_height, 200);
    EXPECT_EQ(s.content_height, 8 + 11 * 24 + 16 + 8);
    ASSERT_TRUE(vx_tkh_scroll_dialog(vx_tkh_find(m), 0, 100));
    EXPECT_EQ(scroll_of(m).offset_y, 8 + 11 * 24 + 16 + 8 - 200);
}

TEST_F(DialogWindow, TheBackgroundPictureReachesNewDialogsPixelForPixel)
{
    // Three columns (a padded row), two rows: flipped rows or swapped
    // channels show.
    const std::vector<std::vector<uint8_t>> rows = {{255, 0, 0, 0, 255, 0, 0, 0, 255},
                                                    {10, 20, 30, 40, 50, 60, 70, 80, 90}};
    const std::string path = write_bmp("dialog_backdrop.bmp", 3, rows);
    const int plain = wgini("VERT");
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    EXPECT_FALSE(vx_tkh_picture(vx_tkh_find(plain), &rgba, &w, &h)) << "no picture before BACK";
    wgfin();
    swgopt(path.c_str(), "BACK");
    EXPECT_TRUE(ti::boxes().empty()) << ti::last_box();
    const int m = wgini("VERT");
    ASSERT_TRUE(vx_tkh_picture(vx_tkh_find(m), &rgba, &w, &h));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    const std::vector<uint8_t> expected = {255, 0,  0,  255, 0,  255, 0,  255, 0,  0,  255, 255,
                                           10,  20, 30, 255, 40, 50,  60, 255, 70, 80, 90,  255};
    EXPECT_EQ(rgba, expected);
    // A nested dialog gets it too.
    reawgt();
    const int nested = wgini("VERT");
    ASSERT_TRUE(vx_tkh_picture(vx_tkh_find(nested), &rgba, &w, &h));
    EXPECT_EQ(rgba, expected);
    wgfin();
    wgfin();
    // A file that is no BMP takes the picture away: later dialogs show none.
    swgopt(__FILE__, "BACK");
    EXPECT_EQ(ti::last_box(), "swgopt: >>>> Cannot load bitmap file!");
    EXPECT_EQ(context()->widget_background, nullptr);
    const int after = wgini("VERT");
    EXPECT_FALSE(vx_tkh_picture(vx_tkh_find(after), &rgba, &w, &h));
    std::remove(path.c_str());
}

// A damaged or hostile file given to BACK is refused with the message and
// leaves no picture (the one set before is gone too); nothing is read
// outside the file's bytes or allocated for sizes beyond the reader's
// caps. Rows stored top first (a negative height) are a valid picture.
TEST_F(DialogWindow, TheBackgroundPictureRefusesDamagedAndHostileFiles)
{
    const std::vector<std::vector<uint8_t>> rows = {{255, 0, 0, 0, 255, 0, 0, 0, 255},
                                                    {10, 20, 30, 40, 50, 60, 70, 80, 90}};
    const std::vector<uint8_t> good = bmp_bytes(3, rows);
    const std::vector<uint8_t> picture = {255, 0,  0,  255, 0,  255, 0,  255, 0,  0,  255, 255,
                                          10,  20, 30, 255, 40, 50,  60, 255, 70, 80, 90,  255};
    const auto with = [&good](std::size_t at, uint32_t v, int size) {
        std::vector<uint8_t> b = good;
        for (int k = 0; k < size; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
        return b;
    };
    const auto sized = [&with](uint32_t width, uint32_t height) {
        std::vector<uint8_t> b = with(18, width, 4);
        for (int k = 0; k < 4; ++k) b[22 + k] = static_cast<uint8_t>(height >> (8 * k));
        return b;
    };
    const auto cut = [&good](std::size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
    // The same picture with its rows stored top first.
    std::vector<uint8_t> top_down = with(22, static_cast<uint32_t>(-2), 4);
    std::copy(good.begin() + 54, good.begin() + 66, top_down.begin() + 66);
    std::copy(good.begin() + 66, good.begin() + 78, top_down.begin() + 54);
    // An RLE8 picture whose runs stop before the end mark.
    std::vector<uint8_t> rle = with(30, 1, 4);
    rle[28] = 8;
    rle.resize(54 + 1024);
    rle.insert(rle.end(), {3, 1, 0, 0});
    const struct {
        const char *what;
        std::vector<uint8_t> file;
        bool taken;
    } cases[] = {
        {"the valid file", good, true},
        {"rows stored top first", top_down, true},
        {"an empty file", {}, false},
        {"the file header alone", cut(14), false},
        {"an information header cut short", cut(40), false},
        {"the last row cut short", cut(good.size() - 3), false},
        {"the rows missing", cut(54), false},
        {"a width of 2^25", with(18, 1u << 25, 4), false},
        {"16384 x 16385 pixels", sized(16384, 16385), false},
        {"a negative width", with(18, static_cast<uint32_t>(-3), 4), false},
        {"the most negative height", with(22, 0x80000000u, 4), false},
        {"a height of 0", with(22, 0, 4), false},
        {"0 bits", with(28, 0, 2), false},
        {"7 bits", with(28, 7, 2), false},
        {"16 bits", with(28, 16, 2), false},
        {"32 bits", with(28, 32, 2), false},
        {"8 bits without the palette", with(28, 8, 2), false},
        {"bit fields", with(30, 3, 4), false},
        {"a data offset past the end", with(10, 0xFFFFFFF0u, 4), false},
        {"a core header", with(14, 12, 4), false},
        {"an RLE8 picture without its end", rle, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = write_file("backdrop_case.bmp", c.file);
        // A picture set before goes whatever the new file holds.
        swgopt(write_bmp("backdrop_before.bmp", 1, {{1, 2, 3}}).c_str(), "BACK");
        ti::clear_boxes();
        swgopt(path.c_str(), "BACK");
        const int m = wgini("VERT");
        std::vector<uint8_t> rgba;
        int32_t w = 0, h = 0;
        const bool shown = vx_tkh_picture(vx_tkh_find(m), &rgba, &w, &h);
        wgfin();
        EXPECT_EQ(shown, c.taken);
        if (c.taken) {
            EXPECT_TRUE(ti::boxes().empty()) << ti::last_box();
            EXPECT_EQ(w, 3);
            EXPECT_EQ(h, 2);
            EXPECT_EQ(rgba, picture);
        } else {
            EXPECT_EQ(ti::last_box(), "swgopt: >>>> Cannot load bitmap file!");
            EXPECT_EQ(context()->widget_background, nullptr);
        }
        std::remove(path.c_str());
    }
}

TEST_F(DialogWindow, TextsInABrokenCodingAreRefusedByEveryCreator)
{
    const int m = wgini("VERT");
    swgopt("UTF8", "CODI");
    WidgetContext *ctx = context();
    // A lone continuation byte, a lead byte at the end, a lead byte
    // followed by a plain character.
    const char *const broken[] = {"\xA4", "ok\xC3", "\xE2\x82x"};
    const struct {
        const char *name;
        std::function<int(const char *)> make;
    } creators[] = {
        {"wglab", [m](const char *t) { return wglab(m, t); }},
        {"wgbut", [m](const char *t) { return wgbut(m, t, 1); }},
        {"wgpbut", [m](const char *t) { return wgpbut(m, t); }},
        {"wgtxt", [m](const char *t) { return wgtxt(m, t); }},
        {"wgltxt", [m](const char *t) { return wgltxt(m, t, "x", 50); }},
        {"wglis", [m](const char *t) { return wglis(m, t, 1); }},
        {"wgbox", [m](const char *t) { return wgbox(m, t, 1); }},
        {"wgcmd", [m](const char *t) { return wgcmd(m, t, "true"); }},
        {"wgpop", [m](const char *t) { return wgpop(m, t); }},
    };
    for (const auto &c : creators) {
        for (const char *text : broken) {
            ti::clear_boxes();
            const int count = ctx->widget_count, alive = vx_tkh_count();
            EXPECT_EQ(c.make(text), -1) << c.name;
            EXPECT_EQ(ti::last_box(), std::string(c.name) + ": >>>> Syntax error in UTF string!") << c.name;
            EXPECT_EQ(ctx->widget_count, count) << c.name;
            EXPECT_EQ(vx_tkh_count(), alive) << c.name;
        }
    }
    // The same creators take well-formed UTF-8.
    const int label = wglab(m, "\xC3\xA4 \xE2\x82\xAC");
    ASSERT_GT(label, 0);
    EXPECT_EQ(view_of(label).text, "\xC3\xA4 \xE2\x82\xAC");
}

TEST_F(DialogWindow, ARefusedKeystrokeBeepsAndAnAcceptedOneDoesNot)
{
    const int m = wgini("VERT");
    swgopt("INTE", "VERI");
    const int t = wgtxt(m, "12");
    const int before = vx_tkh_beeps();
    ASSERT_TRUE(ti::type(t, "12a"));
    doevnt();
    EXPECT_EQ(vx_tkh_beeps(), before + 1);
    EXPECT_EQ(view_of(t).text, "12");
    ASSERT_TRUE(ti::type(t, "-34"));
    doevnt();
    EXPECT_EQ(vx_tkh_beeps(), before + 1);
    EXPECT_EQ(view_of(t).text, "-34");
}
