// Plug-ins: shared objects the library opens only when a feature needs
// them, so that the display libraries never slow the start of a process
// that only writes files.
#ifndef VEXLAR_PLATFORM_PLUGINS_H
#define VEXLAR_PLATFORM_PLUGINS_H

#include <cstddef>
#include <cstdint>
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

// ---- The one loader of the window system's and the toolkit's plug-ins ----------
// A plug-in exports one C entry that returns its record: the interface
// version first (platform/plugin_interface.h), then its table and the calls
// that start it. What tells the plug-ins apart:
template <class Record> struct VxPluginKind {
    const char *file;   // "libvexlar-x11.so"
    const char *entry;  // the entry's name
    const char *noun;   // how reasons name it: "the window plug-in"
    uint32_t version;   // the interface version of this build
    // The first member the record leaves null, its table's members among
    // them, by name; null when it sets every one.
    const char *(*unset)(const Record &record);
    // Starts the plug-in once per process: false, with the reason in why,
    // when it cannot be used.
    bool (*start)(const Record &record, char *why, std::size_t why_size);
};

// The entry of the plug-in file, opened from the plug-in folders (its path
// into path); null with the reason in why.
void *vx_plugin_entry(const char *file, const char *entry, const char *noun, std::string *why, std::string *path);
// A reason to refuse a plug-in: "<noun> <what> (<path>)".
std::string vx_plugin_refusal(const char *noun, const std::string &what, const std::string &path);
std::string vx_plugin_version_refusal(const char *noun, uint32_t version, uint32_t expected, const std::string &path);

// Loads a plug-in: its entry called, the record it gives checked (the
// interface version, then every member set, so that nobody past this
// checks one before calling it) and the plug-in started. The record, or
// null with the reason in why, which names the plug-in's file.
template <class Record> const Record *vx_plugin_load(const VxPluginKind<Record> &kind, std::string *why)
{
    std::string path;
    void *entry = vx_plugin_entry(kind.file, kind.entry, kind.noun, why, &path);
    if (entry == nullptr) return nullptr;
    const Record *record = reinterpret_cast<const Record *(*)()>(entry)();
    if (record == nullptr) {
        *why = vx_plugin_refusal(kind.noun, std::string("has no entry ") + kind.entry, path);
        return nullptr;
    }
    if (record->version != kind.version) {
        *why = vx_plugin_version_refusal(kind.noun, record->version, kind.version, path);
        return nullptr;
    }
    if (const char *unset = kind.unset(*record); unset != nullptr) {
        *why = vx_plugin_refusal(kind.noun, std::string("leaves the call ") + unset + " unset", path);
        return nullptr;
    }
    char reason[256] = "";
    if (!kind.start(*record, reason, sizeof reason)) {
        *why = reason;
        return nullptr;
    }
    return record;
}

#endif
