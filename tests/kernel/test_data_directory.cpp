// Where the library finds its data: environment, vxlenv, registry store,
// installation.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/files.h"
#include "kernel/messages.h"
#include "kernel/state.h"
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

TEST(DataDirectory, EnvironmentBeatsVxlenvBeatsRegistryBeatsInstallation)
{
    const char *reg = "[SOFTWARE\\Vexlar]\nPath=/from/registry\n";
    const std::string installed = vx_install_data_directory();
    const Lookup cases[] = {
        {"environment first", "/from/env", "/from/vxlenv", reg, "/from/env"},
        {"then vxlenv", nullptr, "/from/vxlenv", reg, "/from/vxlenv"},
        {"vxlenv NONE goes back to the registry", nullptr, "none", reg, "/from/registry"},
        {"then the registry store", nullptr, nullptr, reg, "/from/registry"},
        {"an empty VEXLAR counts as unset", "", nullptr, reg, "/from/registry"},
        {"no store: the installation", nullptr, nullptr, nullptr, installed},
        {"no Path value: the installation", nullptr, nullptr, "[SOFTWARE\\Vexlar]\nVersion=11.5\n", installed},
        {"Path under another key is not ours", nullptr, nullptr, "[SOFTWARE\\Other]\nPath=/x\n", installed},
        {"vxlenv without VEXLAR ignores the store", nullptr, "C:\\vexlar\\data", reg, "C:\\vexlar\\data"},
    };
    for (const Lookup &c : cases) EXPECT_EQ(look_up(c), c.want) << c.what;
    EXPECT_NE(installed.find("/share/vexlar"), std::string::npos) << installed;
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
