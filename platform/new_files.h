// Files that appear whole or not at all.
//
// A new file is written under a temporary name in the folder of its final
// name and takes the final name by one rename once it is complete. A plot
// that fails, a process that dies and a disk that fills up therefore never
// leave a cut file under the final name, nor take away the file that the
// new one was to replace.
//
// The temporary name of a final name F is fixed: "." F ".vexlar-partial" in
// F's folder (a file part too long for that keeps its start and gets a hash
// of the whole in place of the rest). It is created exclusively, open to
// its owner alone until the commit gives it its permission bits, and, while
// its writer runs, held under an exclusive lock (flock) and a record lock
// to write (fcntl, per open file); so it also tells every other writer, in
// this process or another, that F is being written (vx_temp_name_state),
// and it is the writer's claim on F: only one writer at a time gets it.
// Only a lock that a reader cannot take, on a file as a writer makes it,
// means "being written": the record lock to write, which needs a
// descriptor open for writing, or the exclusive lock, on a file of this
// user's that nobody but its owner can open. A shared lock, held by
// whoever only looks at the file (a reader, another writer checking the
// name), keeps no writer away; and what a writer left when it was killed
// can be opened, and so locked, by its owner alone. A file that others may
// open is never one being written, whatever lock it holds: an exclusive
// lock alone on it is what a writer of an earlier release held, and what a
// reader can take; a record lock, what its owner may take to keep writers
// away. Nor is another user's file. Such a file is neither taken over nor
// counted as being written (Blocked below). A
// temporary file whose writer is gone is held by nobody: it counts for
// nothing, and the next writer of F replaces it, also while others look at
// it. (On
// a file system without locks the writer keeps a name of its own, the
// temporary name and a point and six random characters, and marks nothing;
// so it does when something it may neither use nor replace lies under the
// temporary name, such as another user's leftover in a shared folder. Such
// a writer claims nothing: only its final rename keeps it from taking a
// file another writer made meanwhile.)
// A process that ends normally with a file still open (a script that raised
// in the middle of a plot) removes its temporary file as it exits; only a
// killed process leaves one behind.
//
// Every step of one file happens in the one folder that its name led to
// when the file was begun (VxFolder, platform/paths.h): its claim, the
// permission bits from that folder's default access list, the rename at
// the commit and the removal of a file that is not kept. A link in the
// name that is changed meanwhile neither splits a file between two
// folders nor gives it the other folder's bits, and a file that fails
// leaves nothing behind in the folder it was begun in.
//
// The stream of a new file remembers its first write error (disk full,
// file-size limit, I/O error); nothing more is written after it, and the
// commit reports it with the system's error number.
#ifndef VEXLAR_PLATFORM_NEW_FILES_H
#define VEXLAR_PLATFORM_NEW_FILES_H

#include <cstdio>
#include <string>

#include "platform/paths.h"

struct VxNewFile;

// What lies under the temporary name of name.
enum class VxTempName {
    Free,    // nothing, or a file whose writer is gone that a new writer
             // replaces
    Written, // a file whose writer still runs
    Blocked, // something a new writer may neither use nor replace, which
             // may also be a running writer's file: a link, a FIFO, a
             // folder, a file that cannot be opened, another user's file
             // in a folder with the sticky bit, a locked file that others
             // may open or that another user owns. A new file of name is
             // then written under a temporary name of its own.
};
VxTempName vx_temp_name_state(const char *name);
// The same for the entry of name's file part in folder.
VxTempName vx_temp_name_state(const VxFolder &folder, const char *name);

// The temporary name of name (in name's folder, "/" between folders).
std::string vx_new_file_temp_name(const char *name);

// True when the file part of name has the form of a temporary name, or of
// a writer's own name before it shows under one: a new file of that name
// would take the place of another writer's unfinished file.
bool vx_is_temp_name(const char *name);

// What a writer that was stopped (killed, or on a machine that went down)
// left of a new file of path, taken as it stands as
// vx_new_file_create_native takes it: the file under path's temporary name.
enum class VxLeftover {
    None,    // nothing there
    Removed, // a file whose writer is gone: removed now
    Written, // a file whose writer still runs, or may (a locked file that
             // others may open or that another user owns): left to it
    Other,   // something no writer left there (a link, a FIFO, a folder, a
             // file that cannot be opened): left as it is
    Failed,  // a file whose writer is gone that cannot be removed
};
// Remove the file under path's temporary name when nobody writes it any
// more, as a new writer of path would take it over: while it is removed no
// writer gets it. *temp is the temporary name; *error the system's error
// number when the removal failed.
VxLeftover vx_remove_leftover_native(const std::string &path, std::string *temp, int *error);

// How a new file may take its final name.
enum class VxNewName {
    Replace, // in place of a file that has the name by then
    Keep,    // never in place of a file: one that exists once the name is
             // claimed, or by the commit, refuses the new file (EEXIST)
    Version, // as Keep, and only with the name claimed: a temporary name
             // that holds anything else refuses it too, for the caller to
             // try its next version
};

// Create the temporary file of name (as base/file_names.h translates it)
// and open it for writing (mode "w" or "wb"). The temporary file is the
// writer's claim on name: while it runs, no other writer, in this process
// or another, gets name. Returns the record, with *stream the file's
// stream; null with *error the system's error number: EEXIST when another
// writer holds the name or (how) a file refuses it, ENAMETOOLONG for a
// file part longer than the folder takes, EISDIR for a name that ends in
// a "/".
VxNewFile *vx_new_file_create(const char *name, VxNewName how, const char *mode, std::FILE **stream, int *error);
// As vx_new_file_create, in folder, the folder of name opened before (the
// file part of name is the entry made there): a caller that looked at the
// name's folder first makes the file in the folder it looked at.
VxNewFile *vx_new_file_create(const VxFolder &folder, const char *name, VxNewName how, const char *mode,
                              std::FILE **stream, int *error);

// As vx_new_file_create, for a path that the system takes as it stands: a
// "\" in it is a character of a name, as in the folders a user names to
// the setup program.
VxNewFile *vx_new_file_create_native(const std::string &path, VxNewName how, const char *mode, std::FILE **stream,
                                     int *error);

// Give the file the permission bits mode at the commit (else it gets those
// of a file created 0666 in its folder: what the folder's default access
// list gives, where it has one, else 0666 less the umask; until then its
// owner alone may open it): 0, or the system's error number.
int vx_new_file_set_mode(VxNewFile *f, unsigned mode);

// A new file that is written where it stands (an error file, whose lines
// are read while it grows): claimed as vx_new_file_create claims name,
// then created under name itself (VxFolder::create_new_file,
// platform/paths.h) while the claim stands, and the claim given up.
// Returns its stream; null with *error as vx_new_file_create gives it.
std::FILE *vx_new_file_create_in_place(const char *name, VxNewName how, const char *mode, int *error);
// The same in folder, the folder of name opened before.
std::FILE *vx_new_file_create_in_place(const VxFolder &folder, const char *name, VxNewName how, const char *mode,
                                       int *error);

// Give the file its final name: stream (the record's, another one that
// replaced it, or null) is flushed; when every byte reached the file it is
// renamed, else the temporary file is removed, both in the folder where the
// file was made. The stream is closed and the record freed. Returns 0, the
// system's error number of the first failure, or -1 after
// vx_new_file_refuse (the temporary file removed).
int vx_new_file_commit(VxNewFile *f, std::FILE *stream);

// The file is not to be kept: its writer failed and said so. The commit
// then removes it without an error number of its own.
void vx_new_file_refuse(VxNewFile *f);

// Remove the temporary file, close stream (may be null) and free the record.
void vx_new_file_discard(VxNewFile *f, std::FILE *stream);

// A file still open when the process ends normally (main returned, exit
// was called) is not written: before its temporary file goes, note is
// called with context and the final name, so that its owner can say so.
// Only in the process that created the file, not in a forked child; the
// note must not create, finish or drop files.
void vx_new_file_note_at_exit(VxNewFile *f, void (*note)(void *context, const char *name), void *context);

// The final name as it was given to vx_new_file_create.
const char *vx_new_file_name(const VxNewFile *f);

// n random letters and digits (16 where more are asked): a name that
// nobody else can make sure of before it is made.
std::string vx_random_text(std::size_t n);

// The system's text for an error number (strerror, thread-safe).
std::string vx_error_text(int error);

#endif
