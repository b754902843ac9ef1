/*
 * Runs the installation as a console dialogue, and holds the registry and prefix checks that the
 * uninstall shares. setup_main builds the file list, finds and checks the distribution, and only
 * then asks its questions; folders, files, menu entries and registry values follow in that order.
 * Run carries the state between the steps, such as the chosen folder, the open distribution folder
 * and the failure flags. A failure up to the making of folders ends the run at once, while later
 * ones are gathered in the flags, told by show_final_box and turned into the exit code.
 */
#include "setup/setup.h"

#include "platform/registry.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx_setup {

namespace {

// False at the end of input. The flush brings out a prompt that has no line break yet, and a
// trailing '\r' is dropped so that "OK\r" still compares equal to "OK".
bool read_answer(std::string *line)
{
    std::cout.flush();
    if (!std::getline(std::cin, *line)) return false;
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
}

// The folders the file list needs, parents first, in the order of first
// use, then those of the menu files.
std::vector<std::string> tree_of(char **list, int count)
{
    std::vector<std::string> dirs;
    std::set<std::string> seen;
    auto add_parents = [&](const std::string &path) {
        // Each "/" ends one parent: "share/doc/a.txt" gives "share", then "share/doc". The last
        // part has no "/" after it, so a file's own name is not taken for a folder.
        for (std::size_t at = path.find('/'); at != std::string::npos; at = path.find('/', at + 1)) {
            const std::string dir = path.substr(0, at);
            if (seen.insert(dir).second) dirs.push_back(dir);
        }
    };
    // The list comes in threes with the path below the prefix second; an incomplete last group is
    // skipped, which keeps list[i + 1] in range.
    for (int i = 0; i + 2 < count; i += 3) add_parents(list[i + 1]);
    for (const char *menu : {"share/applications/", "share/desktop-directories/", "etc/xdg/menus/applications-merged/"})
        add_parents(menu);
    return dirs;
}

void folder_message(const Run &run, const char *path)
{
    char text[kPathBound + 1];
    copy_bounded(text, "Cannot create directory ", kPathBound);
    append_bounded(text, path, kPathBound);
    show_message(run, text, "Vexlar Setup");
}

// Make one folder; true when it was made or is a folder already. Its entry
// is on disk before it is made, once the manifest is (the manifest's own
// folders are made before it and go into its first writing).
bool make_folder(Run &run, const char *path, const char *relative)
{
    struct stat st;
    // A folder that was there before gets no manifest entry. stat follows links, so a link to a
    // folder passes, while a file of that name fails.
    if (::stat(path, &st) == 0) return S_ISDIR(st.st_mode);
    // Recorded first: a stop between the two steps leaves an entry without a folder, which the
    // uninstall passes over, and not a folder that no entry names.
    if (run.manifest_open && !record_entries(run, {{'D', relative, "", ""}})) return false;
    // Another process may make the folder after the stat above; that counts as success too.
    if (::mkdir(path, 0755) != 0) return errno == EEXIST && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
    if (!run.manifest_open) note_entry(run, {'D', relative, "", ""});
    if (run.at_step) run.at_step("folder");
    return true;
}

} // namespace

void show_message(const Run &run, const char *text, const char *caption)
{
    std::cout << caption << ": " << text << "\n";
    // Only a person at a terminal is waited for. Piped input is left alone, or a message would
    // swallow the answer to the next question.
    if (!run.yes && ::isatty(0)) {
        std::string line;
        read_answer(&line);
    }
}

bool ask_ok_cancel(const Run &run, const char *text, const char *caption)
{
    std::cout << caption << ": " << text << "\n";
    if (run.yes) return true;
    std::cout << "[OK/Cancel] ";
    std::string line;
    // Enter alone means OK. Other text, "Ok" and "yes" included, and the end of input mean Cancel.
    const bool ok = read_answer(&line) && (line.empty() || line == "OK" || line == "ok");
    if (!::isatty(0)) std::cout << "\n";
    return ok;
}

int show_welcome(Run &run, const char *compiler)
{
    char text[kBoxBound + 1];
    copy_bounded(text, "This is the setup program for the graphics software\n", kBoxBound);
    append_bounded(text, "VEXLAR ", kBoxBound);
    append_bounded(text, kVersion, kBoxBound);
    append_bounded(text, " and ", kBoxBound);
    append_bounded(text, compiler, kBoxBound);
    append_bounded(text, ".\n\n", kBoxBound);
    append_bounded(text, "The Vexlar project\n", kBoxBound);
    append_bounded(text, "Scientific plotting for C, C++, Perl and Python\n", kBoxBound);
    append_bounded(text, "If you want to continue, press the OK button.\n", kBoxBound);
    return ask_ok_cancel(run, text, "VEXLAR Setup") ? 0 : -1;
}

// Gives 0 with the absolute folder in run.install_dir, -1 for Cancel and -2 for a failure;
// setup_main ends with 0 for the second and 1 for the third.
int ask_install_dir(Run &run)
{
    std::string dir;
    if (run.prefix_given || run.yes) {
        if (!run.prefix_given) dir = kDefaultPrefix;
        else dir = run.install_dir;
    } else {
        std::cout << "VEXLAR Setup: Installation Directory: [" << kDefaultPrefix << "] ";
        // The end of input, like closing the window, is Cancel.
        if (!read_answer(&dir) || dir == "Cancel") {
            if (!::isatty(0)) std::cout << "\n";
            return -1;
        }
        if (!::isatty(0)) std::cout << "\n";
        if (dir.empty()) dir = kDefaultPrefix;
    }
    // In /home/u the answer "vx/" becomes "/home/u/vx", the last "/" going in the loop below. An
    // empty prefix given by the caller has '\0' as dir[0] and so means the current folder.
    if (dir[0] != '/') {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd) == nullptr) return -2;
        dir = std::string(cwd) + "/" + dir;
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    // A name beyond the bound is not cut short: installing below a
    // shortened name would put the files somewhere the user never named.
    if (dir.size() > static_cast<std::size_t>(kInstallDirBound)) {
        folder_message(run, dir.c_str());
        return -2;
    }
    copy_bounded(run.install_dir, dir.c_str(), kInstallDirBound);
    return 0;
}

int create_directories(Run &run, char **list, int count)
{
    char path[kPathBound + 1];
    copy_bounded(path, run.install_dir, kPathBound);
    // Only the last folder of the prefix is made: for "/opt/a/b", "/opt/a" must be there already.
    // The access check also turns down an existing folder that cannot be written to.
    if (!make_folder(run, path, ".") || ::access(path, W_OK | X_OK) != 0) {
        folder_message(run, path);
        return -1;
    }
    // The manifest's folders, then the manifest, before anything else is
    // made: an install that cannot record what it makes makes nothing.
    const std::string manifest = kManifest;
    for (std::size_t at = manifest.find('/'); at != std::string::npos; at = manifest.find('/', at + 1)) {
        const std::string dir = manifest.substr(0, at);
        const std::string full = std::string(run.install_dir) + "/" + dir;
        if (!make_folder(run, full.c_str(), dir.c_str())) {
            folder_message(run, full.c_str());
            return -1;
        }
    }
    if (!open_manifest(run)) {
        // Take back the folders noted so far. They were noted parents first, so going backwards
        // empties a folder before its own turn; rmdir leaves one that holds anything else.
        for (std::size_t i = run.record.size(); i-- > 0;)
            ::rmdir(run.record[i].path == "." ? run.install_dir
                                              : (std::string(run.install_dir) + "/" + run.record[i].path).c_str());
        return -1;
    }
    for (const std::string &dir : tree_of(list, count)) {
        copy_bounded(path, run.install_dir, kPathBound);
        append_bounded(path, "/", kPathBound);
        const int len = append_bounded(path, dir.c_str(), kPathBound);
        // A path cut at the bound would name another folder, so the length must be the full one:
        // "/opt/vx" and "share" need 7 + 1 + 5 = 13.
        if (static_cast<std::size_t>(len) != std::strlen(run.install_dir) + 1 + dir.size() ||
            !make_folder(run, path, dir.c_str())) {
            if (!run.manifest_failed) folder_message(run, path);
            return -1;
        }
    }
    return 0;
}

// 0 when both values are written, 1 otherwise. "Path" goes first because it is the one
// registry_prefix reads: with "Version" missing, the installation can still be found.
int write_registry(const char *directory, const char *version, std::string *why)
{
    if (!vx_registry_write(kRegistryKey, "Path", directory, why)) return 1;
    return vx_registry_write(kRegistryKey, "Version", version, why) ? 0 : 1;
}

// False only when the registry cannot be read. True with *named empty means that it names no
// installation, or that "Path" does not have the form show_final_box writes.
bool registry_prefix(std::string *named)
{
    named->clear();
    std::string data, why;
    if (!vx_registry_read(kRegistryKey, "Path", &data, &why)) {
        if (why.empty()) return true;
        std::cout << "VEXLAR Setup: <<<< Cannot read the registry " << vx_registry_file() << ": " << why << "\n";
        return false;
    }
    const std::string tail = "/share/vexlar";
    // Undo what show_final_box appended: "/opt/vx/share/vexlar" less its last 13 characters is
    // "/opt/vx". The size test comes first, as a shorter value would make the unsigned subtraction
    // wrap.
    if (data.size() > tail.size() && data.compare(data.size() - tail.size(), tail.size(), tail) == 0)
        *named = data.substr(0, data.size() - tail.size());
    return true;
}

namespace {

// path as an absolute name without a "/" at its end.
std::string absolute(std::string path)
{
    char cwd[PATH_MAX];
    if (!path.empty() && path[0] != '/' && ::getcwd(cwd, sizeof cwd) != nullptr) path = std::string(cwd) + "/" + path;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

} // namespace

bool same_prefix(const std::string &named, const std::string &prefix)
{
    char a[PATH_MAX], b[PATH_MAX];
    const bool named_there = ::realpath(named.c_str(), a) != nullptr;
    const bool prefix_there = ::realpath(prefix.c_str(), b) != nullptr;
    // When only one of them resolves, they differ. When both do, the resolved names decide, so a
    // link and its target are the same prefix; when neither does, only the text is left to
    // compare.
    if (named_there || prefix_there) return named_there && prefix_there && std::strcmp(a, b) == 0;
    return absolute(named) == absolute(prefix);
}

bool registry_values_left(const std::string &named, const std::string &prefix)
{
    struct stat st;
    // lstat counts a dangling link as present, and an error other than these two, such as a
    // refused access, does not prove the folder gone. In both cases the values are not taken for
    // leftovers.
    return !named.empty() && same_prefix(named, prefix) && ::lstat((named + "/share/vexlar").c_str(), &st) != 0 &&
           (errno == ENOENT || errno == ENOTDIR);
}

bool store_takes_change(const std::string &prefix)
{
    std::string why;
    if (vx_registry_changeable(&why)) return true;
    std::cout << "VEXLAR Setup: <<<< Cannot write the registry " << vx_registry_file() << ": " << why << "\n";
    std::cout << "VEXLAR Setup: <<<< Nothing of the installation at " << prefix
              << " is removed: the registry cannot take the change.\n";
    return false;
}

bool remove_registry_values(const std::string &prefix)
{
    // "Path" last: while it stays, a later run finds what is left.
    std::string why;
    // The && stops after a failed first deletion, so "Path" then stays too.
    if (vx_registry_delete(kRegistryKey, "Version", &why) && vx_registry_delete(kRegistryKey, "Path", &why))
        return true;
    std::cout << "VEXLAR Setup: <<<< Cannot write the registry " << vx_registry_file() << ": " << why << "\n";
    std::cout << "VEXLAR Setup: <<<< Not all of the installation at " << prefix
              << " is removed: the registry keeps its values.\n";
    return false;
}

void show_final_box(Run &run)
{
    char data[kPathBound + 1], bin[kPathBound + 1];
    copy_bounded(data, run.install_dir, kPathBound);
    append_bounded(data, "/share/vexlar", kPathBound);
    copy_bounded(bin, run.install_dir, kPathBound);
    append_bounded(bin, "/bin", kPathBound);
    std::string why;
    // Written even after files failed, so that the uninstall can find a partial installation by
    // its registry value.
    run.registry_failed = write_registry(data, kVersion, &why) != 0;
    if (run.registry_failed)
        show_message(run, ("<<<< Cannot write the registry " + vx_registry_file() + ": " + why).c_str(),
                     "VEXLAR Setup");
    // A manifest that cannot be written counts with the files, which makes the installation
    // incomplete.
    if (!write_manifest(run)) run.files_failed = true;

    char text[kBoxBound + 1] = "";
    if (run.files_failed || run.group_failed || run.registry_failed) {
        copy_bounded(text, "The installation of VEXLAR is not complete:\n", kBoxBound);
        if (run.files_failed) append_bounded(text, "files could not be installed,\n", kBoxBound);
        if (run.group_failed) append_bounded(text, "the menu entries could not be written,\n", kBoxBound);
        if (run.registry_failed) {
            append_bounded(text, "the registry could not be written (", kBoxBound);
            append_bounded(text, vx_registry_file().c_str(), kBoxBound);
            append_bounded(text, "),\n", kBoxBound);
        }
        append_bounded(text, "see the messages above.\n \n", kBoxBound);
    } else {
        copy_bounded(text, "The installation of VEXLAR is ready.\n \n", kBoxBound);
    }
    append_bounded(text, "Set the environment variable VEXLAR to\n", kBoxBound);
    append_bounded(text, data, kBoxBound);
    append_bounded(text, "\n \n", kBoxBound);
    append_bounded(text, "and add ", kBoxBound);
    append_bounded(text, bin, kBoxBound);
    append_bounded(text, "\n to your path.", kBoxBound);
    show_message(run, text, "VEXLAR Setup");
}

namespace {

// The folder of this program's own file, as the system started it: the
// file it runs (or, where /proc is not there, the name it was started by),
// not the current folder. "" when it cannot be told.
std::string program_folder()
{
    char file[PATH_MAX];
    // readlink writes no '\0' at the end, so one byte is kept free for it.
    const ssize_t n = ::readlink("/proc/self/exe", file, sizeof file - 1);
    const char *started = reinterpret_cast<const char *>(::getauxval(AT_EXECFN));
    if (n > 0) file[n] = '\0';
    else if (started == nullptr || ::realpath(started, file) == nullptr) return "";
    const char *slash = std::strrchr(file, '/');
    if (slash == nullptr) return "";
    // "/opt/dist/setup" gives "/opt/dist"; for "/setup" the cut would leave nothing, so the root
    // is named.
    return slash == file ? std::string("/") : std::string(file, static_cast<std::size_t>(slash - file));
}

// The folder named, open, when it holds the distribution; -1 otherwise.
int distribution_in(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // One return for two cases: -1 from a failed open, or the open folder when kAbsentList has an
    // entry in it. The caller then owns the descriptor.
    if (fd < 0 || ::faccessat(fd, kAbsentList, F_OK, AT_SYMLINK_NOFOLLOW) == 0) return fd;
    ::close(fd);
    return -1;
}

} // namespace

bool find_distribution(Run &run)
{
    const std::string own = program_folder();
    if (!own.empty() && (run.dist = distribution_in(own)) >= 0) return true;
    if ((run.dist = distribution_in(".")) >= 0) return true;
    run.dist = AT_FDCWD;
    char cwd[PATH_MAX];
    const std::string here = ::getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
    std::string text = "<<<< Cannot find the distribution: looked beside the program";
    text += own.empty() ? std::string(" (its folder cannot be told)") : " in " + own;
    text += " and in the current folder " + here;
    show_message(run, text.c_str(), "VEXLAR Setup");
    return false;
}

int setup_main(Run &run)
{
    static char *file_list[kFileListCapacity];
    // A test configuration adds a table of its own.
    std::vector<const char *> extra_strings;
    FileTable extra{nullptr, 0, 0};
    // Rows of a file that is not there, with a size text that is no number.
    for (int i = 0; i < run.extra_strings; ++i)
        extra_strings.push_back(i % 3 == 0 ? "test-absent   " : i % 3 == 1 ? "test/absent" : "x150000");
    // Taken after the loop, as push_back may move the vector's storage.
    extra.strings = extra_strings.data();
    extra.count = run.extra_strings;
    const int count = build_file_list(kBaseTable, kBaseTableCount, file_list, kFileListCapacity, kGroupMask,
                                      run.extra_strings > 0 ? &extra : nullptr);
    if (count == -1) {
        show_message(run, "<<<< Too many files!", "setup");
        return 1;
    }
    if (count == -2) {
        show_message(run, "<<<< Not enough memory!", "setup");
        return 1;
    }
    // Nothing is asked or made without the files to install, all of them.
    if (!find_distribution(run)) return 1;
    std::vector<std::uint8_t> absent;
    // O_NONBLOCK keeps the open from hanging on a FIFO of this name, and O_NOFOLLOW turns down a
    // link. When the open fails, no names are added to run.absent.
    const int list = ::openat(run.dist, kAbsentList, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (list >= 0) {
        read_descriptor(list, &absent);
        ::close(list);
    }
    std::istringstream lines(std::string(absent.begin(), absent.end()));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) run.absent.insert(line);
    if (!check_distribution(run, file_list, count)) return 1;

    // Cancel here or at the folder question is a normal end with exit code 0; no folder or file
    // has been made yet.
    if (show_welcome(run, "GCC (Linux, 64-bit)") != 0) return 0;
    const int dir = ask_install_dir(run);
    if (dir == -1) return 0;
    if (dir != 0) return 1;
    if (create_directories(run, file_list, count) != 0) return 1;

    // From here on each step is called whatever the one before it did, so that show_final_box
    // still records and reports a partial installation.
    copy_files(run, file_list, count);
    create_program_group(run, kGroupName);
    show_final_box(run);
    return run.files_failed || run.group_failed || run.registry_failed ? 1 : 0;
}

} // namespace vx_setup
