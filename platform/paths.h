// File names written either way: "/" separates directories, and so does
// "\" for names written the Windows way. The kernel keeps a user's name as
// given (getfil returns it unchanged) and translates it only at the system
// call, through the routines below.
#ifndef VEXLAR_PLATFORM_PATHS_H
#define VEXLAR_PLATFORM_PATHS_H

#include <cstdio>
#include <string>

// The name with every "\" turned into "/".
std::string vx_native_path(const char *name);

// Index of the first character of the file part of name: one past the last
// "/" or "\", 0 when there is none.
int vx_file_part_start(const char *name);

// True when a directory entry of that name exists (a file of any kind,
// also one that cannot be read, or a dangling symbolic link). Nothing is
// opened.
bool vx_path_exists(const char *name);
// True when the name is a regular file or a symbolic link (lstat): the only
// kinds of existing names the library may delete.
bool vx_path_is_removable(const char *name);

// Remove a file; 0 on success, -1 on failure (errno set).
int vx_remove_file(const char *name);

// fopen with the name translated.
FILE *vx_fopen(const char *name, const char *mode);

#endif
