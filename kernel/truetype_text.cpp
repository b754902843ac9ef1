// TrueType fonts in texts: ttfont, the thread's font record, and the
// character step of font kind 4 (outlines through the line pipeline, filled
// while shaded characters are on).
#include "kernel/truetype_text.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/device_ops.h"
#include "kernel/files.h"
#include "kernel/hardware_fonts.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/release_hooks.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/text_features.h"
#include "platform/font_files.h"
#include "platform/paths.h"

namespace {

// Spare intersections per contour for the filler's scan lines.
constexpr int kSparePerContour = 20;

// The state record's release runs this hook, so a thread that ends without vxlfin still gives its
// font back.
void release_truetype(PlotState *s) { qqttf3(s); }

// Initialising this constant is what registers the hook; it has to stay a namespace-scope object
// so that this happens at program start.
const bool g_release_registered = vx_register_release_hook(release_truetype);

// Loader statuses as messages.
void report_load(PlotState *s, int status)
{
    // The order follows the loader's status numbers from TTF_MISSING_CMAP on, since the status
    // minus that value is the index: TTF_MISSING_CMAP + 2 names "head".
    static const char *const kTags[5] = {"cmap", "loca", "head", "maxp", "glyf"};
    char text[64];
    switch (status) {
    case TTF_OPEN: warnin(s, Warning::FileError); break;
    case TTF_MEMORY: warnin(s, Warning::NoMemory); break;
    case TTF_READ: qqerror(s, Warning::TrueTypeDamaged, "TrueType table damaged or incomplete"); break;
    case TTF_NO_UNICODE: qqerror(s, Warning::NoUnicodeCmap, "No Microsoft encoding found in table cmap"); break;
    case TTF_NOT_FORMAT4: qqerror(s, Warning::BadCmapFormat, "Format should be 4 in table cmap"); break;
    case TTF_BAD_HEAD:
    case TTF_BAD_MAXP:
        qqscpy(text, "Bad size in table ", 63);
        qqscat(text, status == TTF_BAD_HEAD ? "head" : "maxp", 63);
        qqerror(s, Warning::BadTrueTypeTableSize, text);
        break;
    default:
        // The range test keeps the index inside the five tags; a status outside it passes without
        // a message.
        if (status >= TTF_MISSING_CMAP && status < TTF_MISSING_CMAP + 5) {
            qqscpy(text, "Missing table ", 63);
            qqscat(text, kTags[status - TTF_MISSING_CMAP], 63);
            qqerror(s, Warning::MissingTrueTypeTable, text);
        }
        break;
    }
}

// Decoding statuses of one character; false when the character is skipped.
bool report_glyph(PlotState *s, int status)
{
    // Only TTF_OK lets qqttfc go on. A status without a case here skips the character without a
    // warning.
    switch (status) {
    case TTF_OK: return true;
    case TTF_MEMORY: warnin(s, Warning::NoMemory); break;
    case TTF_READ: qqerror(s, Warning::TrueTypeDamaged, "TrueType table damaged or incomplete"); break;
    case TTF_CAPACITY: qqerror(s, Warning::GlyphPointOverflow, "Overflow for contour points"); break;
    case TTF_NO_CONTOURS: qqerror(s, Warning::BadContourCount, "Bad number of contours"); break;
    case TTF_GLYPH_INDEX: qqerror(s, Warning::BadGlyphIndex, "Bad glyph index"); break;
    default: break;
    }
    return false;
}

bool readable(const std::string &path)
{
    // Opening the file is the test, so one that exists but may not be read counts as not found and
    // the search goes on.
    FILE *f = vx_fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

// The file a ttfont name stands for: the name itself, a font of the system
// font folders, or a file of the library's fonts folder (VEXLAR, else the
// vxlenv directory, else the data folder of the running library).
bool find_font_file(PlotState *s, const char *name, std::string *path)
{
    // The first readable candidate wins, so a file reachable under the name as given hides a
    // system font of the same name. After a false return path may still hold the last candidate
    // tried.
    if (readable(name)) {
        *path = name;
        return true;
    }
    if (vx_find_system_font(name, path) && readable(*path)) return true;
    // The registry is not consulted here.
    char dir[300];
    // The fallback folder has to be in dir before the environment lookup, which works on the same
    // buffer and so comes second.
    qqscpy(dir, s->file_library_dir_set == 1 ? s->file_library_dir : vx_default_data_directory(), 256);
    qqgenv("VXLENV", dir, 256);
    *path = std::string(dir) + "/fonts/" + name;
    return readable(*path);
}

// Library codes as the font's (Latin-1) codes in the coding STAN.
int font_code(int code, int coding)
{
    if (coding != 0) return code;
    // Codes 127 to 187 index the table from 0 to 60, so code 150 takes entry 23. The two codes
    // below lie outside that range and are mapped one by one.
    if (code >= 127 && code <= 187) return kIcriso[code - 127];
    if (code == 263) return 164;
    if (code == 264) return 169;
    return code;
}

} // namespace

// A load that fails returns before the record is touched, so text goes on in the previous font.
// After success the record owns the new font and qqttf3 frees it.
void qqttf1(PlotState *s, const char *path, int swap, int *status)
{
    // The font in use stays until the new one has loaded.
    TrueTypeFont *font = nullptr;
    *status = vx_ttf_load_file(path, swap, &font);
    if (*status != TTF_OK) return;
    qqttf3(s);
    s->font_truetype = font;
}

void qqttf3(PlotState *s)
{
    // The pointer is cleared along with the free because qqttf2 and qqttfc take null as "no font
    // loaded".
    ttf_free(s->font_truetype);
    s->font_truetype = nullptr;
}

int qqttf2(PlotState *s, int code, double *x, double *y, int capacity, int *npoints, int *counts, int contour_capacity,
           int *ncontours, int height, int coding)
{
    *npoints = 0;
    *ncontours = 0;
    // Both counts are already zero here, so the early returns below leave the caller with an empty
    // outline.
    TrueTypeFont *font = s->font_truetype;
    if (font == nullptr) return TTF_OPEN;
    const int gid = ttf_glyph_id(font, font_code(code, coding));
    // Valid glyph numbers run from 0 to glyph_count - 1: with 200 glyphs, 199 is decoded and 200
    // is refused.
    if (gid >= font->glyph_count) return TTF_GLYPH_INDEX;
    // So that the letter A is as high as the characters of the text.
    const float scale = static_cast<float>(height) / static_cast<float>(font->ref_height);
    return ttf_polygons(font, gid, x, y, capacity, npoints, counts, contour_capacity, ncontours, height, scale);
}

// The contours lie one after another in x and y, with counts giving their lengths. With counts 5
// and 4, the second contour starts at index 5.
void qqttfp(PlotState *s, double *x, double *y, const int *counts, int ncontours)
{
    // The flag is put back at the end, so a caller that had already set it finds it unchanged. No
    // path returns in between, not even when memory runs out.
    const uint8_t internal = s->coord_internal_flag;
    s->coord_internal_flag = 1;
    int at = 0;
    for (int c = 0; c < ncontours; ++c) {
        for (int i = 0; i < counts[c]; ++i) {
            // Moving to the first point keeps a line from joining two contours. The closing side
            // needs no extra call, because each contour ends with a copy of its first point.
            if (i == 0)
                qqmove(s, x[at + i], y[at + i]);
            else
                vx_draw_unmerged(s, x[at + i], y[at + i]);
        }
        at += counts[c];
    }
    const int total = at;
    if (s->text_shaded_chars == 1 && ncontours > 0) {
        // Two contours with 30 points together give links_size 34 and nmax 70, so the integer
        // block below holds 34 + 70 + 2 = 106 entries.
        const int links_size = total + 2 * ncontours;
        const int nmax = total + kSparePerContour * ncontours;
        // One block serves two integer arrays of the filler: links at its start and a second array
        // from links_size on.
        int *links = static_cast<int *>(std::malloc(sizeof(int) * (links_size + nmax + 2)));
        double *xs = static_cast<double *>(std::malloc(sizeof(double) * nmax));
        // The outline is already drawn at this point, so lack of memory costs only the filling.
        if (links == nullptr || xs == nullptr) {
            warnin(s, Warning::NoMemory);
        } else {
            const double spacing =
                s->pattern_density_factor * static_cast<double>(vx_ops(s)->solid_hatch_spacing);
            gkwfa2(s, 0, x, y, counts, ncontours, spacing, links, links_size, nmax, xs, links + links_size);
        }
        std::free(links);
        std::free(xs);
    }
    s->coord_internal_flag = internal;
}

void qqttfc(PlotState *s, int code, double x, double y, double *width)
{
    const int h = s->text_height;
    const bool fixed = s->text_cur_fixed == 1;
    const double cell = (h - 1) * s->text_cur_fixed_value * s->text_fixed_pitch_factor * s->text_cur_width_factor;
    *width = fixed ? cell : static_cast<double>(h / 4);
    // The width is already set for these exits: the fixed cell, or a quarter of the height in
    // whole numbers, so a blank at height 43 advances by 10.
    if (code == 32 || s->font_truetype == nullptr) return;

    int npoints = 0, ncontours = 0;
    int status = qqttf2(s, code, nullptr, nullptr, 0, &npoints, nullptr, 0, &ncontours, h, s->text_coding);
    // The first pass only counts. A glyph without points keeps the width set above, and leaving
    // here also protects the read of px[0] below.
    if (!report_glyph(s, status) || npoints == 0) return;
    double *px = static_cast<double *>(std::malloc(sizeof(double) * npoints));
    double *py = static_cast<double *>(std::malloc(sizeof(double) * npoints));
    int *counts = static_cast<int *>(std::malloc(sizeof(int) * ncontours));
    if (px == nullptr || py == nullptr || counts == nullptr) {
        warnin(s, Warning::NoMemory);
    } else {
        // The height must be the one of the counting pass, because the points per curve depend on
        // it: height 70 gives max(5, 14) - 1 = 13 segments. Capacities go by value, so qqttf2 may
        // reset the counts through the pointers.
        status = qqttf2(s, code, px, py, npoints, &npoints, counts, ncontours, &ncontours, h, s->text_coding);
        if (report_glyph(s, status)) {
            double xmin = px[0], xmax = px[0];
            for (int i = 1; i < npoints; ++i) {
                xmin = std::min(xmin, px[i]);
                xmax = std::max(xmax, px[i]);
            }
            // A proportional character advances by the extent of its outline: xmin 3 and xmax 28
            // give 25.
            if (!fixed) *width = xmax - xmin;
            // Measuring ends here, with the width known and nothing drawn.
            if (s->text_measure_only == 0) {
                const double sa = s->text_angle_sin, ca = s->text_angle_cos;
                // The offset acts at right angles to the base line. Plot y grows downwards, so at
                // angle 0 a positive t lowers oy and raises the character.
                const double t = s->text_script_offset + s->text_raise_offset;
                double ox = x - sa * t, oy = y - ca * t;
                if (fixed) {
                    const double f = (cell - xmax + 1) / 2;
                    // The base line runs in the direction (ca, -sa), so this shift stays on it at
                    // any text angle.
                    ox += ca * f;
                    oy -= sa * f;
                }
                for (int i = 0; i < npoints; ++i) {
                    // Taking off xmin puts the left edge of the outline at the pen. For u = 3 and
                    // v = 20, angle 0 gives (ox + 3, oy - 20) and angle 90 gives (ox - 20, oy -
                    // 3).
                    const double u = px[i] - xmin, v = py[i];
                    px[i] = ox + ca * u - sa * v;
                    py[i] = oy - ca * v - sa * u;
                }
                qqttfp(s, px, py, counts, ncontours);
            }
        }
    }
    std::free(px);
    std::free(py);
    std::free(counts);
}

extern "C" {

VXL_API void ttfont(const char *name)
{
    PlotState *s = chkini("tffont");
    std::string path;
    // The null test has to come first, since find_font_file builds strings from the name.
    if (name == nullptr || !find_font_file(s, name, &path)) {
        // Found in none of the places a font is looked for.
        vx_file_warning(s, Warning::FileError, name != nullptr ? name : "", ENOENT);
        return;
    }
    int status = 0;
    // TrueType files store their numbers with the high byte first, so a little-endian machine asks
    // for swapping.
    qqttf1(s, path.c_str(), std::endian::native == std::endian::little ? 1 : 0, &status);
    // Handled before report_load because the warning here can name the path, which report_load
    // does not get.
    if (status == TTF_OPEN) {
        vx_file_warning(s, Warning::FileError, path.c_str(), vx_read_refused(path.c_str()));
        return;
    }
    if (status != TTF_OK) {
        report_load(s, status);
        return;
    }
    // Name and kind change only after a successful load, so after a failed call texts keep the
    // font they had.
    qqscpy(s->font_name, path.c_str(), 80);
    s->font_kind = 4;
}

} // extern "C"
