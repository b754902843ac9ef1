// Plot file names: versions of existing names, the file-exists modes,
// exclusive creation, and the file settings.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <set>
#include <string>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "kernel/files.h"
#include "kernel/messages.h"
#include "platform/new_files.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "support/capture.h"
#include "support/child.h"
#include "support/isolation.h"
#include "support/users.h"
#include "vexlar.h"

namespace {

// A new record at level 0: default file modes, messages on standard output.
PlotState *level0() { return fresh_state(); }

void touch(const std::string &path, const char *text = "old")
{
    FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    std::fputs(text, f);
    std::fclose(f);
}

// Run gfilnn on name; returns its result and leaves the new name in *out.
int versioned(PlotState *s, const std::string &name, std::string *out)
{
    char buf[257];
    std::snprintf(buf, sizeof buf, "%s", name.c_str());
    const int rc = gfilnn(s, buf);
    *out = buf;
    return rc;
}

struct VersionCase {
    const char *what;
    const char *mode;      // filmod keyword
    const char *separator; // filopt SEPA
    const char *numbers;   // filopt NUMB
    std::vector<std::string> existing;
    const char *name;
    const char *want;
};

TEST(VersionedNames, ModesSeparatorsAndNumbers)
{
    std::vector<std::string> first_nine = {"vexlar.met"};
    for (int v = 1; v <= 9; ++v) first_nine.push_back("vexlar_" + std::to_string(v) + ".met");
    const VersionCase cases[] = {
        {"free name unchanged", "COUN", "UNDE", "SHOR", {}, "vexlar.met", "vexlar.met"},
        {"first version", "COUN", "UNDE", "SHOR", {"vexlar.met"}, "vexlar.met", "vexlar_1.met"},
        {"next free version", "COUN", "UNDE", "SHOR", {"vexlar.met", "vexlar_1.met"}, "vexlar.met", "vexlar_2.met"},
        {"COUN cuts from version 10", "COUN", "UNDE", "SHOR", first_nine, "vexlar.met", "vexla_10.met"},
        {"VERS keeps the base", "VERS", "UNDE", "SHOR", first_nine, "vexlar.met", "vexlar_10.met"},
        {"COUN long numbers", "COUN", "UNDE", "LONG", {"vexlar.met"}, "vexlar.met", "vex_0001.met"},
        {"VERS long numbers", "VERS", "UNDE", "LONG", {"vexlar.met"}, "vexlar.met", "vexlar_0001.met"},
        {"hyphen", "COUN", "HYPH", "SHOR", {"vexlar.met"}, "vexlar.met", "vexlar-1.met"},
        {"no separator", "COUN", "NONE", "SHOR", {"vexlar.met"}, "vexlar.met", "vexlar1.met"},
        {"extension from the last dot", "COUN", "UNDE", "SHOR", {"a.b.ps"}, "a.b.ps", "a.b_1.ps"},
        {"no extension", "COUN", "UNDE", "SHOR", {"plot"}, "plot", "plot_1"},
        {"long base cut in COUN", "COUN", "UNDE", "SHOR", {"longplotname.pdf"}, "longplotname.pdf", "longpl_1.pdf"},
        {"long base kept in VERS", "VERS", "UNDE", "SHOR", {"longplotname.pdf"}, "longplotname.pdf",
         "longplotname_1.pdf"},
        // Six bytes are left for the base: the three-byte character that
        // would be cut in two goes whole.
        {"COUN cuts between characters", "COUN", "UNDE", "SHOR", {"\u00fcn\u00ef\u20ac\U0001F600.svg"},
         "\u00fcn\u00ef\u20ac\U0001F600.svg", "\u00fcn\u00ef_1.svg"},
    };
    for (const VersionCase &c : cases) {
        const std::string dir = make_temp_dir() + "/";
        for (const std::string &f : c.existing) touch(dir + f);
        PlotState *s = level0();
        filmod(c.mode);
        filopt(c.separator, "SEPA");
        filopt(c.numbers, "NUMB");
        std::string got;
        EXPECT_EQ(versioned(s, dir + c.name, &got), 0) << c.what;
        EXPECT_EQ(got, dir + c.want) << c.what;
    }
}

TEST(VersionedNames, VersionStaysInTheNamesDirectory)
{
    // Only the file part gets the version, whichever separator the
    // directories use; a dot in a directory name is no extension.
    const std::string root = make_temp_dir();
    ASSERT_EQ(::mkdir((root + "/plots.d").c_str(), 0755), 0);
    touch(root + "/plots.d/vexlar.met");
    touch(root + "/plots.d/graph");
    PlotState *s = level0();
    std::string got;
    const struct {
        std::string name, want;
    } cases[] = {
        {root + "/plots.d/vexlar.met", root + "/plots.d/vexlar_1.met"},
        {root + "\\plots.d\\vexlar.met", root + "\\plots.d\\vexlar_1.met"},
        {root + "/plots.d\\vexlar.met", root + "/plots.d\\vexlar_1.met"},
        {root + "/plots.d/graph", root + "/plots.d/graph_1"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(versioned(s, c.name, &got), 0) << c.name;
        EXPECT_EQ(got, c.want);
    }
    // A free name with backslashes is found free (and created) where the
    // slashes say.
    std::string name = root + "\\plots.d\\new.met";
    EXPECT_EQ(versioned(s, name, &got), 0);
    EXPECT_EQ(got, name);
    FILE *f = vx_create_new_file(got.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(::access((root + "/plots.d/new.met").c_str(), F_OK), 0);
}

TEST(VersionedNames, TooManyVersions)
{
    const std::string dir = make_temp_dir() + "/";
    touch(dir + "p.met");
    for (int v = 1; v <= 99; ++v) touch(dir + "p_" + std::to_string(v) + ".met");
    PlotState *s = level0();
    filopt("2", "DIGI");
    std::string got;
    EXPECT_EQ(versioned(s, dir + "p.met", &got), 170);
    EXPECT_STREQ(s->msg_custom_text, "Too many file versions");
    EXPECT_EQ(got, dir + "p.met");
    // With three digits version 100 is free.
    filopt("3", "DIGI");
    EXPECT_EQ(versioned(s, dir + "p.met", &got), 0);
    EXPECT_EQ(got, dir + "p_100.met");
}

TEST(VersionedNames, NoVersionLongerThan256Characters)
{
    const std::string dir = make_temp_dir() + "/";
    const std::string name = dir + std::string(256 - dir.size() - 4, 'n') + ".met";
    ASSERT_EQ(name.size(), 256u);
    touch(name);
    PlotState *s = level0();
    filmod("VERS");
    std::string got;
    // A name too long, not a version taken.
    EXPECT_EQ(versioned(s, name, &got), 36);
    EXPECT_EQ(got, name);
}

TEST(ExistingFiles, DeleteAndBreak)
{
    const std::string dir = make_temp_dir() + "/";
    PlotState *s = level0();
    std::string got;

    touch(dir + "d.met");
    filmod("DELE");
    EXPECT_EQ(versioned(s, dir + "d.met", &got), 0);
    EXPECT_EQ(got, dir + "d.met");
    EXPECT_NE(::access(got.c_str(), F_OK), 0);

    // A name that cannot be deleted (a directory with an entry).
    ASSERT_EQ(::mkdir((dir + "busy.met").c_str(), 0755), 0);
    touch(dir + "busy.met/x");
    EXPECT_EQ(versioned(s, dir + "busy.met", &got), 168);
    EXPECT_STREQ(s->msg_custom_text, "Plotfile cannot be deleted");

    // Names of things other than plain files are never deleted: an empty
    // directory and a device node both stay.
    ASSERT_EQ(::mkdir((dir + "empty.met").c_str(), 0755), 0);
    EXPECT_EQ(versioned(s, dir + "empty.met", &got), 168);
    EXPECT_EQ(::access((dir + "empty.met").c_str(), F_OK), 0);
    EXPECT_EQ(versioned(s, "/dev/null", &got), 168);
    EXPECT_EQ(::access("/dev/null", F_OK), 0);

    touch(dir + "b.met", "keep me");
    filmod("BREA");
    EXPECT_EQ(versioned(s, dir + "b.met", &got), 169);
    EXPECT_STREQ(s->msg_custom_text, "Plotfile does exist");
    EXPECT_EQ(read_file(dir + "b.met"), "keep me");
    filmod("COUN");
}

TEST(ExistingFiles, UnreadableOrDanglingNamesAreNeverOverwritten)
{
    // A file without read permission, and a symbolic link to a file that
    // does not exist yet: both names are taken.
    const std::string dir = make_temp_dir() + "/";
    touch(dir + "locked.met", "secret");
    ASSERT_EQ(::chmod((dir + "locked.met").c_str(), 0), 0);
    ASSERT_EQ(::symlink((dir + "target").c_str(), (dir + "link.met").c_str()), 0);
    PlotState *s = level0();
    for (const char *mode : {"COUN", "VERS"}) {
        filmod(mode);
        std::string got;
        ASSERT_EQ(versioned(s, dir + "locked.met", &got), 0);
        EXPECT_EQ(got, dir + "locked_1.met") << mode;
        ASSERT_EQ(versioned(s, dir + "link.met", &got), 0);
        EXPECT_EQ(got, dir + "link_1.met") << mode;
    }
    filmod("COUN");
    ::chmod((dir + "locked.met").c_str(), 0600);
    EXPECT_EQ(read_file(dir + "locked.met"), "secret");
    EXPECT_NE(::access((dir + "target").c_str(), F_OK), 0);
}

TEST(ExistingFiles, CreationIsExclusive)
{
    const std::string dir = make_temp_dir() + "/";
    touch(dir + "there.met", "old");
    EXPECT_EQ(vx_create_new_file((dir + "there.met").c_str(), "w"), nullptr);
    EXPECT_EQ(read_file(dir + "there.met"), "old");
    ASSERT_EQ(::symlink((dir + "target").c_str(), (dir + "link.met").c_str()), 0);
    EXPECT_EQ(vx_create_new_file((dir + "link.met").c_str(), "w"), nullptr);
    EXPECT_NE(::access((dir + "target").c_str(), F_OK), 0);

    // The whole sequence: the existing file gets a version, the new file is
    // created, and an impossible directory reports a file error.
    PlotState *s = level0();
    char name[257];
    std::snprintf(name, sizeof name, "%sthere.met", dir.c_str());
    int status = -1;
    VxNewFile *file = nullptr;
    FILE *f = vx_open_new_file(s, name, "w", &file, &status);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(vx_finish_new_file(s, file, f));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(std::string(name), dir + "there_1.met");
    EXPECT_EQ(::access(name, F_OK), 0);
    std::snprintf(name, sizeof name, "%smissing/dir/x.met", dir.c_str());
    filmod("COUN");  // the routine name of the messages below
    std::string out = capture_stdout([&] { EXPECT_EQ(vx_open_new_file(s, name, "w", &file, &status), nullptr); });
    EXPECT_EQ(status, 36);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(out, " <<<< Warning 36: File error in filmod!\n      " + std::string(name) +
                       ": No such file or directory\n");
    filmod("BREA");
    std::snprintf(name, sizeof name, "%sthere.met", dir.c_str());
    out = capture_stdout([&] { EXPECT_EQ(vx_open_new_file(s, name, "w", &file, &status), nullptr); });
    EXPECT_EQ(status, 169);
    EXPECT_EQ(out, " <<<< Warning 169: Plotfile does exist in filmod!\n      " + std::string(name) + ": File exists\n");
    filmod("COUN");
}

TEST(PlotFileName, DefaultAndSetfilNames)
{
    PlotState *s = level0();
    s->file_name_mode = 0;
    s->dev_code = 504;
    vx_plot_file_name(s);
    EXPECT_STREQ(s->file_plot_name, "vexlar.ps");
    s->dev_code = 701;
    vx_plot_file_name(s);
    EXPECT_STREQ(s->file_plot_name, "vexlar.java");

    // A setfil name serves every following plot, also after the plot file
    // name was versioned.
    setfil("mine.pdf");
    EXPECT_EQ(s->file_name_mode, 1);
    vx_plot_file_name(s);
    EXPECT_STREQ(s->file_plot_name, "mine.pdf");
    EXPECT_EQ(s->file_name_mode, 2);
    std::snprintf(s->file_plot_name, sizeof s->file_plot_name, "mine_1.pdf");
    vx_plot_file_name(s);
    EXPECT_STREQ(s->file_plot_name, "mine.pdf");
    s->file_name_mode = 0;
}

TEST(FileSettings, KeywordsAndWarnings)
{
    PlotState *s = level0();
    const struct {
        const char *value, *option;
        uint8_t PlotState::*field;
        int want;
    } cases[] = {
        {"HYPH", "SEPA", &PlotState::file_version_separator, 1},
        {"none", "sepa", &PlotState::file_version_separator, 2},
        {"UNDE", "SEPARATOR", &PlotState::file_version_separator, 0},
        {"LONG", "NUMB", &PlotState::file_version_long, 1},
        {"SHOR", "NUMB", &PlotState::file_version_long, 0},
        {"2", "DIGI", &PlotState::file_version_digits, 2},
        {"6", "DIGI", &PlotState::file_version_digits, 6},
        {"VIEW", "SCAL", &PlotState::file_include_scaling, 2},
        {"ON", "SCAL", &PlotState::file_include_scaling, 1},
        {"OFF", "SCAL", &PlotState::file_include_scaling, 0},
        {"PAGE", "SCAL", &PlotState::file_include_scaling, 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(capture_stdout([&] { filopt(c.value, c.option); }), "") << c.value;
        EXPECT_EQ(s->*c.field, c.want) << c.value << " " << c.option;
    }
    EXPECT_EQ(capture_stdout([] { filopt("7", "DIGI"); }), " <<<< Warning 2: Incorrect parameter in filopt!   (7)\n");
    EXPECT_EQ(s->file_version_digits, 6);
    EXPECT_EQ(capture_stdout([] { filopt("2", "SIZE"); }), " <<<< Warning 2: Incorrect parameter in filopt!   (SIZE)\n");
    EXPECT_EQ(s->file_version_digits, 6);

    const struct {
        const char *keyword;
        int want;
    } modes[] = {{"DELE", 1}, {"brea", 2}, {"VERS", 3}, {"COUNT", 0}};
    for (const auto &m : modes) {
        filmod(m.keyword);
        EXPECT_EQ(s->file_exists_mode, m.want) << m.keyword;
    }
    EXPECT_EQ(capture_stdout([] { filmod("KEEP"); }), " <<<< Warning 2: Incorrect parameter in filmod!   (KEEP)\n");
    EXPECT_EQ(s->file_exists_mode, 0);

    s->plot_level = 1;
    EXPECT_EQ(capture_stdout([] { setfil("x.met"); }), " <<<< Warning 3: Incorrect level in setfil!   ( 1)\n");
    filmod("VERS"); // allowed while a plot is open
    EXPECT_EQ(s->file_exists_mode, 3);
    s->plot_level = 0;
    filmod("COUN");
}

TEST(FileQueries, WhatCanBeToldOfAFile)
{
    const std::string dir = make_temp_dir() + "/";
    touch(dir + "some.file", "");
    PlotState *s = level0();
    (void)s;
    EXPECT_EQ(filtyp((dir + "some.file").c_str()), 0);
    int w = 7, h = 7;
    EXPECT_EQ(filsiz((dir + "some.file").c_str(), &w, &h), 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);

    const std::string missing = dir + "missing.png";
    EXPECT_EQ(capture_stdout([&] { EXPECT_EQ(filtyp(missing.c_str()), -1); }),
              " <<<< Warning 36: File error in filtyp!\n      " + missing + ": No such file or directory\n");
    w = h = 7;
    EXPECT_EQ(capture_stdout([&] { EXPECT_EQ(filsiz(missing.c_str(), &w, &h), -1); }),
              " <<<< Warning 36: File error in filsiz!\n      " + missing + ": No such file or directory\n");
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST(ErrorFile, ExistingErrorFileGetsTheNextFreeVersion)
{
    auto r = run_in_tempdir_child([] {
        FILE *old = std::fopen("vexlar.err", "w");
        std::fputs("old\n", old);
        std::fclose(old);
        errdev("FILE");
        PlotState *s = qqgglb();
        s->plot_level = 1;
        warnin(s, 2);
        std::fclose(s->msg_error_file);
        s->msg_error_file = nullptr;  // closed here, not again with the record
        if (read_file("vexlar.err") != "old\n") return 1;
        if (read_file("vexlar_1.err") != " <<<< Warning 2: Incorrect parameter in errdev!\n") return 2;
        return std::string(s->msg_file_name) == "vexlar_1.err" ? 0 : 3;
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
}

// The error file is opened as the plot files are: a link at its name is
// never followed, a FIFO never waited on, and in a folder that somebody
// else can write only a file of the writer's own, with no other name, is
// appended to. A refused error file is named with the reason, the messages
// stay on the console, and the protocol names no error file.
TEST(ErrorFile, NobodyElseSteersTheErrorFile)
{
    const bool others = other_users_available();
    const std::string link_reason = "a symbolic link, which is not followed";
    const std::string others_reason = "a file of another user in a folder that others can write";
    struct Case {
        const char *what;
        bool needs_others;
        const char *device;  // errdev
        const char *mode;    // filmod
        bool as_writer;      // written by the second user, not by root
        // Plants what lies at plot.err in the folder; false when it cannot.
        std::function<bool(const std::string &dir)> plant;
        std::string refused; // the warning and reason, "" when appended to
    };
    const std::string head = " <<<< Warning 36: File error in lintyp!\n      plot.err: ";
    const Case cases[] = {
        {"a link to a file of the writer's", false, "APPE", "COUN", false,
         [](const std::string &dir) {
             touch(dir + "/target", "target");
             return symlink("target", (dir + "/plot.err").c_str()) == 0;
         },
         head + link_reason + "\n"},
        {"a FIFO", false, "APPE", "COUN", false,
         [](const std::string &dir) { return mkfifo((dir + "/plot.err").c_str(), 0666) == 0; },
         head + "not a plain file\n"},
        {"the writer's own file", false, "APPE", "COUN", false,
         [](const std::string &dir) { return touch(dir + "/plot.err", "earlier\n"), true; }, ""},
        {"the writer's own file in a folder that everybody writes", false, "APPE", "COUN", false,
         [](const std::string &dir) {
             touch(dir + "/plot.err", "earlier\n");
             return chmod(dir.c_str(), 01777) == 0;
         },
         ""},
        {"another user's file in a folder that everybody writes", true, "APPE", "COUN", false,
         [](const std::string &dir) {
             touch(dir + "/plot.err", "planted\n");
             return chmod((dir + "/plot.err").c_str(), 0666) == 0 && give_to(dir + "/plot.err", kOtherUser) &&
                    chmod(dir.c_str(), 01777) == 0;
         },
         head + others_reason + "\n"},
        {"another user's file in that user's folder", true, "APPE", "COUN", false,
         [](const std::string &dir) {
             touch(dir + "/plot.err", "planted\n");
             return give_to(dir + "/plot.err", kOtherUser) && give_to(dir, kOtherUser) && chmod(dir.c_str(), 0755) == 0;
         },
         head + others_reason + "\n"},
        {"a file of the writer's with a second name in a folder that everybody writes", false, "APPE", "COUN", false,
         [](const std::string &dir) {
             touch(dir + "/elsewhere", "earlier\n");
             return link((dir + "/elsewhere").c_str(), (dir + "/plot.err").c_str()) == 0 &&
                    chmod(dir.c_str(), 01777) == 0;
         },
         head + "a file with other names in a folder that others can write\n"},
        {"another user's link, a new file in DELE mode", true, "FILE", "DELE", true,
         [](const std::string &dir) {
             return symlink("/etc/passwd", (dir + "/plot.err").c_str()) == 0 &&
                    give_to(dir + "/plot.err", kOtherUser) && chmod(dir.c_str(), 01777) == 0;
         },
         " <<<< Warning 168: Plotfile cannot be deleted in lintyp!\n      plot.err: Operation not permitted\n"},
    };
    const std::string warning = " <<<< Warning 2: Incorrect parameter in lintyp!   ( 9)\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needs_others && !others) continue;
        const std::string dir = make_temp_dir();
        ASSERT_TRUE(c.plant(dir));
        struct stat before;
        ASSERT_EQ(lstat((dir + "/plot.err").c_str(), &before), 0);
        // What it holds, or points to (a FIFO is not read).
        const bool fifo = S_ISFIFO(before.st_mode);
        const std::string planted = fifo ? "" : read_file(dir + "/plot.err");
        const ChildResult r = run_child([&] {
            if (c.as_writer && !become_writer()) return 77;
            // An error file that is waited on ends the child.
            alarm(60);
            if (chdir(dir.c_str()) != 0) return 1;
            errdev(c.device);
            errfil("plot.err");
            filmod(c.mode);
            metafl("VIRT");
            vxlini();
            lintyp(9);
            vxlfin();
            return 0;
        });
        ASSERT_NE(r.exit_code, 77) << "cannot write as another user";
        EXPECT_EQ(r.exit_code, 0) << r.out;
        if (c.refused.empty()) {
            EXPECT_EQ(read_file(dir + "/plot.err"), "earlier\n" + warning);
            EXPECT_NE(r.out.find("Err-file: plot.err"), std::string::npos) << r.out;
            EXPECT_EQ(r.out.find(" <<<< Warning"), std::string::npos) << r.out;
            continue;
        }
        EXPECT_EQ(r.out.rfind(c.refused + warning, 0), 0u) << r.out;
        EXPECT_EQ(r.out.find("Err-file"), std::string::npos) << r.out;
        struct stat after;
        ASSERT_EQ(lstat((dir + "/plot.err").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        if (!fifo) EXPECT_EQ(read_file(dir + "/plot.err"), planted);
    }
}

TEST(ErrorFile, EachNewErrorFileIsNamedFromTheGivenName)
{
    auto r = run_in_tempdir_child([] {
        touch("plot.err", "earlier\n");
        errdev("FILE");
        errfil("plot.err");
        metafl("VIRT");
        for (int i = 0; i < 3; ++i) {
            vxlini();
            errmod("PROT", "OFF");
            lintyp(9);
            vxlfin();
        }
        const std::set<std::string> want = {"plot.err", "plot_1.err", "plot_2.err", "plot_3.err"};
        return dir_entries(".") == want ? 0 : 1;
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
}

// Only the null device itself takes messages as it is: an error file whose
// name merely begins with "/dev/null" is a file like any other, under the
// file-exists mode (in a folder /dev of the child's own, with the null
// device and a file /dev/nullX in it).
TEST(ErrorFile, OnlyTheNullDeviceIsTakenAsItIs)
{
    const std::string warning = " <<<< Warning 2: Incorrect parameter in lintyp!   ( 9)\n";
    const std::string there = "there before\n";
    const struct {
        const char *what;
        const char *device; // errdev
        const char *mode;   // filmod
        const char *name;   // errfil
        std::string out;    // on standard output
        std::string nullx;  // what /dev/nullX holds then
        bool versioned;     // /dev/nullX_1 holds the warning
    } cases[] = {
        {"the null device, a new file in BREA mode", "FILE", "BREA", "/dev/null", "", there, false},
        {"the null device, appended to", "APPE", "COUN", "/dev/null", "", there, false},
        {"an existing file, a new file in BREA mode", "FILE", "BREA", "/dev/nullX",
         " <<<< Warning 169: Plotfile does exist in lintyp!\n      /dev/nullX: File exists\n" + warning, there, false},
        {"an existing file, a new file in COUN mode", "FILE", "COUN", "/dev/nullX", "", there, true},
        {"an existing file, a new file in DELE mode", "FILE", "DELE", "/dev/nullX", "", warning, false},
        {"an existing file, appended to", "APPE", "COUN", "/dev/nullX", "", there + warning, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ChildResult r = run_child([&] {
            // (A change of propagation ignores the source and the type:
            // they are named anyway, for checkers that read them.)
            if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("tmpfs", "/dev", "tmpfs", 0, "size=64k") != 0 ||
                mknod("/dev/null", S_IFCHR | 0666, makedev(1, 3)) != 0) {
                return 77;
            }
            touch("/dev/nullX", there.c_str());
            errdev(c.device);
            errfil(c.name);
            filmod(c.mode);
            metafl("VIRT");
            vxlini();
            errmod("PROT", "OFF");
            lintyp(9);
            vxlfin();
            struct stat st;
            if (stat("/dev/null", &st) != 0 || !S_ISCHR(st.st_mode)) return 1;
            if (read_file("/dev/nullX") != c.nullx) return 2;
            if (read_file("/dev/nullX_1") != (c.versioned ? warning : "")) return 3;
            std::set<std::string> want = {"null", "nullX"};
            if (c.versioned) want.insert("nullX_1");
            return dir_entries("/dev") == want ? 0 : 4;
        });
        if (r.exit_code == 77) GTEST_SKIP() << "a folder /dev of its own needs the right to mount one (root)";
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out, c.out);
    }
}

// A name that cannot be looked up, or that has no version that fits, is
// refused at once with the system's reason, the same for every version:
// neither is a version that another file took.
TEST(ExistingFiles, NamesThatCannotBeLookedUpGiveTheSystemsReason)
{
    const std::string dir = make_temp_dir();
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    // A folder that may be read and written but not searched. Root searches
    // every folder: the plot is then made as another user, whose folder it is.
    const std::string closed = dir + "/closed";
    ASSERT_EQ(::mkdir(closed.c_str(), 0700), 0);
    if (other_users_available()) ASSERT_TRUE(give_to(closed, kWriterUser));
    ASSERT_EQ(::chmod(closed.c_str(), 0600), 0);
    const std::string long_name = std::string(251, 'n') + ".met";
    touch(dir + "/" + long_name);
    const struct {
        const char *what;
        const char *mode;
        std::string name, reason;
    } cases[] = {
        {"a folder that cannot be searched, COUN", "COUN", closed + "/plot.met", "Permission denied"},
        {"a folder that cannot be searched, VERS", "VERS", closed + "/plot.met", "Permission denied"},
        {"255 characters that exist, VERS", "VERS", long_name, "File name too long"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ChildResult r = run_child([&] {
            if (other_users_available() && !become_writer()) return 77;
            if (chdir(dir.c_str()) != 0) return 1;
            filmod(c.mode);
            setfil(c.name.c_str());
            vxlini();
            return getlev();
        });
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out, " <<<< Warning 36: File error in vxlini!\n      " + c.name + ": " + c.reason + "\n");
    }
    EXPECT_EQ(dir_entries(dir), (std::set<std::string>{"closed", long_name}));
}

// The locks that somebody may hold on a file: shared and exclusive locks
// (flock) through a descriptor open to read, and record locks to write
// (fcntl) of the process and of the open file.
enum class Lock { Shared, Exclusive, ProcessRecord, FileRecord };

// A process that holds a lock on path, as this user or as another one,
// until it is let go. planted: it first makes path a new file of its own
// with these permission bits (0: it opens what is there).
struct HeldLock {
    pid_t pid = -1;
    int release = -1;
    bool locked = false; // the lock could be had
};

bool take_lock(const std::string &path, Lock lock, mode_t planted)
{
    const bool record = lock == Lock::ProcessRecord || lock == Lock::FileRecord;
    const int fd = planted != 0 ? ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, planted)
                                : ::open(path.c_str(), (record ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return false;
    if (planted != 0 && (::fchmod(fd, planted) != 0 || ::write(fd, "planted", 7) != 7)) return false;
    if (!record) return ::flock(fd, (lock == Lock::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0;
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return ::fcntl(fd, lock == Lock::ProcessRecord ? F_SETLK : F_OFD_SETLK, &whole) == 0;
}

HeldLock hold_lock(const std::string &path, Lock lock, bool as_another, mode_t planted = 0)
{
    HeldLock r;
    int ready[2], go[2];
    if (::pipe(ready) != 0) return r;
    if (::pipe(go) != 0) return r;
    std::fflush(nullptr);
    r.pid = ::fork();
    if (r.pid == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        const char got = (!as_another || become_writer()) && take_lock(path, lock, planted) ? 'y' : 'n';
        (void)!::write(ready[1], &got, 1);
        char c = 0;
        (void)!::read(go[0], &c, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    r.release = go[1];
    char got = 0;
    r.locked = ::read(ready[0], &got, 1) == 1 && got == 'y';
    ::close(ready[0]);
    return r;
}

void let_go(const HeldLock &r)
{
    ::close(r.release);
    if (r.pid > 0) ::waitpid(r.pid, nullptr, 0);
}

// An empty plot (the same each time) to name, in the file-exists mode
// (nullptr: as it stands), without the protocol.
void plot_to(const char *name, const char *mode = nullptr)
{
    if (mode != nullptr) filmod(mode);
    setfil(name);
    vxlini();
    errmod("PROT", "OFF");
    vxlfin();
}

// Whoever only may read what a dead writer left under a temporary name
// holds no lock that keeps a writer of the name away, in any mode. A
// shared lock is a look; an exclusive lock on a file that others may read
// is what a writer of the earlier release held, so such a file is not
// taken over, but only a versioned name moves on past it. What a writer of
// this release left can be opened, and so locked, by its owner alone.
TEST(ExistingFiles, AReaderOfALeftoverKeepsNoWriterAway)
{
    const struct {
        const char *what;
        bool this_release; // left by a writer of this release (or readable by all)
        Lock lock;         // of the reader
        bool as_another;   // the reader is another user
        bool locked;       // the reader gets its lock
        bool passed_by;    // COUN and VERS take the next version
    } cases[] = {
        {"a look's shared lock", false, Lock::Shared, false, true, false},
        {"a reader's exclusive lock", false, Lock::Exclusive, false, true, true},
        {"another user's exclusive lock", false, Lock::Exclusive, true, true, true},
        {"a look's shared lock on this release's leftover", true, Lock::Shared, false, true, false},
        {"another user's exclusive lock on this release's leftover", true, Lock::Exclusive, true, false, false},
    };
    for (const auto &c : cases) {
        if (c.as_another && !other_users_available()) continue;
        for (const char *mode : {"DELE", "BREA", "COUN", "VERS"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + mode);
            const bool versioned = mode[0] == 'C' || mode[0] == 'V';
            const std::string written = c.passed_by && versioned ? "plot_1.met" : "plot.met";
            auto r = run_in_tempdir_child([&] {
                // The same plot under another name, to hold it to.
                plot_to("same.met");
                if (::chmod(".", 0755) != 0) return 1;
                const std::string temp = vx_new_file_temp_name("plot.met");
                if (c.this_release) {
                    // Its writer was killed: nothing of it ran at its exit.
                    std::fflush(nullptr);
                    const pid_t pid = ::fork();
                    if (pid == 0) {
                        FILE *f = nullptr;
                        int error = 0;
                        ::_exit(vx_new_file_create("plot.met", VxNewName::Keep, "w", &f, &error) ? 0 : 1);
                    }
                    int status = -1;
                    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || status != 0) return 2;
                } else {
                    touch(temp, "left by a writer that died");
                    if (::chmod(temp.c_str(), 0644) != 0) return 3;
                }
                const HeldLock reader = hold_lock(temp, c.lock, c.as_another);
                plot_to("plot.met", mode);
                let_go(reader);
                if (reader.locked != c.locked) return 4;
                std::set<std::string> want = {"same.met", written};
                if (c.passed_by) want.insert(temp);
                if (dir_entries(".") != want) return 5;
                return read_file(written) == read_file("same.met") ? 0 : 6;
            });
            EXPECT_EQ(r.exit_code, 0);
            EXPECT_EQ(r.out, "");
        }
    }
}

// In a folder that everybody writes, another user's file at a writer's
// temporary name, under whatever lock its owner holds on it, is nobody's
// unfinished file: a writer's own is its user's and nobody else's until it
// is complete. DELE and BREA write under a name of their own, COUN and
// VERS move on, and the file stays as its owner left it.
TEST(ExistingFiles, AnotherUsersLockedFileKeepsNoWriterAway)
{
    if (!other_users_available()) GTEST_SKIP() << "another user's file needs root to be made";
    const struct {
        const char *what;
        mode_t bits;
        Lock lock;
    } cases[] = {
        {"a file others may read, under a record lock of its owner's process", 0644, Lock::ProcessRecord},
        {"a file others may read, under a record lock of its open file", 0644, Lock::FileRecord},
        {"a file others may read, under an exclusive lock", 0644, Lock::Exclusive},
        // As a writer's own file, but of another user than the writer.
        {"a file nobody else may open, under a record lock of its open file", 0600, Lock::FileRecord},
    };
    for (const auto &c : cases) {
        for (const char *mode : {"DELE", "BREA", "COUN", "VERS"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + mode);
            const bool versioned = mode[0] == 'C' || mode[0] == 'V';
            const std::string written = versioned ? "plot_1.met" : "plot.met";
            auto r = run_in_tempdir_child([&] {
                plot_to("same.met");
                if (::chmod(".", 01777) != 0) return 1;
                const std::string temp = vx_new_file_temp_name("plot.met");
                const HeldLock planted = hold_lock(temp, c.lock, true, c.bits);
                plot_to("plot.met", mode);
                let_go(planted);
                if (!planted.locked) return 2;
                if (dir_entries(".") != std::set<std::string>{"same.met", written, temp}) return 3;
                struct stat st;
                if (::lstat(temp.c_str(), &st) != 0 || st.st_uid != kWriterUser || read_file(temp) != "planted")
                    return 4;
                return read_file(written) == read_file("same.met") ? 0 : 5;
            });
            EXPECT_EQ(r.exit_code, 0);
            EXPECT_EQ(r.out, "");
        }
    }
}

// A plot or error file never takes a name of the form of the library's
// temporary names: it would take the place of another writer's unfinished
// file, and both writers would think their file written.
TEST(ExistingFiles, TemporaryNamesAreRefused)
{
    auto r = run_in_tempdir_child([] {
        // Another writer is writing x.svg.
        FILE *held = nullptr;
        int error = 0;
        VxNewFile *other = vx_new_file_create("x.svg", VxNewName::Keep, "w", &held, &error);
        if (other == nullptr) return 1;
        std::fputs("other", held);
        const std::set<std::string> there = dir_entries(".");
        // Its temporary name, and the form of a writer's own name before
        // the file shows under that.
        const std::string temp = vx_new_file_temp_name("x.svg");
        const std::string names[] = {temp, temp + ".Ab12Cd"};
        for (const std::string &name : names) {
            for (const char *mode : {"COUN", "DELE", "BREA", "VERS"}) {
                filmod(mode);
                setfil(name.c_str());
                vxlini();
                if (getlev() != 0) return 2;
            }
        }
        metafl("VIRT");
        for (const std::string &name : names) {
            for (const char *device : {"FILE", "APPE"}) {
                errdev(device);
                errfil(name.c_str());
                vxlini();
                lintyp(9);  // on the console
                errmod("PROT", "OFF");
                vxlfin();
                errdev("CONS");
            }
        }
        if (dir_entries(".") != there) return 3;
        if (vx_new_file_commit(other, held) != 0) return 4;
        return read_file("x.svg") == "other" ? 0 : 5;
    });
    EXPECT_EQ(r.exit_code, 0);
    const std::string temp = ".x.svg.vexlar-partial";
    const std::string names[] = {temp, temp + ".Ab12Cd"};
    std::string want;
    for (const std::string &name : names) {
        for (int i = 0; i < 4; ++i)
            want += " <<<< Warning 37: Incorrect filename in vxlini!\n      " + name +
                    ": a name that the library keeps for files being written\n";
    }
    for (const std::string &name : names) {
        for (int i = 0; i < 2; ++i) {
            want += " <<<< Warning 37: Incorrect filename in lintyp!\n      " + name +
                    ": a name that the library keeps for files being written\n";
            want += " <<<< Warning 2: Incorrect parameter in lintyp!   ( 9)\n";
        }
    }
    EXPECT_EQ(r.out, want);
}

} // namespace
