// Plug-ins: shared objects the library opens only when a feature needs
// them, so that the display libraries never slow the start of a process
// that only writes files.
#ifndef VEXLAR_PLATFORM_PLUGINS_H
#define VEXLAR_PLATFORM_PLUGINS_H

#include <string>
#include <vector>

// The folders a plug-in is looked for in, in order: VEXLAR_PLUGIN_DIR when
// set; vexlar/ beside the object that holds the library's code
// (libvexlar.so, or a script module with the library linked in); for a
// library loaded from inside its build tree, the tree's vexlar/; the
// <libdir>/vexlar/ of the installation the object lies in (a script module
// below <prefix>/lib finds its prefix's, wherever the prefix is); the
// <libdir>/vexlar/ the build was configured to install to.
std::vector<std::string> vx_plugin_dirs();

// Open the plug-in file (a bare file name such as "libvexlar-x11.so") from
// the first folder that has it, whose path goes to path when given. Null,
// with the reason (naming the file) in why, when no folder has it or the
// file cannot be loaded.
void *vx_plugin_open(const char *file, std::string *why, std::string *path = nullptr);
// The address of a symbol of an opened plug-in; null when it has none.
void *vx_plugin_symbol(void *plugin, const char *name);

#endif
