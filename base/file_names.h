// File names written either way: "/" separates directories, and so does
// "\" for names written the Windows way. The kernel keeps a user's name as
// given (getfil returns it unchanged) and translates it only at the system
// call, through the routines below and those of platform/paths.h.
#ifndef VEXLAR_BASE_FILE_NAMES_H
#define VEXLAR_BASE_FILE_NAMES_H

#include <cstdio>
#include <string>

// The name with every "\" turned into "/".
std::string vx_native_path(const char *name);

// Index of the first character of the file part of name: one past the last
// "/" or "\", 0 when there is none.
int vx_file_part_start(const char *name);

// fopen with the name translated.
FILE *vx_fopen(const char *name, const char *mode);

#endif
