// The registry store: a text file of keys and string values.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/registry.h"
#include "support/capture.h"

namespace {

// Point VEXLAR_REGISTRY at a file for the life of the object.
class RegistryFile {
public:
    explicit RegistryFile(const std::string &path) : path_(path)
    {
        const char *old = std::getenv("VEXLAR_REGISTRY");
        had_ = old != nullptr;
        if (had_) old_ = old;
        ::setenv("VEXLAR_REGISTRY", path.c_str(), 1);
    }
    ~RegistryFile()
    {
        if (had_) ::setenv("VEXLAR_REGISTRY", old_.c_str(), 1);
        else ::unsetenv("VEXLAR_REGISTRY");
    }
    const std::string &path() const { return path_; }

private:
    std::string path_, old_;
    bool had_ = false;
};

void write_text(const std::string &path, const std::string &text)
{
    FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

std::string read_value(const char *key, const char *name)
{
    std::string v = "<none>";
    vx_registry_read(key, name, &v);
    return v;
}

TEST(Registry, FileNamedByTheEnvironmentElseTheDefault)
{
    {
        RegistryFile r("/somewhere/registry");
        EXPECT_EQ(vx_registry_file(), "/somewhere/registry");
    }
    RegistryFile r("");
    EXPECT_EQ(vx_registry_file(), "/etc/vexlar/registry");
}

TEST(Registry, ReadsValuesOfAHandWrittenFile)
{
    RegistryFile r(make_temp_dir() + "/registry");
    write_text(r.path(), "# machine settings\r\n"
                         "[SOFTWARE\\Other]\n"
                         "Path=/wrong\n"
                         "\n"
                         "[software\\vexlar]\r\n"
                         "; a comment\n"
                         "not a value line\n"
                         "PATH=/opt/vexlar data=x \r\n"
                         "Version=11.5\n");
    EXPECT_EQ(read_value("SOFTWARE\\Vexlar", "Path"), "/opt/vexlar data=x ");
    EXPECT_EQ(read_value("SOFTWARE\\Vexlar", "version"), "11.5");
    EXPECT_EQ(read_value("SOFTWARE\\Other", "Path"), "/wrong");
    EXPECT_EQ(read_value("SOFTWARE\\Vexlar", "Missing"), "<none>");
    EXPECT_EQ(read_value("SOFTWARE\\None", "Path"), "<none>");
    RegistryFile gone(make_temp_dir() + "/absent");
    EXPECT_EQ(read_value("SOFTWARE\\Vexlar", "Path"), "<none>");
}

TEST(Registry, WritesCreateAndReplaceValuesAndKeepTheRest)
{
    const std::string dir = make_temp_dir();
    RegistryFile r(dir + "/etc/vexlar/registry"); // parent directories are created
    ASSERT_TRUE(vx_registry_write("SOFTWARE\\Vexlar", "Path", "/usr/share/vexlar"));
    ASSERT_TRUE(vx_registry_write("SOFTWARE\\Vexlar", "Version", "11.5"));
    ASSERT_TRUE(vx_registry_write("SOFTWARE\\Other", "Path", "/other"));
    ASSERT_TRUE(vx_registry_write("software\\VEXLAR", "PATH", "/new place"));
    EXPECT_EQ(read_value("SOFTWARE\\Vexlar", "Path"), "/new place");
    EXPECT_EQ(read_value("SOFTWARE\\Vexlar", "Version"), "11.5");
    EXPECT_EQ(read_value("SOFTWARE\\Other", "Path"), "/other");
    EXPECT_EQ(read_file(r.path()), "[SOFTWARE\\Vexlar]\n"
                                   "PATH=/new place\n"
                                   "Version=11.5\n"
                                   "\n"
                                   "[SOFTWARE\\Other]\n"
                                   "Path=/other\n");
    struct stat st;
    ASSERT_EQ(::stat(r.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // A value added to an existing key lands in that key, before the blank
    // line that separates it from the next.
    ASSERT_TRUE(vx_registry_write("SOFTWARE\\Vexlar", "Extra", "1"));
    EXPECT_EQ(read_file(r.path()), "[SOFTWARE\\Vexlar]\n"
                                   "PATH=/new place\n"
                                   "Version=11.5\n"
                                   "Extra=1\n"
                                   "\n"
                                   "[SOFTWARE\\Other]\n"
                                   "Path=/other\n");
}

TEST(Registry, RefusesWhatTheFileCannotCarry)
{
    RegistryFile r(make_temp_dir() + "/registry");
    ASSERT_TRUE(vx_registry_write("K", "Name", "v"));
    const std::string before = read_file(r.path());
    const struct {
        const char *key, *name, *value;
    } bad[] = {
        {"", "Name", "v"},      {"K]", "Name", "v"},     {"K\n", "Name", "v"},  {"K", "", "v"},
        {"K", "a=b", "v"},      {"K", "[x]", "v"},       {"K", "#c", "v"},      {"K", " lead", "v"},
        {"K", "Name", "two\nlines"}, {"K", "Name", "cr\r"}, {nullptr, "Name", "v"}, {"K", "Name", nullptr},
    };
    for (const auto &b : bad) EXPECT_FALSE(vx_registry_write(b.key, b.name, b.value)) << (b.name ? b.name : "null");
    EXPECT_EQ(read_file(r.path()), before);
    RegistryFile unwritable("/proc/vexlar-registry-test/registry");
    EXPECT_FALSE(vx_registry_write("K", "Name", "v"));
}

TEST(Registry, AChangeKeepsTheStoresOwnerAndModeAndRefusesWhatIsNoStore)
{
    const unsigned owner = ::geteuid() == 0 ? 65534u : ::geteuid();
    const struct {
        const char *what;
        std::string text;
        unsigned mode;
        bool store;
    } cases[] = {
        {"a private store", "[SOFTWARE\\Other]\nPath=/other\n", 0600, true},
        {"remarks and blanks", "# machine settings\n \t\n; more\n", 0640, true},
        {"an empty file", "", 0600, true},
        {"a password file", "root:x:0:0:root:/root:/bin/sh\n", 0644, false},
        {"values outside a section", "PATH=/bin\n", 0644, false},
        {"a stray line in a section", "[K]\nnot a value line\n", 0644, false},
        {"a NUL byte", std::string("[K]\nA=\0\n", 7), 0644, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RegistryFile r(make_temp_dir() + "/registry");
        std::FILE *f = std::fopen(r.path().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(c.text.data(), 1, c.text.size(), f);
        std::fclose(f);
        ASSERT_EQ(::chown(r.path().c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod(r.path().c_str(), c.mode), 0);
        const std::string before = read_file(r.path());
        std::string why;
        EXPECT_EQ(vx_registry_write("SOFTWARE\\Vexlar", "Path", "/p", &why), c.store);
        EXPECT_EQ(vx_registry_delete("SOFTWARE\\Vexlar", "Path", &why), c.store);
        EXPECT_EQ(why, c.store ? "" : "not a registry store");
        struct stat st;
        ASSERT_EQ(::stat(r.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(st.st_uid, owner);
        EXPECT_EQ(st.st_gid, owner);
        if (!c.store) EXPECT_EQ(read_file(r.path()), before);
    }
    RegistryFile folder(make_temp_dir());
    std::string why;
    EXPECT_FALSE(vx_registry_write("K", "Name", "v", &why));
    EXPECT_EQ(why, "not a registry store");
}

} // namespace
