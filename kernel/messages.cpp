// Level guards, validation, the warning table and message routing.
#include "kernel/messages.h"

#include <cstdio>
#include <cstring>

#include "include/vexlar.h"
#include "kernel/files.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/threads.h"
#include "kernel/user_code.h"
#include "platform/paths.h"

namespace {

const char *const kWarningTexts[58] = {
    "Negative parameter",
    "Incorrect parameter",
    "Incorrect level",
    "X coordinate out of page",
    "Y coordinate out of page",
    "Same tick number as in a call before",
    "First radius greater than second radius",
    "Start angle greater/equal end angle",
    "Step equal zero",
    "Begin and end of scaling are equal",
    "Axis length < 2",
    "Startlabel out of scaling",
    "Linear scaling must be used",
    "Linear interpolation must be used",
    "No call to legini before",
    "Too long string for legend line",
    "Not enough store for the legend buffer",
    "Incorrect character after the eushft operator",
    "The basealphabet cannot be used",
    "No metafile",
    "The routine must be called after vxlfin",
    "The metafile is deleted before",
    "Non positive minimum for log scaling (set to 0.1)",
    "Non positive maximum for log scaling (set to 1.0)",
    "Minimum equal maximum (added -1 and +1)",
    "Too many intersections",
    "Non positive values for log scaling",
    "Number of bars unequal number of main ticks",
    "Sum of data is zero",
    "Incorrect number of points",
    "Incorrect number of points for spline interpolation",
    "No increasing x coordinates for spline interpolation",
    "Incorrect viewpoint",
    "No call to grfini before",
    "Confusion of graf3d and graf3",
    "File error",
    "Incorrect filename",
    "Singular matrix",
    "Too many pages for CGM file (max. length 327 cm)",
    "File format and output device are incompatible",
    "Incorrect device for HPGL file",
    "More legend lines than calls to curve",
    "Instruction code: incorrect parameter",
    "Instruction code: incorrect tabulator index",
    "Instruction code: no integer value",
    "Instruction code: unknown command",
    "Blanking buffer overflow",
    "No call to psfont",
    "Fileformat is not PostScript",
    "Incorrect sign for step",
    "Non positive parameter",
    "Hiddenline overflow",
    "Not enough memory",
    "No call to imgfin",
    "No call to imgini",
    "Incorrect file format",
    "Control characters must be different",
    "Array is out of screen",
};

// Message lines are built in a buffer of this many characters and cut there.
constexpr int kLineMax = 132;

// Append text to a line under construction, cutting at the line limit.
void add(char *line, const char *text) { qqscat(line, text, kLineMax); }

void add_int(char *line, int v)
{
    char num[16];
    std::snprintf(num, sizeof num, "%d", v);
    add(line, num);
}

void emit(PlotState *s, char *line)
{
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

bool warnings_shown(const PlotState *s) { return s->msg_output_on != 0 && s->msg_warnings_on != 0; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool leap_year(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

} // namespace

PlotState *jqqlev(int min, int max, const char *name)
{
    int status = 0;
    PlotState *s = qqsglb(0, &status);
    if (s == nullptr) return nullptr;
    if (status == 0) vx_state_first_use(s);
    qqscpy(s->msg_routine_name, name ? name : "", 8);
    if (s->plot_level >= min && s->plot_level <= max) return s;
    // A level error before any plot is always shown, even after unit(0).
    if (s->plot_level == 0) s->msg_output_on = 6;
    warni1(s, 3, s->plot_level);
    return nullptr;
}

PlotState *chkini(const char *name)
{
    PlotState *s = qqgglb();
    if (s == nullptr) {
        jqqlev(1, 3, name);
        return qqgglb();
    }
    qqscpy(s->msg_routine_name, name ? name : "", 8);
    if (s->plot_level < 1 || s->plot_level > 3) warni1(s, 3, s->plot_level);
    return s;
}

int jqqval(PlotState *s, int v, int min, int max)
{
    if (v >= min && (v <= max || max < min)) return 0;
    warni1(s, 2, v);
    return 1;
}

int jqqind(PlotState *s, const char *list, int n, const char *keyword)
{
    char key[5] = {' ', ' ', ' ', ' ', '\0'};
    if (keyword != nullptr)
        for (int i = 0; i < 4 && keyword[i] != '\0'; ++i) key[i] = upper(keyword[i]);
    const std::size_t len = list ? std::strlen(list) : 0;
    for (int i = 0; i < n; ++i) {
        const std::size_t at = static_cast<std::size_t>(5 * i);
        if (at >= len) break;
        bool same = true;
        for (int j = 0; j < 4; ++j) {
            const char c = at + j < len ? upper(list[at + j]) : ' ';
            if (c != key[j]) {
                same = false;
                break;
            }
        }
        if (same) return i + 1;
    }
    warnc1(s, 2, keyword ? keyword : "");
    return 0;
}

int jqqdat(PlotState *s, int day, int month, int year)
{
    if (day < 1 || day > 31) return warni1(s, 2, day), 1;
    if (month < 1 || month > 12) return warni1(s, 2, month), 1;
    if (year < 1000) return warni1(s, 2, year), 1;
    if (month == 2 && day > (leap_year(year) ? 29 : 28)) return warni1(s, 2, day), 1;
    return 0;
}

const char *errmes(PlotState *s, int n)
{
    if (n >= 1 && n <= 58) return kWarningTexts[n - 1];
    if (n >= 101) return s->msg_custom_text;
    return " ";
}

void qqserr(PlotState *s, const char *text) { qqscpy(s->msg_custom_text, text ? text : "", 80); }

void warnin(PlotState *s, int n) { qqerror(s, n, errmes(s, n)); }

void qqerror(PlotState *s, int n, const char *text)
{
    char line[kLineMax + 2];
    if (n >= 0) {
        s->msg_warning_count += 1;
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

void warni1(PlotState *s, int n, int v)
{
    s->msg_warning_count += 1;
    if (!warnings_shown(s)) return;
    char line[kLineMax + 2];
    warning_head(s, line, n, errmes(s, n));
    add(line, "   ( ");
    add_int(line, v);
    add(line, ")");
    emit(s, line);
}

bool vx_option_key(PlotState *s, const char *keyword, const char *want)
{
    char key[5] = {};
    qqscpy(key, keyword != nullptr ? keyword : "", 4);
    upstr(key);
    if (std::strcmp(key, want) == 0) return true;
    warnc1(s, 2, keyword != nullptr ? keyword : "");
    return false;
}

void warnc1(PlotState *s, int n, const char *v)
{
    s->msg_warning_count += 1;
    if (!warnings_shown(s)) return;
    char line[kLineMax + 2];
    warning_head(s, line, n, errmes(s, n));
    add(line, "   (");
    add(line, v ? v : "");
    add(line, ")");
    emit(s, line);
}

void qqprint(PlotState *s, const char *text)
{
    FILE *out = s->msg_output_stream ? s->msg_output_stream : stdout;
    std::fputs(text, out);
    std::fflush(out);
}

void qqerrfil(PlotState *s)
{
    if (!(s->msg_windows_app == 1 || s->msg_file_mode != 0) || s->msg_file_open != 0) return;
    if (s->msg_file_name_set == 0) qqscpy(s->msg_file_name, "vexlar.err", 256);
    qqmutex(0);
    FILE *f = nullptr;
    const bool append = s->msg_file_mode == 2;
    if (std::strncmp(s->msg_file_name, "/dev/null", 9) == 0) {
        f = vx_fopen(s->msg_file_name, append ? "a" : "w");
    } else if (append) {
        f = vx_fopen(s->msg_file_name, "a");
    } else {
        // A new error file never overwrites an existing one: it gets the
        // first free versioned name, and is created exclusively.
        if (gfilnn(s, s->msg_file_name) == 0) f = vx_create_new_file(s->msg_file_name, "w");
    }
    qqmutex(1);
    if (f == nullptr) return;
    s->msg_error_file = f;
    s->msg_output_stream = f;
    s->msg_file_open = 1;
}

extern "C" {

VXL_API void errdev(const char *keyword)
{
    PlotState *s = jqqlev(0, 0, "errdev");
    if (s == nullptr) return;
    const int i = jqqind(s, "CONS+FILE+APPE", 3, keyword);
    if (i > 0) s->msg_file_mode = static_cast<uint8_t>(i - 1);
}

VXL_API void errfil(const char *name)
{
    PlotState *s = jqqlev(0, 0, "errfil");
    if (s == nullptr) return;
    qqscpy(s->msg_file_name, name ? name : "", 256);
    s->msg_file_name_set = 1;
}

VXL_API void errmod(const char *key, const char *value)
{
    PlotState *s = chkini("errmod");
    const int k = jqqind(s, "WARN+CHEC+PROT+ALL ", 4, key);
    const int v = (k == 3) ? jqqind(s, "OFF +ON  +FILE", 3, value) : jqqind(s, "OFF +ON  ", 2, value);
    if (k == 0 || v == 0) return;
    const uint8_t on = static_cast<uint8_t>(v - 1);
    switch (k) {
    case 1: s->msg_warnings_on = on; break;
    case 2: s->curve_check_points = on; break;
    case 3: s->msg_protocol_mode = on; break;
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
        s->msg_output_on = 0;
        return;
    }
    s->msg_output_on = 1;
    // Standard output is the default route (a null stream).
    s->msg_output_stream = (stream == stdout) ? nullptr : stream;
}

VXL_API int getlev(void)
{
    PlotState *s = jqqlev(0, 3, "getlev");
    return s ? s->plot_level : 0;
}

VXL_API void winini(void)
{
    PlotState *s = jqqlev(0, 0, "winini");
    if (s != nullptr) s->msg_windows_app = 1;
}

} // extern "C"

bool vx_refused_in_user_code(PlotState *s, const char *routine)
{
    if (s == nullptr || s->user_code_depth <= 0) return false;
    qqscpy(s->msg_routine_name, routine, 8);
    qqerror(s, 106, "Not allowed while a callback runs");
    return true;
}
