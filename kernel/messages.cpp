// Level guards, validation, the warning table and message routing.
#include "kernel/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "include/vexlar.h"
#include "kernel/files.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/threads.h"
#include "kernel/user_code.h"
#include "platform/new_files.h"
#include "platform/paths.h"

namespace {

// The fixed warning table: each text beside its name.
struct WarningText {
    // The name is read only by the compile-time check below; at run time a text is found by its
    // position alone, so the order of the entries matters.
    Warning name;
    const char *text;
};

constexpr WarningText kWarningTexts[] = {
    {Warning::NegativeParameter, "Negative parameter"},
    {Warning::BadParameter, "Incorrect parameter"},
    {Warning::BadLevel, "Incorrect level"},
    {Warning::XOutOfPage, "X coordinate out of page"},
    {Warning::YOutOfPage, "Y coordinate out of page"},
    {Warning::SameTickNumber, "Same tick number as in a call before"},
    {Warning::FirstRadiusGreater, "First radius greater than second radius"},
    {Warning::StartAngleNotBelowEnd, "Start angle greater/equal end angle"},
    {Warning::ZeroStep, "Step equal zero"},
    {Warning::EqualScalingEnds, "Begin and end of scaling are equal"},
    {Warning::AxisTooShort, "Axis length < 2"},
    {Warning::StartLabelOutOfScaling, "Startlabel out of scaling"},
    {Warning::LinearScalingNeeded, "Linear scaling must be used"},
    {Warning::LinearInterpolationNeeded, "Linear interpolation must be used"},
    {Warning::NoLegini, "No call to legini before"},
    {Warning::LegendLineTooLong, "Too long string for legend line"},
    {Warning::LegendBufferFull, "Not enough store for the legend buffer"},
    {Warning::BadEuShiftCharacter, "Incorrect character after the eushft operator"},
    {Warning::BaseAlphabetUnusable, "The basealphabet cannot be used"},
    {Warning::NoMetafile, "No metafile"},
    {Warning::OnlyAfterVxlfin, "The routine must be called after vxlfin"},
    {Warning::MetafileDeleted, "The metafile is deleted before"},
    {Warning::LogMinimumNotPositive, "Non positive minimum for log scaling (set to 0.1)"},
    {Warning::LogMaximumNotPositive, "Non positive maximum for log scaling (set to 1.0)"},
    {Warning::MinimumEqualsMaximum, "Minimum equal maximum (added -1 and +1)"},
    {Warning::TooManyIntersections, "Too many intersections"},
    {Warning::LogValuesNotPositive, "Non positive values for log scaling"},
    {Warning::BarsUnequalTicks, "Number of bars unequal number of main ticks"},
    {Warning::ZeroDataSum, "Sum of data is zero"},
    {Warning::BadPointCount, "Incorrect number of points"},
    {Warning::BadSplinePointCount, "Incorrect number of points for spline interpolation"},
    {Warning::SplineXNotIncreasing, "No increasing x coordinates for spline interpolation"},
    {Warning::BadViewpoint, "Incorrect viewpoint"},
    {Warning::NoGrfini, "No call to grfini before"},
    {Warning::Graf3dConfusion, "Confusion of graf3d and graf3"},
    {Warning::FileError, "File error"},
    {Warning::BadFilename, "Incorrect filename"},
    {Warning::SingularMatrix, "Singular matrix"},
    {Warning::CgmTooManyPages, "Too many pages for CGM file (max. length 327 cm)"},
    {Warning::IncompatibleFormat, "File format and output device are incompatible"},
    {Warning::BadHpglDevice, "Incorrect device for HPGL file"},
    {Warning::MoreLegendLinesThanCurves, "More legend lines than calls to curve"},
    {Warning::InstructionBadParameter, "Instruction code: incorrect parameter"},
    {Warning::InstructionBadTab, "Instruction code: incorrect tabulator index"},
    {Warning::InstructionNoInteger, "Instruction code: no integer value"},
    {Warning::InstructionUnknown, "Instruction code: unknown command"},
    {Warning::BlankingOverflow, "Blanking buffer overflow"},
    {Warning::NoPsfont, "No call to psfont"},
    {Warning::NotPostScript, "Fileformat is not PostScript"},
    {Warning::BadStepSign, "Incorrect sign for step"},
    {Warning::NonPositiveParameter, "Non positive parameter"},
    {Warning::HiddenlineOverflow, "Hiddenline overflow"},
    {Warning::NoMemory, "Not enough memory"},
    {Warning::NoImgfin, "No call to imgfin"},
    {Warning::NoImgini, "No call to imgini"},
    {Warning::BadFileFormat, "Incorrect file format"},
    {Warning::SameControlCharacters, "Control characters must be different"},
    {Warning::OutOfScreen, "Array is out of screen"},
};

// A fixed warning added after OutOfScreen needs its name put here as well. Otherwise the table has
// 59 entries against a count of 58 and the build stops.
constexpr int kTableWarnings = static_cast<int>(Warning::OutOfScreen);

// Entry i of the table holds warning i + 1, and the table ends with the last
// name of the table.
constexpr bool table_follows_names()
{
    if (static_cast<int>(std::size(kWarningTexts)) != kTableWarnings) return false;
    for (int i = 0; i < kTableWarnings; ++i)
        if (static_cast<int>(kWarningTexts[i].name) != i + 1) return false;
    return true;
}
static_assert(table_follows_names(), "the warning table and the Warning names disagree");

// Message lines are built in a buffer of this many characters and cut there.
constexpr int kLineMax = 132;

// Append text to a line under construction, cutting at the line limit.
void add(char *line, const char *text) { qqscat(line, text, kLineMax); }

void add_int(char *line, int v)
{
    // The longest int text, "-2147483648", takes 11 characters and the NUL, so 16 bytes are
    // enough.
    char num[16];
    std::snprintf(num, sizeof num, "%d", v);
    add(line, num);
}

// line must have kLineMax + 2 bytes: a text cut at 132 characters gets its newline at index 132
// and the NUL at 133.
void emit(PlotState *s, char *line)
{
    // This comes before the print because it may open the error file and change the stream that
    // qqprint writes to.
    qqerrfil(s);
    std::size_t n = std::strlen(line);
    line[n] = '\n';
    line[n + 1] = '\0';
    qqprint(s, line);
}

// " <<<< Warning n: text in name!" into line (kLineMax + 2 bytes).
void warning_head(PlotState *s, char *line, int n, const char *text)
{
    line[0] = '\0';
    add(line, " <<<< Warning ");
    add_int(line, n);
    add(line, ": ");
    add(line, text);
    add(line, " in ");
    add(line, s->msg_routine_name);
    add(line, "!");
}

// A warning n is given: counted, and kept as the last, whether shown or not.
void count_warning(PlotState *s, int n)
{
    s->msg_warning_count += 1;
    s->msg_last_warning = n;
}

// Two switches must both be on: unit with a null stream clears the first, errmod the second.
// Messages with a negative number test only the first.
bool warnings_shown(const PlotState *s) { return s->msg_output_on != 0 && s->msg_warnings_on != 0; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool leap_year(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

} // namespace

PlotState *jqqlev(int min, int max, const char *name)
{
    int status = 0;
    PlotState *s = qqsglb(0, &status);
    if (s == nullptr) return nullptr;
    // The setup for a first use runs before the name is stored and the level is read, so both work
    // on a prepared record.
    if (status == 0) vx_state_first_use(s);
    // The name is stored before the level test, so that a refusal already names the routine being
    // entered and not the one called before it.
    qqscpy(s->msg_routine_name, name ? name : "", 8);
    if (s->plot_level >= min && s->plot_level <= max) return s;
    // A level error before any plot is always shown, even after unit(0).
    if (s->plot_level == 0) s->msg_output_on = 6;
    warni1(s, Warning::BadLevel, s->plot_level);
    return nullptr;
}

PlotState *chkini(const char *name)
{
    PlotState *s = qqgglb();
    if (s == nullptr) {
        // jqqlev is called here for its side effects: it obtains the record and gives the level
        // warning. Its result is not used, since null may just mean a refused level; the record is
        // fetched again instead.
        jqqlev(1, 3, name);
        return qqgglb();
    }
    qqscpy(s->msg_routine_name, name ? name : "", 8);
    // Unlike jqqlev, this branch does not turn output back on, so after unit with a null stream
    // the warning is counted but not printed.
    if (s->plot_level < 1 || s->plot_level > 3) warni1(s, Warning::BadLevel, s->plot_level);
    return s;
}

// s must not be null and must outlive this object, because the destructor writes through the
// stored pointer.
RoutineNameKept::RoutineNameKept(PlotState *s) : s_(s)
{
    // Both copies move the whole array, so the private buffer has to change its size together with
    // the field of the record.
    static_assert(sizeof name_ == sizeof s->msg_routine_name);
    std::memcpy(name_, s->msg_routine_name, sizeof name_);
}

// The name comes back on every way out of the scope, early returns included. Nested objects are
// destroyed in reverse order, so the outermost name is the one that remains.
RoutineNameKept::~RoutineNameKept() { std::memcpy(s_->msg_routine_name, name_, sizeof name_); }

int jqqval(PlotState *s, int v, int min, int max)
{
    // An upper limit below the lower one means no upper limit: with min 1 and max 0 the value 5
    // passes and 0 is refused.
    if (v >= min && (v <= max || max < min)) return 0;
    warni1(s, Warning::BadParameter, v);
    return 1;
}

int jqqind(PlotState *s, const char *list, int n, const char *keyword)
{
    // The key starts as four blanks, so "on" becomes "ON  " and matches a padded entry. Characters
    // after the fourth are ignored, and a null keyword stays blank.
    char key[5] = {' ', ' ', ' ', ' ', '\0'};
    if (keyword != nullptr)
        for (int i = 0; i < 4 && keyword[i] != '\0'; ++i) key[i] = upper(keyword[i]);
    const std::size_t len = list ? std::strlen(list) : 0;
    for (int i = 0; i < n; ++i) {
        // Entries are five characters apart, four of text and the "+". In "CONS+FILE+APPE" the
        // keyword "file" matches at offset 5, where i is 1, and the result is 2.
        const std::size_t at = static_cast<std::size_t>(5 * i);
        // An n larger than the number of entries ends the search here instead of reading behind
        // the list.
        if (at >= len) break;
        bool same = true;
        for (int j = 0; j < 4; ++j) {
            // Characters behind the end of the list count as blanks, so the last entry may be
            // written without its padding.
            const char c = at + j < len ? upper(list[at + j]) : ' ';
            if (c != key[j]) {
                same = false;
                break;
            }
        }
        if (same) return i + 1;
    }
    warnc1(s, Warning::BadParameter, keyword ? keyword : "");
    return 0;
}

int jqqdat(PlotState *s, int day, int month, int year)
{
    if (day < 1 || day > 31) return warni1(s, Warning::BadParameter, day), 1;
    if (month < 1 || month > 12) return warni1(s, Warning::BadParameter, month), 1;
    if (year < 1000) return warni1(s, Warning::BadParameter, year), 1;
    // This test comes last because it needs a checked month and year. 29 February passes for 2000,
    // which divides by 400, but not for 1900, which divides by 100 and not by 400.
    if (month == 2 && day > (leap_year(year) ? 29 : 28)) return warni1(s, Warning::BadParameter, day), 1;
    return 0;
}

// For 101 and up the pointer leads into the record, so the next qqserr changes the text behind it.
// Use it before another message is prepared.
const char *errmes(PlotState *s, int n)
{
    if (n >= 1 && n <= kTableWarnings) return kWarningTexts[n - 1].text;
    if (n >= 101) return s->msg_custom_text;
    return " ";
}

// Call this before a warning numbered 101 or more is raised through warnin, warni1, warnc1 or
// vx_file_warning, as they fetch the text through errmes. A null text clears it.
void qqserr(PlotState *s, const char *text) { qqscpy(s->msg_custom_text, text ? text : "", 80); }

void warnin(PlotState *s, int n) { qqerror(s, n, errmes(s, n)); }

void qqerror(PlotState *s, int n, const char *text)
{
    char line[kLineMax + 2];
    // Zero goes the numbered way and is counted; only negative numbers take the branch without a
    // number.
    if (n >= 0) {
        count_warning(s, n);
        if (!warnings_shown(s)) return;
        warning_head(s, line, n, text);
    } else {
        if (s->msg_output_on == 0) return;
        line[0] = '\0';
        add(line, " <<<< ");
        add(line, text);
        add(line, " in ");
        add(line, s->msg_routine_name);
        add(line, "!");
    }
    emit(s, line);
}

// With warning 3, value 0 and the routine name "curve" the line reads " <<<< Warning 3: Incorrect
// level in curve!   ( 0)". Counting comes before the test for output, so silenced warnings still
// reach the counter.
void warni1(PlotState *s, int n, int v)
{
    count_warning(s, n);
    if (!warnings_shown(s)) return;
    char line[kLineMax + 2];
    warning_head(s, line, n, errmes(s, n));
    add(line, "   ( ");
    add_int(line, v);
    add(line, ")");
    emit(s, line);
}

void vx_detailed_warning(PlotState *s, int n, const char *text, const char *detail)
{
    count_warning(s, n);
    if (!warnings_shown(s)) return;
    char line[kLineMax + 2];
    warning_head(s, line, n, text);
    emit(s, line);
    // The detail is not cut: a file's whole name or a reason that names
    // one, under the warning that callers look for.
    std::string more = "      ";
    more += detail != nullptr ? detail : "";
    more += '\n';
    // emit has already tried to open the error file, so this call normally returns at its first
    // test and the detail follows its warning on the same stream.
    qqerrfil(s);
    qqprint(s, more.c_str());
}

void vx_file_warning(PlotState *s, int n, const char *name, int error, const char *reason)
{
    std::string detail = name != nullptr ? name : "";
    // A positive error number takes precedence over reason. When neither gives a text, the detail
    // is the bare name without a colon.
    const std::string why = error > 0 ? vx_error_text(error) : (reason != nullptr ? reason : "");
    if (!why.empty()) detail += ": " + why;
    vx_detailed_warning(s, n, errmes(s, n), detail.c_str());
}

bool vx_option_key(PlotState *s, const char *keyword, const char *want)
{
    char key[5] = {};
    qqscpy(key, keyword != nullptr ? keyword : "", 4);
    upstr(key);
    // The key is not padded with blanks as in jqqind, so a keyword of fewer than four characters
    // cannot equal a four-character want. want itself must be in upper case.
    if (std::strcmp(key, want) == 0) return true;
    warnc1(s, Warning::BadParameter, keyword != nullptr ? keyword : "");
    return false;
}

void warnc1(PlotState *s, int n, const char *v)
{
    count_warning(s, n);
    if (!warnings_shown(s)) return;
    char line[kLineMax + 2];
    warning_head(s, line, n, errmes(s, n));
    add(line, "   (");
    // A long value uses up what is left of the 132 characters, and the closing bracket is then cut
    // off with the rest.
    add(line, v ? v : "");
    add(line, ")");
    emit(s, line);
}

// This does not open the error file. Callers whose text belongs there call qqerrfil first, as emit
// does.
void qqprint(PlotState *s, const char *text)
{
    vx_print_message(s, s->msg_output_stream ? s->msg_output_stream : stdout, text);
}

void vx_print_message(PlotState *s, FILE *out, const char *text)
{
    // Cleared first so that an error left over from earlier work is not reported as the reason for
    // this failure.
    errno = 0;
    std::fputs(text, out);
    // A buffered write may fail only when it is flushed, so success is judged after the flush and
    // the result of fputs is not needed.
    const bool failed = std::fflush(out) != 0 || std::ferror(out) != 0;
    // A failure on a stream other than the open error file is dropped without a second attempt.
    if (!failed || out != s->msg_error_file) return;
    // The library may fail without setting errno; EIO then stands in, so the stored error is never
    // 0 and the note below is written only once.
    const int error = errno != 0 ? errno : EIO;
    // Each message is tried anew: the disk may have room again.
    std::clearerr(out);
    // Said once for the file, before the first message it cannot take.
    if (s->msg_file_write_error == 0) {
        s->msg_file_write_error = error;
        const std::string note = std::string(" <<<< The error file cannot take messages in ") + s->msg_routine_name +
                                 "!\n      " + s->msg_file_name + ": " + vx_error_text(error) + "\n";
        std::fputs(note.c_str(), stderr);
    }
    std::fputs(text, stderr);
    std::fflush(stderr);
}

void qqerrfil(PlotState *s)
{
    // Nothing is done in console mode unless winini was called, nor when the file is open or was
    // refused before. The last test also stops a repeated attempt when a warning is raised during
    // the opening itself.
    if (!(s->msg_windows_app == 1 || s->msg_file_mode != 0) || s->msg_file_open != 0 || s->msg_file_refused != 0)
        return;
    // Each new error file is named from the name given, not from the
    // version the last one took.
    qqscpy(s->msg_file_name, s->msg_file_name_set != 0 ? s->msg_file_given_name : "vexlar.err", 256);
    // Refused until it opens: the warning that says why goes to the
    // console, and so do the messages after it, for the rest of the plot.
    s->msg_file_refused = 1;
    // Mode 2 is the APPE keyword of errdev, the third entry of its list less one.
    FILE *f = vx_open_error_file(s, s->msg_file_name, s->msg_file_mode == 2);
    if (f == nullptr) return;
    s->msg_file_refused = 0;
    s->msg_error_file = f;
    // The file takes over from a stream set by unit. msg_error_file holds it too, so that
    // vx_print_message can tell when a failed write was meant for this file.
    s->msg_output_stream = f;
    // A new error file starts with no write error, so its own first failure is announced again.
    s->msg_file_write_error = 0;
    s->msg_file_open = 1;
}

extern "C" {

VXL_API void errdev(const char *keyword)
{
    PlotState *s = jqqlev(0, 0, "errdev");
    if (s == nullptr) return;
    // The order of this list fixes the stored modes: CONS is 0, FILE 1 and APPE 2. An unknown
    // keyword leaves the mode as it was.
    const int i = jqqind(s, "CONS+FILE+APPE", 3, keyword);
    if (i > 0) s->msg_file_mode = static_cast<uint8_t>(i - 1);
}

VXL_API void errfil(const char *name)
{
    PlotState *s = jqqlev(0, 0, "errfil");
    if (s == nullptr) return;
    qqscpy(s->msg_file_name, name ? name : "", 256);
    // Copied from the field just filled, so both names are cut alike. This one stays as given when
    // the opening changes the other.
    qqscpy(s->msg_file_given_name, s->msg_file_name, 256);
    s->msg_file_name_set = 1;
}

VXL_API void errmod(const char *key, const char *value)
{
    PlotState *s = chkini("errmod");
    const int k = jqqind(s, "WARN+CHEC+PROT+ALL ", 4, key);
    // FILE is accepted for PROT only; with ALL it is refused. The value is checked even after a
    // bad key, so two wrong arguments give two warnings.
    const int v = (k == 3) ? jqqind(s, "OFF +ON  +FILE", 3, value) : jqqind(s, "OFF +ON  ", 2, value);
    if (k == 0 || v == 0) return;
    const uint8_t on = static_cast<uint8_t>(v - 1);
    switch (k) {
    case 1: s->msg_warnings_on = on; break;
    case 2: s->curve_check_points = on; break;
    case 3: s->msg_protocol_mode = on; break;
    // Only ALL arrives here, because a key that was not found has already returned.
    default:
        s->msg_warnings_on = on;
        s->curve_check_points = on;
        s->msg_protocol_mode = on;
        break;
    }
}

VXL_API void unit(FILE *stream)
{
    PlotState *s = chkini("unit");
    if (stream == nullptr) {
        // Messages are silenced but warnings are still counted. The stream set earlier is left in
        // place.
        s->msg_output_on = 0;
        return;
    }
    // The pointer is kept, not the stream itself, so the caller must leave the stream open while
    // messages can still go to it.
    s->msg_output_on = 1;
    // Standard output is the default route (a null stream).
    s->msg_output_stream = (stream == stdout) ? nullptr : stream;
}

VXL_API int getlev(void)
{
    PlotState *s = jqqlev(0, 3, "getlev");
    // A result of 0 can also mean that no record was obtained or that the level was refused.
    return s ? s->plot_level : 0;
}

VXL_API void winini(void)
{
    PlotState *s = jqqlev(0, 0, "winini");
    // From now on qqerrfil sends messages to the error file even when errdev chose the console.
    if (s != nullptr) s->msg_windows_app = 1;
}

} // extern "C"

bool vx_refused_in_user_code(PlotState *s, const char *routine, bool frees_record)
{
    if (s == nullptr) return false;
    // User code blocks the routine in every case, a widget callback only when the routine frees
    // the record. With depths 0 and 1 the call passes if frees_record is false and is refused if
    // it is true.
    if (s->user_code_depth <= 0 && (!frees_record || s->widget_callback_depth <= 0)) return false;
    // The name is set by hand so that the message names the refused routine and not the one whose
    // guard ran last.
    qqscpy(s->msg_routine_name, routine, 8);
    qqerror(s, Warning::CallbackRunning, "Not allowed while a callback runs");
    return true;
}
