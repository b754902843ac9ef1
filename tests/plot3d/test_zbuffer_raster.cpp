// The z-buffer's rasterisers on a memory raster and on window pictures
// laid out by the tests: depth tests and their tolerances, blending, row
// merging, black and white exchanged under lighting, bilinear
// quadrilaterals, the depth storage, input that is not finite, and the
// OpenGL call stream.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gui/screen/screen.h"
#include "kernel/device_ops.h"
#include "kernel/raster_target.h"
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "output/raster/raster_test_support.h"
#include "plot3d/zbuffer.h"
#include "support/gl_recorder.h"

namespace {

// Small triangles, lines and quadrilaterals are drawn through the z-buffer routines, and then
// pixels, depths or recorded calls are compared with values worked out by hand. Drawing goes to
// one of four places: the memory raster, a window picture held in test buffers, a recorder of
// OpenGL calls, or a picture owned by a registered device table. A PlotState obtained from a
// TestRasterRecord carries the shared state, so depth storage, opacity and lighting flags set on
// the record affect whatever is drawn next. The depth tests therefore open the storage with qqzbuf
// operation 0 before drawing. Smaller depths are nearer to the viewer.
constexpr int kRaster = 604;  // PNG: the memory raster
constexpr int kWindow = 72;   // a screen window

struct Tri {
    double x[3], y[3], z[3];
    uint32_t rgb;  // 0xRRGGBB of every vertex
};

// Splits the packed colour into channels from 0 to 1 and gives the three vertices the same values,
// so the triangle comes out flat and a pixel can be compared with t.rgb exactly.
void draw(PlotState *s, const Tri &t, int dev = kRaster)
{
    double r[3], g[3], b[3];
    for (int i = 0; i < 3; ++i) {
        r[i] = ((t.rgb >> 16) & 0xFF) / 255.0;
        g[i] = ((t.rgb >> 8) & 0xFF) / 255.0;
        b[i] = (t.rgb & 0xFF) / 255.0;
    }
    qqztri(s, t.x, t.y, t.z, r, g, b, dev);
}

// The two halves share the diagonal x + y = 32, which tells which one covers a probe: (5, 20) sums
// to 25 and lies in the upper half, (25, 20) sums to 45 and lies in the lower.
Tri square_half(double z, uint32_t rgb, bool upper)
{
    if (upper) return {{2, 30, 2}, {2, 2, 30}, {z, z, z}, rgb};
    return {{30, 30, 2}, {2, 30, 30}, {z, z, z}, rgb};
}

// The status starts at -1 so that a call which never writes it fails the check. A failing ASSERT
// leaves this helper only; the calling test carries on.
void depths_on(TestRasterRecord &t)
{
    int status = -1;
    qqzbuf(t.get(), 0, kRaster, &status);
    ASSERT_EQ(status, 0);
}

// qqzlin takes the colour between the plane coordinates and the depths, unlike the parameter order
// here.
void line(PlotState *s, double x0, double y0, double x1, double y1, double z0, double z1, int colour)
{
    const double x[2] = {x0, x1}, y[2] = {y0, y1}, z[2] = {z0, z1};
    qqzlin(s, x, y, colour, z, kRaster);
}

// The byte order is the reverse of Tri::rgb and of what t.rgb returns: red sits in the low byte
// here, so a line in kRed reads back as 0xFF0000 and one in kBlue as 0x0000FF.
constexpr int kRed = 0x01000000 | 0x0000FF;   // explicit 0x01BBGGRR
constexpr int kBlue = 0x01000000 | 0xFF0000;

TEST(ZBufferRaster, DepthTestsAndSpans)
{
    // One row of the table: body draws on a prepared record and check inspects the same record
    // afterwards. With white set, the page starts white instead of black.
    struct Case {
        const char *what;
        bool white;
        std::function<void(TestRasterRecord &)> body;
        std::function<void(TestRasterRecord &)> check;
    };
    const std::vector<Case> cases = {
        {"a line whose rounded ends coincide sets one pixel", false,
         [](TestRasterRecord &t) { line(t.get(), 5.2, 5.3, 5.4, 4.8, 0.5, 0.5, kRed); },
         [](TestRasterRecord &t) {
             // Both ends, (5.2, 5.3) and (5.4, 4.8), round to (5, 5). The depth is stored row by
             // row, so that pixel is element 5 + 5 * 40 = 205.
             EXPECT_EQ(t.painted_count(), 1);
             EXPECT_EQ(t.rgb(5, 5), 0xFF0000u);
             EXPECT_FLOAT_EQ(t.rec()->zbuf_depth_values[5 + 5 * t.width()], 0.5f);
         }},
        {"a one-pixel line behind the stored depth is not drawn", false,
         [](TestRasterRecord &t) {
             // Plants a nearer depth by hand, so the line at 0.5 has to fail the test although no
             // surface was drawn.
             t.rec()->zbuf_depth_values[5 + 5 * t.width()] = 0.1f;
             line(t.get(), 5, 5, 5.1, 5.1, 0.5, 0.5, kRed);
         },
         [](TestRasterRecord &t) { EXPECT_EQ(t.painted_count(), 0); }},
        {"a line on a surface at equal depth stays visible", false,
         [](TestRasterRecord &t) {
             draw(t.get(), square_half(0.5, 0xFF0000, true));
             line(t.get(), 4, 10, 20, 10, 0.5, 0.5, kBlue);
         },
         [](TestRasterRecord &t) {
             // Row 10 up to x = 20 stays inside the upper half, since 20 + 10 is below 32, so
             // every probed pixel had the red surface beneath it.
             for (int x = 4; x <= 20; ++x) EXPECT_EQ(t.rgb(x, 10), 0x0000FFu) << x;
         }},
        {"a line 0.002 behind a surface is hidden", false,
         [](TestRasterRecord &t) {
             draw(t.get(), square_half(0.5, 0xFF0000, true));
             line(t.get(), 4, 10, 20, 10, 0.502, 0.502, kBlue);
         },
         [](TestRasterRecord &t) { EXPECT_EQ(t.rgb(10, 10), 0xFF0000u); }},
        {"a surface at equal depth is drawn again", false,
         [](TestRasterRecord &t) {
             draw(t.get(), square_half(0.5, 0xFF0000, true));
             // Without blending an equal depth passes, so the later of two coincident surfaces
             // wins.
             draw(t.get(), square_half(0.5, 0x00FF00, true));
         },
         [](TestRasterRecord &t) { EXPECT_EQ(t.rgb(8, 8), 0x00FF00u); }},
        {"a surface behind stays hidden, one in front covers", false,
         [](TestRasterRecord &t) {
             draw(t.get(), square_half(0.5, 0xFF0000, true));
             draw(t.get(), square_half(0.6, 0x00FF00, true));
             draw(t.get(), square_half(0.4, 0x0000FF, false));
         },
         [](TestRasterRecord &t) {
             EXPECT_EQ(t.rgb(5, 20), 0xFF0000u);
             EXPECT_EQ(t.rgb(25, 20), 0x0000FFu);
         }},
        {"blending: 0.0005 in front is not drawn", false,
         [](TestRasterRecord &t) {
             draw(t.get(), square_half(0.5, 0xFF0000, true));
             // Blending is switched on after the first triangle, so that one is laid down opaque
             // and only the second meets the stricter depth rule.
             t.rec()->dev_alpha_active = 1;
             t.rec()->dev_alpha = 128;
             draw(t.get(), square_half(0.4995, 0x0000FF, true));
         },
         [](TestRasterRecord &t) { EXPECT_EQ(t.rgb(8, 8), 0xFF0000u); }},
        {"blending: 0.002 in front is drawn and mixed", false,
         [](TestRasterRecord &t) {
             draw(t.get(), square_half(0.5, 0xFF0000, true));
             t.rec()->dev_alpha_active = 1;
             t.rec()->dev_alpha = 128;
             // This case and the previous one bracket the margin: with blending on, a surface must
             // be nearer by more than 0.0005, and 0.002 is enough.
             draw(t.get(), square_half(0.498, 0x0000FF, true));
         },
         [](TestRasterRecord &t) {
             // int(new a / 255 + old (1 - a / 255) + 0.5) per channel.
             const int red = static_cast<int>(255 * (1 - 128 / 255.0) + 0.5);
             // With opacity 128 the red left over is int(127 + 0.5) = 127 and the new blue is
             // int(128 + 0.5) = 128, so the pixel reads 0x7F0080.
             const int blue = static_cast<int>(255 * 128 / 255.0 + 0.5);
             EXPECT_EQ(t.rgb(8, 8), static_cast<uint32_t>(red << 16 | blue));
             EXPECT_EQ(t.at(8, 8)[3], 128);
         }},
        {"a triangle within 0.1 rows of its top vertex fills one row", false,
         [](TestRasterRecord &t) { draw(t.get(), {{2, 8, 14}, {9.5, 9.52, 9.45}, {0.5, 0.5, 0.5}, 0xFF0000}); },
         [](TestRasterRecord &t) {
             // The rows span 9.45 to 9.52, a spread of 0.07. Row 9 is filled, the rounded row of
             // the top vertex 9.45, although 9.5 and 9.52 would round to 10. Columns 2 to 14 give
             // the 13 marks.
             EXPECT_EQ(t.picture(0, 8, 16, 10), std::string(17, '.') + "\n" + "..#############..\n" +
                                                    std::string(17, '.') + "\n")
                 << t.picture(0, 8, 16, 10);
         }},
        {"white turns black and black white under lighting on white", true,
         [](TestRasterRecord &t) {
             // This flag turns on the exchange of black and white. The red triangle below shows
             // that other colours pass through unchanged.
             t.rec()->zbuf_span_option = 1;
             draw(t.get(), {{2, 12, 2}, {2, 2, 12}, {0.5, 0.5, 0.5}, 0xFFFFFF});
             draw(t.get(), {{20, 30, 20}, {2, 2, 12}, {0.5, 0.5, 0.5}, 0x000000});
             draw(t.get(), {{2, 12, 2}, {20, 20, 30}, {0.5, 0.5, 0.5}, 0xFF0000});
         },
         [](TestRasterRecord &t) {
             EXPECT_EQ(t.rgb(4, 4), 0x000000u);
             EXPECT_EQ(t.rgb(22, 4), 0xFFFFFFu);
             EXPECT_EQ(t.rgb(4, 22), 0xFF0000u);
         }},
        {"without lighting white stays white", true,
         [](TestRasterRecord &t) { draw(t.get(), {{2, 12, 2}, {2, 2, 12}, {0.5, 0.5, 0.5}, 0xFFFFFF}); },
         [](TestRasterRecord &t) {
             EXPECT_EQ(t.rgb(4, 4), 0xFFFFFFu);
             EXPECT_EQ(t.at(4, 4)[3], t.rec()->dev_alpha);
         }},
        {"coordinates or depths that are not numbers draw nothing", false,
         [](TestRasterRecord &t) {
             // The bad value sits somewhere else in each of the four calls: a vertex x, a vertex
             // depth, a line end and a line depth. One such value is enough to drop the whole
             // primitive.
             draw(t.get(), {{2, NAN, 2}, {2, 2, 30}, {0.5, 0.5, 0.5}, 0xFF0000});
             draw(t.get(), {{2, 30, 2}, {2, 2, 30}, {0.5, INFINITY, 0.5}, 0xFF0000});
             line(t.get(), 1, 1, NAN, 3, 0.5, 0.5, kRed);
             line(t.get(), 1, 1, 9, 3, 0.5, -INFINITY, kRed);
         },
         [](TestRasterRecord &t) { EXPECT_EQ(t.painted_count(), 0); }},
        {"huge finite coordinates are clamped and cut at the raster", false,
         [](TestRasterRecord &t) {
             draw(t.get(), {{-1e300, 1e300, 1e300}, {-1e300, -1e300, 1e300}, {0.5, 0.5, 0.5}, 0xFF0000});
             // The distance between these ends, 2e308, exceeds the largest double and would become
             // infinite, so clamping has to come before any difference is taken. Depth 0.1 puts
             // the line in front of the triangle at 0.5.
             line(t.get(), -1e308, 3, 1e308, 3, 0.1, 0.1, kBlue);
         },
         [](TestRasterRecord &t) {
             EXPECT_EQ(t.rgb(39, 1), 0xFF0000u);
             EXPECT_EQ(t.rgb(20, 3), 0x0000FFu);
         }},
        {"zero-area and one-point triangles follow the row rules", false,
         [](TestRasterRecord &t) {
             draw(t.get(), {{2, 10, 18}, {5, 5, 5}, {0.5, 0.5, 0.5}, 0xFF0000});
             draw(t.get(), {{4, 4, 4}, {20, 20, 20}, {0.5, 0.5, 0.5}, 0xFF0000});
             draw(t.get(), {{30, 30, 30}, {2, 10, 30}, {0.5, 0.5, 0.5}, 0xFF0000});
         },
         [](TestRasterRecord &t) {
             EXPECT_EQ(t.picture(2, 5, 18, 5), std::string(17, '#') + "\n");
             EXPECT_TRUE(t.painted(4, 20));
             EXPECT_TRUE(t.painted(30, 10));
             // The three shapes do not overlap, so their pixels add up: columns 2 to 18 of row 5
             // are 17, the point is 1, and rows 2 to 30 of column 30 are 29, which makes 47.
             EXPECT_EQ(t.painted_count(), 17 + 1 + 29);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new record for every case keeps depths, opacity and the lighting flag of one case out
        // of the next. The depth storage must be open before the body runs, because some bodies
        // write into it directly.
        TestRasterRecord t(40, 40, true, c.white);
        depths_on(t);
        c.body(t);
        c.check(t);
    }
}

TEST(ZBufferRaster, IndexSpansAndBilinearQuadrilaterals)
{
    // A square listed from a vertical first edge fills what one listed from
    // a horizontal first edge fills, and with the same colour indices.
    const int hx[4] = {4, 24, 24, 4}, hy[4] = {4, 4, 24, 24};
    // The same square walked the other way round from the same corner, so its first edge is
    // vertical and the inversion from pixel to colour starts from a zero x difference.
    const int vx[4] = {4, 4, 24, 24}, vy[4] = {4, 24, 24, 4};
    const int hc[4] = {10, 50, 90, 130};
    const int vc[4] = {10, 130, 90, 50};  // the same corners
    TestRasterRecord a(30, 30, false), b(30, 30, false);
    // Each value of which fills one triangular half, so both calls are needed for the full square.
    // Its edges are inclusive: 4 to 24 is 21 pixels a side, 441 in all.
    for (int which : {1, 2}) {
        qqdtri2(a.get(), hx, hy, hc, which, kRaster);
        qqdtri2(b.get(), vx, vy, vc, which, kRaster);
    }
    EXPECT_EQ(b.painted_count(), 21 * 21);
    EXPECT_EQ(a.mask(), b.mask());
    for (int y = 4; y <= 24; ++y)
        for (int x = 4; x <= 24; ++x) ASSERT_EQ(a.index(x, y), b.index(x, y)) << x << "," << y;
    EXPECT_EQ(a.index(4, 4), 10);
    EXPECT_EQ(a.index(24, 24), 90);
    EXPECT_EQ(qqGetBilinear(4, 24, vx, vy, vc), 130);

    // Outside the quadrilateral the inversion fails; a span over such a
    // pixel leaves it and writes its neighbours at their own columns.
    const int qx[4] = {10, 20, 20, 10}, qy[4] = {10, 10, 20, 20}, qc[4] = {40, 40, 40, 40};
    EXPECT_EQ(qqGetBilinear(25, 15, qx, qy, qc), -1);
    EXPECT_EQ(qqGetBilinear(15, 15, qx, qy, qc), 40);
    TestRasterRecord c(30, 30, false);
    // The span runs from 5 to 25 on row 15 while the quadrilateral covers 10 to 20, so 11 pixels
    // are set. Skipped pixels must not shift the later ones to the left.
    qqvhln3(c.rec(), 5, 25, 15, qx, qy, qc);
    EXPECT_EQ(c.picture(0, 15, 29, 15), "..........###########.........\n");
    // A parallelogram whose first edge is vertical in pixels.
    const int px[4] = {5, 5, 15, 15}, py[4] = {5, 15, 20, 10}, pc[4] = {0, 100, 100, 0};
    // Along x, 10 is halfway from 5 to 15, which lifts y by 2.5 to 7.5. The remaining 2.5 is a
    // quarter of the first edge's length of 10, and a quarter of the way from 0 to 100 gives 25.
    EXPECT_EQ(qqGetBilinear(10, 10, px, py, pc), 25);

    // Index triangles: the index interpolated along the span, modulo 256.
    TestRasterRecord d(30, 30, false);
    // The wrap must follow the interpolation. Column 12 is halfway from 250 to 270, so it gets
    // 260, stored as 4. Wrapping 270 to 14 first would give 132 there instead.
    const int tx[3] = {2, 22, 2}, ty[3] = {5, 5, 5}, tc[3] = {250, 270, 250};
    qqdtri(d.get(), tx, ty, tc, kRaster);
    EXPECT_EQ(d.index(2, 5), 250);
    EXPECT_EQ(d.index(22, 5), 270 % 256);
    EXPECT_EQ(d.index(12, 5), 260 % 256);
    // On a true-colour raster the index gives its table colour.
    TestRasterRecord e(30, 30, true);
    const int ux[3] = {2, 20, 2}, uy[3] = {2, 2, 20}, uc[3] = {2, 2, 2};
    qqdtri(e.get(), ux, uy, uc, kRaster);
    EXPECT_EQ(e.rgb(3, 3), 0xFF0000u);
}

// A window set with a picture of the given colour depth, laid out with
// padding at the end of every row.
struct WindowPicture {
    TestRasterRecord t{16, 12, true};
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> surface_pixels;
    VxSurface surface{};
    int stride = 0;
    // Points the window set at buffers owned by this struct, so drawing to a window can be read
    // back byte by byte. The filler 0x77 marks bytes that nothing has written.
    explicit WindowPicture(int bits)
    {
        WindowRecord *r = t.rec();
        qqInitGlobalVar(r, 2);
        const int per_pixel = bits == 24 ? 3 : bits == 8 ? 1 : 4;
        // The three extra bytes make rows of 51 bytes at 24 bits, 67 at 32 and 19 at 8, so code
        // that assumes tightly packed rows lands on the wrong pixel from row 1 on.
        stride = 16 * per_pixel + 3;
        bytes.assign(static_cast<size_t>(stride) * 12, 0x77);
        WindowSet *ws = r->win_set;
        ws->win_pixel_copy = bytes.data();
        ws->win_pixel_copy_size = static_cast<int32_t>(bytes.size());
        ws->win_bitmap_info = {16, 12, stride, 1, bits};
        surface_pixels.assign(16 * 12 * 4, 0);
        // The drawing surface has four bytes per pixel whatever the depth of the window picture,
        // hence 64 bytes for a row of 16.
        surface = {16, 12, 64, surface_pixels.data(), nullptr};
        ws->win_draw_dc = &surface;
        r->win_bits_per_pixel = bits;
    }
    // Members are destroyed in reverse order, so the record t outlives the buffers declared after
    // it. Clearing the pointers first keeps it from holding addresses of freed memory.
    ~WindowPicture()
    {
        t.rec()->win_set->win_pixel_copy = nullptr;
        t.rec()->win_set->win_draw_dc = nullptr;
    }
    const uint8_t *at(int x, int y, int per_pixel) const
    {
        return &bytes[static_cast<size_t>(y) * stride + x * per_pixel];
    }
};

TEST(ZBufferRaster, WindowPictures)
{
    const Tri tri = {{0, 15, 0}, {0, 0, 11}, {0.5, 0.5, 0.5}, 0x102030};
    {
        WindowPicture w(24);
        draw(w.t.get(), tri, kWindow);
        EXPECT_EQ(w.at(2, 2, 3)[0], 0x30);  // blue, green, red
        EXPECT_EQ(w.at(2, 2, 3)[1], 0x20);
        EXPECT_EQ(w.at(2, 2, 3)[2], 0x10);
        // Row 0 is filled up to column 15, the last one, so this is where a span that ran too far
        // would show. The pixel (15, 11) probed next lies outside the triangle.
        EXPECT_EQ(w.bytes[static_cast<size_t>(w.stride) - 1], 0x77);  // row padding untouched
        EXPECT_EQ(w.at(15, 11, 3)[0], 0x77);
    }
    {
        WindowPicture w(32);
        draw(w.t.get(), tri, kWindow);
        EXPECT_EQ(w.at(3, 1, 4)[2], 0x10);
        EXPECT_EQ(w.at(3, 1, 4)[3], 0x77);  // the fourth byte is not touched
    }
    {
        WindowPicture w(8);
        const int x[3] = {0, 10, 0}, y[3] = {0, 0, 10}, c[3] = {3, 3, 3};
        qqdtri(w.t.get(), x, y, c, kWindow);
        EXPECT_EQ(w.at(1, 1, 1)[0], qqIndexToPixel(w.t.rec(), 3));
        draw(w.t.get(), {{0, 15, 0}, {0, 0, 11}, {0.5, 0.5, 0.5}, 0x0000FF}, kWindow);
        // An 8-bit picture stores indices, so a triangle given in RGB has to be matched to a
        // colour table entry first; pure blue ends up as entry 4.
        EXPECT_EQ(w.at(1, 1, 1)[0], qqIndexToPixel(w.t.rec(), 4));
    }
    {
        WindowPicture w(16);
        draw(w.t.get(), tri, kWindow);
        // At 16 bits the pixels arrive on the drawing surface rather than in the window's byte
        // copy, and there red comes first.
        const uint8_t *p = &w.surface_pixels[(2 * 16 + 2) * 4];
        EXPECT_EQ(p[0], 0x10);
        EXPECT_EQ(p[1], 0x20);
        EXPECT_EQ(p[2], 0x30);
    }
}

TEST(ZBufferRaster, DepthStorage)
{
    TestRasterRecord t(20, 10, true, true);
    PlotState *s = t.get();
    int status = -1;
    // Releasing the storage (1), resetting the depths (2) and clearing the picture (3) are refused
    // with status 2 until operation 0 has allocated it. A second operation 0 is refused in the
    // same way.
    for (int op : {1, 2, 3}) {
        qqzbuf(s, op, kRaster, &status);
        EXPECT_EQ(status, 2) << op;
    }
    qqzbuf(s, 0, kRaster, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(t.rec()->zbuf_allocated, 1);
    // Element 199 is the last of 20 * 10, which shows that the fill reaches the end. The starting
    // depth 2.0 lies behind the depths drawn in these tests, so a first surface passes.
    EXPECT_FLOAT_EQ(t.rec()->zbuf_depth_values[199], 2.0f);
    qqzbuf(s, 0, kRaster, &status);
    EXPECT_EQ(status, 2);
    draw(s, {{0, 19, 0}, {0, 0, 9}, {0.3, 0.3, 0.3}, 0xFF0000});
    EXPECT_FLOAT_EQ(t.rec()->zbuf_depth_values[0], 0.3f);
    qqzbuf(s, 2, kRaster, &status);
    EXPECT_FLOAT_EQ(t.rec()->zbuf_depth_values[0], 2.0f);
    // Resetting the depths leaves the picture alone: the red from the triangle is still there
    // until operation 3.
    EXPECT_EQ(t.rgb(0, 0), 0xFF0000u);
    // Clearing the picture of a white true-colour page: 255 with alpha 0.
    qqzbuf(s, 3, kRaster, &status);
    EXPECT_EQ(t.rgb(0, 0), 0xFFFFFFu);
    EXPECT_EQ(t.at(0, 0)[3], 0);
    qqzbuf(s, 1, kRaster, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(t.rec()->zbuf_allocated, 0);
    EXPECT_EQ(t.rec()->zbuf_depth_values, nullptr);
}

TEST(ZBufferRaster, OpenGlCallStream)
{
    TestRasterRecord t(20, 10, true);
    PlotState *s = t.get();
    WindowRecord *r = t.rec();
    r->win_opengl = 1;
    // The recorder has to exist before the first qqzbuf call, whose depth set-up is the beginning
    // of the expected log.
    GlRecorder gl;
    int status = -1;
    qqzbuf(s, 0, 81, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(r->zbuf_allocated, 1);
    const double x[2] = {1, 5}, y[2] = {2, 3}, z[2] = {0.25, 0.5};
    qqzlin(s, x, y, kRed, z, 81);
    // Set after the line, so the line keeps opacity 1 while the triangle gets 51 / 255 = 0.2.
    r->dev_alpha_active = 1;
    r->dev_alpha = 51;
    const double tx[3] = {1, 2, 3}, ty[3] = {0, 9, 4}, tz[3] = {0.5, 0.25, 0.75};
    const double red[3] = {1, 0, 0}, green[3] = {0, 1, 0}, blue[3] = {0, 0, 1};
    qqztri(s, tx, ty, tz, red, green, blue, 81);
    qqzbuf(s, 2, 81, &status);
    qqzbuf(s, 3, 81, &status);
    qqzbuf(s, 1, 81, &status);
    // With 10 rows, y becomes 9 - y: the line's 2 and 3 turn into 7 and 6. The shift of 0.001
    // applies to lines alone, so 0.25 becomes 0.249 for the line but stays 0.25 for the triangle.
    const std::vector<std::string> expected = {
        "depth_test 1", "depth_func LEQUAL", "clear DEPTH",
        // Lines: y counted from the bottom row, pulled 0.001 to the front.
        "colour 1 0 0 1", "begin LINE_STRIP", "vertex 1 7 0.249", "vertex 5 6 0.499", "end",
        // Triangles: the vertex colours with the opacity of blending.
        "begin TRIANGLES", "colour 1 0 0 0.2", "vertex 1 9 0.5", "colour 0 1 0 0.2", "vertex 2 0 0.25",
        "colour 0 0 1 0.2", "vertex 3 5 0.75", "end",
        "clear DEPTH", "clear COLOUR", "depth_test 0"};
    EXPECT_EQ(gl.log(), expected);
    EXPECT_EQ(r->zbuf_allocated, 0);
    // With a transparency layer open the raster draws instead.
    r->dev_buffer_state = 2;
    const size_t before = gl.log().size();
    qqzlin(s, x, y, kRed, z, 81);
    EXPECT_EQ(gl.log().size(), before);
}

} // namespace

// ---- The raster target of a device table ------------------------------------

namespace {

// A picture of the test's own behind a device code no writer uses: R, G, B
// per pixel, read back for blending, with the calls of the target counted.
constexpr int kOwnTarget = 950;
constexpr int kSide = 32;

struct OwnPicture {
    // Starts black like the page of the memory raster, because the comparison below also covers
    // pixels that no primitive touches.
    std::vector<uint8_t> rgb = std::vector<uint8_t>(kSide * kSide * 3, 0);
    int begins = 0, presents = 0, clears = 0;
} g_own;

// The callbacks capture nothing and reach the picture through the global g_own. They index it
// without clipping, so runs must already lie inside the size reported here.
const RasterTarget kOwnRasterTarget{
    .begin = [](WindowRecord *) { ++g_own.begins; },
    .size =
        [](const WindowRecord *, int *w, int *h) {
            *w = kSide;
            *h = kSide;
            return true;
        },
    .span =
        [](WindowRecord *r, const RasterSpan &run) {
            for (int i = 0; i < run.count; ++i) {
                // A null keep means that the whole run is written; otherwise a zero entry skips
                // its pixel. Both keep and the colours count from the start of the run: with x =
                // 10, entry 2 belongs to column 12.
                if (run.keep != nullptr && run.keep[i] == 0) continue;
                uint8_t *p = &g_own.rgb[3 * (static_cast<std::size_t>(run.row) * kSide + run.x + i)];
                // A run carries either direct colours, three bytes per pixel, or indices that are
                // looked up in the record's colour table.
                if (run.rgb != nullptr) {
                    for (int k = 0; k < 3; ++k) p[k] = run.rgb[3 * i + k];
                } else {
                    p[0] = r->dev_colour_table_red[run.index[i]];
                    p[1] = r->dev_colour_table_green[run.index[i]];
                    p[2] = r->dev_colour_table_blue[run.index[i]];
                }
            }
        },
    .read =
        [](const WindowRecord *, int x, int row, int count, uint8_t *out) {
            // The pixels of a row lie next to each other in R, G, B order, so one copy returns
            // what blending needs to mix with.
            std::memcpy(out, &g_own.rgb[3 * (static_cast<std::size_t>(row) * kSide + x)], 3 * count);
            return true;
        },
    .clear = [](PlotState *) { ++g_own.clears; },
    .present = [](PlotState *) { ++g_own.presents; },
};

constexpr DeviceOps kOwnOps{.raster_target = &kOwnRasterTarget};
// Registration runs while globals are initialised, before any test starts. Its result is kept so
// that the test can check it.
const bool g_own_registered = vx_register_device(kOwnTarget, kOwnTarget, &kOwnOps);

} // namespace

TEST(ZBufferRaster, RasterTargetOfAnyTableTakesThePrimitives)
{
    ASSERT_TRUE(g_own_registered);
    // The same primitives on the memory raster and on the table's own
    // picture: every pixel alike, depths and blending included.
    TestRasterRecord raster(kSide, kSide, true), own(kSide, kSide, true);
    // The picture and counters are global, so they are reset here; otherwise a repeated run would
    // start with old pixels and counts.
    g_own = OwnPicture{};
    const auto draw_all = [](TestRasterRecord &t, int dev) {
        int status = -1;
        qqzbuf(t.get(), 0, dev, &status);
        ASSERT_EQ(status, 0);
        draw(t.get(), {{2, 28, 2}, {2, 2, 28}, {0.6, 0.3, 0.6}, 0xFF8000}, dev);
        draw(t.get(), {{28, 28, 4}, {4, 28, 28}, {0.4, 0.4, 0.8}, 0x2040C0}, dev);
        // The depth rises from 0.1 to 0.9 along the line, so it starts in front of the surfaces
        // and ends behind them, which exercises the depth test pixel by pixel.
        const double x[2] = {1, 30}, y[2] = {15, 18}, z[2] = {0.1, 0.9};
        qqzlin(t.get(), x, y, kBlue, z, dev);
        t.rec()->dev_alpha_active = 1;
        t.rec()->dev_alpha = 128;
        // At 0.05 this triangle is nearer than everything beneath it by more than the blending
        // margin, so it is mixed in, and on the table's own picture that goes through the read
        // callback.
        draw(t.get(), {{6, 20, 6}, {6, 6, 20}, {0.05, 0.05, 0.05}, 0x00FF00}, dev);
        t.rec()->dev_alpha_active = 0;
        const int tx[3] = {20, 30, 20}, ty[3] = {20, 25, 30}, tc[3] = {2, 40, 200};
        qqdtri(t.get(), tx, ty, tc, dev);
        const int qx[4] = {1, 10, 10, 1}, qy[4] = {22, 22, 30, 30}, qc[4] = {3, 60, 120, 250};
        qqdtri2(t.get(), qx, qy, qc, 1, dev);
        qqdtri2(t.get(), qx, qy, qc, 2, dev);
    };
    draw_all(raster, kRaster);
    draw_all(own, kOwnTarget);
    // Guards the comparison below, which would also succeed if both pictures had stayed empty.
    EXPECT_GT(raster.painted_count(), 400);
    EXPECT_EQ(own.painted_count(), 0);  // nothing reached the memory raster
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const uint8_t *p = &g_own.rgb[3 * (static_cast<std::size_t>(y) * kSide + x)];
            const uint32_t v = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
            ASSERT_EQ(v, raster.rgb(x, y)) << x << "," << y;
        }
    // Seven primitives began and were presented; zbfers clears the picture
    // through the target.
    EXPECT_EQ(g_own.begins, 7);
    EXPECT_EQ(g_own.presents, 7);
    int status = -1;
    qqzbuf(own.get(), 3, kOwnTarget, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(g_own.clears, 1);
}
