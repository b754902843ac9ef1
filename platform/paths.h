// What the library asks of the file system beyond opening a file: whether a
// name exists, whether it may be deleted, deleting it, creating a file
// that must be new, and appending to a file that nobody else can steer.
// Names are translated as base/file_names.h says.
#ifndef VEXLAR_PLATFORM_PATHS_H
#define VEXLAR_PLATFORM_PATHS_H

#include "base/file_names.h"

// True when a directory entry of that name exists (a file of any kind,
// also one that cannot be read, or a dangling symbolic link). Nothing is
// opened.
bool vx_path_exists(const char *name);
// 0 when the system can tell whether a directory entry of that name
// exists (it does, or it or its folder is missing); else the error number
// of looking: EACCES for a folder that cannot be searched, ENAMETOOLONG,
// ELOOP, ENOTDIR.
int vx_lookup_refused(const char *name);
// True when the name is a regular file or a symbolic link (lstat): the only
// kinds of existing names the library may delete.
bool vx_path_is_removable(const char *name);

// 0 when this process may remove or replace the entry path: it may write
// to its folder and, in a folder with the sticky bit, owns the entry or the
// folder. Else the error number that removing it would give (EACCES,
// EPERM, EROFS, ...). Unlike the other routines here it takes the path as
// the system takes it (vx_native_path of a library name): the writers of
// new files pass the names they remove, in which a "\" is a character of
// a name.
int vx_removal_refused(const char *path);

// 0 when name opens for reading, else the error number of the open.
int vx_read_refused(const char *name);

// Remove a file; 0 on success, -1 on failure (errno set).
int vx_remove_file(const char *name);

// Create a new file that must not exist yet: never truncates or follows an
// existing name (or symbolic link). null on failure (errno set). mode is
// "w" or "wb".
FILE *vx_create_new_file(const char *name, const char *mode);

// Open name for appending (mode "a"), created when it is missing, so that
// nobody who can write its folder steers the writes elsewhere: a symbolic
// link at the name is never followed, a FIFO or device is never opened or
// waited on, only a regular file is taken, and in a folder that somebody
// else can write (its owner, its group or everybody) only a file of this
// process's user that has no other name. Returns the stream; null with
// *error the system's error number, or with *reason a text of ours.
FILE *vx_open_for_append(const char *name, int *error, const char **reason);

#endif
