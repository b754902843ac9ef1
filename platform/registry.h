// The machine-wide settings store: a small text file standing for the
// HKEY_LOCAL_MACHINE part of a registry. The setup program writes the
// installation's "Path" and "Version" under "SOFTWARE\Vexlar"; the library
// reads "Path" when it looks for its data directory.
//
// The file holds sections of string values:
//
//     [SOFTWARE\Vexlar]
//     Path=/usr/share/vexlar
//     Version=11.5
//
// Key and value names compare without regard to ASCII case, as registry
// names do. A value is the rest of its line after the first "=". Lines that
// are neither a section header nor a value (comments beginning with "#" or
// ";", blank lines) are ignored on reading and kept on writing.
#ifndef VEXLAR_PLATFORM_REGISTRY_H
#define VEXLAR_PLATFORM_REGISTRY_H

#include <string>

// The store's file: the environment variable VEXLAR_REGISTRY when set and
// not empty, else /etc/vexlar/registry.
std::string vx_registry_file();

// The store is found by its name as written, one name at a time from "/",
// each folder held open as it is reached (no name goes to the system
// whole, and nothing is reopened through /proc): a link on the way, or at
// the store's name, is followed from a folder that passed the checks below,
// and what it names is checked the same way. As the system protects links,
// a link in a folder that everybody may write and that has the sticky bit
// (as /tmp) is followed only when it is the running user's or the folder
// owner's: another user's link there is refused.

// Read value `name` under `key` into *value. False (and *value untouched)
// when the file, the key or the value does not exist; also when the file
// is no store (anything but a regular file of at most 1 MiB: a FIFO is
// not waited for, a device not read) or cannot be read, and, for a run as
// root, when it is a store that root would not change (another user's, or
// below a folder or link that another user may change, as for a write);
// then with the reason in *why when why is given (empty otherwise).
bool vx_registry_read(const char *key, const char *name, std::string *value, std::string *why = nullptr);

// Create or replace value `name` under `key`, creating the key, the file
// and its missing parent directories as needed: only folders that the name
// leads to, never one of a link's target (a link that leads to no folder
// is refused) nor one that a ".." later in the name would leave (refused
// too: no reader finds a store by that name). Only that line changes:
// the rest of the file stays as it was, byte for byte (its line ends, LF
// or CR LF, and a last line without one), and an existing file keeps its
// owner, group and mode (a link there stays, and the file it leads to
// changes). The file is replaced as a whole (written beside it, then
// renamed), so a reader never sees half a file; every step goes through
// the file's folder as it was first opened, and no temporary file stays:
// what a change that was stopped before its rename left (this user's
// ".NAME.vexlar-partial.XXXXXX" beside the store, that no change holds)
// goes with the next change.
// False, with the reason in *why when why is given, and nothing changed,
// when a name is empty or holds a character that the file cannot carry
// (line breaks; "]" in a key; "=" in a value name; a value name beginning
// with "[", "#", ";" or a blank), when the file is no store (a folder, a
// device, a FIFO, a file over 1 MiB, or a file with lines that are neither
// headers, values, remarks nor blank, such as a NUL byte), when the change
// would make it larger than 1 MiB, when it is another user's, when, for a
// run as root, a folder on its way or a link there is another user's or
// others can write the folder (the file's own folder at all, another
// unless it has the sticky bit), when it cannot keep its group, or when it
// cannot be written.
bool vx_registry_write(const char *key, const char *name, const char *value, std::string *why = nullptr);

// Remove value `name` under `key`, and the key's header when no value is
// left under it, in the same way. True when the value is gone afterwards
// (also when it was never there); false, with *why, when the file may not
// be changed as above or cannot be written.
bool vx_registry_delete(const char *key, const char *name, std::string *why = nullptr);

// Whether a change of the store would go through now, for a run that must
// know it before it does what the change is to follow (an uninstall, before
// it removes the files). False, with the reason in *why, when the file is
// no store or not this user's, when it is not reached as a change reaches
// it (above), when its folder takes no new file, or when the store's group
// cannot be kept; true also when there is no store. Nothing changes.
bool vx_registry_changeable(std::string *why = nullptr);

// Remove what changes of the store that were stopped before their rename
// left beside it (as every change does first), when a change could go
// through; nothing else changes.
void vx_registry_tidy();

// Tests only: when set, called at the steps of a change with the store's
// folder open: "opened" (the store read) and "written" (the new text
// written under its temporary name, not yet renamed onto the store). A
// test changes the folder there, as another user could meanwhile.
extern void (*vx_registry_step)(const char *step);

#endif
