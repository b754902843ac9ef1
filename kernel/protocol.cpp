// The end-of-run protocol that vxlfin prints, its two forms (a text block
// and a message box) and where it goes; the version, date and time strings.
#include <cstdio>
#include <cstring>

#include "include/vexlar.h"
#include "kernel/clock.h"
#include "kernel/messages.h"
#include "kernel/plot_life.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/threads.h"
#include "kernel/window_record.h"

namespace {

// Version 11.5, patch level 2. The protocol shows the patch level as a
// suffix: a dot, the level and, while it has one digit, a blank.
constexpr int kVersionMajor = 11;
constexpr int kVersionTenths = 5;
constexpr const char *kPatchSuffix = ".2 ";

constexpr int kBlockMax = 650;
constexpr int kBoxMax = 300;
constexpr int kBoxFileLineMax = 80;

// "11.5" without going through the locale-dependent float formatting.
void version_text(char *out, std::size_t size)
{
    std::snprintf(out, size, "%2d.%1d", kVersionMajor, kVersionTenths);
}

// Appends printf-style text to a bounded buffer, cutting at its end.
struct Text {
    char *buf;
    int size;  // capacity including the NUL
    int len = 0;

    template <class... A>
    void add(const char *fmt, A... args)
    {
        if (len >= size - 1) return;
        const int n = std::snprintf(buf + len, static_cast<std::size_t>(size - len), fmt, args...);
        if (n > 0) len = (len + n < size - 1) ? len + n : size - 1;
    }
};

// The first n characters of text.
void head(char *out, const char *text, int n) { qqscpy(out, text ? text : "", n); }

bool on_console(const PlotState *s) { return s->msg_windows_app != 1 && s->msg_file_mode == 0; }

bool protocol_wanted(const PlotState *s) { return s->msg_output_on != 0 && s->msg_protocol_mode != 0; }

// The block form into out (kBlockMax + 1 bytes).
void build_block(PlotState *s, int flag, char *out)
{
    char version[8], number1[16], number2[16], name[49];
    version_text(version, sizeof version);
    Text t{out, kBlockMax + 1};
    out[0] = '\0';
    t.add("%s", "\n <<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<"
                "<<<<<<<<<<<<<<<<<<<<<<<<<<<<");
    t.add("\n <<                END OF VEXLAR / VERSION %s%s               <<", version, kPatchSuffix);
    t.add("\n <<  Date    : %10s  Time    : %8s  Pageformat: %4s  <<", dddate(), ddtime(), s->page_format_name);
    std::snprintf(number1, sizeof number1, "%d", s->dev_vector_count);
    std::snprintf(number2, sizeof number2, "%d", s->msg_warning_count);
    t.add("\n <<  Vectors : %-10s  Warnings: %-8s  Fileformat: %4s  <<", number1, number2, s->file_format_name);
    if (s->msg_nan_count != 0) {
        std::snprintf(number1, sizeof number1, "%d", s->msg_nan_count);
        t.add("\n <<  NaN     : %-48s  <<", number1);
    }
    char line[59];
    if (flag != 10) {
        head(name, flag == 0 ? "" : s->file_plot_name, 48);
        std::snprintf(line, sizeof line, "Metafile: %s", name);
        t.add("\n <<  %-58s  <<", line);
    }
    if (flag == 10 || flag == 11) {
        head(name, s->msg_file_name, 48);
        std::snprintf(line, sizeof line, "Err-file: %s", name);
        t.add("\n <<  %-58s  <<", line);
    }
    t.add("%s", "\n <<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<"
                "<<<<<<<<<<<<<<<<<<<<<<<<<\n\n");
}

void write_block(PlotState *s, int flag, FILE *out)
{
    char text[kBlockMax + 1];
    build_block(s, flag, text);
    vx_print_message(s, out, text);
}

// The block under the file-creation lock, on the current message stream.
void locked_block(PlotState *s, int flag)
{
    qqmutex(0);
    dprcol(s, flag);
    qqmutex(1);
}

// After the error file was closed, messages return to standard output.
void close_error_file(PlotState *s)
{
    if (s->msg_error_file != nullptr) {
        // A stream set by unit() or qqerrfil may still point at the file:
        // never leave a closed stream behind as the message route.
        if (s->msg_output_stream == s->msg_error_file) s->msg_output_stream = nullptr;
        std::fclose(s->msg_error_file);
        s->msg_error_file = nullptr;
    }
    s->msg_file_open = 0;
    if (s->msg_output_on == 17) {
        s->msg_output_on = 6;
        s->msg_output_stream = nullptr;
    }
}

void box_or_block(PlotState *s, int flag)
{
    if (s->msg_windows_app == 1)
        qqmprc(s, flag);
    else
        locked_block(s, flag);
}

} // namespace

void dprcol(PlotState *s, int flag)
{
    if (!protocol_wanted(s)) return;
    write_block(s, flag, s->msg_output_stream ? s->msg_output_stream : stdout);
}

void qqmprc(PlotState *s, int flag)
{
    if (!protocol_wanted(s)) return;
    char text[kBoxMax + 1], version[8], line[kBoxFileLineMax + 1];
    version_text(version, sizeof version);
    Text t{text, kBoxMax + 1};
    text[0] = '\0';
    t.add("           END OF VEXLAR / VERSION %s%s\n", version, kPatchSuffix);
    t.add("\n Date          : %s", dddate());
    t.add("\n Time          : %s", ddtime());
    t.add("\n Pageformat: %s", s->page_format_name);
    t.add("\n Vectors      : %d", s->dev_vector_count);
    if (s->msg_nan_count != 0) t.add("\n NaN          : %d", s->msg_nan_count);
    t.add("\n Warnings  : %d", s->msg_warning_count);
    t.add("\n Fileformat  : %s", s->file_format_name);
    // The two file lines are cut at kBoxFileLineMax characters each.
    if (flag == 1 || flag == 11) {
        qqscpy(line, "\n Metafile     : ", kBoxFileLineMax);
        qqscat(line, s->file_plot_name, kBoxFileLineMax);
        t.add("%s", line);
    }
    if (flag == 10 || flag == 11) {
        qqscpy(line, "\n Error file    : ", kBoxFileLineMax);
        qqscat(line, s->msg_file_name, kBoxFileLineMax);
        t.add("%s", line);
    }
    qqwmsg(text, "vxlfin");
}

void vx_end_protocol(PlotState *s, int flag)
{
    if (on_console(s)) {
        locked_block(s, flag);
        return;
    }
    if (s->msg_file_open != 0) {
        flag += 10;
        bool into_file = false;
        if (s->msg_protocol_mode == 2 && s->msg_error_file != nullptr) {
            qqmutex(0);
            if (protocol_wanted(s)) write_block(s, flag, s->msg_error_file);
            qqmutex(1);
            into_file = true;
        }
        close_error_file(s);
        if (!into_file) box_or_block(s, flag);
        return;
    }
    if (s->msg_protocol_mode == 2 && protocol_wanted(s)) {
        qqerrfil(s);
        if (s->msg_file_open != 0 && s->msg_error_file != nullptr) {
            qqmutex(0);
            write_block(s, flag, s->msg_error_file);
            qqmutex(1);
            close_error_file(s);
            return;
        }
        // The error file cannot be opened: the protocol stays on the
        // current stream.
    }
    if (s->msg_output_on == 17) {
        s->msg_output_on = 6;
        s->msg_output_stream = nullptr;
    }
    box_or_block(s, flag);
}

extern "C" {

VXL_API double getver(void) { return 11.5; }

VXL_API const char *dddate(void)
{
    thread_local char buf[11];
    std::tm t;
    vx_clock_now(&t);
    char text[64];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
    qqscpy(buf, text, 10);
    return buf;
}

VXL_API const char *ddtime(void)
{
    thread_local char buf[9];
    std::tm t;
    vx_clock_now(&t);
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    qqscpy(buf, text, 8);
    return buf;
}

} // extern "C"
