// The appearance of axes, ticks, labels, names, titles and frames and the
// placement of the next axis system: short setters and getters of
// PlotState fields. Most of them are rows of the tables below (a field, a
// range or a keyword list); the few with rules of their own follow.
#include "charts/axes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "include/vexlar.h"
#include "kernel/coordinates.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/strings.h"

namespace {

using Scalar = int32_t PlotState::*;
using PerAxis = int32_t (PlotState::*)[3];

// A range check of the kernel (a maximum below the minimum is a pure lower
// bound), or none.
struct Range {
    // When false, in_range accepts the value without calling jqqval, and min and max are ignored.
    bool checked;
    int min, max;
};
constexpr Range kAny{false, 0, 0};
// The maximum -2 lies below the minimum -1, so only the lower bound counts: -1 and every colour
// number from 0 up pass, -2 is refused.
constexpr Range kColour{true, -1, -2};
constexpr Range kSize{true, 1, 10000};

// A setter of one int field, for the whole plot or for the selected axes.
struct IntSetting {
    const char *name;
    // A row fills either scalar or axes and leaves the other null; store looks at scalar first and
    // uses axes only when scalar is null.
    Scalar scalar;
    PerAxis axes;
    Range range;
};

// The enumerators index kIntSettings, so both must keep the same order. A new setting goes in at
// the same position in the enum and the table.
enum IntSettingId { kFrame, kFrmclr, kFrmbar, kHname, kHtitle, kVkytit, kSpcbar, kTicks, kNamdis, kLabdisAxes };

// The name in a row is the routine name handed to chkini, so it must match the public routine that
// uses the row.
const IntSetting kIntSettings[] = {
    {"frame", &PlotState::axis_frame_width, nullptr, kAny},
    {"frmclr", &PlotState::axis_frame_colour, nullptr, kColour},
    {"frmbar", &PlotState::colour_bar_frame, nullptr, kAny},
    {"hname", &PlotState::name_height, nullptr, kSize},
    {"htitle", &PlotState::title_height, nullptr, kSize},
    {"vkytit", &PlotState::title_shift_y, nullptr, kAny},
    {"spcbar", &PlotState::colour_bar_space, nullptr, kAny},
    {"ticks", nullptr, &PlotState::tick_count, {true, 0, 1000}},
    {"namdis", nullptr, &PlotState::name_distance, kAny},
    {"labdis", nullptr, &PlotState::label_distance, kAny},
};

// A setter that stores the position - 1 of a keyword, for the whole plot or
// for the selected axes.
struct KeywordSetting {
    const char *name;
    // Keywords are four characters wide and joined by plus signs; shorter ones are padded with a
    // blank, as in "LOG " or "TOP ".
    const char *list;
    // The number of keywords in list, passed to jqqind along with it; change both together.
    int count;
    Scalar scalar;
    PerAxis axes;
};

// The enumerators index kKeywordSettings and must follow the order of its rows.
enum KeywordSettingId {
    kAxsscl, kAxends, kTicpos, kTicmod, kLabjus, kNamjus, kLogtic, kTitjus, kTitpos, kPosbar, kJusbar, kExpzlb,
    kLabposAxes
};

// The keyword order defines the stored codes, so it can't be rearranged freely. "LOG " is second
// in its list and stores 1, the value that graf and scale_axis test for; the five "posbar" words
// store 0 to 4, the cases that newori switches on.
const KeywordSetting kKeywordSettings[] = {
    {"axsscl", "LIN +LOG ", 2, nullptr, &PlotState::axis_scale_log},
    {"axends", "NONE+NOFI+NOLA+NOEN+ENDS+FIRS+LAST", 7, nullptr, &PlotState::label_ends},
    {"ticpos", "LABE+REVE+CENT", 3, nullptr, &PlotState::tick_pos},
    {"ticmod", "NONE+DAYS+MONT+QUAR+HALF+YEAR+DMON+HOUR", 8, nullptr, &PlotState::tick_date_mode},
    {"labjus", "AUTO+LEFT+RIGH+OUTW+INWA", 5, nullptr, &PlotState::label_justification},
    {"namjus", "CENT+LEFT+RIGH", 3, nullptr, &PlotState::name_justification},
    {"logtic", "AUTO+FULL", 2, &PlotState::tick_log_mode, nullptr},
    {"titjus", "CENT+LEFT+RIGH", 3, &PlotState::title_justify, nullptr},
    {"titpos", "ABOV+BELO", 2, &PlotState::title_pos, nullptr},
    {"posbar", "FIXE+LEFT+RIGH+BOTT+TOP ", 5, &PlotState::colour_bar_pos, nullptr},
    {"jusbar", "STAR+CENT+END ", 3, &PlotState::colour_bar_justify, nullptr},
    {"expzlb", "NONE+FIRS+BOTH", 3, &PlotState::label_colour_bar_exp, nullptr},
    {"labpos", "TICK+CENT+SHIF", 3, nullptr, &PlotState::label_pos},
};

// A getter of the X, Y and Z elements of one field.
struct TripleGetter {
    const char *name;
    PerAxis field;
};

// The enumerators index kTripleGetters and must follow the order of its rows.
enum TripleGetterId { kGetlen, kGetscl, kGetscm, kGettic, kGetdig, kGetsp1, kGetsp2 };

const TripleGetter kTripleGetters[] = {
    {"getlen", &PlotState::axis_length},   {"getscl", &PlotState::axis_scale_log},
    {"getscm", &PlotState::axis_data_scaling}, {"gettic", &PlotState::tick_count},
    {"getdig", &PlotState::label_digits},  {"getsp1", &PlotState::label_distance},
    {"getsp2", &PlotState::name_distance},
};

// Writes one value either to a plot-wide field or to the axes named in selector. The selector is
// ignored for a plot-wide field; if it names no axis, nothing is stored and no message is given
// here.
void store(PlotState *s, Scalar scalar, PerAxis axes, const char *selector, int v)
{
    if (scalar != nullptr) {
        s->*scalar = v;
        return;
    }
    bool sel[3];
    gaxsop(selector, sel);
    for (int i = 0; i < 3; ++i)
        if (sel[i]) (s->*axes)[i] = v;
}

// jqqval returns 0 for an accepted value. An unchecked range skips the call altogether.
bool in_range(PlotState *s, const Range &r, int v) { return !r.checked || jqqval(s, v, r.min, r.max) == 0; }

// This form takes a state the caller has already obtained, so labdis can test its object first
// without a second chkini. A value out of range leaves the old setting in place.
void set_int(PlotState *s, IntSettingId id, int v, const char *axes = nullptr)
{
    const IntSetting &e = kIntSettings[id];
    if (in_range(s, e.range, v)) store(s, e.scalar, e.axes, axes, v);
}

// The form for the one-line routines: it gets the state through chkini under the row's name, then
// goes on as above.
void set_int(IntSettingId id, int v, const char *axes = nullptr)
{
    set_int(chkini(kIntSettings[id].name), id, v, axes);
}

void set_keyword(PlotState *s, KeywordSettingId id, const char *keyword, const char *axes = nullptr)
{
    const KeywordSetting &e = kKeywordSettings[id];
    // jqqind gives the position counted from 1, or 0 if the keyword isn't in the list. On 0 the
    // old setting stays; otherwise the stored code counts from 0.
    const int k = jqqind(s, e.list, e.count, keyword);
    if (k != 0) store(s, e.scalar, e.axes, axes, k - 1);
}

void set_keyword(KeywordSettingId id, const char *keyword, const char *axes = nullptr)
{
    set_keyword(chkini(kKeywordSettings[id].name), id, keyword, axes);
}

// Shared body of the getters with three results. If jqqlev refuses the call, the caller's
// variables keep their values; a null pointer skips that axis.
void get_triple(TripleGetterId id, int *x, int *y, int *z)
{
    const TripleGetter &g = kTripleGetters[id];
    PlotState *s = jqqlev(1, 3, g.name);
    if (s == nullptr) return;
    const int32_t *v = s->*(g.field);
    if (x) *x = v[0];
    if (y) *y = v[1];
    if (z) *z = v[2];
}

// The first three characters of an object argument, upper-cased.
struct Object {
    // Three characters and the terminator. Longer words are cut, so "bars" and "BAR" both compare
    // equal to "BAR", and a null argument becomes an empty text that matches no object.
    char text[4];
    explicit Object(const char *arg)
    {
        qqscpy(text, arg != nullptr ? arg : "", 3);
        upstr(text);
    }
    bool is(const char *three) const { return std::strcmp(text, three) == 0; }
};

// The checks of axspos and axsorg: the corner within the page.
bool on_page(PlotState *s, int nx, int ny)
{
    // The sums are made in 64 bits because an extreme argument plus the origin could overflow an
    // int. Both page edges count as inside.
    const long long x = static_cast<long long>(nx) + s->origin_x;
    const long long y = static_cast<long long>(ny) + s->origin_y;
    if (x < 0 || x > s->page_width) {
        warni1(s, Warning::BadParameter, nx);
        return false;
    }
    if (y < 0 || y > s->page_height) {
        warni1(s, Warning::BadParameter, ny);
        return false;
    }
    return true;
}

// The index is the label type code, so the order is fixed: code 1 is "FLOAT", the type
// colour_bar_extent asks for.
const char *const kLabelTypeNames[] = {"NONE", "FLOAT", "EXP",   "LOG",   "CLOG", "ELOG", "MAP",  "DMAP", "LMAP",
                                       "TIME", "HOUR",  "SECONDS", "MYLAB", "FEXP", "DATE", "MAPN", "XEXP"};

// A code outside the table gives an empty text. The caller's buffer must hold 8 characters, since
// "SECONDS" needs 7 and a terminator.
void label_type_name(int type, char *out)
{
    if (out == nullptr) return;
    const bool known = type >= 0 && type < static_cast<int>(sizeof kLabelTypeNames / sizeof kLabelTypeNames[0]);
    qqscpy(out, known ? kLabelTypeNames[type] : "", 7);
}

// The longest axis name or title line kept; longer texts are cut. kNameLen in axis_system.cpp must
// hold the same value, because sgrafp swaps whole names of this length.
constexpr int kTextMax = 132;

// labdig and digits: the decimal places of bar, contour and pie labels, or
// of the selected axes (-2: chosen automatically).
void set_digits(PlotState *s, int n, const char *object)
{
    // The number is checked before the object is looked at, so a bad one changes nothing whatever
    // the object.
    if (jqqval(s, n, -2, 100) != 0) return;
    const Object o(object);
    // Object words are tried first, and whatever matches none of them is read as axis letters. For
    // these objects -2 is stored as it is; only the axes keep a separate automatic flag.
    if (o.is("BAR")) {
        s->bar_label_digits = n;
    } else if (o.is("CON")) {
        s->contour_label_digits = n;
    } else if (o.is("PIE") || o.is("PER")) {
        s->pie_percent_digits = n;
    } else if (o.is("DAT")) {
        s->pie_data_digits = n;
    } else {
        bool sel[3];
        gaxsop(object, sel);
        for (int i = 0; i < 3; ++i) {
            if (!sel[i]) continue;
            // Automatic mode sets only the flag and leaves label_digits as it was; an explicit
            // number must clear the flag again.
            if (n == -2) {
                s->label_digits_auto[i] = 1;
            } else {
                s->label_digits[i] = n;
                s->label_digits_auto[i] = 0;
            }
        }
    }
}

} // namespace

// Turns axis letters into three flags, in either case and in any order: "xz" selects X and Z. Only
// the first three characters are read, other characters are skipped, and a null or empty text
// selects no axis.
void gaxsop(const char *axes, bool sel[3])
{
    sel[0] = sel[1] = sel[2] = false;
    for (int i = 0; axes != nullptr && i < 3 && axes[i] != '\0'; ++i) {
        const char c = axes[i];
        if (c == 'X' || c == 'x') sel[0] = true;
        if (c == 'Y' || c == 'y') sel[1] = true;
        if (c == 'Z' || c == 'z') sel[2] = true;
    }
}

extern "C" {

// ---- Placement of the next axis system ------------------------------------------------

VXL_API void axslen(int nx, int ny)
{
    PlotState *s = jqqlev(1, 1, "axslen");
    // The pair 2, 1 is a pure lower bound of 2: a length of 1 would make the factor (length - 1) /
    // range in scale_axis zero. Both lengths are stored or neither.
    if (s == nullptr || jqqval(s, nx, 2, 1) != 0 || jqqval(s, ny, 2, 1) != 0) return;
    s->axis_length[0] = nx;
    s->axis_length[1] = ny;
}

VXL_API void axspos(int nx, int ny)
{
    // on_page sees the caller's own y; jqqyvl converts it only when it is stored. getpos passes
    // the stored value through jqqyvl again on the way out.
    PlotState *s = jqqlev(1, 1, "axspos");
    if (s == nullptr || !on_page(s, nx, ny)) return;
    s->axis_pos[0] = nx;
    s->axis_pos[1] = jqqyvl(s, ny);
    s->axis_placed_by_origin = 0;
}

VXL_API void axsorg(int nx, int ny)
{
    PlotState *s = jqqlev(1, 1, "axsorg");
    if (s == nullptr || !on_page(s, nx, ny)) return;
    s->axis_origin[0] = nx;
    s->axis_origin[1] = jqqyvl(s, ny);
    // For a crossed system this flag makes graf work out the corner from axis_origin; axspos
    // clears it, and graf then derives the origin from the corner instead.
    s->axis_placed_by_origin = 1;
}

VXL_API void axstyp(const char *mode)
{
    PlotState *s = jqqlev(1, 1, "axstyp");
    if (s == nullptr) return;
    // One keyword list serves two independent fields. RECT and CROS set axis_crossed to 0 or 1,
    // IMPE and ADMI set axis_smith_admittance to 0 or 1, and each pair leaves the other field
    // alone.
    const int k = jqqind(s, "RECT+CROS+IMPE+ADMI", 4, mode);
    if (k == 1 || k == 2) s->axis_crossed = k - 1;
    if (k == 3 || k == 4) s->axis_smith_admittance = k - 3;
}

// ---- Rows of the tables ------------------------------------------------------------------

VXL_API void axsscl(const char *mode, const char *axes) { set_keyword(kAxsscl, mode, axes); }
VXL_API void axends(const char *mode, const char *axes) { set_keyword(kAxends, mode, axes); }
VXL_API void ticpos(const char *mode, const char *axes) { set_keyword(kTicpos, mode, axes); }
VXL_API void ticmod(const char *mode, const char *axes) { set_keyword(kTicmod, mode, axes); }
VXL_API void labjus(const char *mode, const char *axes) { set_keyword(kLabjus, mode, axes); }
VXL_API void namjus(const char *mode, const char *axes) { set_keyword(kNamjus, mode, axes); }
VXL_API void logtic(const char *mode) { set_keyword(kLogtic, mode); }
VXL_API void titjus(const char *mode) { set_keyword(kTitjus, mode); }
VXL_API void titpos(const char *mode) { set_keyword(kTitpos, mode); }
VXL_API void posbar(const char *pos) { set_keyword(kPosbar, pos); }
VXL_API void jusbar(const char *just) { set_keyword(kJusbar, just); }
VXL_API void expzlb(const char *opt) { set_keyword(kExpzlb, opt); }

VXL_API void ticks(int n, const char *axes) { set_int(kTicks, n, axes); }
VXL_API void namdis(int n, const char *axes) { set_int(kNamdis, n, axes); }
VXL_API void frame(int n) { set_int(kFrame, n); }
VXL_API void frmclr(int colour) { set_int(kFrmclr, colour); }
VXL_API void frmbar(int n) { set_int(kFrmbar, n); }
VXL_API void hname(int n) { set_int(kHname, n); }
VXL_API void htitle(int n) { set_int(kHtitle, n); }
VXL_API void vkytit(int n) { set_int(kVkytit, n); }
VXL_API void spcbar(int space) { set_int(kSpcbar, space); }

VXL_API void rgtlab(void) { chkini("rgtlab")->label_right_justified = 1; }
VXL_API void timopt(void) { chkini("timopt")->label_time_option = 1; }
VXL_API void rvynam(void) { chkini("rvynam")->name_y_rotated = 1; }
// Stores the same code as titjus with "LEFT", so the later of the two calls wins.
VXL_API void lfttit(void) { chkini("lfttit")->title_justify = 1; }
// With this flag cleared, newori reserves no margin for the colour bar.
VXL_API void nobar(void) { chkini("nobar")->axis_colour_bar_on = 0; }

// ---- Setters with rules of their own ---------------------------------------------------------

VXL_API void axclrs(int colour, const char *part, const char *axes)
{
    PlotState *s = chkini("axclrs");
    const int k = jqqind(s, "LINE+TICK+LABE+NAME+ALL ", 5, part);
    // Both arguments are checked before returning, so that a call with two mistakes has both
    // reported.
    const int bad_colour = jqqval(s, colour, -1, -2);
    if (k == 0 || bad_colour != 0) return;
    bool sel[3];
    gaxsop(axes, sel);
    for (int i = 0; i < 3; ++i) {
        if (!sel[i]) continue;
        // The columns of axis_part_colour follow the keyword list: line, ticks, labels, name. TICK
        // gives k = 2 and sets column 1; ALL gives k = 5 and sets all four.
        for (int p = 0; p < 4; ++p)
            if (k == 5 || k == p + 1) s->axis_part_colour[i][p] = colour;
    }
}

VXL_API void ticlen(int nmaj, int nmin)
{
    PlotState *s = chkini("ticlen");
    // Both lengths are tested before either is stored, so one bad value leaves the pair unchanged.
    const int bad_major = jqqval(s, nmaj, 1, 10000);
    const int bad_minor = jqqval(s, nmin, 1, 10000);
    if (bad_major != 0 || bad_minor != 0) return;
    s->tick_len_major = nmaj;
    s->tick_len_minor = nmin;
}

// labdig and digits do the same work and differ only in the name given to chkini.
VXL_API void labdig(int n, const char *object) { set_digits(chkini("labdig"), n, object); }
VXL_API void digits(int n, const char *object) { set_digits(chkini("digits"), n, object); }

VXL_API void labdis(int n, const char *object)
{
    PlotState *s = chkini("labdis");
    // Contour labels need a distance from 1 to 10000, while the axis row has no range and takes
    // zero or negative distances too.
    if (Object(object).is("CON")) {
        if (jqqval(s, n, 1, 10000) == 0) s->contour_label_distance = n;
        return;
    }
    set_int(s, kLabdisAxes, n, object);
}

VXL_API void labpos(const char *mode, const char *object)
{
    PlotState *s = chkini("labpos");
    const Object o(object);
    if (o.is("BAR")) {
        // The codes follow the keyword list, with position k using element k - 1: OUTS is third
        // and gives 12. LEFT and ABOV share 21, RIGH and BELO share 23, so the two words of a pair
        // can't be told apart afterwards.
        static const int kBarCodes[] = {0, 22, 12, 21, 21, 23, 23, 32};
        const int k = jqqind(s, "AUTO+INSI+OUTS+LEFT+ABOV+RIGH+BELO+CENT", 8, mode);
        if (k != 0) s->bar_label_pos = kBarCodes[k - 1];
    } else if (o.is("PIE")) {
        const int k = jqqind(s, "INTE+EXTE+ALIG", 3, mode);
        if (k != 0) s->pie_label_pos = k - 1;
    } else {
        // The uncut object text goes on as the axis selector; the state already obtained is
        // reused.
        set_keyword(s, kLabposAxes, mode, object);
    }
}

VXL_API void labtyp(const char *mode, const char *object)
{
    PlotState *s = chkini("labtyp");
    const Object o(object);
    if (o.is("PIE")) {
        const int k = jqqind(s, "CENT+LEFT+RIGH+TYPS+OUTW+INWA", 6, mode);
        if (k != 0) s->pie_label_align = k - 1;
        return;
    }
    if (o.is("POL")) {
        // HORI is the only word accepted here. The flag is cleared again by setting the
        // orientation of the Y axis further down.
        if (jqqind(s, "HORI", 1, mode) != 0) s->label_polar_horizontal = 1;
        return;
    }
    // Contour labels and axes share this list: HORI stores 0 and VERT stores 1.
    const int k = jqqind(s, "HORI+VERT", 2, mode);
    if (k == 0) return;
    if (o.is("CON")) {
        s->contour_label_orient = k - 1;
        return;
    }
    bool sel[3];
    gaxsop(object, sel);
    for (int i = 0; i < 3; ++i)
        if (sel[i]) s->label_orientation[i] = k - 1;
    if (sel[1]) s->label_polar_horizontal = 0;
}

VXL_API void labclr(int colour, const char *object)
{
    PlotState *s = chkini("labclr");
    if (jqqval(s, colour, -1, -2) != 0) return;
    const Object o(object);
    if (o.is("BAR")) s->bar_label_colour = colour;
    else if (o.is("PIE")) s->pie_label_colour = colour;
    else if (o.is("CON")) s->contour_label_colour = colour;
    else warnc1(s, Warning::BadParameter, object != nullptr ? object : "");
}

VXL_API void neglog(double e)
{
    PlotState *s = chkini("neglog");
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(e > 0)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    // The logarithm is stored, not the value itself: 0.01 is kept as -2.
    s->axis_log_replace_value = std::log10(e);
    s->axis_log_replace_on = 1;
}

VXL_API void name(const char *text, const char *axes)
{
    PlotState *s = chkini("name");
    bool sel[3];
    gaxsop(axes, sel);
    // A null text clears the name, as an empty one does.
    for (int i = 0; i < 3; ++i)
        if (sel[i]) qqscpy(s->name_axis_text[i], text != nullptr ? text : "", kTextMax);
}

VXL_API void titlin(const char *text, int n)
{
    PlotState *s = chkini("titlin");
    // The sign of n only asks for underlining, so -2 sets the second line and underlines it. The
    // absolute value is taken in 64 bits because that of the smallest int doesn't fit an int; for
    // the same reason the number in the warning is capped.
    const long long line = std::llabs(static_cast<long long>(n));
    if (line < 1 || line > 4) {
        warni1(s, Warning::BadParameter, line > 2147483647LL ? 2147483647 : static_cast<int>(line));
        return;
    }
    qqscpy(s->title_text[line - 1], text != nullptr ? text : "", kTextMax);
    // The flag is the character '1' or '0', not the number.
    s->title_underline[line - 1] = n < 0 ? '1' : '0';
}

// ---- Getters ----------------------------------------------------------------------------------

VXL_API void getlen(int *nx, int *ny, int *nz) { get_triple(kGetlen, nx, ny, nz); }
VXL_API void getscl(int *ix, int *iy, int *iz) { get_triple(kGetscl, ix, iy, iz); }
VXL_API void getscm(int *ix, int *iy, int *iz) { get_triple(kGetscm, ix, iy, iz); }
VXL_API void gettic(int *nx, int *ny, int *nz) { get_triple(kGettic, nx, ny, nz); }
VXL_API void getdig(int *nx, int *ny, int *nz) { get_triple(kGetdig, nx, ny, nz); }
VXL_API void getsp1(int *nx, int *ny, int *nz) { get_triple(kGetsp1, nx, ny, nz); }
VXL_API void getsp2(int *nx, int *ny, int *nz) { get_triple(kGetsp2, nx, ny, nz); }

VXL_API void getpos(int *nx, int *ny)
{
    PlotState *s = jqqlev(1, 3, "getpos");
    if (s == nullptr) return;
    if (nx) *nx = s->axis_pos[0];
    if (ny) *ny = jqqyvl(s, s->axis_pos[1]);
}

VXL_API void gettcl(int *nmaj, int *nmin)
{
    PlotState *s = jqqlev(1, 3, "gettcl");
    if (s == nullptr) return;
    if (nmaj) *nmaj = s->tick_len_major;
    if (nmin) *nmin = s->tick_len_minor;
}

VXL_API int gethnm(void)
{
    PlotState *s = jqqlev(1, 3, "gethnm");
    // A refused call gives 0, which hname never stores because its range starts at 1.
    return s == nullptr ? 0 : s->name_height;
}

VXL_API void getvk(int *nytit, int *nxbar, int *nybar)
{
    PlotState *s = jqqlev(1, 3, "getvk");
    if (s == nullptr) return;
    if (nytit) *nytit = s->title_shift_y;
    if (nxbar) *nxbar = s->colour_bar_shift[0];
    if (nybar) *nybar = s->colour_bar_shift[1];
}

VXL_API void getlab(char *cx, char *cy, char *cz)
{
    PlotState *s = jqqlev(1, 3, "getlab");
    if (s == nullptr) return;
    // Each output buffer must hold at least 8 characters; a null pointer is skipped by
    // label_type_name.
    label_type_name(s->label_type[0], cx);
    label_type_name(s->label_type[1], cy);
    label_type_name(s->label_type[2], cz);
}

} // extern "C"
