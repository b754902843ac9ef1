// The end-of-run protocol: its bytes, its variants and where it goes.
// The test build fixes the clock at 2026-01-02T03:04:05.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/messages.h"
#include "kernel/plot_life.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "platform/window_system.h"
#include "support/capture.h"
#include "support/child.h"
#include "vexlar.h"

namespace {

// Each piece of the block starts with its own newline, so the pieces join without separators.
// After that newline a line is 67 characters wide, counting the leading space. The bottom border
// ends in two newlines, which leave an empty line after the block.
const char *const kBorderTop = "\n <<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<";
const char *const kBorderEnd = "\n <<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<\n\n";
const char *const kTitle = "\n <<                END OF VEXLAR / VERSION 11.5.2                <<";
const char *const kDate = "\n <<  Date    : 02.01.2026  Time    : 03:04:05  Pageformat: DA4L  <<";

std::string block(const std::vector<std::string> &lines)
{
    std::string b = std::string(kBorderTop) + kTitle + kDate;
    for (const std::string &l : lines) b += l;
    return b + kBorderEnd;
}

// Sets the fields the protocol reads by hand instead of running a plot. The fields the tests below
// alter (NaN count, protocol mode, output switch, plot name) are set again here, so a change made
// by one test does not reach the next. A NaN count of 0 keeps the NaN line out.
PlotState *record()
{
    PlotState *s = jqqlev(0, 3, "vxlfin");
    s->msg_output_on = 6;
    s->msg_output_stream = nullptr;
    s->msg_protocol_mode = 1;
    s->dev_vector_count = 1234;
    s->msg_warning_count = 7;
    s->msg_nan_count = 0;
    std::strcpy(s->file_format_name, "PDF");
    std::strcpy(s->file_plot_name, "out/plot.pdf");
    std::strcpy(s->msg_file_name, "vexlar.err");
    return s;
}

TEST(Protocol, DateTimeAndVersion)
{
    EXPECT_STREQ(dddate(), "02.01.2026");
    EXPECT_STREQ(ddtime(), "03:04:05");
    // 11.5 has an exact binary form, so comparing the doubles for equality is sound. The third
    // part of the version appears in the title line but not in this number.
    EXPECT_EQ(getver(), 11.5);
}

TEST(Protocol, BlockByteForByte)
{
    const std::string counts = "\n <<  Vectors : 1234        Warnings: 7         Fileformat:  PDF  <<";
    const std::string plot = "\n <<  Metafile: out/plot.pdf                                      <<";
    const std::string no_name = "\n <<  Metafile:                                                   <<";
    const std::string err = "\n <<  Err-file: vexlar.err                                        <<";
    // The units digit of the flag asks for the plot file name and the tens digit for the error
    // file line. Flag 0 still prints the Metafile line, with a blank name, while flag 10 has the
    // error file line in its place.
    struct Case {
        int flag;
        std::vector<std::string> lines;
    } cases[] = {
        {0, {counts, no_name}},
        {1, {counts, plot}},
        {10, {counts, err}},
        {11, {counts, plot, err}},
    };
    PlotState *s = record();
    for (const Case &c : cases) {
        const std::string out = capture_stdout([&] { dprcol(s, c.flag); });
        EXPECT_EQ(out, block(c.lines)) << "flag " << c.flag;
        // Every line of the block has the same width.
        std::size_t start = 1;
        // Starting at 1 skips the newline that opens the block. The test on nl + 1 ends the loop
        // at the last character, so the bottom border is still measured but the empty line after
        // it is not.
        for (std::size_t nl; (nl = out.find('\n', start)) != std::string::npos && nl + 1 < out.size(); start = nl + 1)
            EXPECT_EQ(nl - start, 67u) << out.substr(start, nl - start);
    }
}

TEST(Protocol, NanLineOnlyWhenCountedAndLongNamesCut)
{
    PlotState *s = record();
    s->msg_nan_count = 3;
    // Of the 60 characters 48 remain: 15 columns before the name, 48 for it and 4 for the closing
    // border make the 67 of a line. The NaN line stands between the counts and the file names.
    std::strcpy(s->file_plot_name, std::string(60, 'n').c_str());
    const std::string out = capture_stdout([&] { dprcol(s, 1); });
    EXPECT_EQ(out, block({"\n <<  Vectors : 1234        Warnings: 7         Fileformat:  PDF  <<",
                          "\n <<  NaN     : 3                                                 <<",
                          "\n <<  Metafile: " + std::string(48, 'n') + "  <<"}));
}

TEST(Protocol, NothingWhenSwitchedOff)
{
    PlotState *s = record();
    s->msg_protocol_mode = 0;
    EXPECT_EQ(capture_stdout([&] { dprcol(s, 1); }), "");
    // The mode goes back on before the output is switched off, so each half tests one switch with
    // the other left on.
    s->msg_protocol_mode = 1;
    s->msg_output_on = 0;
    EXPECT_EQ(capture_stdout([&] { dprcol(s, 1); }), "");
}

TEST(Protocol, MessageBoxForm)
{
    PlotState *s = record();
    s->msg_nan_count = 2;
    // Clearing first means the text compared below can only come from this call. The box has the
    // same data as the block but no borders or padding, and its first line has no leading newline.
    vx_ws_clear_last_message();
    qqmprc(s, 11);
    EXPECT_STREQ(vx_ws_last_message_caption(), "vxlfin");
    EXPECT_STREQ(vx_ws_last_message_text(),
                 "           END OF VEXLAR / VERSION 11.5.2 \n"
                 "\n Date          : 02.01.2026"
                 "\n Time          : 03:04:05"
                 "\n Pageformat: DA4L"
                 "\n Vectors      : 1234"
                 "\n NaN          : 2"
                 "\n Warnings  : 7"
                 "\n Fileformat  : PDF"
                 "\n Metafile     : out/plot.pdf"
                 "\n Error file    : vexlar.err");
}

// vxlfin in a fresh temporary directory; the body runs between vxlini and
// vxlfin. The child's output and the error file come back to the test.
struct PlotRun {
    ChildResult child;
    std::string err_file;
};

// Runs one plot in a child process, so that its working directory and library state do not leak
// into the next run. The directory is made by the parent, which needs its path to read the error
// file once the child has ended. Exit code 99 means the child could not enter it.
PlotRun plot(void (*before)(), void (*during)())
{
    PlotRun run;
    const std::string dir = make_temp_dir();
    run.child = run_child([&] {
        if (chdir(dir.c_str()) != 0) return 99;
        before();
        vxlini();
        during();
        vxlfin();
        return 0;
    });
    run.err_file = read_file(dir + "/vexlar.err");
    return run;
}

void nothing() {}
// Raises one warning directly. The text expected in Routes names vxlini, although the call comes
// from here, because no other guarded routine has run since.
void bad_parameter() { warnin(qqgglb(), 2); }

TEST(Protocol, Routes)
{
    const std::string counts0 = "\n <<  Vectors : 0           Warnings: 0         Fileformat: VXMF  <<";
    const std::string counts1 = "\n <<  Vectors : 0           Warnings: 1         Fileformat: VXMF  <<";
    const std::string met = "\n <<  Metafile: vexlar.met                                        <<";
    const std::string err = "\n <<  Err-file: vexlar.err                                        <<";
    const std::string warning = " <<<< Warning 2: Incorrect parameter in vxlini!\n";

    // Console.
    PlotRun r = plot(nothing, nothing);
    EXPECT_EQ(r.child.out, block({counts0, met}));

    // Messages in the error file: the protocol names it, on the console.
    r = plot([] { errdev("FILE"); }, bad_parameter);
    // The Err-file line appears because the warning was written to that file. With no message, as
    // in the run before, it is left out.
    EXPECT_EQ(r.child.out, block({counts1, met, err}));
    EXPECT_EQ(r.err_file, warning);

    // PROT FILE: the protocol goes into the open error file.
    r = plot([] { errdev("FILE"); }, [] {
        bad_parameter();
        errmod("PROT", "FILE");
    });
    EXPECT_EQ(r.child.out, "");
    EXPECT_EQ(r.err_file, warning + block({counts1, met, err}));

    // PROT FILE without a message: the error file is opened for it.
    r = plot([] { errdev("FILE"); }, [] { errmod("PROT", "FILE"); });
    // Here the block has no Err-file line, although it is itself written into the error file:
    // opening the file for the protocol does not count as a message.
    EXPECT_EQ(r.child.out, "");
    EXPECT_EQ(r.err_file, block({counts0, met}));

    // errmod and unit before vxlini do not survive it (both warn at level
    // 0 and act); unit(0) during the plot silences the protocol.
    r = plot([] { errmod("PROT", "OFF"); }, nothing);
    // The warning shows that errmod ran at level 0, and the block after it that vxlini turned the
    // protocol on again. The block still reports 0 warnings, so the count starts afresh with the
    // plot.
    EXPECT_EQ(r.child.out, " <<<< Warning 3: Incorrect level in errmod!   ( 0)\n" + block({counts0, met}));
    r = plot([] { unit(nullptr); }, nothing);
    EXPECT_EQ(r.child.out, " <<<< Warning 3: Incorrect level in unit!   ( 0)\n" + block({counts0, met}));
    r = plot(nothing, [] { unit(nullptr); });
    EXPECT_EQ(r.child.out, "");
}

TEST(Protocol, WindowsApplicationGetsTheMessageBox)
{
    auto r = run_in_tempdir_child([] {
        // Called before vxlini, this sends the protocol to the message box and leaves standard
        // output empty. The return codes 1 to 3 tell which check failed in the child.
        winini();
        vxlini();
        vx_ws_clear_last_message();
        vxlfin();
        const std::string text = vx_ws_last_message_text();
        if (std::strcmp(vx_ws_last_message_caption(), "vxlfin") != 0) return 1;
        if (text.find("\n Metafile     : vexlar.met") == std::string::npos) return 2;
        if (text.find("Error file") != std::string::npos) return 3;  // no message, no error file
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
}

// vxlfin closes the error file and leaves no closed stream behind as the
// message route: the next message opens a new error file.
TEST(Protocol, ErrorFileClosedAtTheEnd)
{
    auto r = run_in_tempdir_child([] {
        errdev("FILE");
        vxlini();
        warnin(qqgglb(), 2);
        // Without this the protocol would go to the console, as in Routes, and the output would
        // not be empty at the end.
        errmod("PROT", "OFF");
        vxlfin();
        const PlotState *s = qqgglb();
        // A pointer left set here would send the next message to a closed stream.
        if (s->msg_file_open != 0 || s->msg_error_file != nullptr || s->msg_output_stream != nullptr) return 1;
        vxlfin();  // level 0: warning 3
        // The second error file gets a numbered name, so the first one, with the warning from the
        // plot, is not overwritten.
        if (read_file("vexlar_1.err") != " <<<< Warning 3: Incorrect level in vxlfin!   ( 0)\n") return 2;
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
}

} // namespace
