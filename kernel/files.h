// Plot file names: versioning of existing names and exclusive creation.
#ifndef VEXLAR_KERNEL_FILES_H
#define VEXLAR_KERNEL_FILES_H

#include <cstdio>

struct PlotState;

// Make name (at most 256 characters, rewritten in place) free for a new
// file according to file_exists_mode. Returns 0, or the message number 168,
// 169 or 170 with its text in msg_custom_text. Call under qqmutex(0).
int gfilnn(PlotState *s, char *name);

// Create a new file that must not exist yet (never truncates an existing
// file); null on failure. mode is "w" or "wb".
FILE *vx_create_new_file(const char *name, const char *mode);

#endif
