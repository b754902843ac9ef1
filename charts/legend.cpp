// Legends: the legend buffer, the settings, the entries stored by the plot
// routines and the layout (sizes, shown lines, cells) that nxlegn, nylegn
// and legend share. The drawing itself is in legend_draw.cpp.
#include "charts/legend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "charts/legend_layout.h"
#include "include/vexlar.h"
#include "kernel/blanking.h"
#include "kernel/line_styles.h"
#include "kernel/coordinates.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/text_engine.h"

namespace {

// The limits that legini enforces on the buffer. kMaxLines also bounds the entry numbers in slegnd
// and legpat, and kMaxChars sizes the text buffer in qqLineLength.
constexpr int kMaxLines = 80;
constexpr int kMaxChars = 256;
constexpr int kMaxSelect = 30;

// Every other legend routine works only after legini: warning 15 otherwise.
bool legend_ready(PlotState *s)
{
    if (s->legend_initialised == 1) return true;
    warnin(s, Warning::NoLegini);
    return false;
}

// The length of the visible text of line k (1-based) of buf: up to a zero
// byte, without trailing blanks.
int raw_line(const PlotState *s, const char *buf, int k, const char **start)
{
    const int nmax = s->legend_line_chars;
    const char *p = buf + static_cast<size_t>(k - 1) * static_cast<size_t>(nmax);
    int n = 0;
    while (n < nmax && p[n] != '\0') ++n;
    while (n > 0 && p[n - 1] == ' ') --n;
    *start = p;
    return n;
}

} // namespace

// ---- Layout shared by nxlegn, nylegn, leglin and legend ----------------------

int qqLineSelected(const PlotState *s, int place)
{
    // Turns a display place, counted from 1, into a line number, or 0 if nothing is shown there. A
    // count of -1 shows the lines in order. The selection 3, 1 in a legend of three lines gives 3,
    // 1 and 0 for places 1 to 3; a selected line beyond the line count also gives 0.
    const int nlin = s->legend_line_count;
    int k = 0;
    if (s->legend_select_count == -1)
        k = place;
    else if (place <= s->legend_select_count)
        k = s->legend_select[place - 1];
    return k >= 1 && k <= nlin ? k : 0;
}

int qqLineStringCount(const PlotState *s, const char *buf, int k)
{
    if (s->legend_multiline == 0) return 1;
    const char *p;
    const int n = raw_line(s, buf, k, &p);
    const char sep = s->text_control_chars[3];
    // Two separators make three strings, even if the last one is empty.
    return 1 + static_cast<int>(std::count(p, p + n, sep));
}

// Copies string j (from 1) of line k to out and returns its length. out needs kMaxChars + 1
// characters. A j beyond the last string gives an empty text.
int qqLineString(const PlotState *s, const char *buf, int k, int j, char *out)
{
    const char *p;
    const int n = raw_line(s, buf, k, &p);
    // Outside multi-line mode no character separates, so string 1 is the whole line.
    const char sep = s->legend_multiline != 0 ? s->text_control_chars[3] : '\0';
    int line = 1, len = 0;
    for (int i = 0; i < n; ++i) {
        if (sep != '\0' && p[i] == sep) {
            if (++line > j) break;
            continue;
        }
        if (line == j && len < kMaxChars) out[len++] = p[i];
    }
    out[len] = '\0';
    return len;
}

// The width of an entry's text is that of its widest string, as the strings stand below each
// other.
int qqLineLength(PlotState *s, const char *buf, int k)
{
    char text[kMaxChars + 1];
    int widest = 0;
    const int count = qqLineStringCount(s, buf, k);
    for (int j = 1; j <= count; ++j) {
        qqLineString(s, buf, k, j, text);
        widest = std::max(widest, text_measure(s, text));
    }
    return widest;
}

void qqGetLayout(const PlotState *s, int shown, int *columns, int *rows)
{
    switch (s->legend_layout) {
    case 1: // one row; an empty legend keeps the sample space of one column
        *columns = std::max(shown, 1);
        *rows = shown > 0 ? 1 : 0;
        break;
    case 2:
        *columns = std::max(s->legend_table_size, 1);
        *rows = (shown + *columns - 1) / *columns;
        break;
    default:
        *columns = 1;
        *rows = shown;
        break;
    }
}

// Index counts the shown entries from 0. In a table filled by rows with 3 columns, index 5 is
// column 2, row 1; filled by columns with 3 rows it is column 1, row 2. The rounding up in
// qqGetLayout keeps both results inside the table.
void qqGetNextCell(const PlotState *s, int index, int columns, int rows, int *column, int *row)
{
    if (s->legend_layout == 1) {
        *column = index;
        *row = 0;
    } else if (s->legend_layout == 2 && s->legend_table_order == 1) {
        *column = index % columns;
        *row = index / columns;
    } else if (s->legend_layout == 2) {
        *column = index / rows;
        *row = index % rows;
    } else {
        *column = 0;
        *row = index;
    }
}

// Collects the shown lines, the spacings and the cells. It has to run before entries_width, width
// and height, which only add up what it stored; after a change of text or settings it has to run
// again.
void LegendLayout::build(PlotState *s, const char *buf)
{
    const int h = s->text_height;
    const double sp = s->text_line_spacing;
    const double *f = s->legend_spacing;
    // A negative factor is a length of its own in plot units. A factor
    // too large for the page moves the legend's parts off it: the
    // spacings are held there.
    auto length = [s](double factor, double base) {
        // With a text height of 36 the factor 4 gives 144 units, while -50 gives 50 units at any
        // text height.
        return sat_int(vx_held_spacing(s, factor < 0.0 ? -factor : factor * base));
    };

    // Emptied first, like the cells below, so that a layout can be built more than once.
    shown.clear();
    const int nlin = s->legend_line_count;
    for (int place = 1; place <= nlin; ++place) {
        const int k = qqLineSelected(s, place);
        if (k > 0) shown.push_back(k);
    }

    bool any_line = false;
    for (int k : shown)
        if (s->legend_entry_line_style[k - 1] >= 0) any_line = true;
    // qqGetSpaces
    P = length(f[0], h);
    // If no shown entry has a line, symbols or patterns need only half the sample width.
    if (!any_line) P /= 2;
    M = length(f[1], sp * h);
    L = length(f[2], sp * h);
    R = sat_int(vx_held_spacing(s, sp * h));
    D = length(f[5], h);
    H = length(f[4], h);
    symbol_size = sat_int(h * f[3]);

    qqGetLayout(s, static_cast<int>(shown.size()), &columns, &rows);
    // Columns start at width 0. In a table of 3 columns with 2 entries the third keeps this width,
    // but its sample space and gaps still count in entries_width.
    column_width.assign(static_cast<size_t>(columns), 0);
    row_count.assign(static_cast<size_t>(rows), 1);
    cells.clear();
    for (size_t i = 0; i < shown.size(); ++i) {
        Cell c;
        c.line = shown[i];
        qqGetNextCell(s, static_cast<int>(i), columns, rows, &c.column, &c.row);
        c.text_lines = qqLineStringCount(s, buf, c.line);
        // qqColumnWidth and qqRowStringCount
        column_width[c.column] = std::max(column_width[c.column], qqLineLength(s, buf, c.line));
        // The entry with the most strings sets the height of its whole row.
        row_count[c.row] = std::max(row_count[c.row], c.text_lines);
        cells.push_back(c);
    }

    title_width = text_measure(s, s->legend_title);
    frame = s->axis_frame_width;
}

// Each column takes the sample width P, the distance D and its text; H separates neighbouring
// columns. Text widths 100 and 80 with P = 144, D = 36 and H = 72 give 180 + 360 + 72 = 612. The
// sum is formed in 64 bits and then held to the int range.
int LegendLayout::entries_width() const
{
    long long w = 0;
    for (int c : column_width) w += c;
    w += static_cast<long long>(columns) * (static_cast<long long>(P) + D) + static_cast<long long>(columns - 1) * H;
    return sat_int(static_cast<double>(w));
}

// Besides returning the width, this stores legend_entries_width and may set legend_title_wider,
// which only legini clears in this file.
int LegendLayout::width(PlotState *s) const
{
    const int entries = entries_width();
    s->legend_entries_width = entries;
    long long w = static_cast<long long>(entries) + 2LL * M;
    // A title wider than entries and margins together takes over: entries of 612 with M = 18 give
    // 648, so a title of 700 makes the width 736.
    if (w < title_width) {
        s->legend_title_wider = 1;
        w = static_cast<long long>(title_width) + 2LL * M;
    }
    if (frame > 0) w += 2LL * frame;
    return sat_int(static_cast<double>(w));
}

// Rows are R apart, but the last one adds just the text height. For h = 36, R = L = 54 and three
// rows, the second with two strings, the entries take 54 + 108 + 36 = 198; a title, the margins
// and the frame come on top.
int LegendLayout::height(const PlotState *s) const
{
    const int h = s->text_height;
    long long y = title_width > 0 ? sat_int(vx_held_spacing(s, 1.5 * s->text_line_spacing * h)) : 0;
    for (int r = 0; r < rows; ++r) {
        y += static_cast<long long>(row_count[r] - 1) * L;
        y += r < rows - 1 ? R : h;
    }
    y += 2LL * M;
    if (frame > 0) y += 2LL * frame;
    return sat_int(static_cast<double>(y));
}

// Builds a fresh layout on each call, so the result follows the current text height and legend
// settings.
int legend_width(PlotState *s, const char *buf)
{
    LegendLayout layout;
    layout.build(s, buf);
    return layout.width(s);
}

int legend_height(PlotState *s, const char *buf)
{
    LegendLayout layout;
    layout.build(s, buf);
    return layout.height(s);
}

// ---- Entries -----------------------------------------------------------------

void slegnd(PlotState *s, int n)
{
    // The first entry also triggers the blanking region, even if the entry itself is then not
    // stored because legpat has defined the entries.
    if (n == 1) legend_auto_shield(s);
    if (s->legend_user_entries == 1 || n < 1 || n > kMaxLines) return;
    const int i = n - 1;
    // The marker step decides what the sample shows: below 0 only the symbol, 0 only the line,
    // above 0 both. The value -1 marks the absent part.
    if (s->curve_marker_step < 0) {
        s->legend_entry_line_style[i] = -1;
    } else {
        s->legend_entry_line_style[i] = s->line_style;
        // Element 0 of the stored list is the count and the values follow it. The clamp holds the
        // copy to ten values.
        const int dashes = std::clamp(s->line_dash_count, 0, 10);
        s->legend_entry_dashes[i][0] = dashes;
        for (int j = 0; j < dashes; ++j) s->legend_entry_dashes[i][j + 1] = s->line_dash_pattern[j];
        const int colours = std::clamp(s->line_colour_count, 0, 10);
        s->legend_entry_line_colours[i][0] = colours;
        for (int j = 0; j < colours; ++j) s->legend_entry_line_colours[i][j + 1] = s->line_colour_list[j];
    }
    s->legend_entry_symbol[i] = s->curve_marker_step != 0 ? s->curve_symbol : -1;
    s->legend_entry_thickness[i] = s->curve_thickness;
    s->legend_entry_line_width[i] = std::abs(s->line_width);
    s->legend_entry_colour[i] = s->colour_current;
    s->legend_entry_marker_colour[i] = s->curve_marker_colour;
    s->legend_entry_pattern[i] = s->legend_entry_is_area != 0 ? s->pattern_current : -1;
    if (n > s->legend_stored_count) s->legend_stored_count = n;
}

void legend_auto_shield(PlotState *s)
{
    // The region where the legend is expected, so that curves drawn before
    // the legend leave room for it.
    if (s->shield_auto_on[4] == 0) return;
    // The size comes from the maxima that leglin has collected since legini, so texts stored after
    // the first curve do not count in this region.
    const int h = s->text_height;
    const double marg = s->legend_spacing[1];
    int x, y;
    if (s->legend_pos_mode == 1) {
        // Without legpos the region ends one margin left of the axis corner: corner 2000, width
        // 400, height 36 and margin 0.5 give x = 2000 - 400 - 18 = 1582.
        x = sat_int(s->legend_axis_corner[0] - s->legend_max_width - h * marg);
        y = sat_int(s->legend_axis_corner[1] + h * marg);
    } else {
        x = s->legend_pos[0];
        y = s->legend_pos[1];
    }
    legend_store_region(s, x, y, s->legend_max_width, s->legend_max_height);
}

void legend_store_region(PlotState *s, int x, int y, int width, int height)
{
    // The class is set only around the call, so that legend_delete_regions finds this box by its
    // class and later boxes count as the user's.
    s->shield_object_class = SHIELD_CLASS_LEGEND;
    shield_store_box(s, x, y, width, height, 0.0);
    s->shield_object_class = SHIELD_CLASS_USER;
}

void legend_delete_regions(PlotState *s) { shield_delete_class(s, SHIELD_CLASS_LEGEND); }

// ---- Public routines ---------------------------------------------------------

extern "C" {

// buf has to hold nlin * nmax characters. Position, spacings, title and table settings go back to
// their defaults and legpat entries lose their priority. The layout type, the line selection and
// the multi-line mode keep their values.
VXL_API void legini(char *buf, int nlin, int nmax)
{
    PlotState *s = jqqlev(1, 3, "legini");
    if (s == nullptr || jqqval(s, nlin, 1, kMaxLines) != 0 || jqqval(s, nmax, 1, kMaxChars) != 0) return;
    if (buf == nullptr) {
        warnin(s, Warning::BadParameter);
        return;
    }
    std::memset(buf, ' ', static_cast<size_t>(nlin) * static_cast<size_t>(nmax));
    buf[0] = '\0';
    s->legend_line_count = nlin;
    s->legend_line_chars = nmax;
    s->legend_table_size = 3;
    s->legend_table_order = 0;
    s->legend_pos_mode = 1;
    // In the order of the keywords of legval: PATT, MARG, LINE, SYMB, HSPA, DIST.
    static constexpr double kSpacing[6] = {4.0, 0.5, 1.0, static_cast<double>(0.8f), 2.0, 1.0};
    std::copy(std::begin(kSpacing), std::end(kSpacing), s->legend_spacing);
    qqscpy(s->legend_title, "Legende", 132);
    s->legend_user_entries = 0;
    std::memset(s->legend_entry_defined, ' ', sizeof s->legend_entry_defined);
    s->legend_max_width = 0;
    s->legend_max_height = 0;
    s->legend_entries_width = 0;
    s->legend_title_wider = 0;
    s->legend_initialised = 1;
}

VXL_API void leglin(char *buf, const char *text, int ilin)
{
    PlotState *s = jqqlev(1, 3, "leglin");
    if (s == nullptr || !legend_ready(s) || jqqval(s, ilin, 1, s->legend_line_count) != 0) return;
    if (buf == nullptr) {
        warnin(s, Warning::BadParameter);
        return;
    }
    if (text == nullptr) text = "";
    // Trailing blanks do not count towards the length limit. A text of exactly nmax characters
    // fits, as no terminator is stored.
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') --n;
    const size_t nmax = static_cast<size_t>(s->legend_line_chars);
    if (n > nmax) {
        warnc1(s, Warning::LegendLineTooLong, text);
        return;
    }
    char *line = buf + static_cast<size_t>(ilin - 1) * nmax;
    std::memcpy(line, text, n);
    // Blanks the rest of the line, so nothing of a longer earlier text remains.
    std::memset(line + n, ' ', nmax - n);

    // The largest legend so far: the automatic blanking region of the
    // legend must hold it.
    const int saved = s->legend_line_count;
    // Measures as if the legend ended at line ilin, then puts the real count back. The maxima only
    // grow: a shorter replacement text does not reduce them.
    s->legend_line_count = ilin;
    LegendLayout layout;
    layout.build(s, buf);
    const int w = layout.width(s);
    const int h = layout.height(s);
    s->legend_line_count = saved;
    s->legend_max_width = std::max(s->legend_max_width, w);
    s->legend_max_height = std::max(s->legend_max_height, h);
}

VXL_API int nxlegn(const char *buf)
{
    PlotState *s = jqqlev(1, 3, "nxlegn");
    if (s == nullptr || !legend_ready(s) || buf == nullptr) return 0;
    return legend_width(s, buf);
}

VXL_API int nylegn(const char *buf)
{
    PlotState *s = jqqlev(1, 3, "nylegn");
    if (s == nullptr || !legend_ready(s) || buf == nullptr) return 0;
    return legend_height(s, buf);
}

VXL_API void legpos(int nx, int ny)
{
    PlotState *s = chkini("legpos");
    if (!legend_ready(s)) return;
    s->legend_pos[0] = nx;
    // The y value goes through jqqyvl before it is stored, and mode 0 makes legend_auto_shield use
    // this position instead of the axis corner.
    s->legend_pos[1] = jqqyvl(s, ny);
    s->legend_pos_mode = 0;
}

VXL_API void legtyp(const char *mode)
{
    PlotState *s = chkini("legtyp");
    if (s->legend_initialised != 0) {
        qqerror(s, Warning::LegtypAfterLegini, "legtyp must be called before legini");
        return;
    }
    const int i = jqqind(s, "VERT+HORI+TABL", 3, mode);
    if (i != 0) s->legend_layout = i - 1;
}

VXL_API void legtbl(int n, const char *order)
{
    PlotState *s = chkini("legtbl");
    if (!legend_ready(s)) return;
    if (n < 1) {
        warnin(s, Warning::BadParameter);
        return;
    }
    const int i = jqqind(s, "VERT+HORI", 2, order);
    if (i == 0) return;
    // Both values are stored only after both arguments have passed. They take effect in the table
    // layout alone.
    s->legend_table_size = n;
    s->legend_table_order = i - 1;
}

VXL_API void legopt(double patt, double marg, double line)
{
    PlotState *s = chkini("legopt");
    if (!legend_ready(s)) return;
    // Written so that NaN fails each test.
    if (!(patt >= 0.0) || !(marg > 0.0) || !(line > 0.0)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    s->legend_spacing[0] = patt;
    s->legend_spacing[1] = marg;
    s->legend_spacing[2] = line;
}

VXL_API void legval(double x, const char *key)
{
    PlotState *s = chkini("legval");
    if (!legend_ready(s)) return;
    const int i = jqqind(s, "PATT+MARG+LINE+SYMB+HSPA+DIST", 6, key);
    // Unlike legopt this takes negative values, which build reads as lengths in plot units for all
    // spacings but SYMB.
    if (i != 0) s->legend_spacing[i - 1] = x;
}

VXL_API void legtit(const char *text)
{
    PlotState *s = chkini("legtit");
    if (!legend_ready(s)) return;
    // A null text gives an empty title, and height leaves out the title space when the title has
    // no width.
    qqscpy(s->legend_title, text != nullptr ? text : "", 80);
}

VXL_API void legsel(const int *lines, int n)
{
    PlotState *s = chkini("legsel");
    // -1 shows all lines again and 0 shows none.
    if (jqqval(s, n, -1, kMaxSelect) != 0) return;
    if (n > 0 && lines == nullptr) {
        warnin(s, Warning::BadParameter);
        return;
    }
    // All numbers are checked before the first is stored, so a bad one leaves the old selection
    // intact. Numbers beyond the legend's lines are accepted here and skipped by qqLineSelected.
    for (int i = 0; i < n; ++i)
        if (lines[i] < 1) {
            warni1(s, Warning::BadParameter, lines[i]);
            return;
        }
    for (int i = 0; i < n; ++i) s->legend_select[i] = lines[i];
    s->legend_select_count = n;
}

VXL_API void legpat(int ltype, int width, int symbol, int colour, long pattern, int ilin)
{
    PlotState *s = chkini("legpat");
    if (!legend_ready(s)) return;
    // Each check stands to the left of || bad, so it runs even after an earlier failure.
    bool bad = jqqval(s, ltype, -1, 7) != 0;
    bad = jqqval(s, width, 1, -1) != 0 || bad;
    bad = jqqval(s, symbol, -1, 23) != 0 || bad;
    bad = jqqval(s, colour, -1, -2) != 0 || bad;
    bad = jqqval(s, ilin, 1, kMaxLines) != 0 || bad;
    if (bad) return;

    const int i = ilin - 1;
    // From here until the next legini, slegnd leaves the entries alone, so curves no longer change
    // them.
    s->legend_user_entries = 1;
    s->legend_entry_defined[i] = '1';
    s->legend_entry_line_style[i] = ltype;
    if (ltype >= 0) {
        // The pattern of style ltype, taken without disturbing the caller's
        // own pattern (a myline pattern has no style number to go back to).
        const int saved_style = s->line_style;
        const int saved_count = s->line_dash_count;
        int saved_pattern[10];
        std::copy(std::begin(s->line_dash_pattern), std::end(s->line_dash_pattern), saved_pattern);
        vx_set_line_style(s, ltype);
        const int dashes = std::clamp(s->line_dash_count, 0, 10);
        s->legend_entry_dashes[i][0] = dashes;
        for (int j = 0; j < dashes; ++j) s->legend_entry_dashes[i][j + 1] = s->line_dash_pattern[j];
        vx_set_dash_pattern(s, saved_pattern, saved_count);
        // Written directly, because vx_set_line_style would select that style's pattern in place
        // of the caller's.
        s->line_style = saved_style;
        // The colours are those of the current line, not of style ltype.
        const int colours = std::clamp(s->line_colour_count, 0, 10);
        s->legend_entry_line_colours[i][0] = colours;
        for (int j = 0; j < colours; ++j) s->legend_entry_line_colours[i][j + 1] = s->line_colour_list[j];
    }
    s->legend_entry_symbol[i] = symbol;
    s->legend_entry_thickness[i] = 1;
    s->legend_entry_line_width[i] = width;
    // -1 is resolved now: a later change of the current colour does not affect this entry.
    s->legend_entry_colour[i] = colour == -1 ? s->colour_current : colour;
    s->legend_entry_marker_colour[i] = s->curve_marker_colour;
    s->legend_entry_pattern[i] = pattern;
}

VXL_API void legbgd(int colour)
{
    PlotState *s = chkini("legbgd");
    s->legend_background = colour;
}

VXL_API void legclr(void)
{
    PlotState *s = chkini("legclr");
    s->legend_colours = 1;
}

VXL_API void mixleg(void)
{
    PlotState *s = chkini("mixleg");
    // The mode is read when a layout is built, so it also applies to lines already stored, but the
    // maxima of leglin change only with its next call.
    s->legend_multiline = 1;
}

} // extern "C"
