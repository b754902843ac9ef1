// The WMF and EMF writer: the metafile bytes it records (headers, the
// placeable header, pens, rectangles, polygons, clipping, characters), the
// start and end of a plot on both devices with their failures, wmfmod, and
// the pictures the independent converters make of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/units.h"
#include "kernel/window_record.h"
#include "output/png_test_support.h"
#include "output/vector/postscript.h"
#include "output/vector/wmf.h"
#include "platform/font_backend.h"
#include "platform/metafile.h"
#include "platform/window_system.h"
#include "support/capture.h"
#include "support/isolation.h"
#include "support/page_render.h"
#include "support/python_ref.h"
#include "support/seam_shapes.h"
#include "vexlar.h"

namespace {

const char *const kWmf2Svg = "/usr/bin/wmf2svg";
const char *const kEmf2Svg = "/usr/bin/emf2svg-conv";
const char *const kRsvg = "/usr/bin/rsvg-convert";
const char *const kWalker = "tests/output/vector/wmf_walker.py";

unsigned u16(const std::string &b, std::size_t at)
{
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
uint32_t u32(const std::string &b, std::size_t at) { return u16(b, at) | static_cast<uint32_t>(u16(b, at + 2)) << 16; }
int s16(const std::string &b, std::size_t at) { return static_cast<int16_t>(u16(b, at)); }

// One record: its type and its parameter bytes.
struct Rec {
    unsigned type;
    std::string params;
};

// The records of a WMF (after a placeable header, if any) or an EMF.
std::vector<Rec> records(const std::string &bytes)
{
    std::vector<Rec> out;
    if (bytes.size() >= 4 && u32(bytes, 0) == 1) {
        for (std::size_t at = 0; at + 8 <= bytes.size();) {
            const uint32_t size = u32(bytes, at + 4);
            if (size < 8 || at + size > bytes.size()) break;
            out.push_back({u32(bytes, at), bytes.substr(at + 8, size - 8)});
            at += size;
        }
        return out;
    }
    const std::size_t start = u32(bytes, 0) == 0x9AC6CDD7u ? 22 : 0;
    for (std::size_t at = start + 18; at + 6 <= bytes.size();) {
        const uint32_t words = u32(bytes, at);
        if (words < 3 || at + 2 * words > bytes.size()) break;
        out.push_back({u16(bytes, at + 4), bytes.substr(at + 6, 2 * words - 6)});
        at += 2 * words;
    }
    return out;
}

// The record type of the format.
unsigned rt(bool wmf, WmfFunction w, EmfRecord e) { return wmf ? static_cast<unsigned>(w) : static_cast<unsigned>(e); }

std::vector<Rec> of_type(const std::vector<Rec> &all, unsigned type)
{
    std::vector<Rec> out;
    for (const Rec &r : all)
        if (r.type == type) out.push_back(r);
    return out;
}

// The walker's verdict ("ok WMF", "bad: ...") and its counts per record.
struct Walk {
    std::string verdict;
    std::map<std::string, int> counts;
};

Walk walk(const std::string &path)
{
    Walk w;
    std::vector<std::string> lines;
    if (!run_python_reference(kWalker, path, lines) || lines.empty()) {
        w.verdict = "walker did not run";
        return w;
    }
    w.verdict = lines[0];
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::size_t blank = lines[i].find(' ');
        w.counts[lines[i].substr(0, blank)] = std::stoi(lines[i].substr(blank + 1));
    }
    return w;
}

// A plot made in this process inside a directory of its own.
struct Plot {
    std::string dir, path, bytes, out;
    int level_after = -1;
};

using Setup = std::function<void()>;
using Draw = std::function<void(PlotState *)>;

Plot make_plot(const char *device, const Setup &before, const Draw &draw, const char *file = nullptr)
{
    Plot p;
    p.dir = make_temp_dir();
    const std::string name = file != nullptr ? file : (std::string("plot.") + (device[0] == 'W' ? "wmf" : "emf"));
    p.path = p.dir + "/" + name;
    p.out = capture_stdout([&] {
        if (chdir(p.dir.c_str()) != 0) return;
        metafl(device);
        setfil(name.c_str());
        if (before) before();
        vxlini();
        if (getlev() == 1) errmod("PROTOCOL", "OFF");
        if (getlev() == 1 && draw) draw(qqgglb());
        if (getlev() != 0) vxlfin();
    });
    p.level_after = getlev();
    p.bytes = read_file(p.path);
    return p;
}

// The default landscape page in twips.
constexpr int kTwipsWidth = static_cast<int>(2969 * kTwipsPerTenth + 0.5);
constexpr int kTwipsHeight = static_cast<int>(2099 * kTwipsPerTenth + 0.5);

class Wmf : public ::testing::Test {
protected:
    void SetUp() override { fresh_state(); }
};

// ---- The placeable header ----------------------------------------------------

TEST(WmfPlaceable, HeaderWordsAndChecksum)
{
    struct Case {
        int width, height, units_254;
    } cases[] = {{kTwipsWidth, kTwipsHeight, 0}, {2969, 2099, 1}, {0, 0, 0}, {32700, 1, 1}};
    for (const Case &c : cases) {
        uint8_t h[22];
        vx_wmf_placeable_header(c.width, c.height, c.units_254, h);
        const std::string b(reinterpret_cast<char *>(h), 22);
        EXPECT_EQ(b.substr(0, 4), std::string("\xD7\xCD\xC6\x9A"));
        for (int at : {4, 6, 8, 16, 18}) EXPECT_EQ(u16(b, at), 0u) << at;
        EXPECT_EQ(u16(b, 10), static_cast<unsigned>(c.width));
        EXPECT_EQ(u16(b, 12), static_cast<unsigned>(c.height));
        const unsigned units = c.units_254 ? 254 : 1440;
        EXPECT_EQ(u16(b, 14), units);
        // The key's halves XOR to 22289; the other words are zero.
        EXPECT_EQ(u16(b, 20), 22289u ^ c.width ^ c.height ^ units) << c.width << "x" << c.height;
    }
    uint8_t h[22];
    vx_wmf_placeable_header(16832, 11900, 0, h);
    const uint8_t golden[22] = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0xC0, 0x41,
                                0x7C, 0x2E, 0xA0, 0x05, 0, 0, 0, 0, 0x0D, 0x3D};
    EXPECT_EQ(std::string(reinterpret_cast<char *>(h), 22), std::string(reinterpret_cast<const char *>(golden), 22));
}

// ---- The recorder ------------------------------------------------------------------

std::string closed_metafile(VxMetafileKind kind, const std::function<void(VxMetafile *)> &draw)
{
    std::FILE *f = std::tmpfile();
    VxMetafile *mf = vx_mf_create(kind, f, 100, 50, 1024, 768);
    draw(mf);
    EXPECT_EQ(vx_mf_close(mf), 0);
    std::string bytes;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;) bytes += static_cast<char>(c);
    std::fclose(f);
    return bytes;
}

TEST(WmfRecorder, WmfCoordinatesStayWithin16Bits)
{
    const std::string b = closed_metafile(VxMetafileKind::Wmf, [](VxMetafile *mf) {
        vx_mf_line_to(mf, 40000, -40000);
        const int32_t xy[4] = {70000, 5, -1, 99999};
        vx_mf_polygon(mf, xy, 2);
    });
    const std::vector<Rec> all = records(b);
    const Rec line = of_type(all, WMF_LINETO).at(0);
    EXPECT_EQ(s16(line.params, 0), -32768);  // y first
    EXPECT_EQ(s16(line.params, 2), 32767);
    const Rec poly = of_type(all, WMF_POLYGON).at(0);
    EXPECT_EQ(u16(poly.params, 0), 2u);
    EXPECT_EQ(s16(poly.params, 2), 32767);
    EXPECT_EQ(s16(poly.params, 8), 32767);
}

TEST(WmfRecorder, HeaderCountsObjectsAndLargestRecord)
{
    const std::string b = closed_metafile(VxMetafileKind::Wmf, [](VxMetafile *mf) {
        const int pen = vx_mf_create_pen(mf, kMfPenSolid, 3, 0x0000FF);
        const int brush = vx_mf_create_brush(mf, 0xFFFFFF);
        EXPECT_EQ(vx_mf_select(mf, pen), 0);
        EXPECT_EQ(vx_mf_select(mf, brush), 0);
        const int pen2 = vx_mf_create_pen(mf, kMfPenSolid, 1, 0);
        EXPECT_EQ(vx_mf_select(mf, pen2), pen);
        vx_mf_delete(mf, pen);
        // The slot of the deleted pen is taken again.
        EXPECT_EQ(vx_mf_create_brush(mf, 0), pen);
    });
    ASSERT_GE(b.size(), 18u);
    EXPECT_EQ(b.substr(0, 6), std::string("\x01\x00\x09\x00\x00\x03", 6));
    EXPECT_EQ(u32(b, 6) * 2, b.size());
    EXPECT_EQ(u16(b, 10), 3u);  // objects
    EXPECT_EQ(u32(b, 12), 8u);  // the pen records are the largest: 8 words
    const std::vector<Rec> pens = of_type(records(b), WMF_CREATEPENINDIRECT);
    ASSERT_EQ(pens.size(), 2u);
    EXPECT_EQ(u16(pens[0].params, 0), 0u);        // solid
    EXPECT_EQ(u16(pens[0].params, 2), 3u);        // width
    EXPECT_EQ(u32(pens[0].params, 6), 0x0000FFu); // red
    // Selected objects are never deleted.
    EXPECT_EQ(of_type(records(b), WMF_DELETEOBJECT).size(), 1u);
}

TEST(WmfRecorder, ClippingRestoresTheObjectsSelectedMeanwhile)
{
    for (VxMetafileKind kind : {VxMetafileKind::Wmf, VxMetafileKind::Emf}) {
        const bool wmf = kind == VxMetafileKind::Wmf;
        const std::string b = closed_metafile(kind, [](VxMetafile *mf) {
            const int pen = vx_mf_create_pen(mf, kMfPenSolid, 1, 0);
            vx_mf_select(mf, pen);
            const int32_t rect[4] = {1, 2, 30, 40};
            vx_mf_set_clip(mf, rect);
            const int pen2 = vx_mf_create_pen(mf, kMfPenSolid, 1, 0xFF);
            vx_mf_select(mf, pen2);
            // The saved context holds the first pen: deleted only after
            // the restore.
            vx_mf_delete(mf, pen);
            vx_mf_set_clip(mf, nullptr);
        });
        const std::vector<Rec> all = records(b);
        std::vector<unsigned> types;
        for (const Rec &r : all) types.push_back(r.type);
        const std::vector<unsigned> want =
            wmf ? std::vector<unsigned>{WMF_CREATEPENINDIRECT, WMF_SELECTOBJECT, WMF_SAVEDC, WMF_INTERSECTCLIPRECT,
                                        WMF_CREATEPENINDIRECT, WMF_SELECTOBJECT, WMF_RESTOREDC, WMF_SELECTOBJECT,
                                        WMF_DELETEOBJECT, WMF_EOF}
                : std::vector<unsigned>{EMF_HEADER,     EMF_CREATEPEN,         EMF_SELECTOBJECT,
                                        EMF_SAVEDC,     EMF_INTERSECTCLIPRECT, EMF_CREATEPEN,
                                        EMF_SELECTOBJECT, EMF_RESTOREDC,       EMF_SELECTOBJECT,
                                        EMF_DELETEOBJECT, EMF_EOF};
        EXPECT_EQ(types, want) << (wmf ? "WMF" : "EMF");
        const Rec clip = of_type(all, rt(wmf, WMF_INTERSECTCLIPRECT, EMF_INTERSECTCLIPRECT)).at(0);
        if (wmf) {
            EXPECT_EQ(u16(clip.params, 0), 40u);  // bottom, right, top, left
            EXPECT_EQ(u16(clip.params, 6), 1u);
        } else {
            EXPECT_EQ(u32(clip.params, 0), 1u);   // left, top, right, bottom
            EXPECT_EQ(u32(clip.params, 12), 40u);
        }
    }
}

TEST(WmfRecorder, FileThatTakesNoBytesFailsTheClose)
{
    std::FILE *f = std::fopen("/dev/full", "wb");
    if (f == nullptr) GTEST_SKIP() << "no /dev/full";
    for (VxMetafileKind kind : {VxMetafileKind::Wmf, VxMetafileKind::Emf}) {
        VxMetafile *mf = vx_mf_create(kind, f, 100, 50, 1024, 768);
        vx_mf_line_to(mf, 10, 10);
        EXPECT_EQ(vx_mf_close(mf), -1);
    }
    std::fclose(f);
}

// ---- Plots -----------------------------------------------------------------------------

TEST_F(Wmf, DefaultLandscapePageInTwips)
{
    const Plot p = make_plot("WMF", nullptr, nullptr);
    ASSERT_GE(p.bytes.size(), 18u) << p.out;
    EXPECT_EQ(p.bytes.substr(0, 6), std::string("\x01\x00\x09\x00\x00\x03", 6));
    const std::vector<Rec> all = records(p.bytes);
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[0].type, WMF_SETMAPMODE);
    EXPECT_EQ(u16(all[0].params, 0), 8u);  // anisotropic
    EXPECT_EQ(all[1].type, WMF_SETWINDOWORG);
    EXPECT_EQ(all[1].params, std::string(4, '\0'));
    EXPECT_EQ(all[2].type, WMF_SETWINDOWEXT);
    EXPECT_EQ(s16(all[2].params, 0), kTwipsHeight + 20);
    EXPECT_EQ(s16(all[2].params, 2), kTwipsWidth + 20);
    EXPECT_EQ(walk(p.path).verdict, "ok WMF");
    EXPECT_EQ(p.level_after, 0);
}

TEST_F(Wmf, PlaceableFormAndItsUnits)
{
    struct Case {
        const char *name;
        int nx, ny;          // page() sides; 0: default page
        unsigned units;
        int width, height;   // of the placeable header
    } cases[] = {
        {"default page in twips", 0, 0, 1440, kTwipsWidth, kTwipsHeight},
        // Just over 32700 twips wide: tenths of a millimetre instead.
        {"wide page in tenths", 5770, 2000, 254, 5769, 1999},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh_state();
        const Plot p = make_plot(
            "WMF",
            [&] {
                wmfmod("PLAC", "FORM");
                if (c.nx != 0) page(c.nx, c.ny);
            },
            [](PlotState *s) { draw_seam_shapes(s, 20.0); });
        ASSERT_GE(p.bytes.size(), 40u) << p.out;
        uint8_t want[22];
        vx_wmf_placeable_header(c.width, c.height, c.units == 254, want);
        EXPECT_EQ(p.bytes.substr(0, 22), std::string(reinterpret_cast<char *>(want), 22));
        EXPECT_EQ(p.bytes.substr(22, 6), std::string("\x01\x00\x09\x00\x00\x03", 6));
        EXPECT_EQ(walk(p.path).verdict, "ok PLACEABLE");
        EXPECT_FALSE(std::filesystem::exists(p.dir + "/plot.tmp"));
        const Rec ext = of_type(records(p.bytes), WMF_SETWINDOWEXT).at(0);
        EXPECT_EQ(s16(ext.params, 2), c.width + 20);
    }
}

// The placeable header is written in front of the metafile as it is made:
// what the user has under the plot's name with ".tmp" (a file, a folder)
// stays as it was, no message box shows, and nothing else is left beside
// the plot.
TEST_F(Wmf, PlaceableFormTouchesNoOtherFile)
{
    const struct {
        const char *name;
        bool folder;  // plot.tmp is a folder, else a file
    } cases[] = {{"plot.wmf", false}, {"plot", false}, {"plot.wmf", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.folder ? " beside a folder" : " beside a file"));
        fresh_state();
        vx_ws_clear_last_message();
        const std::string dir = make_temp_dir();
        if (c.folder) {
            ASSERT_EQ(::mkdir((dir + "/plot.tmp").c_str(), 0700), 0);
        } else {
            std::ofstream mine(dir + "/plot.tmp", std::ios::binary);
            mine << "mine";
        }
        const std::string here = std::filesystem::current_path().string();
        ASSERT_EQ(chdir(dir.c_str()), 0);
        const std::string out = capture_stdout([&] {
            metafl("WMF");
            setfil(c.name);
            wmfmod("PLAC", "FORM");
            vxlini();
            errmod("PROTOCOL", "OFF");
            draw_seam_shapes(qqgglb(), 20.0);
            vxlfin();
        });
        ASSERT_EQ(chdir(here.c_str()), 0);
        EXPECT_EQ(out, "");
        EXPECT_STREQ(vx_ws_last_message_text(), "");
        if (!c.folder) EXPECT_EQ(read_file(dir + "/plot.tmp"), "mine");
        EXPECT_EQ(walk(dir + "/" + c.name).verdict, "ok PLACEABLE");
        EXPECT_EQ(qqgglb()->wmf_record, nullptr);
        std::set<std::string> left;
        for (const auto &e : std::filesystem::directory_iterator(dir)) left.insert(e.path().filename().string());
        EXPECT_EQ(left, (std::set<std::string>{c.name, "plot.tmp"}));
    }
}

TEST_F(Wmf, PageBeyond16BitsEvenInTenthsIsRefused)
{
    const Plot p = make_plot("WMF", [] { page(40000, 2000); }, nullptr);
    EXPECT_NE(p.out.find("Warning 2:"), std::string::npos) << p.out;
    EXPECT_EQ(p.level_after, 0);
    EXPECT_FALSE(std::filesystem::exists(p.path));
    EXPECT_EQ(qqgglb()->wmf_record, nullptr);
}

TEST_F(Wmf, FileThatCannotBeCreatedLeavesNothing)
{
    for (const char *device : {"WMF", "EMF"}) {
        SCOPED_TRACE(device);
        fresh_state();
        const Plot p = make_plot(device, nullptr, nullptr, "missing/plot.wmf");
        EXPECT_NE(p.out.find("Warning 36"), std::string::npos) << p.out;
        EXPECT_EQ(p.level_after, 0);
        EXPECT_FALSE(std::filesystem::exists(p.path));
        EXPECT_EQ(qqgglb()->wmf_record, nullptr);
        const WindowRecord *r = qqgglb()->win_record;
        if (r != nullptr && r->win_set != nullptr) EXPECT_EQ(r->win_set->win_draw_dc, nullptr);
    }
}

TEST_F(Wmf, EmfHeaderAndBackground)
{
    struct Case {
        const char *name;
        int background;  // screen_mode_request
        bool filled;
    } cases[] = {{"white page by default", 4, false}, {"black page", 0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh_state();
        const Plot p = make_plot("EMF", [&] {
            qqgglb()->screen_mode_request = c.background;
            wmfmod("PLAC", "FORM");  // EMF has one form
        }, nullptr);
        ASSERT_GE(p.bytes.size(), 124u) << p.out;
        EXPECT_EQ(u32(p.bytes, 0), 1u);
        EXPECT_EQ(u32(p.bytes, 40), 0x464D4520u);
        EXPECT_EQ(u32(p.bytes, 48), p.bytes.size());
        EXPECT_EQ(u32(p.bytes, 60), 8u);    // "VEXLAR" and two zeros
        EXPECT_EQ(u32(p.bytes, 64), 108u);
        EXPECT_EQ(p.bytes.substr(108, 12), std::string("V\0E\0X\0L\0A\0R\0", 12));
        // The bounds: the picture of 853 x 603 pixels.
        const int nx = static_cast<int>(2969 * 602.0 / 2099 + 0.5), ny = static_cast<int>(2099 * 602.0 / 2099 + 0.5);
        EXPECT_EQ(u32(p.bytes, 16), static_cast<uint32_t>(nx));
        EXPECT_EQ(u32(p.bytes, 20), static_cast<uint32_t>(ny));
        EXPECT_EQ(walk(p.path).verdict, "ok EMF");
        const std::vector<Rec> rects = of_type(records(p.bytes), EMF_RECTANGLE);
        ASSERT_EQ(rects.size(), c.filled ? 1u : 0u);
        if (c.filled) {
            EXPECT_EQ(u32(rects[0].params, 8), static_cast<uint32_t>(nx + 1));
            EXPECT_EQ(u32(rects[0].params, 12), static_cast<uint32_t>(ny + 1));
            EXPECT_EQ(u32(of_type(records(p.bytes), EMF_CREATEBRUSHINDIRECT).back().params, 8), 0u);  // black
        }
    }
}

TEST_F(Wmf, WmfmodKeywordsAndValues)
{
    struct Case {
        const char *value, *keyword;
        int format;         // wmf_format afterwards (from 1)
        bool warns;
    } cases[] = {
        {"STAN", "FORM", 0, false}, {"PLAC", "FORMAT", 1, false}, {"plac", "form", 1, false},
        {"PLAC", "SIZE", 1, true},  {"XXXX", "FORM", 1, true},
    };
    for (const Case &c : cases) {
        fresh_state()->wmf_format = 1;
        const std::string out = capture_stdout([&] { wmfmod(c.value, c.keyword); });
        EXPECT_EQ(qqgglb()->wmf_format, c.format) << c.value << " " << c.keyword;
        EXPECT_EQ(out.find("Warning 2:") != std::string::npos, c.warns) << out;
        if (c.warns && std::string(c.keyword) == "SIZE") EXPECT_NE(out.find("SIZE"), std::string::npos) << out;
    }
    // Level 0 only.
    fresh_state();
    const Plot p = make_plot("WMF", nullptr, [](PlotState *) { wmfmod("PLAC", "FORM"); });
    EXPECT_NE(p.out.find("Warning 3:"), std::string::npos) << p.out;
    EXPECT_EQ(qqgglb()->wmf_format, 0);
}

TEST_F(Wmf, SeamDrawingBecomesRecords)
{
    for (const char *device : {"WMF", "EMF"}) {
        SCOPED_TRACE(device);
        fresh_state();
        const bool wmf = device[0] == 'W';
        int pen_width = 0;
        const Plot p = make_plot(device, nullptr, [&](PlotState *s) {
            linwid(3);
            pen_width = s->wmf_pen_width;
            draw_seam_shapes(s, 20.0);
        });
        const Walk w = walk(p.path);
        EXPECT_EQ(w.verdict, wmf ? "ok WMF" : "ok EMF");
        const std::vector<Rec> all = records(p.bytes);
        // The polygon and the triangle; the box and (on a black EMF page)
        // nothing else as rectangles.
        EXPECT_EQ(of_type(all, rt(wmf, WMF_POLYGON, EMF_POLYGON)).size(), 2u);
        EXPECT_EQ(of_type(all, rt(wmf, WMF_RECTANGLE, EMF_RECTANGLE)).size(), 1u);
        EXPECT_GE(of_type(all, rt(wmf, WMF_LINETO, EMF_LINETO)).size(), 5u);
        EXPECT_EQ(of_type(all, rt(wmf, WMF_SAVEDC, EMF_SAVEDC)).size(), 1u);
        EXPECT_EQ(of_type(all, rt(wmf, WMF_RESTOREDC, EMF_RESTOREDC)).size(), 1u);
        // The red pen in the width the line-width routine chose.
        bool red = false;
        for (const Rec &r : of_type(all, rt(wmf, WMF_CREATEPENINDIRECT, EMF_CREATEPEN))) {
            const uint32_t colour = wmf ? u32(r.params, 6) : u32(r.params, 16);
            const int width = wmf ? s16(r.params, 2) : static_cast<int>(u32(r.params, 8));
            if (colour == 0x0000FF && width == pen_width) red = true;
        }
        EXPECT_TRUE(red);
        // Objects are deleted as they are replaced: a handful stay alive.
        const int objects = wmf ? static_cast<int>(u16(p.bytes, 10)) : static_cast<int>(u16(p.bytes, 56)) - 1;
        EXPECT_LE(objects, 6);
    }
}

// An EMF pen is as wide as the screen and raster pens of the same picture:
// n x r device units rounded (at least 1), not cut, so that a thick line
// keeps its width in every format. The default EMF picture has
// r = 602 / 2099; linwid(9) is 2.58 units, a pen of 3.
TEST_F(Wmf, EmfPenWidthsRoundToDeviceUnits)
{
    struct Case {
        const char *what;
        std::function<void()> set;
        int32_t width;  // of the red pen in the record
    } cases[] = {
        {"linwid 1 (0.29 units)", [] { linwid(1); }, 1},
        {"linwid 5 (1.43 units)", [] { linwid(5); }, 1},
        {"linwid 9 (2.58 units)", [] { linwid(9); }, 3},
        {"linwid 12 (3.44 units)", [] { linwid(12); }, 3},
        {"linwid 30 (8.60 units)", [] { linwid(30); }, 9},
        {"penwid 8.6 (as linwid 9)", [] { penwid(8.6); }, 3},
        {"penwid 29.5 (as linwid 30)", [] { penwid(29.5); }, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fresh_state();
        double r = 0;
        const Plot p = make_plot("EMF", nullptr, [&](PlotState *s) {
            r = s->dev_resolution;
            color("RED");
            c.set();
            line(100, 100, 900, 600);
        });
        EXPECT_DOUBLE_EQ(r, 602.0 / 2099.0);
        std::vector<Rec> red;
        for (const Rec &rec : of_type(records(p.bytes), EMF_CREATEPEN))
            if (u32(rec.params, 16) == 0x0000FFu) red.push_back(rec);
        ASSERT_FALSE(red.empty());
        // Handle, solid style, width (x, y) and the colour: the last red pen.
        const std::string &b = red.back().params;
        ASSERT_EQ(b.size(), 20u);
        EXPECT_EQ(b.substr(4, 16), std::string({0, 0, 0, 0, static_cast<char>(c.width), 0, 0, 0, 0, 0, 0, 0,
                                                static_cast<char>(0xFF), 0, 0, 0}));
    }
}

// The widths of a plot's solid pens, in the order of their records.
std::vector<int> pen_widths(const std::string &bytes, bool wmf)
{
    std::vector<int> out;
    for (const Rec &r : of_type(records(bytes), rt(wmf, WMF_CREATEPENINDIRECT, EMF_CREATEPEN))) {
        const uint32_t style = wmf ? u16(r.params, 0) : u32(r.params, 4);
        if (style == static_cast<uint32_t>(kMfPenSolid))
            out.push_back(wmf ? s16(r.params, 2) : static_cast<int>(u32(r.params, 8)));
    }
    return out;
}

// A plot's file depends on nothing the process drew before: the same plot
// again gives the same bytes, also after a plot with wide lines, and every
// plot's pens start at the default width.
TEST_F(Wmf, APlotAgainGivesTheSameFile)
{
    const Draw plot = [](PlotState *) {
        color("RED");
        line(100, 100, 900, 600);
    };
    const Draw wide = [](PlotState *) {
        linwid(30);
        color("BLUE");
        line(100, 600, 900, 100);
    };
    for (const char *device : {"WMF", "EMF"}) {
        SCOPED_TRACE(device);
        const bool wmf = device[0] == 'W';
        fresh_state();
        const Plot first = make_plot(device, nullptr, plot);
        ASSERT_FALSE(first.bytes.empty());
        EXPECT_TRUE(make_plot(device, nullptr, plot).bytes == first.bytes) << "made again";
        const Plot thick = make_plot(device, nullptr, wide);
        EXPECT_TRUE(make_plot(device, nullptr, plot).bytes == first.bytes) << "made after wide lines";
        // The wide plot itself began with the pen of every plot, and the
        // width it chose came later.
        const std::vector<int> widths = pen_widths(first.bytes, wmf), wide_widths = pen_widths(thick.bytes, wmf);
        ASSERT_FALSE(widths.empty());
        ASSERT_FALSE(wide_widths.empty());
        EXPECT_EQ(widths.front(), 1);
        EXPECT_EQ(wide_widths.front(), 1);
        EXPECT_GT(wide_widths.back(), widths.back());
    }
}

TEST_F(Wmf, PolygonPointsBeyondTheirRoomAreDropped)
{
    const Plot p = make_plot("WMF", nullptr, [](PlotState *s) {
        qqwmf6(s, 2, 0, 1);
        for (int i = 0; i < 4; ++i) qqwmf6(s, 10 * i, 20 * i, 2);
        qqwmf6(s, 0, 0, 9);
        // Op 9 without points and points without room draw nothing.
        qqwmf6(s, 5, 5, 2);
        qqwmf6(s, 0, 0, 9);
    });
    const std::vector<Rec> polys = of_type(records(p.bytes), WMF_POLYGON);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(u16(polys[0].params, 0), 2u);
    EXPECT_EQ(s16(polys[0].params, 6), 10);
    EXPECT_EQ(qqgglb()->wmf_record, nullptr);
}

TEST_F(Wmf, WindowsFontCharactersAreRecorded)
{
    for (const char *device : {"WMF", "EMF"}) {
        SCOPED_TRACE(device);
        fresh_state();
        const bool wmf = device[0] == 'W';
        const Plot p = make_plot(device, nullptr, [](PlotState *) {
            winfnt("Arial Bold");
            messag("Ab", 300, 400);
        });
        ASSERT_EQ(p.out.find("Warning"), std::string::npos) << p.out;
        const std::vector<Rec> all = records(p.bytes);
        const std::vector<Rec> fonts = of_type(all, rt(wmf, WMF_CREATEFONTINDIRECT, EMF_EXTCREATEFONTINDIRECTW));
        ASSERT_EQ(fonts.size(), 1u);
        if (wmf) {
            EXPECT_EQ(u16(fonts[0].params, 8), 700u);  // bold
            EXPECT_EQ(fonts[0].params.substr(18, 6), std::string("Arial\0", 6));
        } else {
            EXPECT_EQ(u32(fonts[0].params, 20), 700u);
            EXPECT_EQ(fonts[0].params.substr(32, 12), std::string("A\0r\0i\0a\0l\0\0\0", 12));
        }
        const std::vector<Rec> texts = of_type(all, rt(wmf, WMF_TEXTOUT, EMF_EXTTEXTOUTW));
        ASSERT_EQ(texts.size(), 2u);
        std::string chars;
        for (const Rec &t : texts) chars += wmf ? t.params[2] : t.params[68];
        EXPECT_EQ(chars, "Ab");
        EXPECT_EQ(of_type(all, rt(wmf, WMF_SETBKMODE, EMF_SETBKMODE)).size(), 1u);
        EXPECT_EQ(walk(p.path).verdict.substr(0, 2), "ok");
    }
}

TEST_F(Wmf, PlotLeftOpenIsReleased)
{
    const std::string dir = make_temp_dir();
    capture_stdout([&] {
        ASSERT_EQ(chdir(dir.c_str()), 0);
        metafl("EMF");
        vxlini();
        draw_seam_shapes(qqgglb(), 20.0);
    });
    ASSERT_NE(qqgglb()->wmf_record, nullptr);
    // The record and its context go with the state record; the leak check
    // of the sanitizer build would see what stayed.
    reset_process();
}

TEST(WmfWalker, RejectsDamagedFiles)
{
    fresh_state();
    const Plot p = make_plot("WMF", [] { wmfmod("PLAC", "FORM"); }, [](PlotState *s) { draw_seam_shapes(s, 20.0); });
    const struct {
        const char *name;
        std::function<void(std::string &)> damage;
    } cases[] = {
        {"cut short", [](std::string &b) { b.resize(b.size() - 2); }},
        {"checksum", [](std::string &b) { b[20] = static_cast<char>(b[20] ^ 1); }},
        {"unknown record", [](std::string &b) { b[22 + 18 + 4] = 0x77; }},
    };
    for (const auto &c : cases) {
        std::string b = p.bytes;
        c.damage(b);
        const std::string path = p.dir + "/damaged.wmf";
        std::FILE *f = std::fopen(path.c_str(), "wb");
        std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
        EXPECT_EQ(walk(path).verdict.substr(0, 4), "bad:") << c.name;
    }
}

// ---- Pictures by the independent converters ------------------------------------------

bool run(const std::string &command)
{
    return std::system(command.c_str()) == 0;
}

// The PostScript rendering of the seam drawing on a portrait page, placed
// at the paper's lower left corner.
bool render_postscript(const std::string &dir, Picture *p)
{
    fresh_state();
    const std::string path = dir + "/plot.ps";
    capture_stdout([&] {
        if (chdir(dir.c_str()) != 0) return;
        metafl("PS");
        setfil("plot.ps");
        setpag("DA4P");
        hworig(0, 0);
        vxlini();
        errmod("PROTOCOL", "OFF");
        draw_seam_shapes(qqgglb(), 20.0);
        vxlfin();
    });
    return render_ps(path, p);
}

// The metafile as SVG by its converter, and the SVG as a picture of
// width x height pixels.
bool render_metafile(const Plot &p, bool wmf, int width, int height, Picture *out)
{
    const std::string svg = p.dir + "/plot.svg", ppm = p.dir + "/plot.png";
    const std::string convert = wmf ? std::string(kWmf2Svg) + " -o " + svg + " " + p.path
                                    : std::string(kEmf2Svg) + " -i " + p.path + " -o " + svg;
    if (!run(convert + " > /dev/null 2>&1")) return false;
    if (!run("xmllint --noout " + svg)) return false;
    const std::string png = p.dir + "/plot.png", pnm = p.dir + "/plot.ppm";
    if (!run(std::string(kRsvg) + " -b white -w " + std::to_string(width) + " -h " + std::to_string(height) + " -o " +
             png + " " + svg))
        return false;
    if (!run("pngtopnm " + png + " > " + pnm + " 2>/dev/null")) return false;
    return read_ppm(pnm, out);
}

struct Box {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};

// The smallest rectangle around the pixels that are not white: the
// drawing's border.
Box drawn_box(const Picture &p)
{
    Box b{p.width, p.height, -1, -1};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const unsigned char *c = p.at(x, y);
            if (c[0] > 200 && c[1] > 200 && c[2] > 200) continue;
            b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
            b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
        }
    return b;
}

Picture crop(const Picture &p, const Box &b)
{
    Picture c;
    c.width = b.width();
    c.height = b.height();
    c.rgb.resize(static_cast<std::size_t>(c.width) * c.height * 3);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            std::copy(p.at(b.x0 + x, b.y0 + y), p.at(b.x0 + x, b.y0 + y) + 3, c.rgb.begin() + (y * c.width + x) * 3);
    return c;
}

// Paint white what the clipping rectangle of the seam drawing cuts off
// the triangle (page fractions 0.4..1 outside 0.5..0.9), on a picture of
// the drawing's border (inset 20 units on a page of w x h units).
void hide_clipped_parts(Picture &p, double w, double h)
{
    const auto px = [&](double f) { return static_cast<int>((f * w - 20) / (w - 40) * p.width); };
    const auto py = [&](double f) { return static_cast<int>((f * h - 20) / (h - 40) * p.height); };
    const int m = 3;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (x < px(0.4) - m || y < py(0.4) - m) continue;
            const bool inside = x > px(0.5) + m && x < px(0.9) - m && y > py(0.5) + m && y < py(0.9) - m;
            if (inside) continue;
            unsigned char *c = p.rgb.data() + (static_cast<std::size_t>(y) * p.width + x) * 3;
            c[0] = c[1] = c[2] = 255;
        }
}

TEST(WmfRender, SeamDrawingMatchesPostScript)
{
    if (!have_program(kWmf2Svg) || !have_program(kEmf2Svg) || !have_program(kRsvg) || !have_program(kGs))
        GTEST_SKIP() << "wmf2svg, emf2svg-conv, rsvg-convert or gs missing";
    const std::string dir = make_temp_dir();
    Picture ps;
    ASSERT_TRUE(render_postscript(dir, &ps));
    const Box border = drawn_box(ps);
    ASSERT_GT(border.width(), 500);
    for (const char *device : {"WMF", "EMF"}) {
        SCOPED_TRACE(device);
        fresh_state();
        const bool wmf = device[0] == 'W';
        const Plot p = make_plot(device, [device] {
            setpag("DA4P");
            if (device[0] == 'W') wmfmod("PLAC", "FORM");
        }, [](PlotState *s) { draw_seam_shapes(s, 20.0); });
        // The WMF converter makes a picture of the drawing's extent, the EMF
        // converter one of the page (553 x 782 points on the PostScript
        // page): both are compared from their borders on.
        Picture m;
        if (wmf)
            ASSERT_TRUE(render_metafile(p, wmf, border.width(), border.height(), &m));
        else
            ASSERT_TRUE(render_metafile(p, wmf, 553, 782, &m));
        m = crop(m, drawn_box(m));
        Picture reference = crop(ps, border);
        // The WMF converter's SVG output leaves clipping out.
        if (wmf) {
            hide_clipped_parts(m, 2099, 2969);
            hide_clipped_parts(reference, 2099, 2969);
        }
        // Edges may differ where the converters scale the drawing a pixel
        // apart and smooth them; a missing or misplaced shape differs by
        // several hundredths.
        EXPECT_LT(mismatch(m, reference, 0, 0), 0.01) << "pixels of the metafile that PostScript lacks";
        EXPECT_LT(mismatch(reference, m, 0, 0), 0.01) << "pixels of PostScript that the metafile lacks";
        long coloured = 0, red = 0;
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) {
                const unsigned char *c = m.at(x, y);
                if (c[0] != c[1] || c[1] != c[2]) coloured += 1;
                if (c[0] > 150 && c[1] < 100 && c[2] < 100) red += 1;
            }
        EXPECT_GT(coloured, 5000);
        // The border: one pixel wide around the picture.
        EXPECT_GT(red, m.width + m.height);
    }
}

} // namespace
