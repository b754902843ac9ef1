/*
 * Turns names written with either separator into the "/" form for opening, and finds their file
 * part; a null name counts as empty.
 */
#include "base/file_names.h"

std::string vx_native_path(const char *name)
{
    std::string path = name ? name : "";
    for (char &c : path)
        if (c == '\\') c = '/';
    return path;
}

int vx_file_part_start(const char *name)
{
    int start = 0;
    for (int i = 0; name != nullptr && name[i] != '\0'; ++i)
        if (name[i] == '/' || name[i] == '\\') start = i + 1;
    return start;
}

FILE *vx_fopen(const char *name, const char *mode) { return std::fopen(vx_native_path(name).c_str(), mode); }
