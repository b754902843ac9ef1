// Where the library finds its data: environment, vxlenv, registry store,
// the folder beside the running library, installation.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "kernel/files.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "platform/loaded_object.h"
#include "support/capture.h"
#include "support/child.h"
#include "vexlar.h"

namespace {

struct Lookup {
    const char *what;
    const char *env;          // VEXLAR, or null for unset
    const char *given;        // vxlenv argument, or null for no call
    const char *registry;     // contents of the registry store, or null for no file
    std::string want;
};

// Run one lookup in a child (it changes the environment) and return the
// directory it printed.
std::string look_up(const Lookup &c)
{
    const std::string reg = make_temp_dir() + "/registry";
    ChildResult r = run_child([&] {
        if (c.registry != nullptr) {
            FILE *f = std::fopen(reg.c_str(), "w");
            std::fputs(c.registry, f);
            std::fclose(f);
        }
        ::setenv("VEXLAR_REGISTRY", reg.c_str(), 1);
        if (c.env != nullptr) ::setenv("VEXLAR", c.env, 1);
        else ::unsetenv("VEXLAR");
        if (c.given != nullptr) {
            vxlenv("/first/choice");
            vxlenv(c.given);
        }
        PlotState *s = jqqlev(0, 3, "test");
        char dir[257];
        vx_data_directory(s, dir, 256);
        std::printf("%s", dir);
        return 0;
    });
    EXPECT_EQ(r.exit_code, 0) << c.what;
    return r.out;
}

std::string real(const std::string &path)
{
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) != nullptr ? buf : "";
}

// Make every folder of path (and a file at its end when file is true).
void make_path(const std::string &path, bool file)
{
    for (size_t at = 1; at != std::string::npos; at = path.find('/', at + 1))
        ::mkdir(path.substr(0, at).c_str(), 0755);
    if (file) {
        FILE *f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr) << path;
        std::fclose(f);
    } else {
        ::mkdir(path.c_str(), 0755);
    }
}

TEST(DataDirectory, EnvironmentBeatsVxlenvBeatsRegistryBeatsTheLibrarysFolder)
{
    const char *reg = "[SOFTWARE\\Vexlar]\nPath=/from/registry\n";
    // This program is built in the build tree: its data folder is the
    // source data folder, whatever prefix is compiled in.
    const std::string installed = vx_default_data_directory();
    EXPECT_EQ(installed, real(VEXLAR_SOURCE_DIR "/data"));
    const Lookup cases[] = {
        {"environment first", "/from/env", "/from/vxlenv", reg, "/from/env"},
        {"then vxlenv", nullptr, "/from/vxlenv", reg, "/from/vxlenv"},
        {"vxlenv NONE goes back to the registry", nullptr, "none", reg, "/from/registry"},
        {"then the registry store", nullptr, nullptr, reg, "/from/registry"},
        {"an empty VEXLAR counts as unset", "", nullptr, reg, "/from/registry"},
        {"no store: the library's folder", nullptr, nullptr, nullptr, installed},
        {"no Path value: the library's folder", nullptr, nullptr, "[SOFTWARE\\Vexlar]\nVersion=11.5\n", installed},
        {"Path under another key is not ours", nullptr, nullptr, "[SOFTWARE\\Other]\nPath=/x\n", installed},
        {"vxlenv without VEXLAR ignores the store", nullptr, "C:\\vexlar\\data", reg, "C:\\vexlar\\data"},
    };
    for (const Lookup &c : cases) EXPECT_EQ(look_up(c), c.want) << c.what;
    EXPECT_NE(std::string(vx_install_data_directory()).find("/share/vexlar"), std::string::npos);
}

TEST(DataDirectory, TheRunningProgramIsTheLoadedObject)
{
    // The library is linked into this test program.
    EXPECT_EQ(vx_loaded_object_path(), real("/proc/self/exe"));
    EXPECT_EQ(vx_data_beside(vx_loaded_object_path()), real(VEXLAR_SOURCE_DIR "/data"));
}

TEST(DataDirectory, AnInstalledLibraryFindsShareVexlarAboveIt)
{
    const std::string root = real(make_temp_dir());
    struct Layout {
        const char *what;
        std::vector<const char *> folders;  // data folders made below root
        const char *object;                 // the library's file below root
        const char *want;                   // the data folder, "" for none
    };
    const Layout layouts[] = {
        {"library in <prefix>/lib", {"/a/share/vexlar"}, "/a/lib/libvexlar.so.11", "/a/share/vexlar"},
        {"multiarch library folder", {"/b/share/vexlar"}, "/b/lib/x86_64-linux-gnu/libvexlar.so.11", "/b/share/vexlar"},
        {"Perl module deep below the prefix", {"/c/share/vexlar"},
         "/c/lib/x86_64-linux-gnu/perl5/5.36/auto/Vexlar/Vexlar.so", "/c/share/vexlar"},
        {"the nearest prefix wins", {"/d/share/vexlar", "/d/opt/share/vexlar"}, "/d/opt/lib/libvexlar.so",
         "/d/opt/share/vexlar"},
        {"a prefix without data", {"/e/share/other"}, "/e/lib/libvexlar.so", ""},
    };
    for (const Layout &l : layouts) {
        for (const char *folder : l.folders) make_path(root + folder, false);
        make_path(root + l.object, true);
        EXPECT_EQ(vx_data_beside(root + l.object), *l.want ? root + l.want : "") << l.what;
    }
    // A file named share/vexlar is not a data folder.
    make_path(root + "/f/share/vexlar", true);
    make_path(root + "/f/lib/libvexlar.so", true);
    EXPECT_EQ(vx_data_beside(root + "/f/lib/libvexlar.so"), "");
}

TEST(DataDirectory, VxlenvStoresAtMost256CharactersAtAnyLevel)
{
    PlotState *s = jqqlev(0, 3, "test");
    s->plot_level = 2;
    const std::string longdir(300, 'd');
    vxlenv(longdir.c_str());
    EXPECT_EQ(s->file_library_dir_set, 1);
    EXPECT_EQ(std::strlen(s->file_library_dir), 256u);
    vxlenv("NoNe");
    EXPECT_EQ(s->file_library_dir_set, 0);
    s->plot_level = 0;
}

TEST(DataDirectory, OtherSelectorsReadTheirVariable)
{
    auto r = run_child([] {
        ::setenv("VEXLAR_TEST_DIR", "/a/b", 1);
        ::unsetenv("VEXLAR_UNSET_DIR");
        char dir[257] = "/kept";
        qqgenv("VEXLAR_UNSET_DIR", dir, 256);
        if (std::strcmp(dir, "/kept") != 0) return 1;
        qqgenv("VEXLAR_TEST_DIR", dir, 256);
        if (std::strcmp(dir, "/a/b") != 0) return 2;
        char small[5];
        qqgenv("VEXLAR_TEST_DIR", small, 3);
        return std::strcmp(small, "/a/") == 0 ? 0 : 3;
    });
    EXPECT_EQ(r.exit_code, 0);
}

} // namespace
