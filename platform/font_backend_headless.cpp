// The headless font back end: fonts from the system's TrueType files,
// rendered with the library's TrueType decoder and a scan-line filler of
// their outlines (non-zero winding, sampled at pixel centres).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <bit>
#include <memory>
#include <new>
#include <vector>

#include "base/truetype.h"
#include "platform/font_backend.h"
#include "platform/font_files.h"
#include "platform/metafile.h"
#include "platform/window_system.h"

namespace {

// The codes whose glyphs a font file looks up once: the widths of all the
// text codes (32 to 264) are measured at every new size or angle, and the
// character map is searched segment by segment.
constexpr int kMappedCodes = 512;

// A decoded font file.
struct FontFile {
    TrueTypeFont *ttf = nullptr;
    uint16_t glyphs[kMappedCodes] = {};
    FontFile() = default;
    FontFile(const FontFile &) = delete;
    FontFile &operator=(const FontFile &) = delete;
    ~FontFile() { ttf_free(ttf); }
};

} // namespace

struct VxFont {
    // Shared with the thread's kept files (see KeptFile below).
    std::shared_ptr<FontFile> file;
    TrueTypeFont *ttf;
    double scale;        // pixels per font unit
    double angle;        // escapement in radians
    VxFontMetrics metrics;
    int pixel_height;
    // The request, for metafiles that record the font by its description.
    char face[32];
    VxFontRequest request;
};

namespace {

// Faces that stand for the classic Windows ones, by style (regular, bold,
// italic, bold italic).
struct Family {
    const char *face;
    const char *files[4];
};
const Family kFamilies[] = {
    {"Arial", {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
               "LiberationSans-BoldItalic.ttf"}},
    {"Times", {"LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSerif-Italic.ttf",
               "LiberationSerif-BoldItalic.ttf"}},
    {"Courier", {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf", "LiberationMono-Italic.ttf",
                 "LiberationMono-BoldItalic.ttf"}},
};
// When nothing serves the face.
const char *const kFallbacks[] = {"LiberationSans-Regular.ttf", "DejaVuSans.ttf"};

int style_of(const VxFontRequest &r) { return (r.bold ? 1 : 0) + (r.italic ? 2 : 0); }

using SharedFile = std::shared_ptr<FontFile>;

// Font files once searched for, found or not, and decoded: text changes
// its height or angle at every contour label and axis title, and each
// change asks for a font anew, which must cost neither a walk through the
// font folders (hundreds of stat calls) nor a decoding. The decoder keeps
// its read position in the font record, so each thread keeps files of its
// own. The folders searched depend on HOME, which is part of the key. The
// most recently used files are kept, the oldest going first; a font made
// of a file keeps it while it lives.
struct KeptFile {
    std::string key;  // the file name, a newline and HOME
    SharedFile file;  // null: no such file
};
constexpr std::size_t kKeptFiles = 8;
thread_local std::vector<KeptFile> t_kept;
std::atomic<int64_t> g_files_loaded{0};

SharedFile load_file(const std::string &name)
{
    const char *home = std::getenv("HOME");
    const std::string key = name + '\n' + (home != nullptr ? home : "");
    const auto it = std::find_if(t_kept.begin(), t_kept.end(), [&](const KeptFile &k) { return k.key == key; });
    if (it != t_kept.end()) {
        // The newest at the back.
        std::rotate(it, it + 1, t_kept.end());
        return t_kept.back().file;
    }
    g_files_loaded.fetch_add(1, std::memory_order_relaxed);
    SharedFile file;
    std::string path;
    TrueTypeFont *font = nullptr;
    const int swap = std::endian::native == std::endian::little ? 1 : 0;
    if (vx_find_system_font(name.c_str(), &path) && vx_ttf_load_file(path.c_str(), swap, &font) == TTF_OK) {
        try {
            file = std::make_shared<FontFile>();
        } catch (const std::bad_alloc &) {
            ttf_free(font);
            return nullptr;
        }
        file->ttf = font;
        for (int code = 0; code < kMappedCodes; ++code)
            file->glyphs[code] = static_cast<uint16_t>(ttf_glyph_id(font, code));
    }
    try {
        if (t_kept.size() >= kKeptFiles) t_kept.erase(t_kept.begin());
        t_kept.push_back(KeptFile{key, file});
    } catch (const std::bad_alloc &) {
        // Not kept: found again next time.
    }
    return file;
}

SharedFile load_face(const VxFontRequest &r)
{
    const std::string face = r.face != nullptr ? r.face : "";
    const int style = style_of(r);
    for (const Family &f : kFamilies) {
        if (face != f.face) continue;
        if (SharedFile font = load_file(f.files[style])) return font;
        return load_file(f.files[0]);
    }
    // A face of its own: its file, with or without blanks in the name.
    std::string compact;
    for (char c : face)
        if (c != ' ') compact += c;
    static const char *const kStyles[4] = {"-Regular", "-Bold", "-Italic", "-BoldItalic"};
    for (const std::string &stem : {face, compact}) {
        if (stem.empty()) continue;
        for (const std::string &name : {stem + kStyles[style] + ".ttf", stem + ".ttf", stem + "-Regular.ttf"})
            if (SharedFile font = load_file(name)) return font;
    }
    for (const char *name : kFallbacks)
        if (SharedFile font = load_file(name)) return font;
    return nullptr;
}

// The glyph of the character of Unicode code.
int glyph_of(const VxFont *font, int code)
{
    return code >= 0 && code < kMappedCodes ? font->file->glyphs[code] : ttf_glyph_id(font->ttf, code);
}

struct Edge {
    double x0, y0, x1, y1;
    int dir;
};

// Fills the polygons (device pixels) by the non-zero rule.
void fill(VxSurface *surface, const std::vector<Edge> &edges, double ymin, double ymax, uint32_t colour,
          const int32_t clip[4])
{
    const int top = std::max({0, clip[1], static_cast<int>(std::floor(ymin))});
    const int bottom = std::min({surface->height - 1, clip[3], static_cast<int>(std::ceil(ymax))});
    const int left = std::max(0, clip[0]), right = std::min(surface->width - 1, clip[2]);
    std::vector<std::pair<double, int>> cross;
    for (int row = top; row <= bottom; ++row) {
        const double yc = row + 0.5;
        cross.clear();
        for (const Edge &e : edges) {
            if ((yc < e.y0) == (yc < e.y1)) continue;
            cross.emplace_back(e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir);
        }
        std::sort(cross.begin(), cross.end());
        int winding = 0;
        for (std::size_t i = 0; i + 1 < cross.size(); ++i) {
            winding += cross[i].second;
            if (winding == 0) continue;
            // Pixels whose centres lie between the two crossings.
            const int a = std::max(left, static_cast<int>(std::ceil(cross[i].first - 0.5)));
            const int b = std::min(right, static_cast<int>(std::ceil(cross[i + 1].first - 0.5)) - 1);
            uint8_t *line = surface->pixels + static_cast<std::size_t>(row) * surface->bytes_per_row;
            if (surface->bytes_per_pixel == 1) {
                for (int col = a; col <= b; ++col) line[col] = static_cast<uint8_t>(colour);
                continue;
            }
            for (int col = a; col <= b; ++col) {
                uint8_t *p = line + 4u * col;
                p[0] = static_cast<uint8_t>(colour);
                p[1] = static_cast<uint8_t>(colour >> 8);
                p[2] = static_cast<uint8_t>(colour >> 16);
                p[3] = 255;
            }
        }
    }
}

} // namespace

VxFont *vx_font_create(const VxFontRequest &request)
{
    if (request.height < 1) return nullptr;
    SharedFile file = load_face(request);
    if (file == nullptr) return nullptr;
    auto *font = new (std::nothrow) VxFont{};
    if (font == nullptr) return nullptr;
    TrueTypeFont *ttf = file->ttf;
    int cell = ttf->ascender - ttf->descender;
    if (cell <= 0) cell = ttf->units_per_em > 0 ? ttf->units_per_em : ttf->ref_height;
    font->file = std::move(file);
    font->ttf = ttf;
    font->pixel_height = request.height;
    font->scale = static_cast<double>(request.height) / cell;
    font->angle = request.escapement / 10.0 * 3.14159265358979323846 / 180.0;
    std::strncpy(font->face, request.face != nullptr ? request.face : "", sizeof font->face - 1);
    font->request = request;
    font->request.face = font->face;
    VxFontMetrics &m = font->metrics;
    m.ascent = static_cast<int>(std::lround(ttf->ascender * font->scale));
    m.descent = request.height - m.ascent;
    m.internal_leading = std::max(0, static_cast<int>(std::lround((cell - ttf->units_per_em) * font->scale)));
    m.external_leading = std::max(0, static_cast<int>(std::lround(ttf->line_gap * font->scale)));
    return font;
}

void vx_font_destroy(VxFont *font) { delete font; }

bool vx_font_serves(const VxFont *font, const VxFontRequest &request)
{
    if (font == nullptr) return false;
    const VxFontRequest &r = font->request;
    return std::strncmp(r.face, request.face != nullptr ? request.face : "", sizeof font->face - 1) == 0 &&
           r.height == request.height && r.escapement == request.escapement && r.bold == request.bold &&
           r.italic == request.italic;
}

int64_t vx_font_files_loaded() { return g_files_loaded.load(std::memory_order_relaxed); }

void vx_font_metrics(const VxFont *font, VxFontMetrics *metrics) { *metrics = font->metrics; }

int vx_font_extent(VxFont *font, int code)
{
    const int gid = glyph_of(font, code);
    return static_cast<int>(std::lround(ttf_advance(font->ttf, gid) * font->scale));
}

void vx_font_draw(VxFont *font, VxSurface *surface, int code, int x, int y, uint32_t colour, const int32_t clip[4])
{
    if (surface == nullptr) return;
    if (surface->metafile != nullptr) {
        // A metafile records the character in its font; the colour is the
        // context's text colour.
        if (vx_mf_use_font(surface->metafile, font->request) != 0)
            vx_mf_text_out(surface->metafile, x, y, code, vx_font_extent(font, code));
        return;
    }
    if (surface->pixels == nullptr) return;
    const int gid = glyph_of(font, code);
    int npoints = 0, ncontours = 0;
    if (ttf_polygons(font->ttf, gid, nullptr, nullptr, 0, &npoints, nullptr, 0, &ncontours, font->pixel_height,
                     font->scale) != TTF_OK ||
        npoints == 0)
        return;
    std::vector<double> px(npoints), py(npoints);
    std::vector<int> counts(ncontours);
    if (ttf_polygons(font->ttf, gid, px.data(), py.data(), npoints, &npoints, counts.data(), ncontours, &ncontours,
                     font->pixel_height, font->scale) != TTF_OK)
        return;
    // Glyph units (y up from the base line) to pixels: the base line lies
    // ascent below the cell's top, and the cell turns about its corner.
    const double ca = std::cos(font->angle), sa = std::sin(font->angle);
    for (int i = 0; i < npoints; ++i) {
        const double lx = px[i], ly = font->metrics.ascent - py[i];
        px[i] = x + lx * ca + ly * sa;
        py[i] = y - lx * sa + ly * ca;
    }
    std::vector<Edge> edges;
    double ymin = py[0], ymax = py[0];
    int at = 0;
    for (int c = 0; c < ncontours; ++c) {
        for (int i = 0; i < counts[c]; ++i) {
            const int a = at + i, b = at + (i + 1) % counts[c];
            ymin = std::min(ymin, py[a]);
            ymax = std::max(ymax, py[a]);
            if (py[a] == py[b]) continue;
            edges.push_back({px[a], py[a], px[b], py[b], py[b] > py[a] ? 1 : -1});
        }
        at += counts[c];
    }
    fill(surface, edges, ymin, ymax, colour, clip);
}

bool vx_font_outline(VxFont *font, int code, std::vector<float> *xy, std::vector<int32_t> *counts)
{
    xy->clear();
    counts->clear();
    const int gid = glyph_of(font, code);
    int npoints = 0, ncontours = 0;
    if (ttf_polygons(font->ttf, gid, nullptr, nullptr, 0, &npoints, nullptr, 0, &ncontours, font->pixel_height,
                     font->scale) != TTF_OK)
        return false;
    if (npoints == 0) return true;
    try {
        std::vector<double> px(npoints), py(npoints);
        std::vector<int> n(ncontours);
        if (ttf_polygons(font->ttf, gid, px.data(), py.data(), npoints, &npoints, n.data(), ncontours, &ncontours,
                         font->pixel_height, font->scale) != TTF_OK)
            return false;
        xy->resize(2 * static_cast<std::size_t>(npoints));
        for (int i = 0; i < npoints; ++i) {
            (*xy)[2 * i] = static_cast<float>(px[i]);
            (*xy)[2 * i + 1] = static_cast<float>(py[i]);
        }
        counts->assign(n.begin(), n.begin() + ncontours);
    } catch (const std::bad_alloc &) {
        xy->clear();
        counts->clear();
        return false;
    }
    return true;
}
