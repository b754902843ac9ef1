// Windows fonts on the headless screen (winfnt, its widths and characters
// drawn into the window), hwfont and x11fnt on each family of devices, and
// the release of every font record with the thread's state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "kernel/window_record.h"
#include "kernel/hardware_fonts.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "platform/font_backend.h"
#include "platform/font_files.h"
#include "platform/window_system.h"
#include "support/capture.h"
#include "support/leaks.h"
#include "support/record.h"
#include "vexlar.h"

namespace {

struct Ink {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, count = 0;
};

// The pixels of the window drawable that text painted (alpha set).
Ink ink(const VxSurface *surface)
{
    Ink k;
    for (int y = 0; y < surface->height; ++y)
        for (int x = 0; x < surface->width; ++x)
            if (surface->pixels[static_cast<std::size_t>(y) * surface->bytes_per_row + 4u * x + 3] != 0) {
                k.x0 = std::min(k.x0, x), k.y0 = std::min(k.y0, y);
                k.x1 = std::max(k.x1, x), k.y1 = std::max(k.y1, y);
                ++k.count;
            }
    return k;
}

bool have_fonts()
{
    std::string path;
    return vx_find_system_font("LiberationSans-Regular.ttf", &path);
}

TEST(WindowFonts, WinfntMeasuresAndDrawsOnTheScreen)
{
    if (!have_fonts()) GTEST_SKIP() << "the Liberation fonts are not installed";
    const ChildResult r = run_in_tempdir_child([] {
        fresh_record();
        metafl("CONS");
        vxlini();
        errmod("PROT", "OFF");
        PlotState *s = qqgglb();
        height(40);
        winfnt("Arial Bold");
        const WindowSet *set = s->win_record->win_set;
        const int16_t *w = s->font_char_widths;
        const int size = static_cast<int>(1.5625 * 40 * s->dev_resolution + 0.5);
        std::printf("%d %s %d\n", s->font_kind, s->font_name, set->font_win_metrics[2] == size);
        std::printf("%d %d %d\n", w['W' - 32] > w['i' - 32], w['A' - 32] == w[127 - 32], w[264 - 32] > 0);
        // The length: the widths in tenths of a pixel, and gaps of 0.1 h.
        const double r = s->dev_resolution;
        const double expected = (w['H' - 32] + w['i' - 32]) / (10 * r) + 4;
        std::printf("%d\n", std::abs(nlmess("Hi") - static_cast<int>(std::lround(expected))) <= 1);
        messag("H", 1000, 500);
        const Ink k = ink(set->win_draw_dc);
        // The capital stands on the base line, as high as the characters.
        const double top = 500 * r, base = (500 + 39) * r;
        std::printf("%d %d %d\n", k.count > 20, std::abs(k.y0 - top) <= 2, std::abs(k.y1 - base) <= 2);
        std::printf("%d\n", std::abs(k.x0 - 1000 * r) <= 3);
        angle(30);
        std::printf("%d\n", set->font_win_metrics[1]);
        vxlfin();
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "2 Arial Bold 1\n1 1 1\n1\n1 1 1\n1\n30\n");
}

TEST(WindowFonts, DevicesThatTakeNoWindowsFont)
{
    const ChildResult r = run_in_tempdir_child([] {
        fresh_record();
        metafl("PS");
        vxlini();
        errmod("PROT", "OFF");
        winfnt("Arial");
        x11fnt("fixed", "STANDARD");
        std::printf("%d\n", qqgglb()->font_kind);
        vxlfin();
        return 0;
    });
    EXPECT_EQ(r.out, " <<<< Warning 153: Window fonts cannot be used in winfnt!\n"
                     " <<<< Warning 154: X11 fonts cannot be used in X11FNT!\n"
                     "0\n");
}

TEST(WindowFonts, HwfontChoosesTheDevicesFont)
{
    struct Case {
        const char *device;
        int kind;
        const char *name;
    };
    const Case cases[] = {
        {"PS", 1, "Times-Roman-German"},
        {"PDF", 1, "Times-Roman"},
        {"CONS", 2, "Times New Roman"},
        {"VXMF", 0, ""},
        {"PNG", 0, ""},
    };
    for (const Case &c : cases) {
        if (c.kind == 2 && !have_fonts()) continue;
        const ChildResult r = run_in_tempdir_child([&] {
            fresh_record();
            metafl(c.device);
            vxlini();
            errmod("PROT", "OFF");
            PlotState *s = qqgglb();
            s->font_name[0] = '\0';
            hwfont();
            std::printf("%d %s %d\n", s->font_kind, s->font_name, s->font_vector_type);
            vxlfin();
            return 0;
        });
        EXPECT_EQ(r.out, std::to_string(c.kind) + " " + c.name + " 3\n") << c.device;
    }
}

TEST(WindowFonts, BackEndServesFacesAndTurnsCharacters)
{
    if (!have_fonts()) GTEST_SKIP() << "the Liberation fonts are not installed";
    // Unknown faces fall back to the sans-serif face, like GDI.
    for (const char *face : {"Arial", "Times", "Courier", "No Such Face", "DejaVuSans"}) {
        VxFontRequest request{face, 20, 0, false, false};
        VxFont *f = vx_font_create(request);
        ASSERT_NE(f, nullptr) << face;
        VxFontMetrics m;
        vx_font_metrics(f, &m);
        EXPECT_EQ(m.ascent + m.descent, 20) << face;
        EXPECT_GT(vx_font_extent(f, 'M'), 0) << face;
        vx_font_destroy(f);
    }
    VxFontRequest zero{"Arial", 0, 0, false, false};
    EXPECT_EQ(vx_font_create(zero), nullptr);

    // "l" drawn upright is tall and thin and hangs below the cell's corner;
    // turned by 90 degrees it lies on its side, up and to the right of it.
    VxSurface surface{60, 60, 240, nullptr};
    std::string pixels(60 * 60 * 4, '\0');
    surface.pixels = reinterpret_cast<uint8_t *>(pixels.data());
    const int32_t clip[4] = {0, 0, 59, 59};
    for (int escapement : {0, 900}) {
        std::fill(pixels.begin(), pixels.end(), '\0');
        VxFontRequest request{"Arial", 30, escapement, false, false};
        VxFont *f = vx_font_create(request);
        ASSERT_NE(f, nullptr);
        vx_font_draw(f, &surface, 'l', 30, 30, 0x0000FF, clip);
        vx_font_destroy(f);
        const Ink k = ink(&surface);
        ASSERT_GT(k.count, 10) << escapement;
        if (escapement == 0) {
            EXPECT_GT(k.y1 - k.y0, 3 * (k.x1 - k.x0)) << "upright";
            EXPECT_GE(k.y0, 30);
        } else {
            EXPECT_GT(k.x1 - k.x0, 3 * (k.y1 - k.y0)) << "turned";
            EXPECT_GE(k.x0, 30);
            EXPECT_LE(k.y1, 30);
        }
        EXPECT_EQ(static_cast<uint8_t>(pixels[(static_cast<std::size_t>(k.y0) * 60 + k.x0) * 4 + 0]) +
                      static_cast<uint8_t>(pixels[(static_cast<std::size_t>(k.y1) * 60 + k.x1) * 4 + 0]),
                  510);  // red from 0x0000FF
    }
}

// Contour labels and axis titles change the text height or angle at every
// label, and each change asks for the window font again: its file is
// found in the font folders and decoded once, and a request like the last
// one keeps its font. A folder searched under another HOME is searched
// afresh.
TEST(WindowFonts, AFontFileIsFoundAndDecodedOnce)
{
    if (!have_fonts()) GTEST_SKIP() << "the Liberation fonts are not installed";
    const std::string home = std::string(::testing::TempDir()) + "font_home_" + std::to_string(::getpid());
    const ChildResult r = run_in_tempdir_child([&] {
        fresh_record();
        metafl("CONS");
        vxlini();
        errmod("PROT", "OFF");
        PlotState *s = qqgglb();
        winfnt("Arial");
        const int64_t loaded = vx_font_files_loaded();
        for (int k = 0; k < 40; ++k) {
            height(20 + k);
            angle(9 * k);
            messag("Hg", 100, 100 + 10 * k);
        }
        winfnt("Arial");
        std::printf("%lld\n", static_cast<long long>(vx_font_files_loaded() - loaded));
        const VxFont *font = s->win_record->win_set->font_win_handle;
        angle(9 * 39);
        height(20 + 39);
        std::printf("%d\n", s->win_record->win_set->font_win_handle == font);
        angle(0);
        std::printf("%d\n", s->win_record->win_set->font_win_handle != font);
        setenv("HOME", home.c_str(), 1);
        angle(10);
        std::printf("%lld\n", static_cast<long long>(vx_font_files_loaded() - loaded));
        vxlfin();
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "0\n1\n1\n1\n");
}

TEST(WindowFonts, DelglbLeavesNoFontBehind)
{
    if (!have_fonts()) GTEST_SKIP() << "the Liberation fonts are not installed";
    const std::string data = std::string(VEXLAR_SOURCE_DIR) + "/data";
    const ChildResult r = run_in_tempdir_forked([&] {
        fresh_record();
        setenv("VEXLAR", data.c_str(), 1);
        metafl("CONS");
        vxlini();
        errmod("PROT", "OFF");
        winfnt("Courier New");
        vxlfin();
        metafl("PNG");
        vxlini();
        errmod("PROT", "OFF");
        bmpfnt("SIMP");
        const bool bitmap = qqgglb()->font_kind == 3;
        vxlfin();
        ttfont("LiberationSerif-Regular.ttf");  // at level 0: kept until delglb
        const bool truetype = qqgglb()->font_truetype != nullptr;
        delglb();
        return bitmap && truetype && !leaks_found() ? 0 : 1;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

} // namespace
