// Drawing a legend: its checks, its place, the box, the title, the samples
// and the texts, walked through the cells of the layout.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "charts/legend.h"
#include "charts/legend_layout.h"
#include "include/vexlar.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/line_styles.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/symbols.h"
#include "kernel/text_engine.h"
#include "kernel/text_features.h"

namespace {

// The places in a legend are sums of its spacings, text widths and frame
// thickness, each of which may reach the int range's ends: they are added
// up in 64 bits and handed to the kernel held to the int range.
using Place = long long;

// The walk of the cursor through the cells: after each shown line it moves
// to the next cell of the layout, columns by their widths, rows by their
// text lines.
class CellWalk {
public:
    // Keeps the start as well as the moving cursor, because advance goes back to it at each new
    // column or row. Samples and texts are drawn by two walks over the same cells that differ in
    // their start x alone, so a text keeps its distance P + D from its sample.
    CellWalk(const PlotState *s, const LegendLayout &l, Place x, Place y) : s_(s), l_(l), x0_(x), y0_(y), x_(x), y_(y)
    {
    }

    Place x() const { return x_; }
    Place y() const { return y_; }

    // Call it once for each cell in the order of l.cells, also where no sample was drawn; a
    // skipped call would shift all later entries. The cell gives the size of the step and the end
    // of a row or column, not an absolute place.
    void advance(const LegendLayout::Cell &c)
    {
        const bool across = s_->legend_layout == 1 || (s_->legend_layout == 2 && s_->legend_table_order == 1);
        // R covers a row of one text line, and each further line adds L. With L = 20, R = 30 and a
        // row of at most 3 text lines the next row starts 30 + 20 * 2 = 70 lower. The row's
        // maximum counts, not the cell's own number, so the columns stay level.
        const Place lines = static_cast<Place>(l_.L) * (l_.row_count[c.row] - 1);
        if (!across) {
            y_ += l_.R + lines;
            if (c.row + 1 >= l_.rows) {
                x_ += static_cast<Place>(l_.P) + l_.D + l_.H + l_.column_width[c.column];
                y_ = y0_;
            }
        } else {
            x_ += static_cast<Place>(l_.column_width[c.column]) + l_.H + l_.D + l_.P;
            if (c.column + 1 >= l_.columns) {
                y_ += lines + l_.R;
                x_ = x0_;
            }
        }
    }

private:
    // Both are borrowed, so the layout must outlive the walk.
    const PlotState *s_;
    const LegendLayout &l_;
    Place x0_, y0_, x_, y_;
};

// With user entries, a line whose flag is not '1' gets no sample but keeps its cell and its text.
bool sample_defined(const PlotState *s, int k)
{
    return s->legend_user_entries != 1 || s->legend_entry_defined[k - 1] == '1';
}

// Step 1: what is missing is reported, the legend is drawn all the same.
void report_missing(PlotState *s)
{
    const int nlin = s->legend_line_count;
    if (s->legend_user_entries == 1) {
        for (int k = 1; k <= nlin; ++k)
            if (s->legend_entry_defined[k - 1] != '1') {
                qqserr(s, "Undefined legend line");
                warni1(s, Warning::UndefinedLegendLine, k);
            }
    } else if (s->legend_stored_count < nlin) {
        // The warning carries the number of lines without an entry: 5 lines and 3 stored entries
        // give 2.
        warni1(s, Warning::MoreLegendLinesThanCurves, nlin - s->legend_stored_count);
    }
    for (int i = 0; i < s->legend_select_count; ++i)
        if (s->legend_select[i] > nlin) {
            qqserr(s, "Undefined legend line by legsel");
            warni1(s, Warning::UndefinedLegendLine, s->legend_select[i]);
        }
}

// The upper left corner of the legend of width g and height hl.
void legend_corner(const PlotState *s, int nxpos, Place g, Place hl, Place *x, Place *y)
{
    // The set position is taken as it stands, and nxpos is not read.
    if (s->legend_pos_mode == 0) {
        *x = s->legend_pos[0];
        *y = s->legend_pos[1];
        return;
    }
    const double marg = s->legend_spacing[1];
    // A negative margin is a length in plot units, any other a multiple of the text height: -40
    // gives 40, while 1.5 at height 36 gives 54.
    const Place m = sat_int(vx_held_spacing(s, marg < 0.0 ? -marg : marg * s->text_height));
    const Place W = s->page_width - 1LL, Ht = s->page_height - 1LL;
    const Place ox = s->origin_x, oy = s->origin_y;
    const Place ax = s->axis_pos[0], ay = s->axis_pos[1];
    const Place rx = s->legend_axis_corner[0], uy = s->legend_axis_corner[1];
    // Subtracting the origin turns page places into plot coordinates. For a page width of 2970,
    // origin 0, g = 500 and m = 50, right is 2969 - 500 - 50 + 2 = 2421, and the legend's last
    // column is 2920.
    const Place left = m - ox, right = W - ox - g - m + 2;
    const Place page_low = Ht - oy - hl - m + 2, page_top = m - oy;
    const Place centred = ay - s->axis_length[1] / 2 - hl / 2 - oy;
    // y grows downwards. 1 to 4 run counterclockwise round the page corners from the lower left, 5
    // to 8 do the same inside the axis system, and 9 and 10 are the left and right page sides.
    switch (nxpos) {
    case 1: *x = left, *y = page_low; break;
    case 2: *x = right, *y = page_low; break;
    case 3: *x = right, *y = page_top; break;
    case 4: *x = left, *y = page_top; break;
    case 5: *x = ax + m, *y = ay - hl - m + 2; break;
    case 6: *x = rx - g - m + 2, *y = ay - hl - m + 2; break;
    case 7: *x = rx - g - m + 2, *y = uy + m; break;
    case 8: *x = ax + m, *y = uy + m; break;
    case 9: *x = left, *y = centred; break;
    default: *x = right, *y = centred; break;
    }
}

// The settings the samples change, restored after them.
struct SavedAttributes {
    // Line width and parallel offset are not kept here, since draw_sample puts them back itself.
    int colour, style, dash_count, colour_count, symbol_size;
    int dashes[10], colours[10];
    int64_t pattern;

    explicit SavedAttributes(const PlotState *s)
        : colour(s->colour_current), style(s->line_style), dash_count(s->line_dash_count),
          colour_count(s->line_colour_count), symbol_size(s->curve_symbol_size), pattern(s->pattern_current)
    {
        std::copy(std::begin(s->line_dash_pattern), std::end(s->line_dash_pattern), dashes);
        std::copy(std::begin(s->line_colour_list), std::end(s->line_colour_list), colours);
    }
    void restore(PlotState *s) const
    {
        setclr(colour);
        vx_set_dash_pattern(s, dashes, dash_count);
        s->line_style = style;
        s->line_colour_count = colour_count;
        std::copy(std::begin(colours), std::end(colours), s->line_colour_list);
        qqshdpat(s, pattern);
        s->curve_symbol_size = symbol_size;
    }
};

void draw_sample(PlotState *s, const LegendLayout &l, int k, Place x, Place y)
{
    const int i = k - 1;
    const int h = s->text_height;
    setclr(s->legend_entry_colour[i]);
    // Any pattern but -1 makes an area sample, P long and as high as the text; it returns early,
    // so no line or symbol is added.
    if (s->legend_entry_pattern[i] != -1) {
        qqshdpat(s, s->legend_entry_pattern[i]);
        vx_set_line_style(s, 0);
        const int nx[4] = {vx_sat_sum(x), vx_sat_sum(x + l.P), vx_sat_sum(x + l.P), vx_sat_sum(x)};
        const int ny[4] = {vx_sat_sum(y), vx_sat_sum(y), vx_sat_sum(y + h - 1), vx_sat_sum(y + h - 1)};
        areaf(nx, ny, 4);
        return;
    }
    if (s->legend_entry_line_style[i] >= 0) {
        // Element 0 holds the count and the lengths follow it. The clamp keeps the copy within ten
        // places and gives at least one length.
        const int dashes = std::clamp(s->legend_entry_dashes[i][0], 1, 10);
        vx_set_dash_pattern(s, &s->legend_entry_dashes[i][1], dashes);
        s->line_style = s->legend_entry_line_style[i];
        s->line_colour_count = std::clamp(s->legend_entry_line_colours[i][0], 0, 10);
        std::copy_n(&s->legend_entry_line_colours[i][1], s->line_colour_count, s->line_colour_list);
        const int width = std::abs(s->line_width);
        const bool other_width = s->legend_entry_line_width[i] != width && s->legend_entry_line_width[i] >= 1;
        if (other_width) linwid(s->legend_entry_line_width[i]);
        const double ym = static_cast<double>(y + h / 2);
        for (int j = 1; j <= std::max(s->legend_entry_thickness[i], 1); ++j) {
            // The passes spread to both sides of the middle line: j = 1, 2, 3, 4, 5 give offsets
            // 0, 1, -1, 2, -2.
            s->line_parallel_offset = j % 2 == 0 ? j / 2 : -(j - 1) / 2;
            inityp(s);
            strtqq(s, static_cast<double>(x), ym);
            connqq(s, static_cast<double>(x + l.P), ym);
        }
        s->line_parallel_offset = 0.0;
        if (other_width) linwid(width);
    }
    // Drawn after the line so that the symbol lies on top of it. A marker colour of -1 means the
    // entry's own colour.
    if (s->legend_entry_symbol[i] >= 0 && s->curve_symbol_size > 0) {
        const int marker = s->legend_entry_marker_colour[i];
        if (marker != -1) setclr(marker);
        dsymbl(s, s->legend_entry_symbol[i], vx_sat_sum(x + l.P / 2), vx_sat_sum(y + h / 2));
        if (marker != -1) setclr(s->legend_entry_colour[i]);
    }
}

void draw_legend(PlotState *s, const char *buf, int nxpos)
{
    LegendLayout l;
    l.build(s, buf);
    const Place g = l.width(s);
    const Place hl = l.height(s);
    const int h = s->text_height;
    const double sp = s->text_line_spacing;
    Place x, y;
    legend_corner(s, nxpos, g, hl, &x, &y);

    // The box
    const int t = s->axis_frame_width;
    Place bx = x, by = y, bw = g, bh = hl;
    // Shrinks the box to the inside of the frame: x = 100, g = 300 and t = 5 give bx = 104 and bw
    // = 290, thus columns 104 to 393. A thick frame can leave nothing, hence the size test before
    // the background.
    if (t >= 1) bx = x + t - 1, by = y + t - 1, bw = g - 2LL * t, bh = hl - 2LL * t;
    const bool blanking = s->shield_auto_on[4] != 0;
    if (blanking) legend_delete_regions(s);
    if (s->legend_background != -1 && bw > 0 && bh > 0) {
        const int colour = s->colour_current;
        dbox(s, vx_sat_sum(bx), vx_sat_sum(by), vx_sat_sum(bx + bw - 1), vx_sat_sum(by + bh - 1), s->legend_background);
        if (s->colour_current != colour) qqsclr(s, colour);
    }
    if (t != 0) dframe(s, vx_sat_sum(bx), vx_sat_sum(by), vx_sat_sum(bw), vx_sat_sum(bh), t, 0.0);

    // The title
    const Place inset = l.M + (t > 0 ? static_cast<Place>(t) : 0);
    Place yt = y + inset;
    if (l.title_width > 0) {
        qqmess(s, s->legend_title, vx_sat_sum(x + (g - l.title_width) / 2), vx_sat_sum(yt));
        yt += sat_int(vx_held_spacing(s, h * sp * 1.5));
    }
    Place x0 = x + inset;
    // Centres the entries under a wider title. Both legend values read here are recorded by
    // l.width, which must therefore run first.
    if (s->legend_title_wider == 1)
        x0 = x + (g - sat_int(s->legend_entries_width + (s->legend_spacing[0] + 1.0) * h)) / 2;

    // The samples
    if (std::fabs(s->legend_spacing[0]) > 0.001) {
        const SavedAttributes saved(s);
        // Must follow the saving above, which still needs the old symbol size.
        s->curve_symbol_size = l.symbol_size;
        CellWalk walk(s, l, x0, yt);
        for (const LegendLayout::Cell &c : l.cells) {
            if (sample_defined(s, c.line)) draw_sample(s, l, c.line, walk.x(), walk.y());
            walk.advance(c);
        }
        saved.restore(s);
    }

    // The texts
    const int colour = s->colour_current;
    // Begins P + D to the right even when the samples are left out.
    CellWalk walk(s, l, x0 + l.P + l.D, yt);
    char text[257];
    for (const LegendLayout::Cell &c : l.cells) {
        if (s->legend_colours != 0) setclr(s->legend_entry_colour[c.line - 1]);
        for (int j = 1; j <= c.text_lines; ++j) {
            qqLineString(s, buf, c.line, j, text);
            qqmess(s, text, vx_sat_sum(walk.x()), vx_sat_sum(walk.y() + static_cast<Place>(j - 1) * l.L));
        }
        walk.advance(c);
    }
    if (s->legend_colours != 0) setclr(colour);

    // Handed over last, after everything is drawn, and with the box inside the frame rather than
    // the full g by hl.
    if (blanking) legend_store_region(s, vx_sat_sum(bx), vx_sat_sum(by), vx_sat_sum(bw), vx_sat_sum(bh));
}

} // namespace

extern "C" VXL_API void legend(const char *buf, int nxpos)
{
    PlotState *s = jqqlev(2, 3, "legend");
    if (s == nullptr) return;
    if (s->legend_initialised != 1) {
        warnin(s, Warning::NoLegini);
        return;
    }
    // nxpos is checked in this mode alone; a bad value ends the call before anything is drawn.
    if (s->legend_pos_mode == 1 && jqqval(s, nxpos, 1, 10) != 0) return;
    if (buf == nullptr) {
        warnin(s, Warning::BadParameter);
        return;
    }
    report_missing(s);

    // Everything is placed in internal coordinates; the public routines the
    // samples call must not flip y again, and must not leave their names
    // in the messages that follow.
    char name[sizeof s->msg_routine_name];
    std::memcpy(name, s->msg_routine_name, sizeof name);
    // Must enclose the whole drawing; a return added before the reset would leave the flag set for
    // later calls.
    s->coord_internal_flag = 1;
    draw_legend(s, buf, nxpos);
    s->coord_internal_flag = 0;
    std::memcpy(s->msg_routine_name, name, sizeof name);
}
