// Warning lines, guards and keyword validation.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "support/capture.h"
#include "support/child.h"
#include <functional>
#include "vexlar.h"

namespace {

// Sets the routine name that the warning lines print after "in", so that a case can pose as any
// routine without calling it. snprintf stops at the size of the field and ends it with a zero, so
// an overlong name is cut rather than written past the end.
void qqscpy_name(PlotState *s, const char *name) { std::snprintf(s->msg_routine_name, sizeof s->msg_routine_name, "%s", name); }

// Gives the shared record in a known state for the tests that call the kernel directly. Asking
// jqqlev() for levels 0 to 3 also leaves "test" as the routine name, so a test that expects
// another name in its lines has to set it afterwards.
PlotState *level(int lev)
{
    PlotState *s = jqqlev(0, 3, "test");
    s->plot_level = lev;
    // The record outlives a single test, so the output switches are set each time: a unit(nullptr)
    // in an earlier test would otherwise still hold msg_output_on at 0.
    s->msg_output_on = 6;
    s->msg_warnings_on = 1;
    // Without a stream the lines go to standard output, which is where capture_stdout() picks them
    // up.
    s->msg_output_stream = nullptr;
    return s;
}

// Compares whole lines, blanks and newline included. A number is shown with a blank before it, as
// in "( 9)" or "( -5)", while a string value stands directly between the parentheses, as in
// "(la)".
TEST(Warnings, LinesByteForByte)
{
    PlotState *s = level(1);
    struct Case {
        const char *name;
        // The call is stored and not made while the table is built: it has to run inside
        // capture_stdout(), and each case has to set its routine name just before its own warning.
        std::function<void()> call;
        const char *want;
    } cases[] = {
        {"warni1", [s] { qqscpy_name(s, "lintyp"); warni1(s, 2, 9); },
         " <<<< Warning 2: Incorrect parameter in lintyp!   ( 9)\n"},
        {"warni1 negative", [s] { qqscpy_name(s, "x"); warni1(s, 1, -5); },
         " <<<< Warning 1: Negative parameter in x!   ( -5)\n"},
        {"warnc1", [s] { qqscpy_name(s, "setpag"); warnc1(s, 2, "la"); },
         " <<<< Warning 2: Incorrect parameter in setpag!   (la)\n"},
        {"warnin", [s] { qqscpy_name(s, "vxlfin"); warnin(s, 36); },
         " <<<< Warning 36: File error in vxlfin!\n"},
        {"custom", [s] { qqscpy_name(s, "vxlini"); qqserr(s, "Plotfile does exist"); warnin(s, 169); },
         " <<<< Warning 169: Plotfile does exist in vxlini!\n"},
        {"unnumbered", [s] { qqscpy_name(s, "r"); qqerror(s, -1, "Something"); },
         " <<<< Something in r!\n"},
        {"long name cut to 8", [] { PlotState *t = jqqlev(0, 3, "averylongname"); warnin(t, 2); },
         " <<<< Warning 2: Incorrect parameter in averylon!\n"},
    };
    for (const auto &c : cases) EXPECT_EQ(capture_stdout(c.call), c.want) << c.name;
}

// Uncut, the line would have 250 characters: 49 up to and including the opening parenthesis, 200
// times b and the closing one. The text is cut at 132 and the newline comes on top of that, which
// makes 133.
TEST(Warnings, LineIsCutAt132Characters)
{
    PlotState *s = level(1);
    std::string text(200, 'a');
    qqserr(s, text.c_str());  // only 80 characters are kept
    // The temporary string lives until the end of the full expression, so its pointer stays valid
    // for the whole warnc1() call. It must not be kept in a variable beyond that.
    std::string out = capture_stdout([s] { warnc1(s, 2, std::string(200, 'b').c_str()); });
    // Has to be an ASSERT and come first: it leaves the test on empty output, where back() in the
    // next check would be undefined.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(out.size(), 133u);
    EXPECT_EQ(std::strlen(s->msg_custom_text), 80u);
}

// A number without a text, be it zero, negative or in a gap such as 75, gives a single blank and
// not a null pointer, so the result can be used as a string at once.
TEST(Warnings, ErrmesTable)
{
    PlotState *s = level(1);
    EXPECT_STREQ(errmes(s, 0), " ");
    EXPECT_STREQ(errmes(s, 75), " ");
    EXPECT_STREQ(errmes(s, -3), " ");
    EXPECT_STREQ(errmes(s, 1), "Negative parameter");
    EXPECT_STREQ(errmes(s, 58), "Array is out of screen");
    // Number 150 has no fixed text here: errmes() gives back what qqserr() stored last, so the
    // text has to be stored before the lookup.
    qqserr(s, "Arrays must be monoton");
    EXPECT_STREQ(errmes(s, 150), "Arrays must be monoton");
}

// Ties each name to its number and its text. The numbers run from 1 to 58 without a gap, so a name
// put in or taken out in the middle of the enumeration, which moves the ones after it, shows up
// here as a run of failing rows.
TEST(Warnings, NamesGiveTheirNumbersAndTexts)
{
    PlotState *s = level(1);
    struct Case {
        Warning name;
        int number;
        const char *text;
    } table[] = {
        {Warning::NegativeParameter, 1, "Negative parameter"},
        {Warning::BadParameter, 2, "Incorrect parameter"},
        {Warning::BadLevel, 3, "Incorrect level"},
        {Warning::XOutOfPage, 4, "X coordinate out of page"},
        {Warning::YOutOfPage, 5, "Y coordinate out of page"},
        {Warning::SameTickNumber, 6, "Same tick number as in a call before"},
        {Warning::FirstRadiusGreater, 7, "First radius greater than second radius"},
        {Warning::StartAngleNotBelowEnd, 8, "Start angle greater/equal end angle"},
        {Warning::ZeroStep, 9, "Step equal zero"},
        {Warning::EqualScalingEnds, 10, "Begin and end of scaling are equal"},
        {Warning::AxisTooShort, 11, "Axis length < 2"},
        {Warning::StartLabelOutOfScaling, 12, "Startlabel out of scaling"},
        {Warning::LinearScalingNeeded, 13, "Linear scaling must be used"},
        {Warning::LinearInterpolationNeeded, 14, "Linear interpolation must be used"},
        {Warning::NoLegini, 15, "No call to legini before"},
        {Warning::LegendLineTooLong, 16, "Too long string for legend line"},
        {Warning::LegendBufferFull, 17, "Not enough store for the legend buffer"},
        {Warning::BadEuShiftCharacter, 18, "Incorrect character after the eushft operator"},
        {Warning::BaseAlphabetUnusable, 19, "The basealphabet cannot be used"},
        {Warning::NoMetafile, 20, "No metafile"},
        {Warning::OnlyAfterVxlfin, 21, "The routine must be called after vxlfin"},
        {Warning::MetafileDeleted, 22, "The metafile is deleted before"},
        {Warning::LogMinimumNotPositive, 23, "Non positive minimum for log scaling (set to 0.1)"},
        {Warning::LogMaximumNotPositive, 24, "Non positive maximum for log scaling (set to 1.0)"},
        {Warning::MinimumEqualsMaximum, 25, "Minimum equal maximum (added -1 and +1)"},
        {Warning::TooManyIntersections, 26, "Too many intersections"},
        {Warning::LogValuesNotPositive, 27, "Non positive values for log scaling"},
        {Warning::BarsUnequalTicks, 28, "Number of bars unequal number of main ticks"},
        {Warning::ZeroDataSum, 29, "Sum of data is zero"},
        {Warning::BadPointCount, 30, "Incorrect number of points"},
        {Warning::BadSplinePointCount, 31, "Incorrect number of points for spline interpolation"},
        {Warning::SplineXNotIncreasing, 32, "No increasing x coordinates for spline interpolation"},
        {Warning::BadViewpoint, 33, "Incorrect viewpoint"},
        {Warning::NoGrfini, 34, "No call to grfini before"},
        {Warning::Graf3dConfusion, 35, "Confusion of graf3d and graf3"},
        {Warning::FileError, 36, "File error"},
        {Warning::BadFilename, 37, "Incorrect filename"},
        {Warning::SingularMatrix, 38, "Singular matrix"},
        {Warning::CgmTooManyPages, 39, "Too many pages for CGM file (max. length 327 cm)"},
        {Warning::IncompatibleFormat, 40, "File format and output device are incompatible"},
        {Warning::BadHpglDevice, 41, "Incorrect device for HPGL file"},
        {Warning::MoreLegendLinesThanCurves, 42, "More legend lines than calls to curve"},
        {Warning::InstructionBadParameter, 43, "Instruction code: incorrect parameter"},
        {Warning::InstructionBadTab, 44, "Instruction code: incorrect tabulator index"},
        {Warning::InstructionNoInteger, 45, "Instruction code: no integer value"},
        {Warning::InstructionUnknown, 46, "Instruction code: unknown command"},
        {Warning::BlankingOverflow, 47, "Blanking buffer overflow"},
        {Warning::NoPsfont, 48, "No call to psfont"},
        {Warning::NotPostScript, 49, "Fileformat is not PostScript"},
        {Warning::BadStepSign, 50, "Incorrect sign for step"},
        {Warning::NonPositiveParameter, 51, "Non positive parameter"},
        {Warning::HiddenlineOverflow, 52, "Hiddenline overflow"},
        {Warning::NoMemory, 53, "Not enough memory"},
        {Warning::NoImgfin, 54, "No call to imgfin"},
        {Warning::NoImgini, 55, "No call to imgini"},
        {Warning::BadFileFormat, 56, "Incorrect file format"},
        {Warning::SameControlCharacters, 57, "Control characters must be different"},
        {Warning::OutOfScreen, 58, "Array is out of screen"},
    };
    for (const auto &c : table) {
        // Two separate checks per row: the first finds a name with the wrong number, the second a
        // wrong text or a lookup by name that goes astray. Each prints the other column, so that
        // the row can be found.
        EXPECT_EQ(static_cast<int>(c.name), c.number) << c.text;
        EXPECT_STREQ(errmes(s, c.name), c.text) << c.number;
    }
    EXPECT_STREQ(errmes(s, Warning::None), " ");
}

// The calls that take a name must print the same lines as those that take a number. The numbers
// from 168 on get their text from the caller, and Unnumbered leaves out the "Warning n:" part,
// just as -1 does in the test of the lines.
TEST(Warnings, NamedMessagesPrintTheirNumbers)
{
    PlotState *s = level(1);
    qqscpy_name(s, "vxlini");
    struct Case {
        Warning name;
        const char *text;
        const char *want;
    } cases[] = {
        {Warning::PlotfileNotDeleted, "Plotfile cannot be deleted",
         " <<<< Warning 168: Plotfile cannot be deleted in vxlini!\n"},
        {Warning::PlotfileExists, "Plotfile does exist", " <<<< Warning 169: Plotfile does exist in vxlini!\n"},
        {Warning::TooManyVersions, "Too many file versions", " <<<< Warning 170: Too many file versions in vxlini!\n"},
        {Warning::NoOpenGL, "OPENGL is not supported", " <<<< Warning 181: OPENGL is not supported in vxlini!\n"},
        {Warning::Unnumbered, "Something", " <<<< Something in vxlini!\n"},
    };
    // Capturing by reference is enough, because the call has finished by the time capture_stdout()
    // returns its text, while c is still alive.
    for (const auto &c : cases) EXPECT_EQ(capture_stdout([&] { qqerror(s, c.name, c.text); }), c.want) << c.text;
    EXPECT_EQ(capture_stdout([s] { warni1(s, Warning::BadParameter, 9); }),
              " <<<< Warning 2: Incorrect parameter in vxlini!   ( 9)\n");
    EXPECT_EQ(capture_stdout([s] { warnc1(s, Warning::BadParameter, "la"); }),
              " <<<< Warning 2: Incorrect parameter in vxlini!   (la)\n");
    EXPECT_EQ(capture_stdout([s] { warnin(s, Warning::FileError); }), " <<<< Warning 36: File error in vxlini!\n");
}

// Switching warnings off stops the lines but not the counter: three calls through three different
// routines give no output and a count of 3, so none of them may return before it has counted.
TEST(Warnings, SilencedWarningsAreStillCounted)
{
    PlotState *s = level(1);
    // The counter belongs to the shared record and may hold warnings of earlier tests, so it
    // starts from zero here.
    s->msg_warning_count = 0;
    std::string out = capture_stdout([s] {
        errmod("WARN", "OFF");
        warni1(s, 2, 1);
        warnc1(s, 2, "x");
        warnin(s, 2);
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(s->msg_warning_count, 3);
}

TEST(Guards, LevelErrorAtLevelZeroPrintsEvenAfterUnitZero)
{
    PlotState *s = level(0);
    // unit() itself warns at level 0, as the test of the unit stream below shows, so it is called
    // before the capture begins and its line stays out of the comparison.
    unit(nullptr);
    EXPECT_EQ(s->msg_output_on, 0);
    // Level 0 lies below the range 1 to 3, so jqqlev() refuses with a null pointer and shows the
    // current level in parentheses. The line comes out although msg_output_on is 0.
    std::string out = capture_stdout([] { EXPECT_EQ(jqqlev(1, 3, "graf"), nullptr); });
    EXPECT_EQ(out, " <<<< Warning 3: Incorrect level in graf!   ( 0)\n");
}

// Unlike jqqlev(), chkini() hands out the record at level 0 as well, so its caller goes on working
// after the warning. At level 2 it gives the same result without a line.
TEST(Guards, ChkiniActsButWarns)
{
    level(0);
    std::string out = capture_stdout([] { EXPECT_NE(chkini("errmod"), nullptr); });
    EXPECT_EQ(out, " <<<< Warning 3: Incorrect level in errmod!   ( 0)\n");
    level(2);
    out = capture_stdout([] { EXPECT_NE(chkini("errmod"), nullptr); });
    EXPECT_EQ(out, "");
}

TEST(Validation, Keywords)
{
    PlotState *s = level(1);
    // Each entry is four characters wide, filled up with blanks, with a plus sign between entries.
    // The blanks after OFF and ON are part of the entries and must stay.
    const char *list = "LAND+PORT+OFF +ON  ";
    // The result is the position in the list, counted from 1. Only the first four characters
    // count, in either case: "landscape" is compared as LAND and gives 1, and "on  x" is compared
    // as "ON  " and gives 4.
    struct { const char *kw; int want; } cases[] = {
        {"landscape", 1}, {"PORTRAIT", 2}, {"port", 2}, {"off", 3}, {"ON", 4}, {"on  x", 4},
    };
    for (auto c : cases) EXPECT_EQ(jqqind(s, list, 4, c.kw), c.want) << c.kw;
    // A shortened keyword is not accepted: "la" does not match LAND, so the result is 0 and the
    // warning shows the word as it was given.
    std::string out = capture_stdout([s, list] { EXPECT_EQ(jqqind(s, list, 4, "la"), 0); });
    EXPECT_NE(out.find("!   (la)\n"), std::string::npos) << out;
}

TEST(Validation, RangesAndDates)
{
    PlotState *s = level(1);
    // The capture only keeps the warnings out of the test log; what counts are the results, 0 for
    // a value in range and 1 for one outside. Both ends belong to the range: 7 passes for 0 to 7,
    // and 8 does not.
    capture_stdout([s] {
        EXPECT_EQ(jqqval(s, 5, 1, 0), 0);      // max < min: no upper bound
        EXPECT_EQ(jqqval(s, 1000000, 1, 0), 0);
        EXPECT_EQ(jqqval(s, 0, 1, 0), 1);
        EXPECT_EQ(jqqval(s, 7, 0, 7), 0);
        EXPECT_EQ(jqqval(s, 8, 0, 7), 1);
    });
    // The leap year rule is covered on both sides: 1900 divides by 100 but not by 400 and has no
    // 29 February, while 2000 divides by 400 and has one. Year 1000 is accepted and 999 is not.
    // The last column is the part of the date that the warning must show.
    struct { int d, m, y, want; const char *value; } dates[] = {
        {29, 2, 1900, 1, "( 29)"}, {29, 2, 2000, 0, ""}, {29, 2, 2024, 0, ""},
        {1, 13, 2000, 1, "( 13)"}, {0, 1, 2000, 1, "( 0)"}, {1, 1, 999, 1, "( 999)"},
        {31, 12, 1000, 0, ""},
    };
    for (auto d : dates) {
        // Starts with a value that jqqdat() is not expected to give, so that a call that never ran
        // cannot pass for an accepted date.
        int got = -1;
        std::string out = capture_stdout([&] { got = jqqdat(s, d.d, d.m, d.y); });
        EXPECT_EQ(got, d.want) << d.d << "." << d.m << "." << d.y;
        if (d.want) EXPECT_NE(out.find(d.value), std::string::npos) << out;
        else EXPECT_EQ(out, "");
    }
}

TEST(Routing, ErrdevFileSendsLinesToTheErrorFile)
{
    // Runs in a child with a folder of its own, because the error file is made in the current
    // folder and the record is changed for good. The exit code tells where it failed: 1 when the
    // file cannot be opened, 2 when its content differs.
    auto r = run_in_tempdir_child([] {
        errdev("FILE");
        PlotState *s = qqgglb();
        // The level is set by hand, so no plot file is needed. No routine name is set either:
        // errdev() was the last routine to leave its name, which is why the expected line names
        // it.
        s->plot_level = 1;
        warnin(s, 2);
        // Closing writes out what the stream still buffers; without it the file opened next might
        // be read empty.
        std::fclose(s->msg_error_file);
        s->msg_error_file = nullptr;  // closed here, not again with the record
        FILE *f = std::fopen("vexlar.err", "r");
        if (!f) return 1;
        char buf[200] = {0};
        size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        return std::string(buf, n) == " <<<< Warning 2: Incorrect parameter in errdev!\n" ? 0 : 2;
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
}

// A stream given to unit() serves the plot it was given for: what vxlini
// says and what comes after vxlfin goes to standard output (or the open
// error file), so that the caller may close the stream once the plot is
// over.
TEST(Routing, AUnitStreamServesItsPlotOnly)
{
    auto r = run_in_tempdir_child([] {
        // One stream is offered three times, and only the lintyp() line of the running plot may
        // end up in it. What follows goes to standard output until errdev("FILE") opens the error
        // file, which takes the rest.
        FILE *mine = std::tmpfile();
        if (mine == nullptr) return 1;
        setfil("plot.met");
        vxlini();
        unit(mine);
        lintyp(9);
        errmod("PROT", "OFF");
        vxlfin();
        // After the plot.
        filmod("KEEP");
        // From here on plot.met exists already, and vxlini() stops with warning 169 instead of
        // starting a plot. The level therefore stays 0, which is why the later unit() and lintyp()
        // calls give level warnings.
        filmod("BREA");
        vxlini();
        // Given before vxlini, for the messages at level 0.
        unit(mine);
        vxlini();
        // The error file is open: vxlini says it there.
        errdev("FILE");
        lintyp(9);
        unit(mine);
        vxlini();
        const PlotState *s = qqgglb();
        if (s->msg_error_file == nullptr) return 2;
        std::fclose(s->msg_error_file);
        qqgglb()->msg_error_file = nullptr;
        // A stream that was just written must be repositioned before it is read; this also takes
        // it back to the first line.
        std::rewind(mine);
        std::string there(200, '\0');
        there.resize(std::fread(there.data(), 1, there.size(), mine));
        std::fclose(mine);
        std::printf("[mine]\n%s[vexlar.err]\n%s", there.c_str(), read_file("vexlar.err").c_str());
        std::fflush(stdout);
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0);
    const std::string exists = " <<<< Warning 169: Plotfile does exist in vxlini!\n      plot.met: File exists\n";
    const std::string level0 = " <<<< Warning 3: Incorrect level in unit!   ( 0)\n";
    // In the order of the calls: the refused keyword, the first vxlini() that finds the file,
    // unit() at level 0, the second vxlini(). Then come the two files as the child printed them,
    // with lintyp(), unit() and vxlini() in the error file.
    EXPECT_EQ(r.out, " <<<< Warning 2: Incorrect parameter in filmod!   (KEEP)\n" + exists + level0 + exists +
                         "[mine]\n <<<< Warning 2: Incorrect parameter in lintyp!   ( 9)\n" +
                         "[vexlar.err]\n <<<< Warning 3: Incorrect level in lintyp!   ( 0)\n" + level0 + exists);
}

// How the error file comes to take nothing more: its folder fills up, or
// the process may not make files grow.
enum class FullBy { SizeLimit, FullDisk };

// A plot whose file cannot be written, with messages in the error file,
// which cannot take them either: in a child whose standard error goes where
// its standard output goes. Exit code 77 when the full disk cannot be had.
ChildResult plot_with_a_full_error_file(FullBy how)
{
    return run_in_tempdir_forked([how] {
        // Joins the two outputs, so that the lines sent to standard error appear in the captured
        // text of the child, in the order in which they were written.
        if (dup2(STDOUT_FILENO, STDERR_FILENO) < 0) return 1;
        if (how == FullBy::FullDisk) {
            // A small file system of the child's own in its folder, filled
            // up below. (A change of propagation ignores the source and the
            // type: they are named anyway, for checkers that read them.)
            char here[4096];
            // The order matters. The path is read first because mount() needs it; a mount
            // namespace of its own and the private setting keep the mount away from the rest of
            // the system; the last chdir() enters the new file system, since the current folder
            // would otherwise still be the one underneath it.
            if (getcwd(here, sizeof here) == nullptr || unshare(CLONE_NEWNS) != 0 ||
                mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("tmpfs", here, "tmpfs", 0, "size=64k") != 0 || chdir(here) != 0) {
                return 77;
            }
        }
        // Both files are opened while there is still room. Only then is writing made impossible,
        // so that the failure comes when the plot is finished and not when it starts.
        errdev("FILE");
        setfil("plot.met");
        vxlini();
        errmod("PROT", "OFF");
        line(0, 0, 2969, 2099);
        if (how == FullBy::SizeLimit) {
            // By default this signal ends the process. Ignored, it lets the write fail with the
            // error "File too large", which the test wants to see in the messages.
            std::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit none = {0, 0};
            if (setrlimit(RLIMIT_FSIZE, &none) != 0) return 2;
        } else {
            FILE *fill = std::fopen("fill", "w");
            if (fill == nullptr) return 3;
            const std::string block(4096, 'x');
            // Each block is flushed at once, so that the full disk is noticed here and not hidden
            // in the buffer. With 64k there is room for 16 blocks of 4096 bytes at most, so the
            // loop ends soon. The file stays, and with it the lack of space.
            while (std::fwrite(block.data(), 1, block.size(), fill) == block.size() && std::fflush(fill) == 0) {
            }
            std::fclose(fill);
        }
        vxlfin();
        // The error file is there, and empty.
        struct stat st;
        // Size 0 shows that no part of a message got into the error file; a missing file or a
        // single byte in it gives exit code 4.
        return ::stat("vexlar.err", &st) == 0 && st.st_size == 0 ? 0 : 4;
    });
}

// A message that the error file cannot take goes to standard error, the
// first one with a note that names the error file and the reason.
TEST(Routing, WhatTheErrorFileCannotTakeGoesToStandardError)
{
    // Two failures meet in vxlfin(): the plot file cannot be written, and the warning about that
    // cannot be stored. The note on the error file therefore comes before warning 36, each
    // followed by its file and the reason given by the system.
    const ChildResult r = plot_with_a_full_error_file(FullBy::SizeLimit);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, " <<<< The error file cannot take messages in vxlfin!\n      vexlar.err: File too large\n"
                     " <<<< Warning 36: File error in vxlfin!\n      plot.met: File too large\n");
}

TEST(Routing, OnAFullDiskTheErrorFileIsNamedOnStandardError)
{
    const ChildResult r = plot_with_a_full_error_file(FullBy::FullDisk);
    // Comes before the other checks, because 77 means that the disk could not be set up, which
    // says nothing about the messages. GTEST_SKIP leaves the test here.
    if (r.exit_code == 77) GTEST_SKIP() << "a file system of its own needs the right to mount one (root)";
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, " <<<< The error file cannot take messages in vxlfin!\n"
                     "      vexlar.err: No space left on device\n"
                     " <<<< Warning 36: File error in vxlfin!\n      plot.met: No space left on device\n");
}

} // namespace
