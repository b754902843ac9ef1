// Where the system keeps its font files.
//
// A program on Windows finds its fonts in one folder; on Linux they lie in
// a tree of folders under a few roots: /usr/share/fonts,
// /usr/local/share/fonts, and the user's ~/.local/share/fonts and ~/.fonts.
#ifndef VEXLAR_PLATFORM_FONT_FILES_H
#define VEXLAR_PLATFORM_FONT_FILES_H

#include <string>

// The first regular file that is `name` (a file name, or a relative path
// such as "dejavu/DejaVuSans.ttf") inside one of the system font folders or
// their subfolders, searched root by root, each breadth first and in name
// order. False when there is none, or when name is empty or absolute.
bool vx_find_system_font(const char *name, std::string *path);

#endif
