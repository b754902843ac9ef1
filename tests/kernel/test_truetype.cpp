// TrueType fonts: the outlines the decoder reads from real fonts against
// python3-fonttools, the flattening and scaling, the loader's statuses and
// messages, damaged files, the characters drawn on the text metafile and
// the lookup of font files.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "kernel/truetype_text.h"
#include "platform/font_files.h"
#include "support/capture.h"
#include "support/meta_plot.h"
#include "support/plot_cost.h"
#include "support/python_ref.h"
#include "support/record.h"
#include "vexlar.h"

namespace {

// TrueType files are big-endian, so the loader is told to swap bytes on a little-endian machine.
// Every load in these tests passes this flag.
const int kSwap = std::endian::native == std::endian::little ? 1 : 0;

// ---- A small font made to order ------------------------------------------------

struct Pt {
    // Coordinates are font units with y upwards. A point with on false is the control point of a
    // quadratic piece; two such points in a row imply an on-curve point halfway between them.
    int x, y;
    bool on;
};
using Contour = std::vector<Pt>;

// High byte first. Negative values come out in two's complement, so the -250 of hhea is written as
// FF 06 and the -1 of a composite glyph as FF FF.
void put16(std::string &b, int v)
{
    b += static_cast<char>((v >> 8) & 0xFF);
    b += static_cast<char>(v & 0xFF);
}

void put32(std::string &b, uint32_t v)
{
    put16(b, static_cast<int>(v >> 16));
    put16(b, static_cast<int>(v & 0xFFFF));
}

// A simple glyph with compact flags: short vectors, "same" coordinates and
// repeated flags wherever they apply.
std::string simple_glyph(const std::vector<Contour> &contours)
{
    // The contours are joined into one point list, and ends keeps the index of each contour's last
    // point: for the O, with 8 outer and 4 inner points, it is 7 and 11. There must be at least
    // one point, because the bounding box starts from pts[0].
    std::vector<Pt> pts;
    std::vector<int> ends;
    for (const Contour &c : contours) {
        pts.insert(pts.end(), c.begin(), c.end());
        ends.push_back(static_cast<int>(pts.size()) - 1);
    }
    int x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
    for (const Pt &p : pts) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    std::string b;
    put16(b, static_cast<int>(contours.size()));
    put16(b, x0), put16(b, y0), put16(b, x1), put16(b, y1);
    for (int e : ends) put16(b, e);
    put16(b, 0);  // no instructions
    std::vector<int> flags;
    std::string xs, ys;
    int px = 0, py = 0;
    for (const Pt &p : pts) {
        // Bit 1 marks an on-curve point. Bits 2 and 4 say that the x or y step is a single byte.
        // Bits 16 and 32 have two meanings: the sign of a one-byte step, or, without bit 2 or 4, a
        // step of zero that takes no bytes. A first on-curve point at (0, 0) thus gets 1 + 16 + 32
        // = 49 and no coordinate bytes.
        int f = p.on ? 1 : 0;
        const int dx = p.x - px, dy = p.y - py;
        if (dx == 0) {
            f |= 16;
        } else if (std::abs(dx) <= 255) {
            // A one-byte step stores the magnitude, and bit 16 set means positive. A step of -100
            // is stored as the byte 100 with bit 16 clear; a step of 350 does not fit and takes
            // the signed 16-bit form below.
            f |= 2 | (dx > 0 ? 16 : 0);
            xs += static_cast<char>(std::abs(dx));
        } else {
            put16(xs, dx);
        }
        if (dy == 0) {
            f |= 32;
        } else if (std::abs(dy) <= 255) {
            f |= 4 | (dy > 0 ? 32 : 0);
            ys += static_cast<char>(std::abs(dy));
        } else {
            put16(ys, dy);
        }
        flags.push_back(f);
        px = p.x, py = p.y;
    }
    // A run of equal flags becomes one flag with bit 8 and a byte counting the further copies. The
    // last three points of Q all have flag 0, so they are written as 8, 2. Runs stop at 255 flags,
    // which keeps the count within its byte.
    for (std::size_t i = 0; i < flags.size();) {
        std::size_t j = i + 1;
        while (j < flags.size() && flags[j] == flags[i] && j - i < 255) ++j;
        if (j - i > 1) {
            b += static_cast<char>(flags[i] | 8);
            b += static_cast<char>(j - i - 1);
        } else {
            b += static_cast<char>(flags[i]);
        }
        i = j;
    }
    // The format wants the flags of all points first, then all x steps, then all y steps, which is
    // why the three are gathered separately.
    return b + xs + ys;
}

struct Component {
    int gid, dx, dy;
    double scale;  // 0: no transformation
};

// Here the list order is the order of the contours in the decoded outline. The contour count of -1
// marks the glyph as composite, and the bounding box is left at zero.
std::string composite_glyph(const std::vector<Component> &parts)
{
    std::string b;
    put16(b, -1);
    put16(b, 0), put16(b, 0), put16(b, 0), put16(b, 0);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Component &c = parts[i];
        int flags = 1 | 2;  // word arguments, x and y values
        if (c.scale != 0) flags |= 8;
        // Bit 32 announces another component, so the last one must lack it; with it set, a decoder
        // would read on past the end of the glyph.
        if (i + 1 < parts.size()) flags |= 32;
        put16(b, flags);
        put16(b, c.gid);
        put16(b, c.dx);
        put16(b, c.dy);
        // The scale is a signed number with 14 fraction bits: 0.5 becomes 8192, or 0x2000. Values
        // from -2 to just under 2 can be written.
        if (c.scale != 0) put16(b, static_cast<int>(std::lround(c.scale * 16384)));
    }
    return b;
}

struct FontSpec {
    // A glyph's id is its position here, so tests that append a glyph to the eight of test_font
    // get id 8.
    std::vector<std::string> glyphs;
    std::vector<std::pair<int, int>> map;  // code, glyph id
    int units_per_em = 1000;
    // The defaults make a font that the loader accepts: the Microsoft platform with the Unicode
    // encoding and a format 4 subtable. Each can be changed on its own to provoke one refusal.
    int platform = 3, encoding = 1, cmap_format = 4;
    int head_length = 54, maxp_length = 32;
    std::vector<std::string> drop;         // tables left out
};

// A cmap with one subtable: a segment per code (idDelta), and the closing
// segment.
std::string cmap_table(const FontSpec &f)
{
    // Format 4 needs its segments in rising order of the end code, whatever order the spec lists
    // them in, and a closing segment at 0xFFFF.
    std::vector<std::pair<int, int>> map = f.map;
    std::sort(map.begin(), map.end());
    std::string sub;
    const int segs = static_cast<int>(map.size()) + 1;
    put16(sub, f.cmap_format);
    // The length is 14 bytes of header, 2 of padding and four 16-bit arrays of segs entries. The
    // eight codes of test_font give 9 segments and 16 + 72 = 88 bytes.
    put16(sub, 16 + 8 * segs);
    put16(sub, 0);
    put16(sub, 2 * segs);
    put16(sub, 0), put16(sub, 0), put16(sub, 0);
    for (auto &m : map) put16(sub, m.first);
    put16(sub, 0xFFFF);
    put16(sub, 0);
    for (auto &m : map) put16(sub, m.first);
    put16(sub, 0xFFFF);
    // The delta is added to the code modulo 65536 to give the glyph id. A is code 65 and glyph 1,
    // so its delta is -64, stored as 0xFFC0. The closing segment's delta of 1 takes 0xFFFF to
    // glyph 0.
    for (auto &m : map) put16(sub, (m.second - m.first) & 0xFFFF);
    put16(sub, 1);
    // A range offset of zero means that the glyph id comes from the delta alone, with no glyph
    // array.
    for (int i = 0; i < segs; ++i) put16(sub, 0);
    std::string t;
    put16(t, 0);
    put16(t, 1);
    put16(t, f.platform);
    put16(t, f.encoding);
    // The subtable starts right after the 4-byte table header and the single 8-byte encoding
    // record.
    put32(t, 12);
    return t + sub;
}

std::string build_font(const FontSpec &f)
{
    const int n = static_cast<int>(f.glyphs.size());
    std::string head(static_cast<std::size_t>(f.head_length), '\0'), maxp(static_cast<std::size_t>(f.maxp_length), '\0');
    auto set16 = [](std::string &t, std::size_t at, int v) {
        // A field that does not fit is dropped, so shortened tables stay short. A head of 50 bytes
        // loses the loca format at offset 50, while a maxp of 6 bytes still holds its glyph count
        // at offset 4.
        if (at + 2 > t.size()) return;
        t[at] = static_cast<char>((v >> 8) & 0xFF);
        t[at + 1] = static_cast<char>(v & 0xFF);
    };
    set16(head, 18, f.units_per_em);
    // With the long format loca holds plain 32-bit byte offsets; the short format would need them
    // halved.
    set16(head, 50, 1);  // long loca
    set16(maxp, 0, 1);
    set16(maxp, 4, n);
    std::string glyf, loca, hmtx, hhea(36, '\0');
    for (const std::string &g : f.glyphs) {
        // The offset is taken before the glyph is appended. The empty glyph 0 adds nothing, so its
        // entry equals that of glyph 1, and this equality is how a font states that a glyph has no
        // outline.
        put32(loca, static_cast<uint32_t>(glyf.size()));
        glyf += g;
        while (glyf.size() % 4) glyf += '\0';
        put16(hmtx, 800);
        put16(hmtx, 0);
    }
    // The table has one entry more than there are glyphs: the last glyph's length is the
    // difference between this entry and its own.
    put32(loca, static_cast<uint32_t>(glyf.size()));
    set16(hhea, 4, 900);
    set16(hhea, 6, -250);
    set16(hhea, 34, n);
    std::vector<std::pair<std::string, std::string>> tables = {
        {"cmap", cmap_table(f)}, {"glyf", glyf}, {"head", head}, {"hhea", hhea},
        {"hmtx", hmtx},          {"loca", loca}, {"maxp", maxp},
    };
    // Tables are dropped before the directory is written, so its count and offsets describe just
    // the tables that remain. The list above is in order of tag, as the directory requires, and
    // removal keeps that order.
    tables.erase(std::remove_if(tables.begin(), tables.end(),
                                [&](const auto &t) {
                                    return std::find(f.drop.begin(), f.drop.end(), t.first) != f.drop.end();
                                }),
                 tables.end());
    std::string out;
    put32(out, 0x00010000);
    put16(out, static_cast<int>(tables.size()));
    put16(out, 0), put16(out, 0), put16(out, 0);
    // The data begins after the 12-byte header and 16 bytes per table: at 124 with all seven. Each
    // entry records the unpadded length, although the data is padded to a multiple of four.
    uint32_t offset = 12 + 16 * static_cast<uint32_t>(tables.size());
    std::string data;
    for (auto &t : tables) {
        out += t.first;
        put32(out, 0);
        put32(out, offset + static_cast<uint32_t>(data.size()));
        put32(out, static_cast<uint32_t>(t.second.size()));
        data += t.second;
        while (data.size() % 4) data += '\0';
    }
    return out + data;
}

// The test font: A (a triangle 700 high), O (a rounded square of four
// quadratic pieces around a square hole), a dot, the composite A with two
// dots (the second at half size), Q (four off-curve points only), a
// composite of a composite, a glyph of repeated flags; Z maps beyond the
// glyphs.
FontSpec test_font()
{
    FontSpec f;
    const Contour a = {{0, 0, true}, {350, 700, true}, {700, 0, true}};
    const Contour o_out = {{0, 350, true},   {0, 700, false}, {350, 700, true}, {700, 700, false},
                           {700, 350, true}, {700, 0, false}, {350, 0, true},   {0, 0, false}};
    const Contour o_in = {{200, 200, true}, {200, 500, true}, {500, 500, true}, {500, 200, true}};
    const Contour dot = {{0, 0, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}};
    const Contour q = {{0, 350, false}, {350, 700, false}, {700, 350, false}, {350, 0, false}};
    Contour zigzag;
    for (int i = 0; i < 12; ++i) zigzag.push_back({i * 50, (i % 2) * 40, true});
    f.glyphs = {
        "",
        simple_glyph({a}),
        simple_glyph({o_out, o_in}),
        simple_glyph({dot}),
        composite_glyph({{1, 0, 0, 0}, {3, 150, 800, 0}, {3, 450, 800, 0.5}}),
        simple_glyph({q}),
        composite_glyph({{4, 0, 0, 0}}),
        simple_glyph({zigzag}),
    };
    // A comes first, which lets a test remove it through map.begin(). N maps to the composite of a
    // composite, R to the zigzag, and Z to an id far beyond the eight glyphs. Codes that are not
    // listed, such as x, fall to glyph 0.
    f.map = {{'A', 1}, {'O', 2}, {'.', 3}, {196, 4}, {'Q', 5}, {'N', 6}, {'R', 7}, {'Z', 200}};
    return f;
}

// The path is returned even if the file could not be opened; a caller notices when the load that
// follows fails.
std::string write_font(const std::string &dir, const std::string &name, const std::string &bytes)
{
    const std::string path = dir + "/" + name;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f != nullptr) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

class TestFont {
public:
    // This must stay declared before path: members are initialised in the order of declaration,
    // and the initialiser of path writes into this folder.
    std::string dir = make_temp_dir();
    std::string path;
    explicit TestFont(const FontSpec &spec = test_font(), const std::string &name = "test.ttf")
        : path(write_font(dir, name, build_font(spec)))
    {
    }
    // Removes whatever the test put in the folder as well, such as metafiles and data folders. The
    // error_code form keeps the destructor from throwing.
    ~TestFont()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Owns the font for one scope, so an ASSERT that leaves the test early still frees it. It must not
// be copied, since both copies would free the same font. Check status before using font.
struct Loaded {
    TrueTypeFont *font = nullptr;
    int status = -1;
    explicit Loaded(const std::string &path) { status = vx_ttf_load_file(path.c_str(), kSwap, &font); }
    ~Loaded() { ttf_free(font); }
};

struct Polygons {
    int status = -1;
    std::vector<double> x, y;
    std::vector<int> counts;
};

// qqttf2's two calls: count, then decode.
Polygons polygons(PlotState *s, int code, int height)
{
    Polygons p;
    int n = 0, c = 0;
    // With no buffers and zero capacities the call only reports how many points and contours the
    // character needs at this height. The second call must use the same code and height, because
    // the number of points depends on both. The font is the one in the record s.
    p.status = qqttf2(s, code, nullptr, nullptr, 0, &n, nullptr, 0, &c, height, 0);
    if (p.status != 0) return p;
    p.x.resize(n), p.y.resize(n), p.counts.resize(c);
    p.status = qqttf2(s, code, p.x.data(), p.y.data(), n, &n, p.counts.data(), c, &c, height, 0);
    return p;
}

// ---- Outlines of real fonts ---------------------------------------------------------

struct RefGlyph {
    int code = 0, gid = 0;
    std::string kind;
    std::vector<double> x, y;
    std::vector<int> on, ends;
};

// Each line of the script's answer is one glyph: code, glyph id, kind, the number of points, a
// triple x, y, on per point, a separator word, then the contour end indices up to the end of the
// line. If the script fails the result is empty, which the caller catches by comparing sizes.
std::vector<RefGlyph> reference_outlines(const std::string &font, const std::vector<int> &codes)
{
    std::string args = font;
    for (int c : codes) args += " " + std::to_string(c);
    std::vector<std::string> lines;
    std::vector<RefGlyph> out;
    if (!run_python_reference("tests/kernel/ttf_reference.py", args, lines)) return out;
    for (const std::string &line : lines) {
        std::istringstream in(line);
        RefGlyph g;
        int n = 0;
        in >> g.code >> g.gid >> g.kind >> n;
        for (int i = 0; i < n; ++i) {
            double x, y;
            int on;
            in >> x >> y >> on;
            g.x.push_back(x), g.y.push_back(y), g.on.push_back(on);
        }
        std::string bar;
        in >> bar;
        for (int e; in >> e;) g.ends.push_back(e);
        out.push_back(g);
    }
    return out;
}

TEST(TrueType, OutlinesEqualFontToolsContours)
{
    const std::vector<int> codes = {'A', 'O', 'g', 'Q', '&', '8', 196, 197, 229, 233, 231, 252, 169, 321, 351};
    for (const char *file : {"DejaVuSans.ttf", "LiberationSans-Regular.ttf", "LiberationSerif-Regular.ttf"}) {
        std::string path;
        if (!vx_find_system_font(file, &path)) GTEST_SKIP() << file << " is not installed";
        const std::vector<RefGlyph> ref = reference_outlines(path, codes);
        ASSERT_EQ(ref.size(), codes.size()) << file << ": python3-fonttools did not answer";
        Loaded font(path);
        ASSERT_EQ(font.status, 0) << file;
        int composites = 0;
        for (const RefGlyph &r : ref) {
            const std::string label = std::string(file) + " code " + std::to_string(r.code);
            EXPECT_EQ(ttf_glyph_id(font.font, r.code), r.gid) << label;
            TtfOutline o{};
            const int status = ttf_glyph_outline(font.font, r.gid, &o);
            // The decoder takes composites one level deep. A glyph that the reference calls nested
            // must be refused with the status for no contours, and the outline is released on this
            // path too.
            if (r.kind == "nested") {
                EXPECT_EQ(status, TTF_NO_CONTOURS) << label;  // components must be simple glyphs
                ttf_outline_free(&o);
                continue;
            }
            composites += r.kind == "composite";
            EXPECT_EQ(status, 0) << label;
            ASSERT_EQ(o.n, static_cast<int>(r.x.size())) << label;
            ASSERT_EQ(o.contours, static_cast<int>(r.ends.size())) << label;
            for (int i = 0; i < o.n; ++i) {
                EXPECT_NEAR(o.x[i], r.x[i], 1e-3) << label << " point " << i;
                EXPECT_NEAR(o.y[i], r.y[i], 1e-3) << label << " point " << i;
                EXPECT_EQ(o.on[i], r.on[i]) << label << " point " << i;
            }
            for (int c = 0; c < o.contours; ++c) EXPECT_EQ(o.ends[c], r.ends[c]) << label;
            ttf_outline_free(&o);
        }
        // Guards the test itself: if a font held all the chosen codes as simple or nested glyphs,
        // the placing of components would go unchecked without notice.
        EXPECT_GT(composites, 0) << file << ": no composite glyph among the codes";
    }
}

// ---- Flattening and scaling ----------------------------------------------------------

TEST(TrueType, QuadraticPiecesFollowTheCharacterHeight)
{
    TestFont tf;
    fresh_record();
    PlotState *s = record_at_level(1);
    ASSERT_EQ(vx_ttf_load_file(tf.path.c_str(), kSwap, &s->font_truetype), 0);
    struct Case {
        int code, height;
        std::vector<int> counts;
    };
    // A closed contour has its first point, one point per straight piece
    // and K - 1 per quadratic piece, K = max(5, height / 5).
    const Case cases[] = {
        {'O', 20, {1 + 4 * 4, 5}},  {'O', 100, {1 + 4 * 19, 5}}, {'O', 24, {1 + 4 * 4, 5}},
        {'Q', 20, {1 + 4 * 4}},     {'Q', 100, {1 + 4 * 19}},    {'A', 100, {4}},
        {'R', 50, {13}},
    };
    // At height 20, height / 5 is 4, so K is 5 and the four pieces of the O give 1 + 4 * 4 = 17
    // points; at 100, K is 20 and they give 77. Height 24 checks the integer division, which still
    // yields 4. The square hole has four straight sides and so 5 points at any height.
    for (const Case &c : cases) {
        const Polygons p = polygons(s, c.code, c.height);
        ASSERT_EQ(p.status, 0) << c.code;
        EXPECT_EQ(p.counts, c.counts) << static_cast<char>(c.code) << " at " << c.height;
        int at = 0;
        // The points of all contours lie one after the other in x and y, so each contour begins
        // where the counts before it add up to.
        for (int n : p.counts) {  // every contour ends where it began
            EXPECT_DOUBLE_EQ(p.x[at], p.x[at + n - 1]) << c.code;
            EXPECT_DOUBLE_EQ(p.y[at], p.y[at + n - 1]) << c.code;
            at += n;
        }
    }
    // The A is as high as the characters; Q starts at the midpoint of its
    // last and first points and its pieces are the quadratic curves.
    const Polygons a = polygons(s, 'A', 70);
    EXPECT_NEAR(*std::max_element(a.y.begin(), a.y.end()), 70.0, 1e-4);
    // Characters are scaled by the height of the A, 700 units, so this height keeps font units. Q
    // starts midway between (350, 0) and (0, 350), at (175, 175). Its first piece has the control
    // point (0, 350) and ends at (175, 525), which are the numbers in the formulas below.
    const Polygons q = polygons(s, 'Q', 700);  // scale 1
    ASSERT_EQ(q.status, 0);
    EXPECT_NEAR(q.x[0], 175, 1e-4);
    EXPECT_NEAR(q.y[0], 175, 1e-4);
    const int k = 700 / 5 - 1;
    for (int j = 1; j <= k; ++j) {
        const double t = static_cast<double>(j) / k, u = 1 - t;
        EXPECT_NEAR(q.x[j], u * u * 175 + 2 * u * t * 0 + t * t * 175, 1e-3) << j;
        EXPECT_NEAR(q.y[j], u * u * 175 + 2 * u * t * 350 + t * t * 525, 1e-3) << j;
    }
    // Too small a capacity: status 6 and no points.
    int n = 0, nc = 0;
    // The O needs 17 + 5 = 22 points at height 20. Two counts are enough for its contours, so it
    // is the room for points that runs out.
    double x[4], y[4];
    int counts[2];
    EXPECT_EQ(qqttf2(s, 'O', x, y, 4, &n, counts, 2, &nc, 20, 0), TTF_CAPACITY);
    EXPECT_EQ(n, 0);
    qqttf3(s);
    s->plot_level = 0;
}

TEST(TrueType, CompositeComponentsArePlacedByOffsetAndScale)
{
    TestFont tf;
    Loaded font(tf.path);
    ASSERT_EQ(font.status, 0);
    TtfOutline o{};
    ASSERT_EQ(ttf_glyph_outline(font.font, 4, &o), 0);
    ASSERT_EQ(o.contours, 3);
    ASSERT_EQ(o.n, 11);
    // The triangle has 3 points and each dot 4. The scale applies to the component's own points
    // and not to its offset: the corner (100, 100) of the second dot becomes (450 + 50, 800 + 50)
    // = (500, 850).
    const float expected[11][2] = {{0, 0},     {350, 700}, {700, 0},   {150, 800}, {150, 900}, {250, 900},
                                   {250, 800}, {450, 800}, {450, 850}, {500, 850}, {500, 800}};
    for (int i = 0; i < 11; ++i) {
        EXPECT_FLOAT_EQ(o.x[i], expected[i][0]) << i;
        EXPECT_FLOAT_EQ(o.y[i], expected[i][1]) << i;
    }
    ttf_outline_free(&o);
    EXPECT_EQ(ttf_glyph_outline(font.font, 6, &o), TTF_NO_CONTOURS);  // a composite inside a composite
    ttf_outline_free(&o);
    // The argument is a signed 16-bit value over 16384: 0x7000 is 28672 / 16384 = 1.75, and 0xC000
    // is -16384 / 16384 = -1.
    EXPECT_DOUBLE_EQ(qqttfd14(0x4000), 1.0);
    EXPECT_DOUBLE_EQ(qqttfd14(0xC000), -1.0);
    EXPECT_DOUBLE_EQ(qqttfd14(0x7000), 1.75);
    EXPECT_DOUBLE_EQ(qqttfd14(0xFFFF), -1.0 / 16384);
}

// ---- Loader statuses and messages ------------------------------------------------------

TEST(TrueType, RefusedFontsGiveTheirMessagesAndKeepTheFont)
{
    struct Case {
        const char *what;
        FontSpec spec;
        const char *message;
    };
    // Each case starts from a font that loads and changes one property, so the message can be put
    // down to that change. The case without cmap and glyf also fixes the order of the checks: glyf
    // is reported, cmap is not.
    auto spec = [](auto change) {
        FontSpec f = test_font();
        change(f);
        return f;
    };
    const Case cases[] = {
        {"maxp of version 0.5", spec([](FontSpec &f) { f.maxp_length = 6; }),
         " <<<< Warning 186: Bad size in table maxp in tffont!\n"},
        {"short head", spec([](FontSpec &f) { f.head_length = 50; }),
         " <<<< Warning 186: Bad size in table head in tffont!\n"},
        {"Macintosh cmap only", spec([](FontSpec &f) { f.platform = 1, f.encoding = 0; }),
         " <<<< Warning 183: No Microsoft encoding found in table cmap in tffont!\n"},
        {"symbol cmap only", spec([](FontSpec &f) { f.encoding = 0; }),
         " <<<< Warning 183: No Microsoft encoding found in table cmap in tffont!\n"},
        {"cmap format 6", spec([](FontSpec &f) { f.cmap_format = 6; }),
         " <<<< Warning 184: Format should be 4 in table cmap in tffont!\n"},
        {"no glyf", spec([](FontSpec &f) { f.drop = {"glyf"}; }), " <<<< Warning 185: Missing table glyf in tffont!\n"},
        {"no cmap and no glyf", spec([](FontSpec &f) { f.drop = {"cmap", "glyf"}; }),
         " <<<< Warning 185: Missing table glyf in tffont!\n"},
        {"no loca", spec([](FontSpec &f) { f.drop = {"loca"}; }), " <<<< Warning 185: Missing table loca in tffont!\n"},
    };
    TestFont good;
    for (const Case &c : cases) {
        TestFont bad(c.spec);
        ChildResult r = run_child([&] {
            fresh_record();
            metafl("VXMF");
            setfil((bad.dir + "/plot.met").c_str());
            vxlini();
            errmod("PROT", "OFF");
            ttfont(good.path.c_str());
            PlotState *s = qqgglb();
            // The pointer is kept to show that a refused ttfont leaves the loaded font in place,
            // rather than dropping it or loading it again. The child's output is compared whole,
            // so a message from the good font would fail the test too.
            TrueTypeFont *before = s->font_truetype;
            std::fflush(stdout);
            ttfont(bad.path.c_str());
            const bool kept = s->font_kind == 4 && s->font_truetype == before;
            vxlfin();
            return kept ? 0 : 1;
        });
        EXPECT_EQ(r.exit_code, 0) << c.what << ": the font in use was lost";
        EXPECT_EQ(r.out, c.message) << c.what;
    }
}

TEST(TrueType, DamagedFontsGiveAStatusNeverACrash)
{
    const std::string good = build_font(test_font());
    TestFont tf;
    auto decode_all = [](const std::string &path) {
        TrueTypeFont *font = nullptr;
        const int status = vx_ttf_load_file(path.c_str(), kSwap, &font);
        if (status == 0) {
            for (int code : {int{'A'}, int{'O'}, int{'.'}, 196, int{'Q'}, int{'N'}, int{'R'}, int{'Z'}, int{'x'}}) {
                const int gid = ttf_glyph_id(font, code);
                // Starting from an empty outline lets it be released whatever the decoder returns.
                // The status is ignored on purpose, since here a glyph may be refused or decoded.
                TtfOutline o{};
                ttf_glyph_outline(font, gid, &o);
                ttf_outline_free(&o);
            }
        }
        ttf_free(font);
        return status;
    };
    // Every truncation, and bytes overwritten one at a time with values that
    // make offsets, counts and flags absurd.
    for (std::size_t n = 0; n < good.size(); ++n) {
        const int status = decode_all(write_font(tf.dir, "cut.ttf", good.substr(0, n)));
        EXPECT_NE(status, 0) << "cut at " << n;
    }
    // No status is expected here, as many single bytes can change and leave a font that loads. The
    // test passes if each load and decode returns.
    for (std::size_t i = 0; i < good.size(); ++i) {
        for (int v : {0x00, 0x7F, 0x80, 0xFF}) {
            std::string bad = good;
            bad[i] = static_cast<char>(v);
            decode_all(write_font(tf.dir, "bad.ttf", bad));
        }
    }
}

TEST(TrueType, DamagedGlyphsAreRefusedOneByOne)
{
    struct Case {
        const char *what;
        std::string glyph;
        int status;
    };
    // The glyphs are written by hand, since simple_glyph and composite_glyph produce well-formed
    // ones. The eight zero bytes in each stand for the bounding box.
    std::string rising;  // end points 5 then 3
    put16(rising, 2);
    rising += std::string(8, '\0');
    put16(rising, 5), put16(rising, 3), put16(rising, 0);
    std::string repeat;  // one contour of 3 points, the flag repeated 200 times
    put16(repeat, 1);
    repeat += std::string(8, '\0');
    put16(repeat, 2), put16(repeat, 0);
    // Bits 16 and 32 without 2 and 4 mean that neither coordinate moves, so no coordinate bytes
    // follow. The surplus repeats are ignored and the glyph decodes to its 3 points.
    repeat += std::string{static_cast<char>(1 | 8 | 16 | 32), static_cast<char>(200)};
    std::string endless;  // a composite whose components run past the glyph
    put16(endless, -1);
    endless += std::string(8, '\0');
    put16(endless, 32 | 1), put16(endless, 1), put16(endless, 0), put16(endless, 0);
    // The second component ends after its glyph id. The padding added by build_font can supply at
    // most its x offset, so the y offset is still out of reach.
    put16(endless, 32 | 1), put16(endless, 1);
    std::string beyond;  // a component beyond the glyphs
    put16(beyond, -1);
    beyond += std::string(8, '\0');
    put16(beyond, 1), put16(beyond, 999), put16(beyond, 0), put16(beyond, 0);
    const Case cases[] = {
        {"falling end points", rising, TTF_READ},
        {"flag repeated past the points", repeat, TTF_OK},
        {"components past the glyph", endless, TTF_READ},
        {"component beyond the glyphs", beyond, TTF_GLYPH_INDEX},
        {"header cut short", std::string("\0\1\0", 3), TTF_READ},
    };
    for (const Case &c : cases) {
        FontSpec spec = test_font();
        spec.glyphs.push_back(c.glyph);
        spec.map.push_back({'X', 8});
        TestFont tf(spec);
        Loaded font(tf.path);
        // The font must load in spite of the damaged glyph: it is refused when its outline is
        // asked for, and the other characters stay usable.
        ASSERT_EQ(font.status, 0) << c.what;
        TtfOutline o{};
        EXPECT_EQ(ttf_glyph_outline(font.font, 8, &o), c.status) << c.what;
        ttf_outline_free(&o);
    }
    // A glyph id beyond the glyphs.
    TestFont tf;
    fresh_record();
    PlotState *s = record_at_level(1);
    ASSERT_EQ(vx_ttf_load_file(tf.path.c_str(), kSwap, &s->font_truetype), 0);
    EXPECT_EQ(polygons(s, 'Z', 50).status, TTF_GLYPH_INDEX);
    qqttf3(s);
    s->plot_level = 0;
}

TEST(TrueType, FontWithoutTheLetterAScalesByItsEmSquare)
{
    FontSpec spec = test_font();
    spec.map.erase(spec.map.begin());  // no A
    spec.units_per_em = 2048;
    TestFont tf(spec);
    Loaded font(tf.path);
    ASSERT_EQ(font.status, 0);
    // With an A the reference height would be that letter's 700 units. The em size is changed from
    // 1000 so that a fixed default could not pass for it.
    EXPECT_EQ(font.font->ref_height, 2048);
}

// ---- Characters on the text metafile -----------------------------------------------------

struct Box {
    // The limits start inside out, so the first point added sets all four.
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    void add(const MetaPoint &p)
    {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
};

TEST(TrueType, CharactersAreClosedOutlinesFilledOnlyWhenShaded)
{
    TestFont tf;
    const std::string path = tf.path;
    auto draw = [&](bool shaded, const char *text) {
        fresh_record();
        return draw_on_vxmeta([&](PlotState *) {
            if (shaded) shdcha();
            ttfont(path.c_str());
            height(100);
            messag(text, 1000, 1000);
        });
    };
    const MetaDrawing plain = draw(false, "O");
    ASSERT_TRUE(plain.ok) << plain.error << plain.out;
    // One closed polyline per contour, the outer shape and the hole, and no fill lines.
    ASSERT_EQ(plain.polylines.size(), 2u);
    for (const MetaPolyline &l : plain.polylines) {
        ASSERT_GE(l.points.size(), 2u);
        EXPECT_NEAR(l.points.front().x, l.points.back().x, 0.01);
        EXPECT_NEAR(l.points.front().y, l.points.back().y, 0.01);
    }
    Box box;
    for (const MetaPolyline &l : plain.polylines)
        for (const MetaPoint &p : l.points) box.add(p);
    // Base line 99 below the top; the O is 100 wide and high, and starts at
    // the pen.
    EXPECT_NEAR(box.x0, 1000, 0.05);
    EXPECT_NEAR(box.x1, 1100, 0.05);
    EXPECT_NEAR(box.y1, 1099, 0.05);
    EXPECT_NEAR(box.y0, 999, 0.05);

    const MetaDrawing shaded = draw(true, "O");
    ASSERT_TRUE(shaded.ok) << shaded.error;
    EXPECT_GT(shaded.polylines.size(), 20u);  // the outlines and the fill lines

    // The composite: the A and its two dots, the dots raised above the A.
    const MetaDrawing umlaut = draw(false, "\xC4");
    ASSERT_TRUE(umlaut.ok) << umlaut.error << umlaut.out;
    ASSERT_EQ(umlaut.polylines.size(), 3u);
    Box dot1, dot2;
    for (const MetaPoint &p : umlaut.polylines[1].points) dot1.add(p);
    for (const MetaPoint &p : umlaut.polylines[2].points) dot2.add(p);
    // Page units per font unit. The first dot starts 150 / 7 = 21.4 right of the pen and its lower
    // edge lies 800 / 7 = 114.3 above the base line; y runs downwards on the page, hence the
    // subtraction and y1 for the lower edge.
    const double k = 100.0 / 700;
    EXPECT_NEAR(dot1.x0, 1000 + 150 * k, 0.05);
    EXPECT_NEAR(dot1.y1, 1099 - 800 * k, 0.05);
    EXPECT_NEAR(dot1.x1 - dot1.x0, 100 * k, 0.05);
    EXPECT_NEAR(dot2.x0, 1000 + 450 * k, 0.05);
    EXPECT_NEAR(dot2.x1 - dot2.x0, 50 * k, 0.05);
}

TEST(TrueType, ShadedCharactersCostWhatTheDeviceShows)
{
    // Shaded characters at density factors whose scan lines crowd the
    // device (from a hundred thousand to astronomically many to one of its
    // lines, beyond what a double numbers whole) are filled, and cost what
    // the device shows: a few strokes per line of the device, a file of a
    // few megabytes. Drawn line by line, a factor of 1e-5 took seconds and
    // wrote a file that grows with the lines; 1e-9 would take hours, and
    // 1e-300 drew nothing. A triangle, a rounded square around a hole and a
    // composite of three outlines, upright and turned.
    TestFont tf;
    const std::string path = tf.path;
    for (const char *device : {"PNG", "PS", "SVG", "PDF"}) {
        SCOPED_TRACE(device);
        const ChildResult r = run_cost_bounded([device, &path] {
            // The first round draws without shading and gives the number of strokes that the
            // shaded rounds must exceed. All rounds write the same plot.out, so the cost of each
            // is printed under its label before the next begins.
            for (const char *factor : {"outlines", "1e-5", "1e-9", "1e-300"}) {
                const bool shaded = std::string(factor) != "outlines";
                metafl(device);
                setfil("plot.out");
                filmod("DELE");
                vxlini();
                errmod("PROT", "OFF");
                if (shaded) {
                    shdcha();
                    shdfac(std::atof(factor));
                }
                ttfont(path.c_str());
                height(200);
                messag("AO\xC4", 300, 600);
                angle(30);
                messag("AO\xC4", 1200, 1400);
                finish_printing_cost(std::string("factor ") + factor, "plot.out");
            }
            return 0;
        });
        EXPECT_EQ(r.signal, 0) << r.out;
        EXPECT_EQ(r.exit_code, 0) << r.out;
        PlotCost outlines;
        ASSERT_TRUE(printed_cost(r.out, "factor outlines", &outlines)) << r.out;
        for (const char *factor : {"1e-5", "1e-9", "1e-300"}) {
            PlotCost cost;
            ASSERT_TRUE(printed_cost(r.out, std::string("factor ") + factor, &cost)) << r.out;
            EXPECT_LE(cost.bytes, 4u << 20) << "factor " << factor;
            // The bound is tied to the lines of the device and not to the density factor, so it
            // holds alike for 1e-5 and 1e-300.
            EXPECT_LE(cost.strokes, 16 * cost.lines) << "factor " << factor;
            // Filled: the characters' shading (lines, or the bands of
            // their strokes), not only their outlines.
            EXPECT_GT(cost.strokes, outlines.strokes + 16) << "factor " << factor;
        }
    }
}

TEST(TrueType, WidthsBlankAndBadCharacters)
{
    TestFont tf;
    const std::string path = tf.path;
    fresh_record();
    const MetaDrawing d = draw_on_vxmeta([&](PlotState *) {
        ttfont(path.c_str());
        height(100);
        // A is 100 wide; a blank a quarter of the height; gaps 0.18 h.
        std::printf("%d %d %d\n", nlmess("A"), nlmess("AA"), nlmess("A A"));
        std::fflush(stdout);
        messag(" ", 500, 500);  // nothing drawn
        messag("x", 500, 500);  // glyph 0, empty: not the glyph after it
        messag("Z", 500, 500);  // message 189
        messag("N", 500, 500);  // message 188
    });
    ASSERT_TRUE(d.ok) << d.error;
    // At height 100 a gap is 18 and a blank 25: AA is 100 + 18 + 100 = 218, and A A is 100 + 18 +
    // 25 + 18 + 100 = 261. The blank and the x leave no message.
    EXPECT_EQ(d.out, "100 218 261\n"
                     " <<<< Warning 189: Bad glyph index in messag!\n"
                     " <<<< Warning 188: Bad number of contours in messag!\n");
    EXPECT_TRUE(d.polylines.empty());
}

TEST(TrueType, FontServesOnePlot)
{
    TestFont tf;
    const std::string dir = tf.dir, path = tf.path;
    const ChildResult r = run_child([&] {
        fresh_record();
        metafl("VXMF");
        setfil((dir + "/one.met").c_str());
        vxlini();
        ttfont(path.c_str());
        // Kind 4 is a TrueType font. Closing the plot releases it, and the next vxlini starts with
        // kind 0, so a program must call ttfont again for each plot.
        const bool loaded = qqgglb()->font_kind == 4 && qqgglb()->font_truetype != nullptr;
        vxlfin();
        const bool freed = qqgglb()->font_truetype == nullptr;
        setfil((dir + "/two.met").c_str());
        vxlini();
        const bool vector = qqgglb()->font_kind == 0;
        vxlfin();
        return loaded && freed && vector ? 0 : 1;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

// ---- Finding the font file ------------------------------------------------------------------

TEST(TrueType, FontFilesAreFoundInTheSystemAndDataFolders)
{
    TestFont tf;
    std::filesystem::create_directories(tf.dir + "/data/fonts");
    write_font(tf.dir + "/data/fonts", "own.ttf", build_font(test_font()));
    std::string system;
    const bool have_system = vx_find_system_font("DejaVuSans.ttf", &system);
    const ChildResult r = run_child([&] {
        fresh_record();
        metafl("VXMF");
        setfil((tf.dir + "/plot.met").c_str());
        vxlini();
        errmod("PROT", "OFF");
        PlotState *s = qqgglb();
        ttfont(tf.path.c_str());
        std::printf("path %d %s\n", s->font_kind, s->font_name);
        // Set in the child, so the variable does not reach the other tests. A bare file name is
        // then found in the fonts folder below the one it names.
        setenv("VEXLAR", (tf.dir + "/data").c_str(), 1);
        ttfont("own.ttf");
        std::printf("data %d %s\n", s->font_kind, s->font_name);
        if (have_system) {
            ttfont("DejaVuSans.ttf");
            std::printf("system %s\n", s->font_name);
        }
        std::fflush(stdout);
        ttfont("no-such-font.ttf");
        vxlfin();
        return 0;
    });
    // The record holds at most 80 characters of the path, so the expected paths are cut to the
    // same length; the temporary folder may make them longer.
    std::string expected = "path 4 " + tf.path.substr(0, 80) + "\n" + "data 4 " +
                           (tf.dir + "/data/fonts/own.ttf").substr(0, 80) + "\n";
    if (have_system) expected += "system " + system.substr(0, 80) + "\n";
    expected += " <<<< Warning 36: File error in tffont!\n      no-such-font.ttf: No such file or directory\n";
    EXPECT_EQ(r.out, expected);
}

} // namespace
