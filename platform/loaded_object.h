// Where the running library lives: the file its code was loaded from and
// folders near it, so that the library can find the data it ships with.
#ifndef VEXLAR_PLATFORM_LOADED_OBJECT_H
#define VEXLAR_PLATFORM_LOADED_OBJECT_H

#include <string>

// The absolute path, symbolic links resolved, of the file that holds the
// library's code in this process: libvexlar.so, a script module that has
// the library linked in, or the program itself when it was linked in
// statically. "" when the system cannot tell.
std::string vx_loaded_object_path();

// The absolute path of a directory, symbolic links resolved; "" when the
// name is not an existing directory.
std::string vx_real_directory(const char *name);

#endif
