// The vector logo (qzmopl) and its settings: the outline of charts/
// logo_outline.cpp scaled into a square box, turned about the box centre,
// its background and lettering hatched with vertical lines and outlined.
// The logo images (zqtlogo): GIF files of the data directory's zqt folder,
// included into a box of their own size.
#include <cmath>
#include <cstring>
#include <string>

#include "charts/logo.h"
#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/colours.h"
#include "kernel/coordinates.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/files.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

// Intersections of one scan line with the outline that the hatching keeps.
constexpr int kScanIntersections = kLogoPoints + 4;

// The spacing of the hatch lines: finer on devices of low resolution.
double hatch_spacing(const PlotState *s)
{
    const double unit = s->page_unit_factor;
    // A device that hatches its solid areas closely (WMF) hatches the logo
    // closely too.
    if (vx_ops(s)->solid_hatch_spacing < 0.5f) return 0.4 / unit;
    return 2.0 / unit;
}

void logo_colours(const PlotState *s, int *background, int *foreground)
{
    if (s->logo_colours_set) {
        *background = s->logo_background_colour;
        *foreground = s->logo_foreground_colour;
    } else if (s->colour_table_id == TABLE_SMAL) {
        *foreground = 1;
        *background = 0;
    } else if ((vx_ops(s)->colour_traits & COLOUR_GREY_TABLE) != 0 &&
               (s->colour_table_id == TABLE_GREY || s->colour_table_id == TABLE_RGRE)) {
        *foreground = 255;
        *background = 0;
    } else {
        *foreground = s->colour_named[NAMED_GREE];
        *background = s->colour_named[NAMED_YELL];
    }
}

// Fill the n points (absolute plot coordinates) by the even-odd rule with
// vertical lines; the shading pattern's turn is kept.
void hatch_vertical(PlotState *s, const double *px, const double *py, int n, double spacing)
{
    double x[kLogoPoints], y[kLogoPoints];
    for (int i = 0; i < n; ++i) {
        x[i] = px[i];
        y[i] = py[i];
    }
    const double sin0 = s->pattern_sin, cos0 = s->pattern_cos;
    int links[kLogoPoints + 2];
    double xs[kScanIntersections];
    int xlinks[kScanIntersections + 2];
    vertical_fill(s, x, y, n, spacing, links, kScanIntersections, xs, xlinks);
    s->pattern_sin = sin0;
    s->pattern_cos = cos0;
}

// Outline n points given in absolute plot coordinates.
void outline(PlotState *s, const double *x, const double *y, int n)
{
    double ox[kLogoPoints], oy[kLogoPoints];
    for (int i = 0; i < n; ++i) {
        ox[i] = x[i] - s->origin_x;
        oy[i] = y[i] - s->origin_y;
    }
    arealx(s, ox, oy, n);
}

// The logo images: size, then width and height of the box for NOTE and
// for TEXT (the files are logo<size>.gif and logo<size>t.gif).
struct LogoImage {
    int size;
    int box[2][2];
};
constexpr LogoImage kLogoImages[] = {
    {100, {{100, 40}, {100, 58}}}, {125, {{124, 52}, {124, 71}}},  {150, {{149, 65}, {148, 82}}},
    {175, {{176, 76}, {176, 96}}}, {200, {{200, 100}, {200, 120}}}, {300, {{300, 130}, {300, 170}}},
};

constexpr int kDirectoryMax = 256;

} // namespace

extern "C" {

VXL_API void qzmopl(int corner)
{
    PlotState *s = jqqlev(1, 3, "qzmopl");
    if (s == nullptr) return;
    const int size = s->logo_size;
    double x0, y0;
    if (s->logo_at_corner) {
        if (jqqval(s, corner, 1, 4)) return;
        const double right = s->page_width - size + 1, bottom = s->page_height - size + 1;
        x0 = corner == 2 || corner == 3 ? right : 0.0;
        y0 = corner == 1 || corner == 2 ? bottom : 0.0;
    } else {
        x0 = s->origin_x + s->logo_pos[0];
        y0 = s->origin_y + s->logo_pos[1];
    }

    // The outline in the box, turned about the box centre.
    const double half = static_cast<float>(size * 0.5);
    const double cx = x0 + half, cy = y0 + half;
    double x[kLogoPoints], y[kLogoPoints];
    for (int i = 0; i < kLogoPoints; ++i) {
        x[i] = x0 + kLogoOutline[i][0] * static_cast<double>(size) / kLogoSquare - cx;
        y[i] = y0 + kLogoOutline[i][1] * static_cast<double>(size) / kLogoSquare - cy;
    }
    const double angle = -s->logo_angle * s->coord_deg_to_rad;
    trfro2(x, y, kLogoPoints, std::sin(angle), std::cos(angle));
    for (int i = 0; i < kLogoPoints; ++i) {
        x[i] += cx;
        y[i] += cy;
    }

    int background, foreground;
    logo_colours(s, &background, &foreground);
    const int colour = s->colour_current;
    const double spacing = hatch_spacing(s);
    if (background != 0) {
        qqsclr(s, background);
        hatch_vertical(s, x, y, kLogoPoints, spacing);
        outline(s, x, y, 4);
    }
    qqsclr(s, foreground);
    const int first = kLogoLetteringFirst - 1;
    if (s->logo_filled) hatch_vertical(s, x + first, y + first, kLogoPoints - first, spacing);
    for (int k = 0; k < kLogoParts; ++k)
        outline(s, x + kLogoPartFirst[k] - 1, y + kLogoPartFirst[k] - 1, kLogoPartPoints[k]);
    qqsclr(s, colour);
}

VXL_API void zqtlogo(int x, int y, int size, const char *keyword)
{
    PlotState *s = jqqlev(1, 3, "zqtlogo");
    if (s == nullptr) return;
    // Only a device that holds pixels shows the picture.
    if (!vx_ops(s)->pixel_pictures) {
        warnin(s, Warning::IncompatibleFormat);
        return;
    }
    const int kind = jqqind(s, "NOTE+TEXT", 2, keyword);
    if (kind == 0) return;
    const LogoImage *image = nullptr;
    for (const LogoImage &li : kLogoImages)
        if (li.size == size) image = &li;
    if (image == nullptr) {
        qqerror(s, Warning::BadLogoSize, "Bad size for ZQT logo");
        return;
    }
    // A page places the picture finer than screens and rasters.
    const int scale = vx_ops(s)->image != nullptr ? 3 : 1;
    const int width = image->box[kind - 1][0] * scale, height = image->box[kind - 1][1] * scale;

    std::string dir(kDirectoryMax + 1, '\0');
    vx_data_directory(s, dir.data(), kDirectoryMax);
    dir.resize(std::strlen(dir.c_str()));
    const std::string path = dir + "/zqt/logo" + std::to_string(size) + (kind == 2 ? "t" : "") + ".gif";

    // A box that filbox refuses (off the page) leaves the logo out rather
    // than spreading it over the box that was set before.
    const int box_set = s->file_include_box_set;
    int box[4];
    std::memcpy(box, s->file_include_box, sizeof box);
    s->file_include_box_set = 0;
    filbox(x, y, width, height);
    if (s->file_include_box_set == 0) {
        s->file_include_box_set = box_set;
        std::memcpy(s->file_include_box, box, sizeof box);
        return;
    }
    const int frame = s->axis_frame_width;
    s->axis_frame_width = 0;
    incfil(path.c_str());
    s->axis_frame_width = frame;
}

VXL_API void kmvpos(int x, int y)
{
    PlotState *s = chkini("kmvpos");
    s->logo_pos[0] = x;
    s->logo_pos[1] = y;
    s->logo_at_corner = 0;
}

VXL_API void kmvcor(int x, int y)
{
    PlotState *s = chkini("kmvcor");
    s->logo_pos[0] = x;
    s->logo_pos[1] = y;
    s->logo_at_corner = 0;
}

VXL_API void kmvsiz(int n)
{
    PlotState *s = chkini("kmvsiz");
    if (jqqval(s, n, 1, 10000)) return;
    s->logo_size = n;
}

VXL_API void kmvang(double angle)
{
    PlotState *s = chkini("kmvang");
    s->logo_angle = angle;
}

VXL_API void nofill(void)
{
    PlotState *s = chkini("nofill");
    s->logo_filled = 0;
}

VXL_API void kmvclr(int background, int foreground)
{
    PlotState *s = chkini("kmvclr");
    if (jqqval(s, background, 0, 255) || jqqval(s, foreground, 0, 255)) return;
    s->logo_background_colour = background;
    s->logo_foreground_colour = foreground;
    s->logo_colours_set = 1;
}

VXL_API void colkmv(int background, int foreground)
{
    PlotState *s = chkini("colkmv");
    const int lo = s->colour_index_low, hi = s->colour_index_high;
    if (jqqval(s, background, lo, hi) || jqqval(s, foreground, lo, hi)) return;
    s->logo_background_colour = background;
    s->logo_foreground_colour = foreground;
    s->logo_colours_set = 1;
}

} // extern "C"
