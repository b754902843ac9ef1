// What the library asks of the file system beyond opening a file: whether a
// name exists, whether it may be deleted, deleting it, creating a file
// that must be new, and appending to a file that nobody else can steer,
// each step of one file in the one folder that its name led to first.
// Names are translated as base/file_names.h says.
#ifndef VEXLAR_PLATFORM_PATHS_H
#define VEXLAR_PLATFORM_PATHS_H

#include "base/file_names.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/types.h>

// True when a directory entry of that name exists (a file of any kind,
// also one that cannot be read, or a dangling symbolic link). Nothing is
// opened.
bool vx_path_exists(const char *name);

// 0 when name opens for reading, else the error number of the open.
int vx_read_refused(const char *name);

// Remove a file; 0 on success, -1 on failure (errno set).
int vx_remove_file(const char *name);

// A folder opened once, as named. A link on the way to it is followed as
// it is opened: a path through a link is the user's own choice of path.
// Every later step there (looking an entry up, creating, renaming and
// removing one, reading the folder's default access list) reaches that
// one folder, wherever a link points by then; so a file made there in
// several steps is made in one folder, never split between two. Entries
// are named by their file part (nothing up to a "/"); "" is the folder
// itself. A folder that could not be opened answers every step with the
// system's error number of opening it.
class VxFolder {
public:
    VxFolder() = default;
    ~VxFolder();
    VxFolder(VxFolder &&other) noexcept;
    VxFolder &operator=(VxFolder &&other) noexcept;
    VxFolder(const VxFolder &) = delete;
    VxFolder &operator=(const VxFolder &) = delete;

    // Open the folder of path, a path as the system takes it: its part up
    // to the last "/", the working folder when it has none. 0 or the
    // system's error number.
    int open(const std::string &path);
    // The same for a library name (base/file_names.h).
    int open_for(const char *name) { return open(vx_native_path(name)); }
    // A second hold on the same open folder, for a record that outlives
    // this one: 0 or the system's error number.
    int share(VxFolder *other) const;
    // The file part of path (after its last "/").
    static std::string entry(const std::string &path);

    int fd() const { return fd_; }
    // 0 while open, else the error number of opening.
    int error() const { return fd_ >= 0 ? 0 : error_; }

    // True when the folder has an entry of that name (a file of any kind,
    // also one that cannot be read, or a dangling symbolic link). Nothing
    // is opened.
    bool has(const std::string &file) const;
    // 0 when the system can tell whether the entry exists (it does, or it
    // or the folder is missing); else the error number of looking: EACCES
    // for a folder that cannot be searched, ENAMETOOLONG, ELOOP, ENOTDIR.
    int lookup_refused(const std::string &file) const;
    // True when the entry is a regular file or a symbolic link: the only
    // kinds of existing entries the library may delete.
    bool is_removable(const std::string &file) const;
    // 0 when this process may remove or replace the entry: it may write to
    // the folder and, in a folder with the sticky bit, owns the entry or
    // the folder. Else the error number that removing it would give
    // (EACCES, EPERM, EROFS, ...).
    int removal_refused(const std::string &file) const;
    // Remove the entry (not a folder): 0 or the system's error number.
    int remove(const std::string &file) const;
    // Create a new file that must not exist yet: never truncates or follows
    // an existing entry (or symbolic link). mode is "w" or "wb". null on
    // failure (errno set).
    FILE *create_new_file(const std::string &file, const char *mode) const;
    // Open the entry for appending (mode "a"), created when it is missing,
    // so that nobody who can write the folder steers the writes elsewhere:
    // a symbolic link is never followed, a FIFO or device is never opened
    // or waited on, only a regular file is taken, and in a folder that
    // somebody else can write (its owner, its group or everybody) only a
    // file of this process's user that has no other name. Returns the
    // stream; null with *error the system's error number, or with *reason a
    // text of ours.
    FILE *open_for_append(const std::string &file, int *error, const char **reason) const;
    // The extended attribute name of the folder into buf (size bytes; 0
    // asks for its size): its length, or -1 with errno set.
    ssize_t attribute(const char *name, void *buf, std::size_t size) const;

private:
    int fd_ = -1;
    int error_ = EBADF;
};

// Create a new file that must not exist yet (VxFolder::create_new_file in
// the folder of name). null on failure (errno set).
FILE *vx_create_new_file(const char *name, const char *mode);

// Tests only: when set, called at the steps of making a file in a folder
// opened once: "opened" (the folder opened, nothing in it looked at yet),
// "made" (a new file's writer has made its own file, not yet under the
// temporary name, platform/new_files.h) and "claimed" (the temporary file
// holds the name, its permission bits not yet learnt). A test changes what
// the name leads to there, as somebody could meanwhile.
extern void (*vx_file_step)(const char *step);

#endif
