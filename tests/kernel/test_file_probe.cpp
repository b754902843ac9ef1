// The file-type probe (qqchkfil, filtyp, filsiz) on files of every kind:
// those our writers make, those PIL makes (tests/kernel/probe_fixtures.py),
// and damaged and foreign files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "kernel/files.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "support/capture.h"
#include "support/isolation.h"
#include "support/python_ref.h"
#include "vexlar.h"

namespace {

// One expected result: kind is what qqchkfil returns, width and height are what it stores through
// its pointers. Both sizes are 0 where the probe finds none, be it for a format without pixels, a
// damaged file or a missing one.
struct Probe {
    const char *file;
    int kind;
    int width, height;
};

void expect_probes(const std::string &dir, const std::vector<Probe> &cases)
{
    PlotState *s = fresh_state();
    for (const Probe &c : cases) {
        SCOPED_TRACE(c.file);
        // Starting from -1 proves that the probe writes both sizes itself: an expected 0 could
        // otherwise be met by a variable it never touched, for instance when the file cannot be
        // opened.
        int w = -1, h = -1;
        EXPECT_EQ(qqchkfil(s, (dir + "/" + c.file).c_str(), &w, &h), c.kind);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
}

TEST(FileProbe, FilesOfOtherPrograms)
{
    const std::string dir = make_temp_dir();
    std::vector<std::string> lines;
    // The script prints nothing; run_python_reference wants a line.
    if (!run_python_reference("tests/kernel/probe_fixtures.py", "'" + dir + "' && echo done", lines)) {
        GTEST_SKIP() << "python3 with PIL is needed for the fixtures";
    }
    // PROBE_VXMETA is also the answer for content that matches no other kind, such as the JPEG,
    // the text line and not42.tif; only the empty file is unknown. A cut BMP or PNG keeps its kind
    // and loses its size, while the cut GIF loses both. be_long.tif has a height of 70000, more
    // than 16 bits can hold.
    expect_probes(dir, {
                           {"pil.bmp", PROBE_BMP, 7, 5},
                           {"pil.gif", PROBE_GIF, 9, 4},
                           {"pil.png", PROBE_PNG, 6, 3},
                           {"pil.tif", PROBE_TIFF, 8, 2},
                           {"pil_grey.tif", PROBE_TIFF, 4, 4},
                           {"be_long.tif", PROBE_TIFF, 300, 70000},
                           {"raw5.tif", PROBE_TIFF_RAW5, 2, 2},
                           {"be_short.tif", PROBE_TIFF, 12, 7},
                           {"be_raw5.tif", PROBE_TIFF_RAW5, 3, 2},
                           {"raw5_packed.tif", PROBE_TIFF, 2, 2},
                           {"no_entries.tif", PROBE_TIFF, 0, 0},
                           {"dir_past_end.tif", PROBE_TIFF, 0, 0},
                           {"not42.tif", PROBE_VXMETA, 0, 0},
                           {"pil.pdf", PROBE_PDF, 0, 0},
                           {"pil.eps", PROBE_POSTSCRIPT, 0, 0},
                           {"pil.jpg", PROBE_VXMETA, 0, 0},
                           {"plain.wmf", PROBE_WMF, 0, 0},
                           {"placeable.wmf", PROBE_PLACEABLE_WMF, 0, 0},
                           {"bmp_cut.bmp", PROBE_BMP, 0, 0},
                           {"png_cut.png", PROBE_PNG, 0, 0},
                           {"gif_cut.gif", PROBE_VXMETA, 0, 0},
                           {"empty", PROBE_UNKNOWN, 0, 0},
                           {"one_line.txt", PROBE_VXMETA, 0, 0},
                           {"hpgl.plt", PROBE_HPGL, 0, 0},
                           {"missing", PROBE_CANNOT_OPEN, 0, 0},
                       });
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// The plots are written in a child process, so the devices and modes set there leave this process
// alone; the parent then probes the finished files with a record of its own.
TEST(FileProbe, FilesOfOurWriters)
{
    const std::string dir = make_temp_dir();
    const ChildResult r = run_child([&] {
        // The plot names are relative, so the child must be in the temporary directory first. The
        // code 99 tells this failure apart from a normal end.
        if (chdir(dir.c_str()) != 0) return 99;
        struct Plot {
            const char *device, *file;
            void (*before)();
        } plots[] = {
            {"VXMF", "a.met", nullptr},      {"CGM", "a.cgm", nullptr},
            {"PS", "a.ps", nullptr},         {"EPS", "a.eps", nullptr},
            {"PDF", "a.pdf", nullptr},       {"WMF", "a.wmf", nullptr},
            {"WMF", "p.wmf", [] { wmfmod("PLAC", "FORM"); }},
            {"HPGL", "a.hpg", nullptr},      {"HPGL", "aris.hpg", [] { hpgmod("ARIS", "PLOT"); }},
            {"PNG", "a.png", nullptr},       {"SVG", "a.svg", nullptr},
            {"EMF", "a.emf", nullptr},
            {"TIFF", "a.tif", nullptr},      {"BMP", "a.bmp", nullptr},
            {"GIF", "a.gif", nullptr},       {"TIFF", "bil.tif", [] { imgfmt("BIL"); }},
            {"TIFF", "rgb.tif", [] { imgfmt("RGB"); }},
            {"IMAG", "a.img", nullptr},
        };
        for (const Plot &p : plots) {
            metafl(p.device);
            setfil(p.file);
            // The extra setting is made after the device and file are chosen and before vxlini
            // opens the plot. Nothing is drawn, since an empty page already gives the file the
            // header that the probe looks at.
            if (p.before) p.before();
            vxlini();
            vxlfin();
        }
        return 0;
    });
    // The test stops here if the child failed, as the probes below would then only report files
    // that are absent or incomplete.
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // SVG and EMF have no kind of their own and come out as PROBE_VXMETA, like a real a.met. The
    // raster files all report the same page of 853 by 603 pixels, whichever imgfmt setting the
    // TIFF was written with.
    expect_probes(dir, {
                           {"a.met", PROBE_VXMETA, 0, 0},
                           {"a.cgm", PROBE_CGM, 0, 0},
                           {"a.ps", PROBE_POSTSCRIPT, 0, 0},
                           {"a.eps", PROBE_POSTSCRIPT, 0, 0},
                           {"a.pdf", PROBE_PDF, 0, 0},
                           {"a.wmf", PROBE_WMF, 0, 0},
                           {"p.wmf", PROBE_PLACEABLE_WMF, 0, 0},
                           {"a.hpg", PROBE_HPGL, 0, 0},
                           // The ARIS header starts with IN; its first line is no HPGL mark.
                           {"aris.hpg", PROBE_VXMETA, 0, 0},
                           {"a.png", PROBE_PNG, 853, 603},
                           {"a.svg", PROBE_VXMETA, 0, 0},
                           {"a.emf", PROBE_VXMETA, 0, 0},
                           {"a.tif", PROBE_TIFF, 853, 603},
                           {"bil.tif", PROBE_TIFF, 853, 603},
                           {"rgb.tif", PROBE_TIFF, 853, 603},
                           {"a.bmp", PROBE_BMP, 853, 603},
                           {"a.gif", PROBE_GIF, 853, 603},
                           {"a.img", PROBE_OWN_IMAGE, 853, 603},
                       });
    // The public numbers of filtyp, and filsiz's sizes of raster files only.
    struct Public {
        const char *file;
        int type, width, height;
    } publics[] = {{"a.cgm", 7, 0, 0}, {"a.met", 6, 0, 0}, {"a.png", 4, 853, 603}, {"p.wmf", 12, 0, 0}};
    for (const Public &p : publics) {
        SCOPED_TRACE(p.file);
        const std::string path = dir + "/" + p.file;
        EXPECT_EQ(filtyp(path.c_str()), p.type);
        int w = -1, h = -1;
        // filsiz returns the type only when it has a size to give: a.png gives 4 with 853 by 603,
        // whereas p.wmf gives 0 with 0 by 0, although filtyp reports 12 for it.
        EXPECT_EQ(filsiz(path.c_str(), &w, &h), p.width > 0 ? p.type : 0);
        EXPECT_EQ(w, p.width);
        EXPECT_EQ(h, p.height);
    }
    // With the error code argument a failed removal does not throw, so cleaning up cannot fail the
    // test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
