// The setup program vexlar-setup: installs the distribution folder (the
// program's own folder, or the current folder) below a prefix, with a
// progress line, freedesktop menu entries and the registry values that the
// library reads, and uninstalls what it recorded. Its phases run one after the other; boxes and windows
// are questions and lines on the terminal.
#ifndef VEXLAR_SETUP_SETUP_H
#define VEXLAR_SETUP_SETUP_H

#include "setup/file_tables.h"
#include "setup/leftovers.h"
#include "setup/setup_text.h"

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vx_setup {

constexpr const char *kVersion = "11.5";
constexpr const char *kGroupName = "VOZUDE";
constexpr const char *kDefaultPrefix = "/opt/vexlar";
constexpr const char *kRegistryKey = "SOFTWARE\\Vexlar";
constexpr const char *kManifest = "share/vexlar/setup-manifest";
// The first line of a manifest.
constexpr const char *kManifestHead = "# vexlar-setup manifest 1\n";
// Written by the distribution target: the rows of the tables whose files
// this build does not make (one distribution name a line).
constexpr const char *kAbsentList = "setup-absent";
// The command block of the menu group and the margin kept free in it.
constexpr int kCommandBlock = 5000;
constexpr int kCommandLimit = kCommandBlock - 20;

struct Installed {
    char kind; // 'F' file, 'L' link, 'D' folder
    std::string path; // relative to the prefix
    // F: the digest; L: the link's target. While the entry is being
    // replaced, what it may hold then: the new one first, then what it
    // held before, separated by ","; for F the sizes likewise.
    std::string recorded;
    std::string sizes;
};

struct Run {
    bool yes = false; // every box answered OK
    bool prefix_given = false;
    // The distribution folder, held open: every source is opened in it.
    int dist = AT_FDCWD;
    char install_dir[kInstallDirBound + 1] = "";
    // The manifest: the entries of the earlier manifest (lines as written,
    // with the path each names), then this run's own, in the order made.
    // On disk the earlier ones stay whole until the run's last write, which
    // keeps those that this run does not take over. Every entry is on disk
    // before its file, link or folder is made.
    std::vector<std::pair<std::string, std::string>> earlier; // path, line
    std::unordered_map<std::string, std::size_t> earlier_at;  // path: its first line
    std::vector<Installed> record;
    std::map<std::string, std::size_t> recorded_at; // path: its place in record
    bool manifest_open = false, manifest_failed = false;
    int manifest_fd = -1; // the manifest, open to add entries (-1: not yet)
    // The owner of the earlier manifest (this user's when there is none):
    // whose leftovers beside a file that is not there are taken.
    uid_t installer = 0;
    Leftovers leftovers;
    std::set<std::string> absent;
    bool files_failed = false, group_failed = false, registry_failed = false;
    // A test configuration: more table strings and more menu items.
    int extra_strings = 0, extra_items = 0;
    // A test configuration's hook, called as the uninstall is about to
    // remove an entry (its path relative to the prefix) that it checked.
    std::function<void(const std::string &prefix, const std::string &relative)> before_removal;
    // A test configuration's hook, called at each step of an install that
    // changes the prefix (the step's name), so that a test can stop it there.
    std::function<void(const char *step)> at_step;
};

// Boxes: "caption: text" on standard output. ask_ok_cancel reads the answer
// (a line; "", "ok" or "OK" is OK, anything else and the end of input is
// Cancel); show_message waits for a line only on a terminal.
void show_message(const Run &run, const char *text, const char *caption);
bool ask_ok_cancel(const Run &run, const char *text, const char *caption);

int setup_main(Run &run);
// Open the distribution folder as run.dist: the folder of the program's own
// file when it holds the distribution (its list of the rows this build does
// not make, kAbsentList), else the current folder when it does. False after
// a message that names where it looked.
bool find_distribution(Run &run);
// Whether every file that the list's rows name (but those of rows listed
// as not made, run.absent) is in the distribution and can be read, as the
// copy takes it; false after a message that names the first few that are
// not, and how many. Checked before anything is asked or changed: a
// distribution that is not whole installs nothing.
bool check_distribution(const Run &run, char **list, int count);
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
// The registry values of the installation; 1 with the reason in *why when
// the store cannot take them.
int write_registry(const char *directory, const char *version, std::string *why);
// The uninstall's part of the store. registry_prefix: the prefix whose data
// folder "Path" names ("" when it names none); false after its message when
// the store cannot be read (something that is no store there, or for a run
// as root a store that it would not change). same_prefix: whether the
// prefix named is prefix, through a link or not (the store holds it as it
// was given at the installation). registry_values_left: whether the store
// still names prefix after its data folder went, which a run that could not
// change the store, or was stopped, leaves; finish_uninstall then asks and
// removes what is left as the rest of an uninstall does. store_takes_change:
// whether the store may be changed now, told when not: an uninstall that is
// to remove its values checks it before it removes anything. The values go
// by remove_registry_values, false after its messages when the store
// refuses the change.
bool registry_prefix(std::string *named);
bool same_prefix(const std::string &named, const std::string &prefix);
bool registry_values_left(const std::string &named, const std::string &prefix);
bool store_takes_change(const std::string &prefix);
bool remove_registry_values(const std::string &prefix);
// The rest of an uninstall that was stopped after its manifest went, or of
// one whose store refused the change once the files were gone: asked as an
// uninstall is, then the folders that held the manifest (of the prefix open
// as prefix_fd, -1 when it is gone), each while it is an empty folder, the
// deepest first, then the store's values when they name it (ours).
int finish_uninstall(Run &run, const std::string &prefix, int prefix_fd, bool ours);
void show_final_box(Run &run);
// The manifest of the installation at run.install_dir: open_manifest takes
// the entries of an earlier one (and changes nothing when it cannot read
// it) and writes the manifest whole before anything but its own folders is
// made; record_entries puts entries (new, or in place of those for the same
// paths) on disk before what they name is made, added at the manifest's
// end; write_manifest writes what the run holds now, whole, in one step (the
// earlier one stays when it cannot be written). Each is false after its
// message when it cannot.
bool open_manifest(Run &run);
bool record_entries(Run &run, const std::vector<Installed> &entries);
// The entry in what the run holds, for the next write of the manifest only:
// true when it is new or changed.
bool note_entry(Run &run, const Installed &entry);
void forget_entry(Run &run, const std::string &path);
bool write_manifest(Run &run);
// The entry of path while what it names is replaced by now (a digest and
// its size text, or a link's target and ""): now first, then each that the
// manifest holds for path.
Installed replacing_entry(const Run &run, char kind, const std::string &path, const std::string &now,
                          const std::string &size);
// The entry that path has in the manifest: this run's, else the earlier
// manifest's (kind 0 when there is none).
Installed recorded_entry(const Run &run, const std::string &path);
// Whether what an entry holds now (a file's digest and size text, or a
// link's target and "") is what its manifest fields recorded: the whole
// field, or one of the alternatives of an entry that was being replaced.
bool recorded_as(const std::string &recorded, const std::string &sizes, const std::string &now,
                 const std::string &size);
int uninstall(Run &run);

// A manifest line as the rules read it. The uninstall acts only on
// entries, and an install that keeps the lines of an earlier manifest
// keeps only entries: a line that the uninstall refuses never outlives it
// by a re-install.
enum class ManifestLine {
    Remark,       // a remark or an empty line
    Entry,        // an entry that may be acted on
    LineRefused,  // no entry: a wrong kind, a wrong number of fields, a
                  // control byte in a field other than the path, or a
                  // line longer than an entry takes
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
// Read one line of the manifest of the installation at prefix: line as
// ManifestReader held it (without its line end) and length its whole
// length. A remark of any length is a remark; any other line longer than
// the reader holds is refused. *entry is filled for Entry and EntryRefused.
ManifestLine read_manifest_line(const std::string &prefix, std::string_view line, std::uint64_t length,
                                ManifestEntry *entry);

// Put data at target (relative below the prefix) as a file of mode 0755
// or 0644, whole or not at all, with its entry on disk first: while the
// file is replaced, the entry names the bytes it held and those it is to
// hold. A link to `to` likewise, and the entry of the name it is made under
// too, so that what a stopped run left there goes with the installation.
// False when it could not be made (the manifest names what is there).
bool install_bytes(Run &run, const std::string &target, const std::string &relative, const void *data,
                   std::size_t size, unsigned mode);
bool install_link(Run &run, const std::string &target, const std::string &relative, const char *to);

// Create a file at path holding data, mode 0755 or 0644, in place of a
// file or link there (never followed). It is written under a temporary name
// beside path and renamed onto it once whole: a run that stops or a disk
// that fills up leaves the earlier file, never a cut one. False when it
// cannot be written whole (the earlier file stays).
bool write_new_file(const std::string &path, const void *data, std::size_t size, unsigned mode);
// What an install that was stopped while it wrote target (relative below
// the prefix) left beside it, taken as the uninstall takes it
// (Leftovers::kept): false when another user's file holds target's
// temporary name, whose place a writer of target would take: target is
// then not to be written.
bool clear_leftovers(Run &run, const std::string &target, const std::string &relative);
// The rest of the open file fd into *data; false when it cannot be read.
bool read_descriptor(int fd, std::vector<std::uint8_t> *data);

} // namespace vx_setup

#endif
