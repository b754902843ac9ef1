// Page set-up: the page format or free size, the plot unit, orientation
// and scaling on the device, the hardware paper of PostScript and PDF, the
// origin shift, and the page-level actions (new page, fill, border).
//
// Page sizes are kept in base units of a tenth of a millimetre, minus one
// (page_width_units, page_height_units); vxlini derives the page in plot
// units from them (defvar).
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/numfmt.h"
#include "include/vexlar.h"
#include "kernel/colours.h"
#include "kernel/device_entries.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/line_pipeline.h"
#include "kernel/line_styles.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/page.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/text_engine.h"
#include "kernel/units.h"

namespace {

struct PageFormat {
    const char *name; // landscape form: the fourth letter is L
    int width, height;
};

// Width and height minus one, in tenths of a millimetre, landscape.
constexpr PageFormat kPageFormats[16] = {
    {"DA4L", 2969, 2099}, {"DA3L", 4199, 2969}, {"DA2L", 5939, 4199}, {"DA1L", 8409, 5939},
    {"DA0L", 11889, 8409}, {"HP4L", 2716, 1899}, {"HP3L", 3989, 2716}, {"HP2L", 5339, 3359},
    {"HP1L", 7569, 5339}, {"KY4L", 2869, 1999}, {"PS4L", 2799, 1949}, {"USAL", 2789, 2159},
    {"USBL", 4319, 2789}, {"USCL", 5589, 4319}, {"USDL", 8639, 5589}, {"USEL", 11179, 8639},
};


// The first four characters of text, upper-cased and blank-padded.
void key4(const char *text, char key[5])
{
    std::memcpy(key, "    ", 5);
    for (int i = 0; i < 4 && text != nullptr && text[i] != '\0'; ++i)
        key[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
}

// The entry of a format keyword (landscape or portrait form), or null.
const PageFormat *find_format(const char key[5])
{
    if (key[3] != 'L' && key[3] != 'P') return nullptr;
    for (const PageFormat &f : kPageFormats)
        if (std::strncmp(f.name, key, 3) == 0) return &f;
    return nullptr;
}

// Two sizes of at least 1 each; warning 2 with the first bad one.
bool sizes_valid(PlotState *s, int nx, int ny) { return jqqval(s, nx, 1, -1) == 0 && jqqval(s, ny, 1, -1) == 0; }

// The upper left corner and angle of a header line n plot units long at
// height h, for corner pos 1..4 (1 bottom left, 2 bottom right, 3 top
// right, 4 top left) and dir 0 (horizontal) or 1 (vertical, reading
// upwards on the left side and downwards on the right).
void header_place(const PlotState *s, int pos, int dir, int n, int h, int *x, int *y, int *angle)
{
    const int w = s->page_width, ht = s->page_height;
    if (dir == 0) {
        *angle = 0;
        *x = pos == 1 || pos == 4 ? 100 : w - 100 - n;
        *y = pos == 1 || pos == 2 ? ht - 15 - h : 15;
        return;
    }
    *angle = pos == 1 || pos == 4 ? 90 : 270;
    switch (pos) {
    case 1: *x = 15, *y = ht - 100; break;
    case 2: *x = w - 15, *y = ht - n - 100; break;
    case 3: *x = w - 15, *y = 100; break;
    default: *x = 15, *y = n + 100; break;
    }
}

} // namespace

void vx_fill_page(PlotState *s, int colour)
{
    const int32_t saved = s->colour_current;
    const double ox = s->origin_x, oy = s->origin_y;
    dbox(s, -ox, -oy, s->page_width - ox, s->page_height - oy, colour);
    qqsclr(s, saved);
}

int vx_new_page_line_width(const PlotState *s)
{
    return std::max(5, sat_int(2.0 * std::abs(s->line_width) * s->page_unit_factor));
}

int vx_page_header_line(const char *text1, const char *text2, int pos, char *line)
{
    // The stamp: date, time, library and version.
    const char *date = dddate();
    char stamp[kPageHeaderStampMax + 1];
    if (pos < 0 && std::strlen(date) == 10) {
        // mm/dd/yyyy
        const char american[11] = {date[3], date[4], '/', date[0], date[1], '/',
                                   date[6], date[7], date[8], date[9], '\0'};
        qqscpy(stamp, american, kPageHeaderStampMax);
    } else {
        qqscpy(stamp, date, kPageHeaderStampMax);
    }
    char version[16];
    qqfcha(getver(), 1, version, static_cast<int>(sizeof version), 0);
    for (const char *part : {", ", ddtime(), ", ", "VEXLAR", " ", static_cast<const char *>(version), " "})
        qqscat(stamp, part, kPageHeaderStampMax);

    qqscpy(line, text1 != nullptr ? text1 : "", kPageHeaderTextMax);
    qqscat(line, " ", kPageHeaderLineSize - 1);
    int len = qqscat(line, stamp, kPageHeaderLineSize - 1);
    if (len <= kPageHeaderTextMax - 1) len = qqscat(line, text2, kPageHeaderTextMax);
    return len;
}

extern "C" {

VXL_API void setpag(const char *format)
{
    PlotState *s = jqqlev(0, 0, "setpag");
    if (s == nullptr) return;
    char key[5];
    key4(format, key);
    const PageFormat *f = find_format(key);
    if (f == nullptr) {
        warnc1(s, Warning::BadParameter, format ? format : "");
        return;
    }
    const bool portrait = key[3] == 'P';
    s->page_width_units = portrait ? f->height : f->width;
    s->page_height_units = portrait ? f->width : f->height;
    qqscpy(s->page_format_name, key, 4);
    if (s->dev_chosen == 0) {
        s->dev_code = DEV_VXMF;
        qqscpy(s->file_format_name, "VXMF", 4);
    }
}

VXL_API void page(int nx, int ny)
{
    PlotState *s = jqqlev(0, 0, "page");
    if (s == nullptr || !sizes_valid(s, nx, ny)) return;
    s->page_width_units = (nx - 1) * s->page_unit_factor;
    s->page_height_units = (ny - 1) * s->page_unit_factor;
    qqscpy(s->page_format_name, "PAGE", 4);
}

VXL_API void units(const char *keyword)
{
    PlotState *s = jqqlev(0, 0, "units");
    if (s == nullptr) return;
    const int i = jqqind(s, "CM  +INCH+POIN+TWIP", 4, keyword);
    if (i > 0) s->page_unit_factor = kUnitFactors[i - 1];
}

VXL_API void pagmod(const char *keyword)
{
    PlotState *s = jqqlev(0, 0, "pagmod");
    if (s == nullptr) return;
    static constexpr uint8_t kOrientation[5] = {0, 1, 0, 1, 2};
    const int i = jqqind(s, "COMI+MOVI+LAND+PORT+NONE", 5, keyword);
    if (i > 0) s->page_orientation = kOrientation[i - 1];
}

VXL_API void sclmod(const char *keyword)
{
    PlotState *s = jqqlev(0, 0, "sclmod");
    if (s == nullptr) return;
    const int i = jqqind(s, "DOWN+FULL+NONE", 3, keyword);
    if (i > 0) s->page_scale_mode = static_cast<uint8_t>(i - 1);
}

VXL_API void sclfac(double x)
{
    PlotState *s = jqqlev(0, 0, "sclfac");
    if (s == nullptr) return;
    if (!(x > 0.0) || !std::isfinite(x)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    s->page_scale_factor = x;
    s->page_scale_mode = 0;
}

VXL_API void hwpage(int nx, int ny)
{
    PlotState *s = jqqlev(0, 0, "hwpage");
    if (s == nullptr || !sizes_valid(s, nx, ny)) return;
    // A paper too large for the stored size in tenths of a millimetre is
    // refused like a size below 1.
    const double w = nx * s->page_unit_factor + 0.5, h = ny * s->page_unit_factor + 0.5;
    for (const auto &[size, given] : {std::pair{w, nx}, std::pair{h, ny}})
        if (size >= 2147483648.0) {
            warni1(s, Warning::BadParameter, given);
            return;
        }
    s->page_hardware_size[0] = static_cast<int32_t>(w);
    s->page_hardware_size[1] = static_cast<int32_t>(h);
    s->page_hardware_size_set = 1;
}

VXL_API void hworig(int nx, int ny)
{
    PlotState *s = jqqlev(0, 0, "hworig");
    if (s == nullptr) return;
    // The writers place the origin in half units: twice the value must fit.
    for (const int n : {nx, ny})
        if (n > INT_MAX / 2 || n < INT_MIN / 2) {
            warni1(s, Warning::BadParameter, n);
            return;
        }
    s->page_hardware_origin[0] = nx;
    s->page_hardware_origin[1] = ny;
    s->page_hardware_origin_set = 1;
}

VXL_API void hwscal(double x)
{
    PlotState *s = jqqlev(0, 0, "hwscal");
    if (s == nullptr) return;
    if (!(x > 0.0)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    s->ps_hardware_scale = x;
}

VXL_API void pagorg(const char *keyword)
{
    PlotState *s = jqqlev(1, 3, "pagorg");
    if (s == nullptr) return;
    const int i = jqqind(s, "TOP +BOTT", 2, keyword);
    if (i > 0) s->page_origin_bottom = static_cast<uint8_t>(i - 1);
}

VXL_API void origin(int nx, int ny)
{
    PlotState *s = jqqlev(1, 1, "origin");
    if (s == nullptr) return;
    // INT_MIN has no negative: stored or turned for a bottom origin it
    // could not be used in any sum.
    for (const int n : {nx, ny})
        if (n == INT_MIN) {
            warni1(s, Warning::BadParameter, n);
            return;
        }
    s->origin_x = nx;
    s->origin_y = s->page_origin_bottom == 1 ? -ny : ny;
}

VXL_API void getpag(int *nx, int *ny)
{
    PlotState *s = jqqlev(1, 3, "getpag");
    if (s == nullptr) return;
    *nx = s->page_width + 1;
    *ny = s->page_height + 1;
}

VXL_API void getor(int *nx, int *ny)
{
    PlotState *s = jqqlev(1, 3, "getor");
    if (s == nullptr) return;
    *nx = s->origin_x;
    *ny = s->page_origin_bottom == 1 ? -s->origin_y : s->origin_y;
}

VXL_API void hwmode(const char *state, const char *item)
{
    PlotState *s = chkini("hwmode");
    const int i = jqqind(s, "LINE+SHAD", 2, item);
    if (i == 0) return;
    const int on = jqqind(s, "OFF +ON  ", 2, state);
    if (on == 0) return;
    if (i == 2) {
        s->shade_hardware_fill = static_cast<uint8_t>(on - 1);
        return;
    }
    s->line_hardware_width = static_cast<uint8_t>(on - 1);
    // A width that the device draws is set again under the new mode.
    if (s->line_width < 0 && s->plot_level >= 1) vx_line_width(s, -s->line_width);
}

VXL_API void newpag(void)
{
    PlotState *s = jqqlev(1, 1, "newpag");
    if (s == nullptr) return;
    qqstrk(s);
    s->page_number += 1;
    // Devices that cannot start a new page draw the next page over the old
    // one.
    const DeviceOps *ops = vx_ops(s);
    if (ops->new_page != nullptr) ops->new_page(s);
}

VXL_API void pagfll(int colour)
{
    PlotState *s = jqqlev(1, 3, "pagfll");
    if (s == nullptr || jqqval(s, colour, 0, -1) != 0) return;
    vx_fill_page(s, colour);
}

VXL_API void pagera(void)
{
    PlotState *s = jqqlev(1, 3, "pagera");
    if (s == nullptr) return;
    // The border of the page itself, whatever the origin shift.
    const double x0 = -static_cast<double>(s->origin_x), y0 = -static_cast<double>(s->origin_y);
    const double x1 = x0 + s->page_width, y1 = y0 + s->page_height;
    strtqq(s, x0, y0);
    connqq(s, x0, y1);
    connqq(s, x1, y1);
    connqq(s, x1, y0);
    connqq(s, x0, y0);
}

VXL_API void paghdr(const char *text1, const char *text2, int pos, int dir)
{
    PlotState *s = jqqlev(1, 3, "paghdr");
    if (s == nullptr) return;
    if (jqqval(s, std::abs(pos), 1, 4) != 0) pos = 1;
    if (jqqval(s, dir, 0, 1) != 0) dir = 1;
    char line[kPageHeaderLineSize];
    vx_page_header_line(text1, text2, pos, line);

    const int saved_height = s->text_height, saved_angle = s->text_angle;
    const int h = sat_int(saved_height * 0.6);
    text_set_height(s, h);
    const int n = text_measure(s, line);
    int x, y, angle;
    header_place(s, std::abs(pos), dir, n, h, &x, &y, &angle);
    text_set_angle(s, angle);
    // On the page itself, whatever the origin shift.
    qqmess(s, line, sat_int(static_cast<double>(x) - s->origin_x), sat_int(static_cast<double>(y) - s->origin_y));
    text_set_angle(s, saved_angle);
    text_set_height(s, saved_height);
}

VXL_API void revscr(void)
{
    PlotState *s = jqqlev(1, 3, "revscr");
    if (s == nullptr) return;
    const int other = s->colour_table_id == TABLE_SMAL ? 1 : s->colour_table_id == TABLE_VGA ? 15 : 255;
    std::swap(s->colour_table[0], s->colour_table[other]);
    const DeviceOps *ops = vx_ops(s);
    if (ops->table_changed != nullptr)
        ops->table_changed(s);
    else
        shwvlt(s);
}

VXL_API FILE *getuni(void)
{
    PlotState *s = jqqlev(1, 3, "getuni");
    return s != nullptr ? s->msg_output_stream : nullptr;
}

} // extern "C"
