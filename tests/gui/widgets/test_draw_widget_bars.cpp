// The scroll bars of draw widgets worked by the user: the bar moves by the
// draw widget's own rules (lines, pages, the ends, the thumb), gwgscl
// reports the new position, the toolkit's bars show it, and the plot's
// picture shows in the widget at the offset of the bars. The picture takes
// the room the bars leave.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/widgets/widget_values.h"
#include "gui/widgets/widgets.h"
#include "include/vexlar.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"
#include "platform/toolkit_headless.h"
#include "platform/window_system.h"
#include "support/toolkit_input.h"

namespace {

namespace ti = toolkit_input;

class DrawWidgetBars : public ::testing::Test {
protected:
    void SetUp() override
    {
        delglb();
        ti::clear_boxes();
    }
    void TearDown() override
    {
        for (int i = 0; i < 9 && ti::context() != nullptr && ti::context()->widget_level > 0; ++i) wgfin();
        delglb();
        ti::clear_boxes();
        EXPECT_EQ(vx_ws_canvas_count(), 0);
    }
    // A dialog with one draw widget, with scroll bars or without; its id.
    static int draw_dialog(bool bars)
    {
        swgtyp(bars ? "SCROLL" : "NOSCROLL", "DRAW");
        const int m = wgini("VERT");
        const int draw = wgdraw(m);
        reawgt();
        return draw;
    }
};

// A 600 x 500 plot into draw widget id; its kept picture.
const VxSurface *plot_into(int id)
{
    setxid(id, "WIDG");
    window(0, 0, 600, 500);
    metafl("XWIN");
    vxlini();
    winmod("NONE");
    errmod("PROT", "OFF");
    graf(0, 2, 0, 1, 0, 1, 0, 1);
    const double x[] = {0, 0.5, 1, 1.5, 2}, y[] = {0, 1, 0.2, 0.9, 0.3};
    curve(x, y, 5);
    vxlfin();
    const WindowRecord *r = qqgglb()->win_record;
    for (int i = 0; r != nullptr && i < r->widget_pixmap_count; ++i)
        if (r->widget_pixmaps[i] != nullptr) return r->widget_pixmaps[i]->pixmap_bitmap;
    return nullptr;
}

bool user_scrolls(int id, bool vertical, int code, int thumb = 0)
{
    const bool taken = vx_tkh_scroll_draw(vx_tkh_find(id), vertical, code, thumb);
    doevnt();
    return taken;
}

// Rows of the canvas that differ from the picture at offset (dx, dy).
int rows_off(const VxWindow *canvas, const VxSurface *picture, int dx, int dy)
{
    int differ = 0;
    for (int y = 0; y < canvas->height; ++y)
        differ += std::memcmp(canvas->surface.pixels + static_cast<std::size_t>(y) * canvas->surface.bytes_per_row,
                              picture->pixels + static_cast<std::size_t>(y + dy) * picture->bytes_per_row + dx * 4,
                              static_cast<std::size_t>(canvas->width) * 4) != 0;
    return differ;
}

} // namespace

TEST_F(DrawWidgetBars, TheBarsTakeTheirRoomFromThePicture)
{
    for (const bool bars : {false, true}) {
        const int draw = draw_dialog(bars);
        const VxWidgetView v = ti::view_of(draw);
        ASSERT_GT(v.width, 2 * VX_DRAW_BAR_WIDTH);
        const VxWindow *canvas = vx_widget_canvas(ti::context(), draw - 1);
        ASSERT_NE(canvas, nullptr);
        const int less = bars ? VX_DRAW_BAR_WIDTH : 0;
        EXPECT_EQ(canvas->width, v.width - less) << bars;
        EXPECT_EQ(canvas->height, v.height - less) << bars;
        // Only a widget with bars takes the user's scrolling.
        EXPECT_EQ(vx_tkh_scroll_draw(vx_tkh_find(draw), false, VX_SCROLL_LINE_ON, 0), bars);
        EXPECT_EQ(vx_tkh_scroll_draw(vx_tkh_find(draw), true, VX_SCROLL_LINE_ON, 0), bars);
        doevnt();
        EXPECT_EQ(gwgscl(draw), bars ? 1.0 : 0.0);
        wgfin();
    }
}

TEST_F(DrawWidgetBars, UserScrollingMovesTheBarsAndThePicture)
{
    const int draw = draw_dialog(true);
    const VxSurface *picture = plot_into(draw);
    ASSERT_NE(picture, nullptr);
    const VxWindow *canvas = vx_widget_canvas_of(ti::context(), draw - 1);
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(picture->width, 600);
    ASSERT_EQ(picture->height, 500);
    // One after another, each from where the one before left the bars.
    struct Case {
        const char *what;
        bool vertical;
        int code, thumb;
        int h, v;  // the positions afterwards
    } cases[] = {
        {"line on", false, VX_SCROLL_LINE_ON, 0, 1, 0},
        {"page on", false, VX_SCROLL_PAGE_ON, 0, 11, 0},
        {"thumb dragged", true, VX_SCROLL_THUMB_TRACK, 40, 11, 40},
        {"thumb released", true, VX_SCROLL_THUMB_POSITION, 70, 11, 70},
        {"line back", true, VX_SCROLL_LINE_BACK, 0, 11, 69},
        {"page back", false, VX_SCROLL_PAGE_BACK, 0, 1, 69},
        {"page back stops at 0", false, VX_SCROLL_PAGE_BACK, 0, 0, 69},
        {"end", false, VX_SCROLL_END, 0, 100, 69},
        {"line on stops at the end", false, VX_SCROLL_LINE_ON, 0, 100, 69},
        {"thumb beyond the range", true, VX_SCROLL_THUMB_POSITION, 250, 100, 100},
        {"end of scrolling", true, VX_SCROLL_DONE, 0, 100, 100},
        {"start", true, VX_SCROLL_START, 0, 100, 0},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(user_scrolls(draw, c.vertical, c.code, c.thumb)) << c.what;
        EXPECT_EQ(gwgscl(draw), c.h) << c.what;
        EXPECT_EQ(gwgscl(-draw), c.v) << c.what;
        int32_t h = -1, v = -1;
        ASSERT_TRUE(vx_tkh_draw_bars(vx_tkh_find(draw), &h, &v));
        EXPECT_EQ(h, c.h) << c.what;
        EXPECT_EQ(v, c.v) << c.what;
        const int dx = c.h * (600 - canvas->width) / 100, dy = c.v * (500 - canvas->height) / 100;
        EXPECT_EQ(rows_off(canvas, picture, dx, dy), 0) << c.what;
        // What the widget shows is the canvas.
        std::vector<uint8_t> shown;
        int32_t sw = 0, sh = 0;
        ASSERT_TRUE(vx_tkh_picture(vx_tkh_find(draw), &shown, &sw, &sh));
        ASSERT_EQ(sw, canvas->width);
        ASSERT_EQ(sh, canvas->height);
        const int y = canvas->height / 2;
        for (int x = 0; x < sw; ++x)
            ASSERT_EQ(std::memcmp(&shown[(static_cast<std::size_t>(y) * sw + x) * 4],
                                  canvas->surface.pixels + static_cast<std::size_t>(y) * canvas->surface.bytes_per_row + x * 4,
                                  3),
                      0)
                << c.what << " at x " << x;
    }
    // The program's moves reach the toolkit's bars as well.
    swgscl(draw, 30);
    swgscl(-draw, 45);
    int32_t h = -1, v = -1;
    ASSERT_TRUE(vx_tkh_draw_bars(vx_tkh_find(draw), &h, &v));
    EXPECT_EQ(h, 30);
    EXPECT_EQ(v, 45);
    EXPECT_EQ(rows_off(canvas, picture, 30 * (600 - canvas->width) / 100, 45 * (500 - canvas->height) / 100), 0);
    setxid(0, "NONE");
}

// Before anything is drawn the bars move all the same.
TEST_F(DrawWidgetBars, ScrollingBeforeAPlot)
{
    const int draw = draw_dialog(true);
    ASSERT_TRUE(user_scrolls(draw, true, VX_SCROLL_PAGE_ON));
    ASSERT_TRUE(user_scrolls(draw, false, VX_SCROLL_THUMB_POSITION, 64));
    EXPECT_EQ(gwgscl(-draw), 10);
    EXPECT_EQ(gwgscl(draw), 64);
}

TEST_F(DrawWidgetBars, InputScriptSteps)
{
    struct Case {
        const char *line;
        bool ok;
    } cases[] = {
        {"widget 2 hscroll 40", true}, {"widget 2 vscroll 0", true},  {"widget 2 vscroll 100", true},
        {"widget 2 hscroll -1", false}, {"widget 2 hscroll", false},  {"widget 2 vscroll 3 4", false},
        {"widget 2 hscroll x", false},
    };
    for (const Case &c : cases) EXPECT_EQ(vx_tkh_parse_step(c.line), c.ok) << c.line;
    const int draw = draw_dialog(true);
    const std::string id = std::to_string(draw);
    ASSERT_TRUE(vx_tkh_run_step(("widget " + id + " vscroll 25").c_str()));
    ASSERT_TRUE(vx_tkh_run_step(("widget " + id + " hscroll 75").c_str()));
    doevnt();
    EXPECT_EQ(gwgscl(-draw), 25);
    EXPECT_EQ(gwgscl(draw), 75);
    wgfin();
    // Not a draw widget with bars.
    const int plain = draw_dialog(false);
    EXPECT_FALSE(vx_tkh_run_step(("widget " + std::to_string(plain) + " hscroll 5").c_str()));
    wgfin();
    const int m = wgini("VERT");
    const int text = wgtxt(m, "text");
    reawgt();
    EXPECT_FALSE(vx_tkh_run_step(("widget " + std::to_string(text) + " vscroll 5").c_str()));
}
