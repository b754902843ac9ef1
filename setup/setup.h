// The setup program vexlar-setup: installs the distribution folder (the
// current folder) below a prefix, with a progress line, freedesktop menu
// entries and the registry values that the library reads, and uninstalls
// what it recorded. Its phases run one after the other; boxes and windows
// are questions and lines on the terminal.
#ifndef VEXLAR_SETUP_SETUP_H
#define VEXLAR_SETUP_SETUP_H

#include "setup/file_tables.h"
#include "setup/setup_text.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vx_setup {

constexpr const char *kVersion = "11.5";
constexpr const char *kGroupName = "VOZUDE";
constexpr const char *kDefaultPrefix = "/opt/vexlar";
constexpr const char *kRegistryKey = "SOFTWARE\\Vexlar";
constexpr const char *kManifest = "share/vexlar/setup-manifest";
// Written by the distribution target: the rows of the tables whose files
// this build does not make (one distribution name a line).
constexpr const char *kAbsentList = "setup-absent";
// The command block of the menu group and the margin kept free in it.
constexpr int kCommandBlock = 5000;
constexpr int kCommandLimit = kCommandBlock - 20;

struct Installed {
    char kind; // 'F' file, 'L' link, 'D' folder
    std::string path; // relative to the prefix
    std::string sha; // F: digest; L: the link's target
    std::uint64_t size = 0;
};

struct Run {
    bool yes = false; // every box answered OK
    bool prefix_given = false;
    char install_dir[kInstallDirBound + 1] = "";
    std::vector<Installed> record; // in the order made
    std::set<std::string> absent;
    bool files_failed = false, group_failed = false, registry_failed = false;
    // A test configuration: more table strings and more menu items.
    int extra_strings = 0, extra_items = 0;
    // A test configuration's hook, called as the uninstall is about to
    // remove an entry (its path relative to the prefix) that it checked.
    std::function<void(const std::string &prefix, const std::string &relative)> before_removal;
};

// Boxes: "caption: text" on standard output. ask_ok_cancel reads the answer
// (a line; "", "ok" or "OK" is OK, anything else and the end of input is
// Cancel); show_message waits for a line only on a terminal.
void show_message(const Run &run, const char *text, const char *caption);
bool ask_ok_cancel(const Run &run, const char *text, const char *caption);

int setup_main(Run &run);
int show_welcome(Run &run, const char *compiler);
int ask_install_dir(Run &run);
int create_directories(Run &run, char **list, int count);
int copy_files(Run &run, char **list, int count);
int expand_file(Run &run, const char *source, const char *target, const char *relative);
// The files of a folder row (source and target end in "/"), each as by
// expand_file; 0, or 1 when one of them failed.
int copy_folder(Run &run, const char *source, const char *target, const char *relative);
// The percentage shown for row `row` (0-based) of `rows`, after adding its
// weight to *running.
int progress_percent(long long total, long long *running, long long weight, int row, int rows);
// The decimal value of a size text; 0 for a text that is no number.
long long size_weight(const char *text);
int create_program_group(Run &run, const char *group);
// Compose the group's command text into block (kCommandBlock bytes).
// False when the folder name cannot be quoted (a '"' or a line break).
bool compose_group_commands(Run &run, const char *group, char *block);
// Carry out the command text: write the menu files below the prefix.
bool run_group_commands(Run &run, const char *block);
int write_registry(const char *directory, const char *version);
void show_final_box(Run &run);
bool write_manifest(Run &run);
int uninstall(Run &run);

// A manifest line as the rules read it. The uninstall acts only on
// entries, and an install that keeps the lines of an earlier manifest
// keeps only entries: a line that the uninstall refuses never outlives it
// by a re-install.
enum class ManifestLine {
    Remark,       // a remark or an empty line
    Entry,        // an entry that may be acted on
    LineRefused,  // no entry: a wrong kind, a wrong number of fields, or
                  // a control byte in a field other than the path
    EntryRefused, // an entry whose path may not be touched: empty, with
                  // "." or ".." parts or a control byte (a NUL among them),
                  // or absolute and outside the prefix
};
struct ManifestEntry {
    char kind = 0;        // 'D', 'F' or 'L'
    std::string path;     // relative to the prefix ("." for the prefix of a D)
    std::string recorded; // F: the digest; L: the link's target
    std::string size;     // F: the size text
    std::string written;  // the path as the line writes it
};
// Read one line (without its line end) of the manifest of the installation
// at prefix; *entry is filled for Entry and EntryRefused.
ManifestLine read_manifest_line(const std::string &prefix, std::string_view line, ManifestEntry *entry);

// Create a file at path holding data, mode 0755 or 0644, in place of a
// file or link there (never followed). It is written under a temporary name
// beside path and renamed onto it once whole: a run that stops or a disk
// that fills up leaves the earlier file, never a cut one. False when it
// cannot be written whole (the earlier file stays).
bool write_new_file(const std::string &path, const void *data, std::size_t size, unsigned mode);
// The rest of the open file fd into *data; false when it cannot be read.
bool read_descriptor(int fd, std::vector<std::uint8_t> *data);

} // namespace vx_setup

#endif
