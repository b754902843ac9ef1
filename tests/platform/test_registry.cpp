// The registry store: a text file of keys and string values.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kernel/files.h"
#include "platform/registry.h"
#include "support/capture.h"
#include "support/child.h"
#include "support/users.h"

namespace {

// Point VEXLAR_REGISTRY at a file for the life of the object.
class RegistryFile {
public:
    // The old value of the variable is saved before the new one is set, so the destructor can put
    // it back. Objects may therefore nest: an inner one hides the outer one's file, and the outer
    // file is in force again when the inner one ends.
    explicit RegistryFile(const std::string &path) : path_(path)
    {
        const char *old = std::getenv("VEXLAR_REGISTRY");
        had_ = old != nullptr;
        // Copied at once, because the pointer from getenv points into the environment, and the
        // setenv that follows may overwrite or move what it points to.
        if (had_) old_ = old;
        ::setenv("VEXLAR_REGISTRY", path.c_str(), 1);
    }
    // A variable that was unset is unset again, not set to an empty string, so later code sees the
    // environment exactly as it was before the object.
    ~RegistryFile()
    {
        if (had_) ::setenv("VEXLAR_REGISTRY", old_.c_str(), 1);
        else ::unsetenv("VEXLAR_REGISTRY");
    }
    const std::string &path() const { return path_; }

private:
    std::string path_, old_;
    // Tells a variable that was set to "" from one that was not set; old_ is empty in both cases.
    bool had_ = false;
};

// The ASSERT works only because the function returns void, and it leaves just this function: the
// caller goes on, with the failure recorded. A file that is already there is emptied and keeps its
// mode and owner; a new one gets its mode from the umask, so tests that care about the mode call
// chmod afterwards.
void write_text(const std::string &path, const std::string &text)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Written by length and not as a C string, so a text with a NUL byte in it reaches the file
    // whole.
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// A reason of a table with the folder it names in place of mark.
std::string naming(std::string why, const std::string &mark, const std::string &folder)
{
    // Only the first mark is replaced, and a text without the mark comes back unchanged, so calls
    // can be nested for several marks. With mark WAY and folder /t/way, "a folder of another user
    // (WAY)" becomes "a folder of another user (/t/way)".
    const std::size_t at = why.find(mark);
    return at == std::string::npos ? why : why.replace(at, mark.size(), folder);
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
        // The inner block ends this object before the next one is made, so the second check does
        // not run with two of them nested.
        RegistryFile r("/somewhere/registry");
        EXPECT_EQ(vx_registry_file(), "/somewhere/registry");
    }
    // A variable set to the empty string counts as not set, and the default path is expected.
    RegistryFile r("");
    EXPECT_EQ(vx_registry_file(), "/etc/vexlar/registry");
}

TEST(Registry, ReadsValuesOfAHandWrittenFile)
{
    RegistryFile r(make_temp_dir() + "/registry");
    // The text mixes LF and CR LF line ends, both kinds of remark, a line without "=" and letter
    // case that differs from the names asked for. The same value name stands in two sections, so a
    // reader that ignored the section would give /wrong.
    write_text(r.path(), "# machine settings\r\n"
                         "[SOFTWARE\\Other]\n"
                         "Path=/wrong\n"
                         "\n"
                         "[software\\vexlar]\r\n"
                         "; a comment\n"
                         "not a value line\n"
                         "PATH=/opt/vexlar data=x \r\n"
                         "Version=11.5\n");
    // The name ends at the first "=", so the second one belongs to the value. Only the line end is
    // taken off: the CR goes, the space before it stays.
    EXPECT_EQ(read_value("SOFTWARE\\Vexlar", "Path"), "/opt/vexlar data=x ");
    EXPECT_EQ(read_value("SOFTWARE\\Vexlar", "version"), "11.5");
    EXPECT_EQ(read_value("SOFTWARE\\Other", "Path"), "/wrong");
    EXPECT_EQ(read_value("SOFTWARE\\Vexlar", "Missing"), "<none>");
    EXPECT_EQ(read_value("SOFTWARE\\None", "Path"), "<none>");
    // This object takes over the variable while r still lives. A store that is not there reads
    // like one that lacks the value.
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
    // Key and name match whatever their letter case, so this replaces the first value and adds no
    // second section.
    ASSERT_TRUE(vx_registry_write("software\\VEXLAR", "PATH", "/new place"));
    EXPECT_EQ(read_value("SOFTWARE\\Vexlar", "Path"), "/new place");
    EXPECT_EQ(read_value("SOFTWARE\\Vexlar", "Version"), "11.5");
    EXPECT_EQ(read_value("SOFTWARE\\Other", "Path"), "/other");
    // The section heading keeps the spelling it was first written with, while the replaced line
    // takes the spelling of the last write, PATH. The line keeps its place above Version, and one
    // blank line parts the sections.
    EXPECT_EQ(read_file(r.path()), "[SOFTWARE\\Vexlar]\n"
                                   "PATH=/new place\n"
                                   "Version=11.5\n"
                                   "\n"
                                   "[SOFTWARE\\Other]\n"
                                   "Path=/other\n");
    struct stat st;
    ASSERT_EQ(::stat(r.path().c_str(), &st), 0);
    // The mode of a store that a write has made anew. A store that was there before keeps its own
    // mode, which a later test checks.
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

// Each refused row would make a line that reads back as something else. The name "a=b" with value
// "v", for instance, would give the line "a=b=v", which is the name a with the value "b=v". A line
// break in a key or value would start a line of its own, and a name that begins with "[" or "#"
// would look like a heading or a remark.
TEST(Registry, RefusesWhatTheFileCannotCarry)
{
    RegistryFile r(make_temp_dir() + "/registry");
    ASSERT_TRUE(vx_registry_write("K", "Name", "v"));
    // Taken after one good write, so the comparison below is with a store that has content and not
    // with a missing file.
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
    // Folders cannot be made in /proc, not even by root, so making the missing parent folder fails
    // whoever runs the test.
    RegistryFile unwritable("/proc/vexlar-registry-test/registry");
    EXPECT_FALSE(vx_registry_write("K", "Name", "v"));
}

TEST(Registry, AChangeKeepsTheStoresGroupAndModeAndRefusesWhatIsNoStore)
{
    // Giving a file to a group one is not in needs root. Without it the test falls back to the
    // process's own group, and the group check below then shows less.
    const unsigned group = other_users_available() ? kWriterUser : ::getegid();
    const struct {
        const char *what;
        // A std::string and not a C string, because one row carries a NUL byte. Its length of 7
        // counts "[K]" and its line end (4), "A=" (2) and the NUL (1); the last line feed of the
        // literal is left out.
        std::string text;
        unsigned mode;
        // Whether a change accepts the text as a store. Remarks, blank lines and an empty file
        // pass; a line that is neither heading, remark, blank nor value refuses the whole file, as
        // does a value line before the first heading.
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
        write_text(r.path(), c.text);
        // Set after the text is written and before the change, so that a store put in place by
        // renaming a new file must have been given this owner, group and mode.
        ASSERT_EQ(::chown(r.path().c_str(), ::geteuid(), group), 0);
        ASSERT_EQ(::chmod(r.path().c_str(), c.mode), 0);
        const std::string before = read_file(r.path());
        std::string why;
        EXPECT_EQ(vx_registry_write("SOFTWARE\\Vexlar", "Path", "/p", &why), c.store);
        // The delete undoes the write, and both share why. It must be empty at the end for a store
        // and hold the reason for anything else.
        EXPECT_EQ(vx_registry_delete("SOFTWARE\\Vexlar", "Path", &why), c.store);
        EXPECT_EQ(why, c.store ? "" : "not a registry store");
        struct stat st;
        ASSERT_EQ(::stat(r.path().c_str(), &st), 0);
        // The mask takes in the setuid, setgid and sticky bits as well, so a change that added one
        // of them would show.
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_gid, group);
        if (!c.store) {
            EXPECT_EQ(read_file(r.path()), before);
        }
    }
}

// The names in folder.
std::set<std::string> names_in(const std::string &folder)
{
    // A set, so that the order in which readdir gives the names does not matter to a comparison. A
    // folder that cannot be opened gives the same empty set as a folder with nothing in it.
    std::set<std::string> names;
    if (DIR *d = ::opendir(folder.c_str())) {
        while (const dirent *e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}

// What a store is after a change: its bytes (of a regular file), mode and
// owner.
std::string state_of(const std::string &path)
{
    struct stat st;
    // lstat looks at the link itself and not at what it leads to, so a link swapped for a file
    // changes the state.
    if (::lstat(path.c_str(), &st) != 0) return "<none>";
    // Only a regular file is read, since opening a FIFO here would wait for a writer. The mode is
    // printed in decimal: 0640 appears as 416.
    return (S_ISREG(st.st_mode) ? read_file(path) : "<no file>") + "|" + std::to_string(st.st_mode & 07777) + "|" +
           std::to_string(st.st_uid);
}

TEST(Registry, OnlyARegularFileOfBoundedSizeIsAStore)
{
    // Each case in a child: a reader that waits for a FIFO's writer, or
    // reads a device without end, does not stop the test run (the alarm is
    // a safety net; what is checked is the outcome). Nothing is told on
    // the way: the library reads the store quietly.
    const std::string dir = make_temp_dir();
    const std::string big = dir + "/big";
    write_text(big, "[SOFTWARE\\Vexlar]\nPath=/from/big\n");
    // Makes the file one byte longer than 1 MiB by adding NUL bytes after the text. The value at
    // its start could be read, so it is the size alone that must refuse the file.
    ASSERT_EQ(::truncate(big.c_str(), (1 << 20) + 1), 0);
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string device = dir + "/zero";
    // A link to a device whose bytes never end and never hold a line end. A reader without a check
    // of the file's type would go on until its memory ran out.
    ASSERT_EQ(::symlink("/dev/zero", device.c_str()), 0);
    const std::string folder = dir + "/folder";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    for (const std::string &named : {fifo, device, folder, big}) {
        SCOPED_TRACE(named);
        const std::string before = state_of(named);
        // The variable, the alarm and the output belong to the child, so nothing has to be put
        // back here. The reasons are gathered by printing them, and the parent compares the whole
        // text.
        const ChildResult r = run_child([&] {
            ::alarm(60);
            RegistryFile file(named);
            std::string value = "<none>", why_read, why_write, why_delete;
            const bool read = vx_registry_read("SOFTWARE\\Vexlar", "Path", &value, &why_read);
            // The same read without a place for the reason. It must fail just as quietly, with
            // value left as it was, because anything printed on the way would show in the output
            // that the parent compares.
            const bool quiet = vx_registry_read("SOFTWARE\\Vexlar", "Path", &value);
            const bool written = vx_registry_write("SOFTWARE\\Vexlar", "Path", "/p", &why_write);
            const bool deleted = vx_registry_delete("SOFTWARE\\Vexlar", "Path", &why_delete);
            std::printf("%d%d%d%d %s|%s|%s|%s\n", read, quiet, written, deleted, value.c_str(), why_read.c_str(),
                        why_write.c_str(), why_delete.c_str());
            // The library's lookup of its data passes over it without a word.
            ::unsetenv("VEXLAR");
            // One byte more than the length passed below, which leaves room for a terminator after
            // 256 characters.
            char data[257];
            qqgenv("VEXLAR", data, 256);
            std::printf("%s", data);
            return 0;
        });
        EXPECT_EQ(r.signal, 0);
        // The four zeros are the failed read, the read without a reason, the write and the delete.
        // After them comes the default data folder: with the variable unset and the store refused,
        // the lookup has nothing else to give.
        EXPECT_EQ(r.out, "0000 <none>|not a registry store|not a registry store|not a registry store\n" +
                             std::string(vx_default_data_directory()));
        EXPECT_EQ(state_of(named), before);
    }
    // No refused change left a temporary file beside the four entries.
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"big", "fifo", "zero", "folder"}));
    // A store just below the bound is one.
    ASSERT_EQ(::truncate(big.c_str(), 1 << 20), 0);
    // Exactly 1048576 bytes, so the bound itself still counts as a store. Only reading is checked
    // here: the bytes after the text are NULs, and a change refuses a store that holds one.
    RegistryFile file(big);
    EXPECT_EQ(read_value("SOFTWARE\\Vexlar", "Path"), "/from/big");
}

TEST(Registry, AChangeGoesOnlyThroughFoldersThatNobodyElseCanChange)
{
    const bool root = other_users_available();
    const std::string text = "[SOFTWARE\\Other]\nPath=/other\n";
    // (what, the mode and owner of a folder on the way and of the store's
    // folder (0: the user's own), the store's place below that folder,
    // whether it is there and whose it is, the reason why not, "" when the
    // change goes through; rows with other users need root)
    const struct {
        const char *what;
        unsigned way_mode;
        uid_t way_owner;
        unsigned folder_mode;
        uid_t folder_owner;
        const char *below;
        bool store_there;
        uid_t store_owner;
        // WHERE stands for the store's folder and WAY for the folder above it, since both paths
        // are known only once the temporary folder is made.
        const char *why;
    } cases[] = {
        {"another user's store", 0755, 0, 0755, 0, "", true, kWriterUser, "a store of another user"},
        {"a folder of another user", 0755, 0, 0755, kWriterUser, "", true, 0, "a folder of another user (WHERE)"},
        {"a folder others of the group can write", 0755, 0, 0775, 0, "", true, 0,
         "a folder that other users can write (WHERE)"},
        {"a folder everybody can write", 0755, 0, 0757, 0, "", false, 0,
         "a folder that other users can write (WHERE)"},
        {"a shared folder with the sticky bit", 0755, 0, 01777, 0, "", true, 0,
         "a folder that other users can write (WHERE)"},
        {"a folder to be made in a folder everybody can write", 0755, 0, 0777, 0, "/new", false, 0,
         "a folder that other users can write (WHERE)"},
        {"a folder on the way of another user", 0755, kWriterUser, 0755, 0, "", true, 0,
         "a folder of another user (WAY)"},
        {"a folder on the way that others can write", 0777, 0, 0755, 0, "", false, 0,
         "a folder that other users can write (WAY)"},
        {"a shared folder on the way with the sticky bit", 01777, 0, 0755, 0, "", true, 0, ""},
        {"a folder of the user's own", 0755, 0, 0700, 0, "", true, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // An owner of 0 in the table means whoever runs the test, so a row needs root only where
        // it names another user.
        const bool others = c.way_owner != 0 || c.folder_owner != 0 || c.store_owner != 0;
        if (others && !root) continue;
        const uid_t me = ::geteuid();
        // Turns the table's 0 into the running user: for root it stays 0, for user 1000 it becomes
        // 1000. Other owners pass through unchanged.
        const auto owner = [me](uid_t o) { return o == 0 ? me : o; };
        const std::string way = make_temp_dir() + "/way", folder = way + "/folder";
        // With "/new" as below, the store would lie in a folder that does not exist yet, and the
        // write would have to make it first.
        const std::string store = folder + c.below + "/registry";
        ASSERT_EQ(::mkdir(way.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        if (c.store_there) {
            write_text(store, text);
            ASSERT_EQ(::chmod(store.c_str(), 0600), 0);
            ASSERT_EQ(::lchown(store.c_str(), owner(c.store_owner), ::getegid()), 0);
        }
        // The modes are set by chmod and not by mkdir, whose mode is cut by the umask: under a
        // umask of 022, a mkdir with 0777 gives 0755. The contents are made first, while the
        // folders still have plain modes.
        ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);
        ASSERT_EQ(::lchown(folder.c_str(), owner(c.folder_owner), ::getegid()), 0);
        ASSERT_EQ(::chmod(way.c_str(), c.way_mode), 0);
        ASSERT_EQ(::lchown(way.c_str(), owner(c.way_owner), ::getegid()), 0);
        std::string why = c.why;
        // A user's own run goes through its own folders, whoever else may
        // write them: only root's runs are held to the folders.
        if (::geteuid() != 0 && why.rfind("a folder", 0) == 0) why.clear();
        why = naming(naming(why, "WHERE", folder), "WAY", way);
        // Written where the store is, and through a link to it.
        std::vector<std::string> names = {store};
        // The link lies beside the folders under test, in the temporary folder itself, so the
        // checks must be made on the folders it leads to. Without a store there is no link to try,
        // since a link that leads to no store is refused for a reason of its own.
        if (c.store_there) names.push_back(way + "-link");
        for (const std::string &named : names) {
            SCOPED_TRACE(named);
            if (named != store) {
                ASSERT_EQ(::symlink(store.c_str(), named.c_str()), 0);
            }
            RegistryFile r(named);
            const std::string before = state_of(store);
            std::string got;
            // Root reads only a store that it would change.
            const std::string read_why = ::geteuid() == 0 ? why : "";
            std::string value = "<none>";
            // A missing store in a good folder also gives false, but with an empty reason: nothing
            // was refused, there was just nothing to find.
            EXPECT_EQ(vx_registry_read("SOFTWARE\\Other", "Path", &value, &got), read_why.empty() && c.store_there);
            EXPECT_EQ(got, read_why);
            EXPECT_EQ(value, read_why.empty() && c.store_there ? "/other" : "<none>");
            EXPECT_EQ(vx_registry_write("SOFTWARE\\Vexlar", "Path", "/p", &got), why.empty());
            EXPECT_EQ(got, why);
            // (Also where the store is not there: the folder is refused
            // as it is reached.)
            EXPECT_EQ(vx_registry_delete("SOFTWARE\\Vexlar", "Path", &got), why.empty());
            EXPECT_EQ(got, why);
            if (why.empty()) {
                // The write and the delete cancel out, which brings back the old text byte for
                // byte. Where there was no store, the write made one, and the delete leaves it
                // behind as an empty file.
                EXPECT_EQ(read_file(store), c.store_there ? text : "");
                continue;
            }
            // Nothing changed: no temporary file, no folder made.
            EXPECT_EQ(state_of(store), before);
            // For the row with "/new" this also shows that the folder was refused before anything
            // was made in it.
            EXPECT_EQ(names_in(folder), c.store_there ? std::set<std::string>{"registry"} : std::set<std::string>{});
        }
    }
}

// Where a test swaps the store's folder for a link to another folder, at
// the step of a change that step names.
std::string g_swap_step, g_swap_folder, g_swap_to;

// Called by the library at named steps of a change. After the rename, a folder that was already
// open is still the old one, while its old name leads to the other folder; code that went back to
// the path would land in the wrong place. The three globals must be set before the hook is
// installed, as the hook is given nothing but the step.
void swap_at(const char *step)
{
    if (g_swap_step != step) return;
    ASSERT_EQ(::rename(g_swap_folder.c_str(), (g_swap_folder + ".moved").c_str()), 0);
    ASSERT_EQ(::symlink(g_swap_to.c_str(), g_swap_folder.c_str()), 0);
}

TEST(Registry, EveryStepOfAChangeReachesTheFolderThatWasOpened)
{
    const std::string text = "[SOFTWARE\\Other]\nPath=/other\n";
    // A valid store too, so that a change which went to the wrong folder would succeed there and
    // show as changed text, not as a refusal.
    const std::string theirs = "[Kept]\nKey=the other folder's\n";
    // "opened" swaps the folder once it is open, "written" once the temporary file has been
    // written and before the rename, so both halves of a change are covered.
    for (const char *step : {"opened", "written"}) {
        for (const bool write : {true, false}) {
            SCOPED_TRACE(std::string(step) + (write ? ", a write" : ", a delete"));
            const std::string dir = make_temp_dir();
            g_swap_step = step;
            g_swap_folder = dir + "/folder";
            g_swap_to = dir + "/other";
            ASSERT_EQ(::mkdir(g_swap_folder.c_str(), 0755), 0);
            ASSERT_EQ(::mkdir(g_swap_to.c_str(), 0755), 0);
            // A delete starts from what a write ends with, and the other way round, so the two
            // share one pair of texts.
            write_text(g_swap_folder + "/registry", write ? text : text + "\n[SOFTWARE\\Vexlar]\nPath=/p\n");
            write_text(g_swap_to + "/registry", theirs);
            // The two stores have different modes, so a change that took its mode from the wrong
            // one would show in the state below.
            ASSERT_EQ(::chmod((g_swap_folder + "/registry").c_str(), 0640), 0);
            ASSERT_EQ(::chmod((g_swap_to + "/registry").c_str(), 0600), 0);
            const std::string before = state_of(g_swap_to + "/registry");
            RegistryFile r(g_swap_folder + "/registry");
            vx_registry_step = swap_at;
            std::string why;
            const bool done = write ? vx_registry_write("SOFTWARE\\Vexlar", "Path", "/p", &why)
                                    : vx_registry_delete("SOFTWARE\\Vexlar", "Path", &why);
            // Taken out before the checks, because the hook is global: a later change in this
            // process would call it again and swap a folder once more.
            vx_registry_step = nullptr;
            EXPECT_TRUE(done) << why;
            // Without this the test would pass even if the hook never ran, since a plain change
            // also leaves the other folder alone.
            ASSERT_TRUE(::access((g_swap_folder + ".moved").c_str(), F_OK) == 0) << "the folder was swapped";
            // The change is in the folder opened, with its mode; the other
            // folder holds what it held, and no temporary file is left.
            EXPECT_EQ(state_of(g_swap_folder + ".moved/registry"),
                      (write ? text + "\n[SOFTWARE\\Vexlar]\nPath=/p\n" : text) + "|416|" +
                          std::to_string(::geteuid()));
            EXPECT_EQ(state_of(g_swap_to + "/registry"), before);
            EXPECT_EQ(names_in(g_swap_folder + ".moved"), std::set<std::string>{"registry"});
            EXPECT_EQ(names_in(g_swap_to), std::set<std::string>{"registry"});
        }
    }
}

// In this hook g_swap_folder holds the path of the store file, not of a folder. A file cannot be
// renamed over a folder, so the last step of the change fails after its temporary file is
// complete. The file put inside also keeps a plain rmdir from clearing the way.
void replace_with_folder(const char *step)
{
    if (g_swap_step != step) return;
    ASSERT_EQ(::unlink(g_swap_folder.c_str()), 0);
    ASSERT_EQ(::mkdir(g_swap_folder.c_str(), 0755), 0);
    write_text(g_swap_folder + "/in it", "");
}

TEST(Registry, AChangeThatFailsLeavesNoTemporaryFile)
{
    // (what, how the change fails after its temporary file is made)
    const struct {
        const char *what;
        // Run in the child, so the ignored signal, the limit and the hook end with it and cannot
        // reach another case.
        std::function<void()> fail;
    } cases[] = {
        // A file-size limit stands for a full disk: the write fails.
        {"a full disk",
         [] {
             ::signal(SIGXFSZ, SIG_IGN);
             // SIGXFSZ is ignored first because its default action would end the process; ignored,
             // it lets the write fail with an error that the change can report. Ten bytes are
             // fewer than the 29 that the store already holds, so the new text cannot be written
             // whole.
             const rlimit limit = {10, 10};
             ::setrlimit(RLIMIT_FSIZE, &limit);
         }},
        // A folder takes the store's place before the rename.
        {"a folder in the store's place", [] { vx_registry_step = replace_with_folder; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = make_temp_dir();
        write_text(dir + "/registry", "[SOFTWARE\\Other]\nPath=/other\n");
        // Set for both rows, though only the second installs the hook that uses them. They must be
        // set before the child starts, which takes its copy from here.
        g_swap_step = "written";
        g_swap_folder = dir + "/registry";
        const ChildResult r = run_child([&] {
            RegistryFile file(dir + "/registry");
            c.fail();
            std::string why;
            const bool written = vx_registry_write("SOFTWARE\\Vexlar", "Path", "/p", &why);
            // Only whether there is a reason is checked, as its wording is not the point here.
            std::printf("%d %s", written, why.empty() ? "no reason" : "a reason");
            return 0;
        });
        EXPECT_EQ(r.out, "0 a reason");
        // In the second row the name "registry" is by now the folder that the hook made; the set
        // holds names only, so both rows expect the same.
        EXPECT_EQ(names_in(dir), std::set<std::string>{"registry"});
    }
}

TEST(Registry, ALinkIsFollowedOnlyFromAFolderThatPassesAndLeadsOnlyToOneThatDoes)
{
    if (!other_users_available()) GTEST_SKIP() << "other users' folders and links need root";
    const std::string text = "[SOFTWARE\\Other]\nPath=/other\n";
    // (what, the folder that holds the link: its mode, owner and group; the
    // link's owner; whether the link is the store's name (else a folder's
    // on the way); the mode of the folder it leads to, which holds the
    // store; the reason, "" when the change goes through)
    const struct {
        const char *what;
        unsigned holder_mode;
        uid_t holder_owner;
        gid_t holder_group;
        uid_t link_owner;
        bool at_store;
        unsigned target_mode;
        // HOLDER stands for the folder with the link and TARGET for the one it leads to. The rows
        // show that both are checked: a good target does not help a link in a bad folder, nor the
        // reverse. With the sticky bit, root's own link passes and another user's does not.
        const char *why;
    } cases[] = {
        {"a link on the way in a folder that its group can write", 02775, 0, kWriterUser, 0, false, 0700,
         "a folder that other users can write (HOLDER)"},
        {"a link on the way in a folder of another user", 0755, kWriterUser, 0, 0, false, 0700,
         "a folder of another user (HOLDER)"},
        {"another user's link on the way in a shared folder with the sticky bit", 01777, 0, 0, kWriterUser, false,
         0700, "a link of another user (HOLDER/sub)"},
        {"root's link on the way in a shared folder with the sticky bit", 01777, 0, 0, 0, false, 0700, ""},
        {"a link on the way in a folder of root's own", 0755, 0, 0, 0, false, 0700, ""},
        {"a link on the way to a folder that others can write", 0755, 0, 0, 0, false, 0777,
         "a folder that other users can write (TARGET)"},
        {"the store's name a link in a folder that its group can write", 02775, 0, kWriterUser, 0, true, 0700,
         "a folder that other users can write (HOLDER)"},
        {"the store's name a link to a folder that its group can write", 0755, 0, 0, 0, true, 02775,
         "a folder that other users can write (TARGET)"},
        {"the store's name a link of root's own", 0755, 0, 0, 0, true, 0700, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = make_temp_dir(), holder = dir + "/holder", target = dir + "/target";
        ASSERT_EQ(::mkdir(holder.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
        write_text(target + "/registry", text);
        ASSERT_EQ(::chmod((target + "/registry").c_str(), 0600), 0);
        const std::string link = holder + (c.at_store ? "/registry" : "/sub");
        // The link leads to the store file itself or to the folder that holds it, and so the name
        // used below is either the link or a path through it.
        ASSERT_EQ(::symlink(c.at_store ? (target + "/registry").c_str() : target.c_str(), link.c_str()), 0);
        // lchown gives away the link itself; chown would follow it and change the owner of the
        // target. The link's owner also serves as its group.
        ASSERT_EQ(::lchown(link.c_str(), c.link_owner, c.link_owner), 0);
        // Given away only after the link is in place, with the mode set last, so the holder is in
        // its final state when the first call looks at it.
        ASSERT_EQ(::chown(holder.c_str(), c.holder_owner, c.holder_group), 0);
        ASSERT_EQ(::chmod(holder.c_str(), c.holder_mode), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.target_mode), 0);
        const std::string why = naming(naming(c.why, "HOLDER", holder), "TARGET", target);
        RegistryFile r(c.at_store ? link : link + "/registry");
        const std::string before = state_of(target + "/registry");
        std::string value = "<none>", got;
        EXPECT_EQ(vx_registry_read("SOFTWARE\\Other", "Path", &value, &got), why.empty());
        EXPECT_EQ(got, why);
        EXPECT_EQ(vx_registry_write("SOFTWARE\\Vexlar", "Path", "/p", &got), why.empty());
        EXPECT_EQ(got, why);
        if (why.empty()) {
            // The new section goes after a blank line at the end of the target's store, which
            // proves that the change went through the link.
            EXPECT_EQ(read_file(target + "/registry"), text + "\n[SOFTWARE\\Vexlar]\nPath=/p\n");
            EXPECT_TRUE(vx_registry_delete("SOFTWARE\\Vexlar", "Path", &got)) << got;
        } else {
            EXPECT_FALSE(vx_registry_delete("SOFTWARE\\Vexlar", "Path", &got));
            EXPECT_EQ(got, why);
        }
        // The link stays; the store is as it was, with nothing beside it.
        struct stat st;
        ASSERT_EQ(::lstat(link.c_str(), &st), 0);
        // A change that renamed its new file over the name it was given would have put a regular
        // file where the link was. The new file has to go beside the link's target instead.
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(state_of(target + "/registry"), before);
        EXPECT_EQ(names_in(target), std::set<std::string>{"registry"});
    }
}

// Everything below folder, by its path there: "folder", "link to T" or
// "file".
std::set<std::string> entries_below(const std::string &folder, const std::string &within = "")
{
    // The path so far is passed down in within, which is empty at the top, so an entry keeps its
    // whole path below the first folder, such as "/legit/new/deeper/registry file".
    std::set<std::string> found;
    for (const std::string &name : names_in(folder + within)) {
        const std::string path = within + "/" + name;
        struct stat st;
        if (::lstat((folder + path).c_str(), &st) != 0) continue;
        // Links are asked about first and never entered. A link to a folder is therefore listed as
        // a link, and one that leads back up cannot make the recursion endless.
        if (S_ISLNK(st.st_mode)) {
            char to[4096];
            const ssize_t n = ::readlink((folder + path).c_str(), to, sizeof to);
            // readlink writes no terminating NUL, so the length it returns bounds the text; a
            // failure gives an empty target.
            found.insert(path + " link to " + std::string(to, static_cast<std::size_t>(n > 0 ? n : 0)));
        } else if (S_ISDIR(st.st_mode)) {
            found.insert(path + " folder");
            const std::set<std::string> below = entries_below(folder, path);
            found.insert(below.begin(), below.end());
        } else {
            found.insert(path + " file");
        }
    }
    return found;
}

TEST(Registry, AWriteMakesOnlyTheFoldersItsNameLeadsTo)
{
    // (what, the links in /legit (name and target), the folders there, the
    // store's name below the test's folder, the reason ("" when the write
    // goes through, where LINK and WHERE stand for paths below the test's
    // folder), and the entries made)
    const struct {
        const char *what;
        // The targets are relative and so count from /legit: "nowhere/made" means
        // /legit/nowhere/made. Folders that only a link's target names are not made, whereas
        // folders missing from the name itself are.
        std::vector<std::pair<std::string, std::string>> links;
        std::vector<std::string> folders;
        const char *named, *why;
        // What must be there afterwards that was not there before. It is empty for each refused
        // row, so a folder made on the way and left behind would also fail the test.
        std::set<std::string> made;
    } cases[] = {
        {"missing folders of the name given", {}, {}, "/legit/new/deeper/registry", "",
         {"/legit/new folder", "/legit/new/deeper folder", "/legit/new/deeper/registry file"}},
        {"a link on the way that leads to no folder", {{"l", "nowhere/made"}}, {}, "/legit/l/registry",
         "a link that leads to no folder (LINK/legit/l)", {}},
        {"a link to a folder only part of which is there", {{"l", "real/made"}}, {"real"}, "/legit/l/registry",
         "a link that leads to no folder (LINK/legit/l)", {}},
        {"a link that goes back out of a folder that is not there", {{"l", "nowhere/../real"}}, {"real"},
         "/legit/l/registry", "a link that leads to no folder (LINK/legit/l)", {}},
        {"a link to a folder that is there, and folders of the name below it", {{"l", "real"}}, {"real"},
         "/legit/l/new/registry", "", {"/legit/real/new folder", "/legit/real/new/registry file"}},
        {"the store's name a link that leads to no store", {{"registry", "nowhere/registry"}}, {},
         "/legit/registry", "a link that leads to no store", {}},
        {"a folder that is not there, left by \"..\"", {}, {}, "/legit/nothere/../registry",
         "a folder that is not there, on a name that goes back by \"..\" (WHERE/legit/nothere)", {}},
        {"a folder that is not there, on the way to one left by \"..\"", {}, {}, "/legit/a/b/../registry",
         "a folder that is not there, on a name that goes back by \"..\" (WHERE/legit/a)", {}},
        {"\"..\" out of a folder that is there", {}, {"real"}, "/legit/real/../registry", "",
         {"/legit/registry file"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = make_temp_dir();
        ASSERT_EQ(::mkdir((dir + "/legit").c_str(), 0755), 0);
        for (const std::string &f : c.folders) {
            ASSERT_EQ(::mkdir((dir + "/legit/" + f).c_str(), 0755), 0);
        }
        // symlink takes the target first and the new name second, the reverse of the pairs in the
        // table.
        for (const auto &[name, to] : c.links) {
            ASSERT_EQ(::symlink(to.c_str(), (dir + "/legit/" + name).c_str()), 0);
        }
        const std::set<std::string> before = entries_below(dir);
        RegistryFile r(dir + c.named);
        const std::string why = naming(naming(c.why, "LINK", dir), "WHERE", dir);
        std::string got;
        EXPECT_EQ(vx_registry_write("SOFTWARE\\Vexlar", "Path", "/p", &got), why.empty());
        EXPECT_EQ(got, why);
        std::set<std::string> after = before;
        after.insert(c.made.begin(), c.made.end());
        // Comparing the whole tree and not just the store catches a stray folder anywhere. For
        // "/legit/a/b/../registry" neither a nor b may appear, though a plain creation of missing
        // parents would have made both.
        EXPECT_EQ(entries_below(dir), after);
        // A reader of the name finds what the write wrote.
        EXPECT_EQ(read_value("SOFTWARE\\Vexlar", "Path"), why.empty() ? "/p" : "<none>");
    }
}

// Taken together, the rows refuse a link only where its folder has the sticky bit and can be
// written by everybody, and the link belongs neither to the running user nor to the folder's
// owner. Drop one of these conditions, as the last two rows do with the mode, and the link is
// followed.
TEST(Registry, InASharedFolderWithTheStickyBitOnlyTheUsersOrTheFolderOwnersLinkIsFollowed)
{
    if (!other_users_available()) GTEST_SKIP() << "other users' links and runs need root";
    const std::string text = "[SOFTWARE\\Other]\nPath=/other\n";
    // (what, the mode of the folder (root's) that holds the link, the
    // link's owner, whether the link is the store's name (else a folder's
    // on the way), whether the run (kWriterUser's) follows it)
    const struct {
        const char *what;
        unsigned mode;
        uid_t link_owner;
        bool at_store, followed;
    } cases[] = {
        {"a third user's link at the store's name", 01777, kOtherUser, true, false},
        {"a third user's link on the way", 01777, kOtherUser, false, false},
        {"the folder owner's link at the store's name", 01777, 0, true, true},
        {"the running user's own link on the way", 01777, kWriterUser, false, true},
        {"a third user's link in a shared folder without the sticky bit", 0777, kOtherUser, true, true},
        {"a third user's link in a sticky folder only its group can write", 01775, kOtherUser, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = make_temp_dir(), holder = dir + "/holder", mine = dir + "/mine";
        // The child runs as another user and has to pass through this folder, which belongs to
        // root.
        ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(holder.c_str(), 0755), 0);
        // The store and its folder will belong to the running user and are closed to others, so
        // the link is the only thing left that can cause a refusal.
        ASSERT_EQ(::mkdir(mine.c_str(), 0700), 0);
        write_text(mine + "/registry", text);
        ASSERT_EQ(::chmod((mine + "/registry").c_str(), 0600), 0);
        ASSERT_TRUE(give_to(mine + "/registry", kWriterUser));
        ASSERT_TRUE(give_to(mine, kWriterUser));
        const std::string link = holder + (c.at_store ? "/registry" : "/sub");
        ASSERT_EQ(::symlink(c.at_store ? (mine + "/registry").c_str() : mine.c_str(), link.c_str()), 0);
        ASSERT_TRUE(give_to(link, c.link_owner));
        ASSERT_EQ(::chmod(holder.c_str(), c.mode), 0);
        const std::string named = c.at_store ? link : link + "/registry";
        // The change of user takes place in a child, so the parent stays root and can build the
        // next case and read the private store.
        const ChildResult r = run_child([&] {
            if (!become_writer()) return 77;
            RegistryFile file(named);
            std::string value = "<none>", why_read, why_write;
            const bool read = vx_registry_read("SOFTWARE\\Other", "Path", &value, &why_read);
            const bool written = vx_registry_write("SOFTWARE\\Vexlar", "Path", "/p", &why_write);
            std::printf("%d %s|%s %d %s", read, value.c_str(), why_read.c_str(), written, why_write.c_str());
            return 0;
        });
        // A child that could not change its user returns 77 and has tested nothing, so that must
        // not pass for a result.
        ASSERT_EQ(r.exit_code, 0) << "cannot become another user";
        const std::string refused = "a link of another user (" + link + ")";
        // For a link that is followed both reasons are empty, which leaves "1 /other| 1 " with its
        // space at the end. For a refused one the read and the write give the same reason.
        EXPECT_EQ(r.out, c.followed ? "1 /other| 1 " : "0 <none>|" + refused + " 0 " + refused);
        EXPECT_EQ(read_file(mine + "/registry"), c.followed ? text + "\n[SOFTWARE\\Vexlar]\nPath=/p\n" : text);
        EXPECT_EQ(names_in(mine), std::set<std::string>{"registry"});
    }
}

TEST(Registry, TheStoreIsReadAndChangedWithoutProc)
{
    // In a child with a mount namespace of its own, whose /proc is an empty
    // folder, as in a container or a chroot without it.
    const std::string dir = make_temp_dir();
    const ChildResult r = run_child([&] {
        // Root may make a mount namespace directly. Another user gets the rights for it only
        // together with a user namespace of its own, so that is tried second.
        const bool alone = ::unshare(CLONE_NEWNS) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
        // The mounts are made private before anything is mounted; with shared mounts the empty
        // /proc could spread to the system outside the child.
        if (!alone || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
            return 77;
        // A code other than 77, so that a /proc which is still there fails the test and does not
        // skip it.
        if (::access("/proc/self", F_OK) == 0) return 78;
        RegistryFile file(dir + "/registry");
        ::unsetenv("VEXLAR");
        // (what, the step, run in order)
        const struct {
            const char *what;
            std::function<std::string()> step;
        } steps[] = {
            {"write", [] { return std::to_string(vx_registry_write("SOFTWARE\\Vexlar", "Path", "/from/store")); }},
            {"read", [] { return read_value("SOFTWARE\\Vexlar", "Path"); }},
            {"the library's data folder",
             [] {
                 // VEXLAR is unset above, so the folder found here can only come from the Path
                 // value in the store.
                 char data[257];
                 qqgenv("VEXLAR", data, 256);
                 return std::string(data);
             }},
            {"delete", [] { return std::to_string(vx_registry_delete("SOFTWARE\\Vexlar", "Path")); }},
            {"read what is gone", [] { return read_value("SOFTWARE\\Vexlar", "Path"); }},
        };
        for (const auto &s : steps) std::printf("%s: %s\n", s.what, s.step().c_str());
        return 0;
    });
    if (r.exit_code == 77) GTEST_SKIP() << "no mount namespace of its own here";
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "write: 1\nread: /from/store\nthe library's data folder: /from/store\ndelete: 1\n"
                     "read what is gone: <none>\n");
}

// The rows fix where a new line takes its line end from. A new section follows the file's first
// line: LF in the row whose first section has LF, even right after a section with CR LF. A value
// put in a section there follows that section. A file that ends without a line end, or with a lone
// CR, still ends that way after the change.
TEST(Registry, AChangeKeepsTheLineEndsOfTheRestByteForByte)
{
    // (what, the store, after writing Path, after deleting it again)
    const struct {
        const char *what;
        // deleted equals before in all rows but the one that replaces a value: there Path was in
        // the store from the start, so the delete takes out more than the write put in.
        std::string before, written, deleted;
    } cases[] = {
        {"CR LF throughout", "# machine\r\n[SOFTWARE\\Other]\r\nPath=/o\r\n",
         "# machine\r\n[SOFTWARE\\Other]\r\nPath=/o\r\n\r\n[SOFTWARE\\Vexlar]\r\nPath=/p\r\n",
         "# machine\r\n[SOFTWARE\\Other]\r\nPath=/o\r\n"},
        {"no line end at the end", "[SOFTWARE\\Other]\nPath=/o", "[SOFTWARE\\Other]\nPath=/o\n\n[SOFTWARE\\Vexlar]\nPath=/p",
         "[SOFTWARE\\Other]\nPath=/o"},
        {"CR LF and none at the end", "[SOFTWARE\\Other]\r\nPath=/o",
         "[SOFTWARE\\Other]\r\nPath=/o\r\n\r\n[SOFTWARE\\Vexlar]\r\nPath=/p", "[SOFTWARE\\Other]\r\nPath=/o"},
        {"LF, then a section of CR LF", "[A]\nX=1\n\n[SOFTWARE\\Other]\r\nPath=/o\r\n",
         "[A]\nX=1\n\n[SOFTWARE\\Other]\r\nPath=/o\r\n\n[SOFTWARE\\Vexlar]\nPath=/p\n",
         "[A]\nX=1\n\n[SOFTWARE\\Other]\r\nPath=/o\r\n"},
        {"the value replaced in a section of CR LF", "[SOFTWARE\\Vexlar]\r\nPath=/old\r\nVersion=1\r\n[B]\nY=2\n",
         "[SOFTWARE\\Vexlar]\r\nPath=/p\r\nVersion=1\r\n[B]\nY=2\n", "[SOFTWARE\\Vexlar]\r\nVersion=1\r\n[B]\nY=2\n"},
        {"a value added to a last section without a line end", "[SOFTWARE\\Vexlar]\r\nVersion=1",
         "[SOFTWARE\\Vexlar]\r\nVersion=1\r\nPath=/p", "[SOFTWARE\\Vexlar]\r\nVersion=1"},
        {"a CR at the very end", "[SOFTWARE\\Other]\r\nPath=/o\r", "[SOFTWARE\\Other]\r\nPath=/o\r\n\r\n[SOFTWARE\\Vexlar]\r\nPath=/p\r",
         "[SOFTWARE\\Other]\r\nPath=/o\r"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RegistryFile r(make_temp_dir() + "/registry");
        write_text(r.path(), c.before);
        std::string why;
        EXPECT_TRUE(vx_registry_write("SOFTWARE\\Vexlar", "Path", "/p", &why)) << why;
        EXPECT_EQ(read_file(r.path()), c.written);
        // Checked in the last row too, where the file ends in a CR without LF: that CR must not
        // become part of the value.
        EXPECT_EQ(read_value("SOFTWARE\\Vexlar", "Path"), "/p");
        EXPECT_TRUE(vx_registry_delete("SOFTWARE\\Vexlar", "Path", &why)) << why;
        EXPECT_EQ(read_file(r.path()), c.deleted);
    }
}

TEST(Registry, AChangeThatWouldPassTheBoundChangesNothing)
{
    // The 27 bytes that a write adds to a store without this section: a blank line (1), the
    // heading with its line end (18) and the value line (8).
    const std::string entry = "\n[SOFTWARE\\Vexlar]\nPath=/p\n";
    const std::size_t bound = 1 << 20;
    // (what, the store's size in bytes of remarks, whether the write goes
    // through)
    const struct {
        const char *what;
        std::size_t size;
        bool written;
    } cases[] = {
        {"a store that the value brings to the bound", bound - entry.size(), true},
        {"a store that the value would bring past it", bound - entry.size() + 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = make_temp_dir();
        RegistryFile r(dir + "/registry");
        // One long remark of exactly c.size bytes: the "#", the filling and the line end, which is
        // why 2 is taken off. As a remark it leaves the file a valid store.
        const std::string before = "#" + std::string(c.size - 2, 'r') + "\n";
        write_text(r.path(), before);
        std::string why;
        EXPECT_EQ(vx_registry_write("SOFTWARE\\Vexlar", "Path", "/p", &why), c.written);
        EXPECT_EQ(why, c.written ? "" : "the store would grow beyond 1 MiB");
        EXPECT_EQ(read_file(r.path()), c.written ? before + entry : before);
        // After the refused write the store must still be readable, just without the value.
        EXPECT_EQ(read_value("SOFTWARE\\Vexlar", "Path"), c.written ? "/p" : "<none>");
        EXPECT_EQ(names_in(dir), std::set<std::string>{"registry"});
    }
}

TEST(Registry, WhatAStoppedChangeLeftGoesWithTheNextChange)
{
    const bool root = other_users_available();
    const std::string text = "[SOFTWARE\\Vexlar]\nPath=/p\n";
    // What a change's temporary file for a store named "registry" begins with. Six more characters
    // follow, so "Short" with its five does not fit the pattern and has to stay.
    const std::string temp = ".registry.vexlar-partial.";
    // (what else lies beside the store, its name, and how: a file, a file
    // held by a running change, another user's file, a link, a folder)
    const struct {
        const char *what;
        std::string name;
        // Chooses how the entry is made by comparing text further down; a word that matches none
        // of the comparisons there gives a plain file of the user's own.
        const char *how;
    } beside[] = {
        {"a temporary file that a running change holds", temp + "Held00", "held"},
        {"another user's temporary file", temp + "Other0", "another user's"},
        {"a link under a temporary name", temp + "Link00", "link"},
        {"a folder under a temporary name", temp + "Dir000", "folder"},
        {"a file of the user's own", "registry.backup", "file"},
        {"a name one character short", temp + "Short", "file"},
        {"another store's temporary file", ".other.vexlar-partial.Ab12Cd", "file"},
    };
    // (the change that comes next)
    const struct {
        const char *what;
        std::function<bool()> change;
    } changes[] = {
        {"a write", [] { return vx_registry_write("SOFTWARE\\Vexlar", "Version", "11.5"); }},
        {"a delete", [] { return vx_registry_delete("SOFTWARE\\Vexlar", "Path"); }},
        {"tidying up",
         [] {
             vx_registry_tidy();
             return true;
         }},
    };
    for (const auto &next : changes) {
        SCOPED_TRACE(next.what);
        const std::string dir = make_temp_dir();
        RegistryFile r(dir + "/registry");
        write_text(r.path(), text);
        write_text(dir + "/outside", "not the store's");
        // A change killed between its temporary file and the rename.
        const ChildResult killed = run_child([] {
            vx_registry_step = [](const char *step) {
                if (std::string(step) == "written") ::raise(SIGKILL);
            };
            vx_registry_write("SOFTWARE\\Vexlar", "Path", "/killed");
            return 0;
        });
        ASSERT_EQ(killed.signal, SIGKILL);
        // The end of the leftover's name is not known beforehand, so the file is found by taking
        // away the two names that are.
        std::set<std::string> left = names_in(dir);
        left.erase("registry");
        left.erase("outside");
        ASSERT_EQ(left.size(), 1u);
        const std::string stale = *left.begin();
        EXPECT_EQ(stale.rfind(temp, 0), 0u) << stale;
        // The leftover itself is not put in this set, so the comparison after the change fails if
        // it is still there.
        std::set<std::string> stay = {"registry", "outside"};
        std::vector<int> held;
        for (const auto &b : beside) {
            const std::string path = dir + "/" + b.name;
            if (std::string(b.how) == "another user's" && !root) continue;
            stay.insert(b.name);
            if (std::string(b.how) == "link") {
                ASSERT_EQ(::symlink((dir + "/outside").c_str(), path.c_str()), 0);
            } else if (std::string(b.how) == "folder") {
                ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
            } else {
                write_text(path, "cut");
                if (std::string(b.how) == "another user's") {
                    ASSERT_TRUE(give_to(path, kWriterUser));
                }
                if (std::string(b.how) == "held") {
                    // An flock belongs to the open file and not to the process. The change below
                    // opens the file anew and so finds it locked, though this same process holds
                    // the lock.
                    held.push_back(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
                    ASSERT_EQ(::flock(held.back(), LOCK_EX | LOCK_NB), 0);
                }
            }
        }
        // The killed write had not reached its rename, so the store still has the old text in
        // full.
        EXPECT_EQ(read_file(r.path()), text);
        EXPECT_TRUE(next.change());
        EXPECT_EQ(names_in(dir), stay);
        // Clearing away through the link would have touched this file, which lies outside what the
        // store may change.
        EXPECT_EQ(read_file(dir + "/outside"), "not the store's");
        // Closed only now, since closing gives up the lock and the file would then count as left
        // behind.
        for (int fd : held) ::close(fd);
    }
}

TEST(Registry, ChangeableSaysWhatAChangeWouldMeetAndChangesNothing)
{
    const bool root = other_users_available();
    // (what, the store's text (null: no store), its owner, its folder's
    // mode, the reason, "" when a change may go through; rows with other
    // users need root)
    const struct {
        const char *what;
        // Null means that no store is made, unlike "", which would be an empty store.
        const char *text;
        uid_t owner;
        unsigned folder_mode;
        const char *why;
    } cases[] = {
        {"no store", nullptr, 0, 0755, ""},
        {"a store of the user's", "[SOFTWARE\\Vexlar]\nPath=/p\n", 0, 0755, ""},
        {"a file of other lines", "[SOFTWARE\\Vexlar]\nnot a value line\n", 0, 0755, "not a registry store"},
        {"another user's store", "[SOFTWARE\\Vexlar]\nPath=/p\n", kWriterUser, 0755, "a store of another user"},
        {"a folder that its group can write", "[SOFTWARE\\Vexlar]\nPath=/p\n", 0, 0775,
         "a folder that other users can write (WHERE)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The row with the writable folder is left out as well without root, since only root's
        // runs are held to the folders and another user would see no reason.
        if (!root && (c.owner != 0 || (c.folder_mode & 020) != 0)) continue;
        const std::string dir = make_temp_dir();
        RegistryFile r(dir + "/registry");
        if (c.text != nullptr) {
            write_text(r.path(), c.text);
            if (c.owner != 0) {
                ASSERT_TRUE(give_to(r.path(), c.owner));
            }
        }
        ASSERT_EQ(::chmod(dir.c_str(), c.folder_mode), 0);
        const std::string why = naming(c.why, "WHERE", dir);
        const std::string before = state_of(r.path());
        // Starts with a text that is no reason, so the rows without one show that the call empties
        // the string and does not merely leave it alone.
        std::string got = "<untouched>";
        EXPECT_EQ(vx_registry_changeable(&got), why.empty());
        EXPECT_EQ(got, why);
        EXPECT_EQ(state_of(r.path()), before);
        // Asking must not make the store either: in the row without one the folder is still empty.
        EXPECT_EQ(names_in(dir), c.text != nullptr ? std::set<std::string>{"registry"} : std::set<std::string>{});
    }
}

} // namespace
