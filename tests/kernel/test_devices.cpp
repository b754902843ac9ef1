// Device keywords, codes, families and file extensions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/device_ops.h"
#include "kernel/devices.h"
#include "kernel/messages.h"
#include "kernel/raster_target.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "support/capture.h"
#include "support/child.h"
#include "support/isolation.h"
#include "vexlar.h"

namespace {

// A new record at level 0 with standard output for messages and no device.
PlotState *fresh_level0() { return fresh_state(); }

// Each row gets a fresh record, so a code left by the row before cannot pass for the right one.
// Several keywords share a code: XWIN and XWI1 both give 72, and CONS, XWND and the MET keywords
// all give 80. The code alone therefore does not tell which keyword was given; file_format_name
// keeps that.
TEST(DeviceKeywords, EveryKeywordSelectsItsCode)
{
    const struct {
        const char *keyword;
        int code;
    } table[] = {
        {"VXMF", 201}, {"CGM", 211},  {"HPGL", 401}, {"HPA4", 402}, {"HPA3", 403}, {"HPA2", 404},
        {"HPA1", 405}, {"CONS", 80},  {"POST", 501}, {"PSCL", 502}, {"XWIN", 72},  {"XWI1", 72},
        {"XWI2", 73},  {"XWI3", 74},  {"XWI4", 75},  {"XWI5", 76},  {"XWI6", 77},  {"XWI7", 78},
        {"XWI8", 79},  {"XWND", 80},  {"TIFF", 601}, {"IMAG", 602}, {"VIRT", 603}, {"PNG", 604},
        {"JAVA", 701}, {"WMF", 221},  {"EMF", 231},  {"PPM", 605},  {"PDF", 511},  {"EPS", 503},
        {"BMP", 606},  {"PS", 504},   {"SVG", 801},  {"IPE", 802},  {"GIF", 607},
        {"MET1", 80},  {"MET5", 80},  {"MET9", 80},
    };
    for (const auto &c : table) {
        PlotState *s = fresh_level0();
        // The captured output has to be empty, because a refused keyword would print Warning 2 and
        // leave the device as it was.
        const std::string out = capture_stdout([&] { metafl(c.keyword); });
        EXPECT_EQ(out, "") << c.keyword;
        EXPECT_EQ(s->dev_code, c.code) << c.keyword;
        EXPECT_STREQ(s->file_format_name, c.keyword);
        EXPECT_EQ(s->dev_chosen, 1) << c.keyword;
    }
}

TEST(DeviceKeywords, CaseAndLengthOfKeywords)
{
    // Matched on the first four characters in any case; the format name is
    // the first four characters upper-cased, not padded.
    const struct {
        const char *keyword;
        int code;
        const char *format;
    } table[] = {
        {"post", 501, "POST"}, {"ps", 504, "PS"},     {"postscript", 501, "POST"},
        {"cons", 80, "CONS"},  {"met5", 80, "MET5"},  {"Pdf", 511, "PDF"},
    };
    // "postscript" is cut to POST and gives 501, while "ps" stays two characters long and gives
    // 504, so the short form is a device of its own and no abbreviation of the long one.
    for (const auto &c : table) {
        PlotState *s = fresh_level0();
        metafl(c.keyword);
        EXPECT_EQ(s->dev_code, c.code) << c.keyword;
        EXPECT_STREQ(s->file_format_name, c.format) << c.keyword;
    }
}

TEST(DeviceKeywords, UnknownKeywordWarnsAndChangesNothing)
{
    // MET0 fails although MET1, MET5 and MET9 are accepted, and MET and POS show that the
    // beginning of a valid keyword is not enough.
    for (const char *bad : {"XYZ", "MET0", "MET", "", "POS"}) {
        PlotState *s = fresh_level0();
        // PDF is chosen first so that a change would show: after the refused call the code must
        // still be 511, which a fresh record with code 0 could not prove.
        metafl("PDF");
        const std::string out = capture_stdout([&] { metafl(bad); });
        EXPECT_EQ(out, " <<<< Warning 2: Incorrect parameter in metafl!   (" + std::string(bad) + ")\n");
        EXPECT_EQ(s->dev_code, 511) << bad;
        EXPECT_STREQ(s->file_format_name, "PDF") << bad;
    }
}

TEST(DeviceKeywords, MetaflIsLevelZeroOnly)
{
    PlotState *s = fresh_level0();
    // The level is set directly in the record, which is enough for the level check and avoids
    // opening a real plot.
    s->plot_level = 1;
    const std::string out = capture_stdout([] { metafl("PDF"); });
    s->plot_level = 0;
    EXPECT_EQ(out, " <<<< Warning 3: Incorrect level in metafl!   ( 1)\n");
    // Both fields must be as in a fresh record, so the level is checked before anything is stored.
    EXPECT_EQ(s->dev_code, 0);
    EXPECT_EQ(s->dev_chosen, 0);
}

// The fallback changes only the code: GL ends up with 80, the same as CONS, while the format name
// still says GL. Code that needs to know the device must therefore look at dev_code and not at the
// name.
TEST(DeviceKeywords, OpenGlWithoutScreenDriverFallsBackToTheDefaultWindow)
{
    PlotState *s = fresh_level0();
    const std::string out = capture_stdout([] { metafl("gl"); });
    EXPECT_EQ(out, " <<<< Warning 181: OPENGL is not supported in metafl!\n");
    EXPECT_EQ(s->dev_code, 80);
    EXPECT_STREQ(s->file_format_name, "GL");
}

// qqgdnr only translates a keyword. GL gives DEV_GL here, without the fallback to 80 that metafl
// makes, and an unknown keyword gives 0 along with the warning.
TEST(DeviceKeywords, QqgdnrReturnsRawCodes)
{
    PlotState *s = fresh_level0();
    EXPECT_EQ(qqgdnr(s, "CONS"), DEV_CONS);
    EXPECT_EQ(qqgdnr(s, "GL"), DEV_GL);
    EXPECT_EQ(capture_stdout([&] { EXPECT_EQ(qqgdnr(s, "nope"), 0); }),
              " <<<< Warning 2: Incorrect parameter in test!   (nope)\n");
}

// qqgfxt returns the length of the extension and copies it into the buffer. Codes without a plot
// file, such as 80, 603 and 0, give three blanks and the length 3, not an empty string.
TEST(DeviceExtensions, EveryDevice)
{
    const struct {
        int code;
        const char *ext;
    } table[] = {
        {201, "met"}, {211, "cgm"}, {401, "hpg"}, {402, "hpg"}, {405, "hpg"}, {501, "psc"},
        {502, "psc"}, {503, "eps"}, {504, "ps"},  {511, "pdf"}, {601, "tif"}, {602, "img"},
        {604, "png"}, {605, "ppm"}, {606, "bmp"}, {607, "gif"}, {221, "wmf"}, {231, "emf"},
        {801, "svg"}, {802, "ipe"}, {701, "java"}, {80, "   "}, {603, "   "}, {0, "   "},
    };
    for (const auto &c : table) {
        // The buffer is filled with x so that a missing terminator shows: "ps" must be followed by
        // a null, or the comparison would read on into the x's. The limit of 7 leaves the eighth
        // byte for that null.
        char ext[8] = "xxxxxxx";
        EXPECT_EQ(qqgfxt(c.code, ext, 7), static_cast<int>(std::strlen(c.ext))) << c.code;
        EXPECT_STREQ(ext, c.ext) << c.code;
    }
    // The limit counts characters without the terminator, so 2 fits a buffer of three bytes.
    // "java" is cut to "ja", but the result is still 4, which lets a caller notice the cut.
    char shortbuf[3];
    EXPECT_EQ(qqgfxt(DEV_JAVA, shortbuf, 2), 4);
    EXPECT_STREQ(shortbuf, "ja");
}

TEST(DeviceFamilies, EveryCodeBelongsToExactlyOneFamily)
{
    // Each family predicate against the codes of the keyword table.
    const struct {
        int code;
        const char *family;
    } table[] = {
        {72, "screen"},  {79, "screen"},  {80, "screen"},  {81, "screen"},  {201, "vxmeta"},
        {211, "cgm"},    {221, "wmf"},    {231, "wmf"},    {401, "hpgl"},   {405, "hpgl"},
        {501, "ps"},     {502, "ps"},     {503, "ps"},     {504, "ps"},     {511, "ps"},
        {601, "raster"}, {603, "raster"}, {607, "raster"}, {701, "java"},   {801, "svg"},
        {802, "ipe"},
    };
    for (const auto &c : table) {
        // Each predicate is compared with whether the row names its family, so a row fails both
        // when its own predicate is false and when a second one is true. PDF (511) counts as
        // PostScript here, and EMF (231) as WMF.
        const std::string f = c.family;
        EXPECT_EQ(is_screen_device(c.code), f == "screen") << c.code;
        EXPECT_EQ(is_vxmeta_device(c.code), f == "vxmeta") << c.code;
        EXPECT_EQ(is_cgm_device(c.code), f == "cgm") << c.code;
        EXPECT_EQ(is_wmf_family(c.code), f == "wmf") << c.code;
        EXPECT_EQ(is_hpgl_device(c.code), f == "hpgl") << c.code;
        EXPECT_EQ(is_postscript_family(c.code), f == "ps") << c.code;
        EXPECT_EQ(is_raster_device(c.code), f == "raster") << c.code;
        EXPECT_EQ(is_java_device(c.code), f == "java") << c.code;
        EXPECT_EQ(is_svg_device(c.code), f == "svg") << c.code;
        EXPECT_EQ(is_ipe_device(c.code), f == "ipe") << c.code;
        // The virtual device 603 is the exception among the raster codes: it holds pixels but
        // writes no file, just like the screens.
        EXPECT_EQ(writes_plot_file(c.code), f != "screen" && c.code != DEV_VIRT) << c.code;
    }
    // These predicates are narrower than the families: 81 is a screen device as well, and 511 also
    // belongs to the PostScript family.
    EXPECT_TRUE(is_opengl_device(81));
    EXPECT_TRUE(is_pdf_device(511));
    EXPECT_FALSE(is_pdf_device(504));
    EXPECT_TRUE(is_emf_device(231));
    EXPECT_FALSE(is_emf_device(221));
    EXPECT_FALSE(writes_plot_file(0));
}

TEST(DeviceFamilies, EveryPixelDeviceHasAPictureWithEveryPixelRoutine)
{
    // The pixel routines, picture files and transparency groups call the
    // picture's routines without a test: a device that holds pixels has a
    // picture, and its picture has them all. (Codes from 900 on are the
    // tests' own tables.)
    int pictures = 0;
    // The loop takes unassigned codes too, and ops is used without a test, so vx_ops_for has to
    // return a table for every code in the range.
    for (int code = 1; code < 900; ++code) {
        const DeviceOps *ops = vx_ops_for(code);
        const RasterTarget *p = ops->raster_target;
        // The flag and the pointer must agree in both directions. own_pixels on the next line is
        // weaker: it demands a picture, but a picture does not demand own_pixels.
        EXPECT_EQ(p != nullptr, ops->pixel_pictures) << code;
        if (ops->own_pixels) EXPECT_NE(p, nullptr) << code;
        if (p == nullptr) continue;
        ++pictures;
        EXPECT_TRUE(p->size != nullptr && p->span != nullptr && p->read != nullptr && p->clear != nullptr) << code;
        EXPECT_TRUE(p->image_mode != nullptr && p->write_pixel != nullptr && p->write_pixel_row != nullptr &&
                    p->read_pixel != nullptr && p->read_pixels != nullptr && p->picture_file != nullptr &&
                    p->alpha_layer != nullptr)
            << code;
    }
    // Without this the test would pass if no table had a picture and the checks above were never
    // reached.
    EXPECT_GT(pictures, 0);
}

TEST(DeviceFamilies, EveryWriterStatesWhatBoundsItsFills)
{
    // The hatch engine and mapimg take the bounds of their work from the
    // grain and the pen alone: a writer that leaves them out is bounded by
    // nothing. Every table states them; and with a plot open on each
    // keyword the pen is a width of the device's units. (Codes from 900 on
    // are the tests' own tables.)
    int writers = 0;
    for (int code = 1; code < 900; ++code) {
        const DeviceOps *ops = vx_ops_for(code);
        // Tables of family None have no writer behind them, so they owe no grain and no pen.
        if (ops->family == DeviceFamily::None) continue;
        ++writers;
        EXPECT_TRUE(ops->grain > 0.0 && std::isfinite(ops->grain)) << code;
        EXPECT_NE(ops->stroke_pen, nullptr) << code;
        // A picture of the device's own pixels is what a viewer shows.
        if (ops->own_pixels) EXPECT_FALSE(ops->finer) << code;
    }
    EXPECT_GT(writers, 0);
    // Real plots are opened here, so the work is done in a child process with its own directory.
    // Failures are collected as text and reach the parent through the output and the exit code.
    const ChildResult r = run_in_tempdir_child([] {
        std::string failed;
        for (int i = 0; vx_device_format(i) != nullptr; ++i) {
            const DeviceFormat *f = vx_device_format(i);
            metafl(f->keyword);
            setfil("plot.out");
            filmod("DELE");
            vxlini();
            errmod("PROT", "OFF");
            for (const int width : {1, 40}) {
                linwid(width);
                const PlotState *s = qqgglb();
                const DeviceOps *ops = vx_ops(s);
                // Both start with values that the test below refuses, so a stroke_pen that returns
                // true without setting them is caught as well. Valid caps are 0 to 2.
                double pen = 0.0;
                int cap = -1;
                if (!ops->stroke_pen(s, &pen, &cap) || !(pen > 0.0) || !std::isfinite(pen) || cap < 0 || cap > 2)
                    failed += std::string(f->keyword) + " width " + std::to_string(width) + ": pen " +
                              std::to_string(pen) + " cap " + std::to_string(cap) + "\n";
            }
            vxlfin();
        }
        std::printf("%s", failed.c_str());
        return failed.empty() ? 0 : 1;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out;
}

// At level 0 both queries warn and return null, even though metafl and setfil have already stored
// their values. Callers must check the result before using it as a string.
TEST(DeviceQueries, GetmflAndGetfilNeedAnOpenPlot)
{
    PlotState *s = fresh_level0();
    metafl("ps");
    setfil("out.ps");
    std::string out = capture_stdout([] {
        EXPECT_EQ(getmfl(), nullptr);
        EXPECT_EQ(getfil(), nullptr);
    });
    EXPECT_EQ(out, " <<<< Warning 3: Incorrect level in getmfl!   ( 0)\n"
                   " <<<< Warning 3: Incorrect level in getfil!   ( 0)\n");
    // Raising the level is all it takes for the stored values to come back: the format name in
    // upper case, the file name as it was given.
    s->plot_level = 1;
    EXPECT_STREQ(getmfl(), "PS");
    EXPECT_STREQ(getfil(), "out.ps");
    s->plot_level = 0;
}

// The pointer is the same on each call, so it refers to lasting storage and not to a fresh
// allocation.
TEST(UserId, IsAlwaysZeroAndProcessWide)
{
    const short *id = gusrid();
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(*id, 0);
    EXPECT_EQ(gusrid(), id);
}

} // namespace
