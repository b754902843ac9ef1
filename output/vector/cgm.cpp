// The CGM writer: a binary Computer Graphics Metafile of polylines and line
// colours, cut into 80-byte records by the line buffer (qqsbuf). Text,
// symbols and fills reach it as strokes.
//
// Every element starts with a big-endian header word: class in bits 15-12,
// element id in bits 11-5, parameter length in bits 4-0 (31: a second word
// holds the length). Parameters are big-endian and every element is even.
#include "output/vector/cgm.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "include/vexlar.h"
#include "kernel/clock.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/line_styles.h"
#include "kernel/messages.h"
#include "kernel/plot_life.h"
#include "kernel/release_hooks.h"
#include "kernel/state.h"
#include "kernel/strings.h"

namespace {

constexpr int kPathPoints = 100;
// The short string form holds at most 254 characters (255 announces the
// long form, which this writer never uses).
constexpr int kShortString = 254;
// Warning "Too many pages for CGM file": the page does not fit the 16-bit
// VDC coordinates.
constexpr int kPageTooLarge = 39;

void put_bytes(PlotState *s, const unsigned char *bytes, int n) { qqsbuf(s, reinterpret_cast<const char *>(bytes), n); }

void put_word(PlotState *s, int value)
{
    const auto v = static_cast<uint16_t>(value);
    const unsigned char b[2] = {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v & 0xFF)};
    put_bytes(s, b, 2);
}

// A device value as a VDC integer: int(value + 0.5), held to the 16 bits of
// the format instead of wrapping.
int16_t vdc(double value)
{
    if (!(value == value)) return 0;
    const double r = std::floor(value + 0.5);
    if (r > 32767.0) return 32767;
    if (r < -32768.0) return -32768;
    return static_cast<int16_t>(r);
}

// The page size in VDC units (int(side x resolution + 0.5)), exchanged for
// the page mode PORT.
void vdc_extent(const PlotState *s, double *x, double *y)
{
    double w = std::floor(s->page_width * s->dev_resolution + 0.5);
    double h = std::floor(s->page_height * s->dev_resolution + 0.5);
    if (s->page_orientation == 1) std::swap(w, h);
    *x = w;
    *y = h;
}

// The pending points as one POLYLINE element. A single point is no line:
// it is what is left pending when a restart at 100 points meets the line
// pipeline's own restart (which moves to the point just written), or a move
// that nothing followed, and it is dropped.
void write_polyline(PlotState *s)
{
    const int n = s->cgm_path_n;
    if (n < 2 || s->cgm_path_x == nullptr) return;
    put_word(s, 0x403F);
    put_word(s, 4 * n);
    for (int i = 0; i < n; ++i) {
        put_word(s, s->cgm_path_x[i]);
        put_word(s, s->cgm_path_y[i]);
    }
}

void free_path(PlotState *s)
{
    std::free(s->cgm_path_x);
    s->cgm_path_x = nullptr;
    s->cgm_path_y = nullptr;
    s->cgm_path_n = 0;
}

void release_cgm(PlotState *s) { free_path(s); }

const bool g_release_registered = vx_register_release_hook(release_cgm);

void picture_header(PlotState *s)
{
    put_word(s, 0x007F);
    if (s->cgm_picture_id_set == 0) std::snprintf(s->cgm_picture_id, sizeof s->cgm_picture_id, "Picture %d", s->cgm_picture_count);
    qqcgm1(s, s->cgm_picture_id);
    if (s->cgm_version == 4) {
        static const unsigned char scaling[8] = {0x20, 0x26, 0x00, 0x01, 0x3D, 0x4C, 0xCC, 0xC8};
        put_bytes(s, scaling, 8);
    }
    static const unsigned char colour_mode[4] = {0x20, 0x42, 0x00, 0x01};
    put_bytes(s, colour_mode, 4);
    double x = 0, y = 0;
    vdc_extent(s, &x, &y);
    put_word(s, 0x20C8);
    put_word(s, 0);
    put_word(s, 0);
    put_word(s, vdc(x));
    put_word(s, vdc(y));
    if (s->cgm_background_set == 0) {
        s->cgm_background_rgb[0] = s->cgm_background_rgb[1] = s->cgm_background_rgb[2] = 255;
    }
    const unsigned char background[6] = {0x20, 0xE4, static_cast<unsigned char>(s->cgm_background_rgb[0]),
                                         static_cast<unsigned char>(s->cgm_background_rgb[1]),
                                         static_cast<unsigned char>(s->cgm_background_rgb[2]), 0};
    put_bytes(s, background, 6);
    put_word(s, 0x0080);
    drwcgm(s, 0, 0, PATH_START);
}

void metafile_header(PlotState *s)
{
    put_word(s, 0x003F);
    qqcgm1(s, s->file_plot_name);
    put_word(s, 0x1022);
    put_word(s, s->cgm_version);
    std::tm now{};
    vx_clock_now(&now);
    char description[160];
    std::snprintf(description, sizeof description,
                  "\"ProfileId:%s\",\"ProfileEd:1.0\",\"Source:VEXLAR 11.5\",\"Date:%04d%02d%02d\",\"ColourClass:colour\"",
                  s->cgm_version == 1 ? "CALS" : "WebCGM", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
    put_word(s, 0x105F);
    qqcgm1(s, description);
    static const unsigned char element_list[8] = {0x11, 0x66, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x01};
    put_bytes(s, element_list, 8);
    s->cgm_picture_count = 1;
    picture_header(s);
}

// Two VDC units per tenth of a millimetre at scale 1.
double cgm_resolution(const PlotState *s) { return 2.0 * vx_page_scale(s); }

int cgm_begin(PlotState *s)
{
    // A page beyond 16-bit coordinates would wrap: refuse it.
    double x = 0, y = 0;
    vdc_extent(s, &x, &y);
    if (x > 32767.0 || y > 32767.0) return kPageTooLarge;
    inicgm(s, 1);
    return s->cgm_path_x == nullptr ? 53 : 0;
}

int cgm_end(PlotState *s)
{
    drwcgm(s, 0, 0, PATH_END);
    static const unsigned char end[4] = {0x00, 0xA0, 0x00, 0x40};
    put_bytes(s, end, 4);
    return 1;
}

void cgm_new_page(PlotState *s) { inicgm(s, 2); }

void cgm_point(PlotState *s, double u, double v, int op) { drwcgm(s, u, v, op); }

// The pending polyline, then the LINE COLOUR element: "P", 0x83, R, G, B, 0.
void cgm_colour(PlotState *s, int colour)
{
    const DeviceColour c = vx_resolve_colour(s, colour);
    drwcgm(s, 0, 0, PATH_FLUSH);
    const char element[6] = {'P', static_cast<char>(0x83), static_cast<char>(c.red), static_cast<char>(c.green),
                             static_cast<char>(c.blue), 0};
    qqsbuf(s, element, 6);
}

constexpr DeviceOps kCgmOps{
    .family = DeviceFamily::Cgm,
    .mapping = DeviceMapping::Upright,
    .plot_file = PlotFile::Binary,
    .line_buffer = LineBuffer::Records,
    .bits_per_pixel = 24,
    .colour_traits = COLOUR_PAPER | COLOUR_PAPER_WHITE | COLOUR_PAPER_ROLES | COLOUR_FIXED_ROLES,
    .grain = 1.0,
    .on_device_lines = true, // drwcgm rounds every point to a whole VDC unit
    .finer = true,
    // It sets no width: the pipeline draws wider lines as parallel ones.
    .stroke_pen = vx_unit_stroke_pen,
    .driver = "vxldrv",
    .driver_paper_options = true,
    .resolution = cgm_resolution,
    .begin_plot = cgm_begin,
    .end_plot = cgm_end,
    .new_page = cgm_new_page,
    .point = cgm_point,
    .colour = cgm_colour,
};

constexpr DeviceFormat kFormats[] = {{"CGM ", DEV_CGM, "cgm"}, {}};

} // namespace

// The device tables of this writer, registered by output/writers.cpp.
bool vx_cgm_register()
{
    return vx_register_device(DEV_CGM, DEV_CGM, &kCgmOps) && vx_register_formats(kFormats);
}

void qqcgm1(PlotState *s, const char *text)
{
    int n = text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
    if (n > kShortString) n = kShortString;
    put_word(s, n + 1);
    const unsigned char count = static_cast<unsigned char>(n);
    put_bytes(s, &count, 1);
    if (n > 0) qqsbuf(s, text, n);
    if (n % 2 == 0) {
        const unsigned char zero = 0;
        put_bytes(s, &zero, 1);
    }
}

void inicgm(PlotState *s, int kind)
{
    if (kind == 1) {
        metafile_header(s);
        return;
    }
    drwcgm(s, 0, 0, PATH_FLUSH);
    put_word(s, 0x00A0);
    s->cgm_picture_count += 1;
    picture_header(s);
}

void drwcgm(PlotState *s, double x, double y, int op)
{
    if (op == PATH_START) {
        if (s->cgm_path_x == nullptr) {
            s->cgm_path_x = static_cast<int16_t *>(std::calloc(2 * kPathPoints, sizeof(int16_t)));
            if (s->cgm_path_x != nullptr) s->cgm_path_y = s->cgm_path_x + kPathPoints;
        }
        s->cgm_path_n = 0;
        s->cgm_path_last_x = 0;
        s->cgm_path_last_y = 0;
        return;
    }
    if (s->cgm_path_x == nullptr) return; // no plot, or the buffer is gone
    int16_t *px = s->cgm_path_x, *py = s->cgm_path_y;
    int &n = s->cgm_path_n;
    if (n < 0 || n > kPathPoints) n = 0;
    switch (op) {
    case PATH_DRAW:
        if (n == 0) {
            px[0] = s->cgm_path_last_x;
            py[0] = s->cgm_path_last_y;
            n = 1;
        }
        px[n] = vdc(x);
        py[n] = vdc(y);
        n += 1;
        if (n == kPathPoints) {
            write_polyline(s);
            px[0] = px[n - 1];
            py[0] = py[n - 1];
            n = 1;
        }
        return;
    case PATH_MOVE:
        write_polyline(s);
        px[0] = vdc(x);
        py[0] = vdc(y);
        n = 1;
        return;
    case PATH_FLUSH:
        if (n > 0) {
            write_polyline(s);
            s->cgm_path_last_x = px[n - 1];
            s->cgm_path_last_y = py[n - 1];
        }
        n = 0;
        return;
    case PATH_END:
        write_polyline(s);
        free_path(s);
        return;
    default: return;
    }
}

extern "C" {

VXL_API void cgmpic(const char *id)
{
    PlotState *s = jqqlev(0, 3, "cgmpic");
    if (s == nullptr) return;
    qqscpy(s->cgm_picture_id, id != nullptr ? id : "", 256);
    s->cgm_picture_id_set = 1;
}

VXL_API void cgmver(int version)
{
    PlotState *s = jqqlev(0, 0, "cgmver");
    if (s == nullptr) return;
    if (version != 1 && version != 4) {
        warni1(s, Warning::BadParameter, version);
        return;
    }
    s->cgm_version = version;
}

VXL_API void cgmbgd(double red, double green, double blue)
{
    PlotState *s = jqqlev(0, 3, "cgmbgd");
    if (s == nullptr) return;
    const double eps = s->coord_epsilon;
    const double v[3] = {red, green, blue};
    for (double c : v) {
        if (!(c >= -eps && c <= 1.0 + eps)) {
            warnin(s, Warning::BadParameter);
            return;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const int b = static_cast<int>(255.0 * v[i] + 0.5);
        s->cgm_background_rgb[i] = b < 0 ? 0 : (b > 255 ? 255 : b);
    }
    s->cgm_background_set = 1;
}

} // extern "C"
