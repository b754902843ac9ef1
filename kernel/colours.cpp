// Colours: the current colour, the colour table and its nine built-in
// tables, conversions, and the colour-table files of vltfil.
#include "kernel/colours.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/numfmt.h"
#include "include/vexlar.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/files.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "platform/paths.h"

namespace {

// Tolerances of the fraction checks: single-precision constants compared
// in double precision.
constexpr double kFractionLow = static_cast<double>(-0.001f);
// Inside these limits no clamp is needed before packing: vx_colour_component turns 1.001 into the
// integer part of 255.755, which is 255, and -0.001 into that of 0.245, which is 0.
constexpr double kFractionHigh = static_cast<double>(1.001f);
constexpr double kHsvLow = static_cast<double>(-0.0001f);
// Hue is checked in degrees and the other two as fractions, but the margin is 0.0001 for each of
// them.
constexpr double kHueHigh = 360.0 + static_cast<double>(0.0001f);
constexpr double kHsvHigh = 1.0 + static_cast<double>(0.0001f);
constexpr double kRgbHigh = static_cast<double>(1.0001f);

// Both ends belong to the range. NaN fails both comparisons, so the callers reject it together
// with values that are too large or too small.
bool in_range(double x, double lo, double hi) { return x >= lo && x <= hi; }

bool fractions_in_range(double r, double g, double b, double lo, double hi)
{
    return in_range(r, lo, hi) && in_range(g, lo, hi) && in_range(b, lo, hi);
}

// Fractions of a table entry within coord_epsilon of 0..1.
bool entry_fractions_valid(const PlotState *s, double r, double g, double b)
{
    return fractions_in_range(r, g, b, -s->coord_epsilon, 1.0 + s->coord_epsilon);
}

// Candidates of the nearest-index search: the entries a table defines.
int search_count(const PlotState *s)
{
    // SMAL and VGA leave the entries above their own as the previous table had them, so a wider
    // search could return an index that still holds a colour of that earlier table.
    if (s->colour_table_id == TABLE_SMAL) return 9;
    if (s->colour_table_id == TABLE_VGA) return 16;
    return 256;
}

// Unpacks a table entry 0x00RRGGBB, not an explicit colour, whose red and blue lie the other way
// round. Entry 0x102030 is 16, 32, 48; against 20, 30, 48 the result is 4 + 2 + 0 = 6.
int distance(int32_t entry, int r, int g, int b)
{
    return std::abs(((entry >> 16) & 255) - r) + std::abs(((entry >> 8) & 255) - g) + std::abs((entry & 255) - b);
}

// The lowest index of the smallest distance; stop_at_exact ends the scan
// at the first exact match.
int nearest_index(const PlotState *s, int r, int g, int b, bool stop_at_exact)
{
    const int n = search_count(s);
    int best = 0;
    int best_distance = distance(s->colour_table[0], r, g, b);
    // Ending at distance 0 saves time without changing the result: nothing can be smaller than 0,
    // and an equal distance further up would not replace the lower index anyway.
    for (int k = 1; k < n && !(stop_at_exact && best_distance == 0); ++k) {
        const int d = distance(s->colour_table[k], r, g, b);
        if (d < best_distance) {
            best = k;
            best_distance = d;
        }
    }
    return best;
}

// How the tables suit the device (the COLOUR_* traits of its table).
bool has_trait(const PlotState *s, uint8_t trait) { return (vx_ops(s)->colour_traits & trait) != 0; }

// Paper devices: lines on white paper, so that white lines would vanish.
bool on_paper(const PlotState *s) { return has_trait(s, COLOUR_PAPER); }

// Devices that take a white background when dev_background_mode is 2.
bool takes_white_background(const PlotState *s) { return has_trait(s, COLOUR_WHITE_PAGE); }

// The reversed tables have no data of their own: fill_table gives them the entries of RAIN, SPEC
// or GREY, and vx_load_colour_table then mirrors them.
bool is_reversed_table(int id) { return id == TABLE_RRAI || id == TABLE_RSPE || id == TABLE_RGRE; }
bool is_grey_table(int id) { return id == TABLE_GREY || id == TABLE_RGRE; }

// Explicit black is 0x01000000 and not 0, because plain 0 would mean index 0 of the table.
// Explicit values keep their colour whatever the table holds.
constexpr int32_t kExplicitBlack = explicit_colour(0, 0, 0);
constexpr int32_t kExplicitWhite = explicit_colour(255, 255, 255);

void swap_entries(PlotState *s, int i, int j) { std::swap(s->colour_table[i], s->colour_table[j]); }

// Exchanges the named colours and leaves the table alone; swap_entries does the opposite. A caller
// that wants names and indexes to agree has to use both.
void swap_white_black(PlotState *s) { std::swap(s->colour_named[NAMED_WHIT], s->colour_named[NAMED_BLAC]); }

void white_and_black(PlotState *s, int32_t white, int32_t black)
{
    s->colour_named[NAMED_WHIT] = white;
    s->colour_named[NAMED_BLAC] = black;
}

// Steps 2 and 3 of loading a table: the named colours, and what makes them
// visible on the device (no white lines on paper, black and white exchanged
// where the table runs the other way).
void load_named_colours(PlotState *s, int id)
{
    const bool paper = on_paper(s);
    const auto &named = is_grey_table(id) ? vx_named_greys : vx_named_colours;
    // Each load starts again from the constants, so that the exchanges and replacements made for
    // the previous table do not add up.
    for (int k = 0; k < 9; ++k) s->colour_named[k] = named[k];
    // In these tables BLAC begins as a copy of WHIT. This has to come before the device rules
    // below, which may then set the two apart.
    if (id == TABLE_SMAL || is_grey_table(id)) s->colour_named[NAMED_BLAC] = s->colour_named[NAMED_WHIT];

    if (id == TABLE_SMAL) {
        if (paper) white_and_black(s, kExplicitBlack, kExplicitBlack);
    } else if (id == TABLE_RAIN || id == TABLE_SPEC || id == TABLE_GREY || id == TABLE_TEMP) {
        // Replaces WHIT alone; BLAC keeps the value it has at this point.
        if (has_trait(s, COLOUR_PAPER_WHITE)) s->colour_named[NAMED_WHIT] = kExplicitBlack;
    } else if (is_reversed_table(id)) {
        // With at most 8 bits per pixel the reversed tables exchange the two names; with more,
        // set_roles can exchange the foreground and background indexes instead. For RGRE the names
        // are already equal here, so the exchange shows for RRAI and RSPE.
        if (paper)
            white_and_black(s, kExplicitBlack, kExplicitBlack);
        else if (s->dev_bits_per_pixel <= 8)
            swap_white_black(s);
    } else if (id == TABLE_VGA) {
        // The names trade places to match fill_table, which exchanges entries 0 and 15 of VGA on
        // the same devices.
        if (paper) white_and_black(s, kExplicitBlack, kExplicitWhite);
    }
}

// Step 5: the entries of the table. SMAL and VGA keep the entries above
// their own.
void fill_table(PlotState *s, int id)
{
    int32_t *t = s->colour_table;
    const bool paper = on_paper(s);
    switch (id) {
    case TABLE_SMAL:
        for (int i = 0; i < 9; ++i) t[i] = vx_table_small[i];
        if (paper) swap_entries(s, 0, 1);
        break;
    case TABLE_RAIN:
    case TABLE_RRAI:
        for (int i = 0; i < 256; ++i) t[i] = vx_table_rain[i];
        break;
    case TABLE_SPEC:
    case TABLE_RSPE:
        for (int i = 0; i < 256; ++i) t[i] = vx_table_spec[i];
        break;
    case TABLE_GREY:
    case TABLE_RGRE:
        // The multiplication copies i into the red, green and blue bytes: 128 becomes 0x808080.
        for (int i = 0; i < 256; ++i) t[i] = i * 0x010101;
        break;
    case TABLE_VGA:
        for (int i = 0; i < 16; ++i) t[i] = vx_table_vga[i];
        if (paper) swap_entries(s, 0, 15);
        break;
    case TABLE_TEMP:
        for (int i = 0; i < 256; ++i) t[i] = vx_temp_entry(i);
        break;
    // An id without a case leaves the entries as they are.
    default:
        break;
    }
}

// Step 7: the indexes of the ends of the table, of the foreground and of
// the background.
void set_roles(PlotState *s, int id)
{
    // These defaults suit a 256-entry table drawn from its upper end on its lower end; the
    // branches below change what differs.
    s->colour_foreground = 255;
    s->colour_index_low = 0;
    s->colour_index_high = 255;
    s->colour_background = 0;
    const bool ramp = id == TABLE_RAIN || id == TABLE_SPEC || id == TABLE_GREY || id == TABLE_TEMP;
    // Comes first, so a ramp table on such a device has its roles settled here. SMAL, VGA and the
    // reversed tables go on to the later branches.
    if (has_trait(s, COLOUR_PAPER_ROLES) && ramp) {
        s->colour_foreground = 0;
        s->colour_background = 255;
    } else if (id == TABLE_SMAL) {
        s->colour_index_high = 9;
        s->colour_foreground = 1;
    } else if (id == TABLE_VGA) {
        s->colour_index_high = 15;
        s->colour_foreground = 15;
    } else if (is_reversed_table(id) && s->dev_bits_per_pixel > 8 && !has_trait(s, COLOUR_FIXED_ROLES)) {
        // After the mirroring, index 0 holds what was entry 255. With these roles RRAI keeps the
        // foreground and background colours that RAIN has with the default roles.
        s->colour_foreground = 0;
        s->colour_background = 255;
    }
}

// Step 9: on a white background the ends of the table change places.
void adjust_for_white_background(PlotState *s, int id)
{
    // Both conditions must hold: the mode asks for a white background and the device has the trait
    // for it.
    if (s->dev_background_mode != 2 || !takes_white_background(s)) return;
    // The entry exchanged with entry 0 is the default foreground index of the table: 1 for SMAL,
    // 15 for VGA, else 255. The role indexes stay, and the colours beneath them change.
    const int last = id == TABLE_SMAL ? 1 : id == TABLE_VGA ? 15 : 255;
    swap_entries(s, 0, last);
    // The low end must take the old high end before that is set to 0: 0 and 255 become 255 and 0.
    // In the other order both would be 0.
    s->colour_index_low = s->colour_index_high;
    s->colour_index_high = 0;
    // In these tables BLAC was copied from WHIT, so where no device rule has set them apart an
    // exchange would change nothing. Both are made black to show on white.
    if (id == TABLE_SMAL || is_grey_table(id))
        white_and_black(s, kExplicitBlack, kExplicitBlack);
    else
        swap_white_black(s);
}

// ---- Colour-table files ---------------------------------------------------

constexpr int kTableFileFields = 3;
constexpr int kFieldMax = 64; // longer fields are not numbers of a table file

// One line of a table file, read to its end whatever its length: its first
// three fields (separated by blanks, tabs or commas). Returns the number of
// fields found (at most 3), or -1 at the end of the file before any
// character of the line.
int read_fields(FILE *f, char fields[kTableFileFields][kFieldMax + 1])
{
    // Reading one character ahead tells the end of the file (-1) from an empty line, which returns
    // 0 and is consumed with its newline.
    int count = 0, len = 0, c = std::getc(f);
    if (c == EOF) return -1;
    for (; c != EOF && c != '\n'; c = std::getc(f)) {
        const bool separator = c == ' ' || c == ',' || c == '\t' || c == '\r';
        // A field counts when a separator follows at least one character, so runs of separators
        // act as one: "0.5,,1" has two fields, not three with an empty one in the middle. Taking
        // the carriage return as a separator lets lines ending in CR LF work.
        if (separator) {
            if (len > 0) ++count;
            len = 0;
            continue;
        }
        // Text after the third field is read and dropped, so that the next call starts on a new
        // line.
        if (count >= kTableFileFields) continue;
        // Characters beyond the 64th are dropped, which leaves room for the terminating zero in
        // the last place of the array.
        if (len < kFieldMax) fields[count][len++] = static_cast<char>(c);
        fields[count][len] = '\0';
    }
    // Counts a field ended by the newline or the end of the file. In "0.1 0.2 0.3" the blanks
    // count two fields and this line the third.
    if (len > 0 && count < kTableFileFields) ++count;
    return count;
}

// A decimal number, read whole, rounded to single precision.
bool parse_fraction(const char *text, double *x)
{
    // std::from_chars takes a minus sign but no plus sign, so a leading plus is skipped here.
    if (*text == '+') ++text;
    const char *end = text + std::strlen(text);
    float v = 0;
    const auto [ptr, ec] = std::from_chars(text, end, v);
    // An empty field or a value outside the float range sets ec; trailing text as in "0.5x" leaves
    // ptr before end. Either way x is not written.
    if (ec != std::errc() || ptr != end) return false;
    *x = v;
    return true;
}

// Store entry i from three fractions, as setind does; false after warning 2.
bool set_entry(PlotState *s, int i, double r, double g, double b)
{
    if (!entry_fractions_valid(s, r, g, b)) {
        warnin(s, Warning::BadParameter);
        return false;
    }
    s->colour_table[i] = table_entry(vx_colour_component(r), vx_colour_component(g), vx_colour_component(b));
    return true;
}

// Writes one line of three fractions for each of the 256 entries, line i for entry i, the layout
// load_table_file expects. The file name and the saved flag in the state change only after
// vx_finish_new_file succeeds, so a failed save leaves them as they were.
void save_table_file(PlotState *s, const char *file)
{
    char name[257];
    qqscpy(name, file != nullptr ? file : "", 256);
    int status = 0;
    VxNewFile *out = nullptr;
    FILE *f = vx_open_new_file(s, name, "w", &out, &status);
    if (f == nullptr) return;
    for (int i = 0; i < 256; ++i) {
        double rgb[3];
        qqgrgb(s, i, &rgb[0], &rgb[1], &rgb[2]);
        char line[40];
        int n = 0;
        // n is both the place of the next number and the length so far, so each number follows the
        // last and the room passed to qqfcha shrinks to match.
        for (double x : rgb) n += qqfcha(static_cast<float>(x), 6, line + n, static_cast<int>(sizeof line) - n, 10);
        // Replaces a terminator: the line is written by its length n, not as a string.
        line[n++] = '\n';
        std::fwrite(line, 1, static_cast<std::size_t>(n), f);
    }
    if (!vx_finish_new_file(s, out, f)) return;
    qqscpy(s->colour_table_file_name, name, 256);
    s->colour_table_file_saved = 1;
}

void load_table_file(PlotState *s, const char *file)
{
    FILE *f = vx_fopen(file != nullptr ? file : "", "r");
    if (f == nullptr) {
        // Taken at once, because later library calls may overwrite errno.
        const int error = errno;
        vx_file_warning(s, Warning::FileError, file != nullptr ? file : "", error);
        return;
    }
    bool changed = false;
    // The line number is the entry index, even for lines that are skipped: if the third line is
    // blank, entry 2 keeps its colour and the fourth line still sets entry 3. A file with fewer
    // lines leaves the remaining entries unchanged.
    for (int i = 0; i < 256; ++i) {
        char fields[kTableFileFields][kFieldMax + 1] = {};
        const int n = read_fields(f, fields);
        if (n < 0) break;
        if (n < kTableFileFields) continue;
        double rgb[3];
        bool numbers = true;
        // Stops at the first field that is no number. The rest of rgb is then unset, so it must
        // not be used unless numbers is still true.
        for (int k = 0; k < 3 && numbers; ++k) numbers = parse_fraction(fields[k], &rgb[k]);
        if (!numbers) {
            warnin(s, Warning::BadParameter);
            continue;
        }
        // The operator |= calls set_entry for every valid line; a short-circuiting || would stop
        // storing entries after the first success.
        changed |= set_entry(s, i, rgb[0], rgb[1], rgb[2]);
    }
    std::fclose(f);
    // The device gets the table once, after all lines, and not at all if no entry was stored.
    if (changed) shwvlt(s);
}

} // namespace

int qqgidx(PlotState *s, int r, int g, int b) { return nearest_index(s, r, g, b, true); }

void qqgrgb(PlotState *s, int32_t colour, double *r, double *g, double *b)
{
    int red, green, blue;
    // Explicit colours have red in the low byte, table entries in the high one, so the two forms
    // need separate unpacking: 0x01FF0000 is pure blue.
    if (is_explicit_colour(colour)) {
        red = colour & 255;
        green = (colour >> 8) & 255;
        blue = (colour >> 16) & 255;
    } else {
        // The mask keeps any index inside the table: 300 reads entry 44 and -1 entry 255.
        gbyt03(s->colour_table[colour & 255], &red, &green, &blue);
    }
    *r = red / 255.0;
    *g = green / 255.0;
    *b = blue / 255.0;
}

// The order matters: the entries are filled and mirrored, then the roles set, then the ends
// exchanged for a white background. The curve colours, the device table and the current colour
// come last because they use the results.
void vx_load_colour_table(PlotState *s, int id)
{
    s->colour_table_id = id;
    load_named_colours(s, id);
    // Entries that myvlt stored at level 0 survive one load: they are neither replaced nor
    // mirrored, while names and roles still follow id. Clearing the flag lets the next load fill
    // the table as usual.
    if (s->colour_table_pending == 1) {
        s->colour_table_pending = 0; // a table of myvlt made before the plot
    } else {
        fill_table(s, id);
        // Half the table is enough: 0 changes with 255 and so on up to 127 with 128. Running i to
        // 255 would exchange each pair twice and undo the reversal.
        if (is_reversed_table(id))
            for (int i = 0; i < 128; ++i) swap_entries(s, i, 255 - i);
    }
    set_roles(s, id);
    s->colour_range[0] = 1;
    // Must be computed before adjust_for_white_background, which sets colour_index_high to 0 and
    // would make this -1. The range leaves out both ends: 1..254 for a full table, 1..14 for VGA.
    s->colour_range[1] = s->colour_index_high - 1;
    adjust_for_white_background(s, id);
    // The cycle runs through WHIT to MAGE and leaves out BLAC, so entry 8 is WHIT again. It is
    // copied after the white-background step and so takes the adjusted WHIT.
    for (int k = 0; k < 30; ++k) s->curve_colour_cycle[k] = s->colour_named[k % 8];
    shwvlt(s);
    qqsclr(s, s->colour_foreground);
}

// Adding 0.5 before the integer part is taken rounds to the nearest component: 0.5 gives 127.5 +
// 0.5 = 128.
int vx_colour_component(double x) { return sat_int(x * 255.0 + 0.5); }

void vx_hsv_to_rgb(double h, double s, double v, double *r, double *g, double *b)
{
    // Splits the hue into a sector k of 60 degrees and the position f within it. For h = 90 and s
    // = v = 1, x is 1.5, so k = 1, f = 0.5, p = 0 and q = 0.5, which gives r, g, b = 0.5, 1, 0.
    const double x = h / 60.0;
    const int k = static_cast<int>(x);
    const double f = x - k;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    switch (k) {
    case 1: *r = q, *g = v, *b = p; break;
    case 2: *r = p, *g = v, *b = t; break;
    case 3: *r = p, *g = q, *b = v; break;
    case 4: *r = t, *g = p, *b = v; break;
    case 5: *r = v, *g = p, *b = q; break;
    default: *r = v, *g = t, *b = p; break; // 0, and 6 for h = 360
    }
}

void vx_rgb_to_hsv(double r, double g, double b, double *h, double *s, double *v)
{
    const double mx = std::fmax(r, std::fmax(g, b));
    const double mn = std::fmin(r, std::fmin(g, b));
    *v = mx;
    *s = mx != 0.0 ? (mx - mn) / mx : 0.0;
    // Greys and black have no hue. Returning here also keeps d, which would be 0, out of the
    // divisions below.
    if (*s == 0.0) {
        *h = 0.0;
        return;
    }
    // rc, gc and bc tell how far each component lies below the largest, from 0 to 1. The largest
    // component picks the pair of sectors and the smallest one of the two. Yellow (1, 1, 0) takes
    // 1 - gc = 1, or 60 degrees; blue (0, 0, 1) takes 3 + gc = 4, or 240.
    const double d = mx - mn;
    const double rc = (mx - r) / d;
    const double gc = (mx - g) / d;
    const double bc = (mx - b) / d;
    double e;
    if (r == mx)
        e = g == mn ? 5.0 + bc : 1.0 - gc;
    else if (g == mx)
        e = b == mn ? 1.0 + rc : 3.0 - bc;
    else
        e = r == mn ? 3.0 + gc : 5.0 - rc;
    *h = e * 60.0;
}

extern "C" {

VXL_API void color(const char *name)
{
    PlotState *s = jqqlev(1, 3, "color");
    if (s == nullptr) return;
    const int i = jqqind(s, "WHIT+RED +GREE+YELL+BLUE+ORAN+CYAN+MAGE+BLAC+FORE+BACK+GRAY+HALF", 13, name);
    if (i == 0) return;
    // The first nine keywords stand in the order of NamedColour, so keyword i is entry i - 1 of
    // colour_named.
    if (i <= 9) {
        qqsclr(s, s->colour_named[i - 1]);
    } else if (i == 10) {
        qqsclr(s, s->colour_foreground);
    } else if (i == 11) {
        qqsclr(s, s->colour_background);
    } else if (i == 12) {
        qqsclr(s, explicit_colour(128, 128, 128));
    } else {
        // HALF is the mean of the current colour and the background, as an explicit colour. White
        // on black gives (1 + 0) / 2, component 128. Once that is current, a second call gives 64,
        // so repeated calls approach the background.
        double r1, g1, b1, r2, g2, b2;
        qqgrgb(s, s->colour_current, &r1, &g1, &b1);
        qqgrgb(s, s->colour_background, &r2, &g2, &b2);
        qqsclr(s, explicit_colour(vx_colour_component((r1 + r2) / 2), vx_colour_component((g1 + g2) / 2),
                                  vx_colour_component((b1 + b2) / 2)));
    }
}

VXL_API void setclr(int n)
{
    PlotState *s = jqqlev(1, 3, "setclr");
    if (s == nullptr || jqqval(s, n, 0, -1) != 0) return;
    qqsclr(s, n);
}

VXL_API void setrgb(double r, double g, double b)
{
    PlotState *s = jqqlev(1, 3, "setrgb");
    if (s == nullptr) return;
    // Checked before packing, because explicit_colour does not mask its components and one above
    // 255 would spill into its neighbour.
    if (!fractions_in_range(r, g, b, kFractionLow, kFractionHigh)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    qqsclr(s, explicit_colour(vx_colour_component(r), vx_colour_component(g), vx_colour_component(b)));
}

VXL_API void setvlt(const char *name)
{
    PlotState *s = jqqlev(1, 3, "setvlt");
    if (s == nullptr) return;
    // The keywords must stay in the order of ColourTableId, since i - 1 is used as the id; kNames
    // in getvlt follows the same order.
    const int i = jqqind(s, "SMAL+RAIN+SPEC+GREY+RRAI+RSPE+RGRE+VGA +TEMP", 9, name);
    if (i > 0) vx_load_colour_table(s, i - 1);
}

VXL_API void myvlt(const double *r, const double *g, const double *b, int n)
{
    PlotState *s = jqqlev(0, 3, "myvlt");
    if (s == nullptr || jqqval(s, n, 1, 256) != 0) return;
    // All n colours are checked before the first is stored, so one bad value leaves the whole
    // table unchanged. load_table_file differs: it skips bad lines and keeps the good ones.
    for (int i = 0; i < n; ++i) {
        if (!entry_fractions_valid(s, r[i], g[i], b[i])) {
            warnin(s, Warning::BadParameter);
            return;
        }
    }
    for (int i = 0; i < n; ++i)
        s->colour_table[i] = table_entry(nintqq(r[i] * 255.0), nintqq(g[i] * 255.0), nintqq(b[i] * 255.0));
    // At level 0 the table is only marked, and the next vx_load_colour_table keeps it; from level
    // 1 on it goes to the device at once.
    if (s->plot_level == 0)
        s->colour_table_pending = 1;
    else
        shwvlt(s);
}

VXL_API void setind(int i, double r, double g, double b)
{
    PlotState *s = jqqlev(1, 3, "setind");
    if (s == nullptr || jqqval(s, i, 0, 255) != 0) return;
    if (set_entry(s, i, r, g, b)) shwvlt(s);
}

VXL_API void getind(int i, double *r, double *g, double *b)
{
    PlotState *s = jqqlev(1, 3, "getind");
    if (s == nullptr) return;
    // An explicit colour carries its own components and needs no index check. When the value is
    // rejected, r, g and b are left unwritten.
    if (!is_explicit_colour(i) && jqqval(s, i, 0, 255) != 0) return;
    qqgrgb(s, i, r, g, b);
}

VXL_API void getrgb(double *r, double *g, double *b)
{
    PlotState *s = jqqlev(1, 3, "getrgb");
    if (s != nullptr) qqgrgb(s, s->colour_current, r, g, b);
}

VXL_API int getclr(void)
{
    PlotState *s = jqqlev(1, 3, "getclr");
    return s != nullptr ? s->colour_current : 0;
}

VXL_API const char *getvlt(void)
{
    PlotState *s = jqqlev(1, 3, "getvlt");
    if (s == nullptr) return nullptr;
    static constexpr const char *kNames[9] = {"SMALL", "RAIN", "SPEC", "GREY", "RRAIN", "RSPEC", "RGREY", "VGA", "TEMP"};
    const int id = s->colour_table_id;
    // The text lives in the plot state, so the next getvlt call overwrites what an earlier pointer
    // shows. An id outside 0..8 gives an empty name.
    qqscpy(s->colour_table_name_buffer, id >= 0 && id < 9 ? kNames[id] : "", 7);
    return s->colour_table_name_buffer;
}

VXL_API int indrgb(double r, double g, double b)
{
    PlotState *s = jqqlev(1, 3, "indrgb");
    if (s == nullptr) return -1;
    if (!fractions_in_range(r, g, b, kFractionLow, kFractionHigh)) {
        warnin(s, Warning::BadParameter);
        return -1;
    }
    // Scans every candidate, yet finds the same index as qqgidx would. Failures return -1 because
    // 0 is a valid index.
    return nearest_index(s, vx_colour_component(r), vx_colour_component(g), vx_colour_component(b), false);
}

VXL_API void vltfil(const char *file, const char *mode)
{
    PlotState *s = jqqlev(1, 3, "VLTFIL");
    if (s == nullptr) return;
    const int i = jqqind(s, "SAVE+LOAD", 2, mode);
    if (i == 1)
        save_table_file(s, file);
    else if (i == 2)
        load_table_file(s, file);
}

VXL_API int intrgb(double r, double g, double b)
{
    // Needs no plot state and so gives no warning. The result -1 cannot be mistaken for an
    // explicit colour, whose top byte is 1.
    if (!fractions_in_range(r, g, b, kFractionLow, kFractionHigh)) return -1;
    return explicit_colour(vx_colour_component(r), vx_colour_component(g), vx_colour_component(b));
}

VXL_API void hsvrgb(double h, double sat, double val, double *r, double *g, double *b)
{
    PlotState *s = jqqlev(0, 3, "hsvrgb");
    if (s == nullptr) return;
    // On rejection r, g and b stay unwritten. vx_hsv_to_rgb makes no checks of its own, so this is
    // where the ranges are enforced.
    if (!in_range(h, kHsvLow, kHueHigh) || !in_range(sat, kHsvLow, kHsvHigh) || !in_range(val, kHsvLow, kHsvHigh)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    vx_hsv_to_rgb(h, sat, val, r, g, b);
}

VXL_API void rgbhsv(double r, double g, double b, double *h, double *sat, double *val)
{
    PlotState *s = jqqlev(0, 3, "rgbhsv");
    if (s == nullptr) return;
    // The margin here is 0.0001, narrower than the 0.001 that setrgb and indrgb allow.
    if (!fractions_in_range(r, g, b, kHsvLow, kRgbHigh)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    vx_rgb_to_hsv(r, g, b, h, sat, val);
}

VXL_API void clrmod(const char *keyword)
{
    PlotState *s = jqqlev(0, 0, "clrmod");
    if (s == nullptr) return;
    const int i = jqqind(s, "NONE+FULL+CONT", 3, keyword);
    // Accepted at level 0 alone. NONE, FULL and CONT are stored as 0, 1 and 2; an unknown keyword
    // keeps the mode.
    if (i > 0) s->colour_mode = i - 1;
}

} // extern "C"
