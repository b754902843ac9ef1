// What the rooms of new files share (platform/new_files.h says what a new
// file is). The rooms:
//   new_file_names.cpp   the temporary name of a final name, and the
//                        writer's own name before it shows there
//   new_file_claims.cpp  what lies under a temporary name, and a writer's
//                        claim on a final name through it
//   new_files.cpp        a new file from its claim to its commit, and the
//                        files that a process ending normally leaves
#ifndef VEXLAR_PLATFORM_NEW_FILE_ROOMS_H
#define VEXLAR_PLATFORM_NEW_FILE_ROOMS_H

#include <cstddef>
#include <string>

#include "platform/new_files.h"
#include "platform/paths.h"

namespace vx_new_files {

// ---- Names (new_file_names.cpp) ---------------------------------------------------

// The writer's own name, before it is published under the temporary name:
// the temporary name, a point and this many random characters.
constexpr std::size_t kOwnChars = 6;

struct Split {
    std::string dir;  // with its last "/", or empty
    std::string file;
};
Split split(const std::string &path);

// The temporary name of the entry file in the folder; 0 or the error
// number of a name that can have no file.
int temp_of(const VxFolder &folder, const std::string &file, std::string *temp);

// ---- Claims (new_file_claims.cpp) -------------------------------------------------

// Rename in the folder: 0 or the error number.
int rename_in(const VxFolder &folder, const std::string &from, const std::string &to);
// Rename in the folder that never replaces an existing name: 0 or the
// error number.
int rename_noreplace(const VxFolder &folder, const std::string &from, const std::string &to);

// A writer's hold on a final name: its own file, open and locked, under
// the name's temporary name (or, where it cannot be put there, under a
// name of its own, which holds nothing), in the folder of the name.
struct Claim {
    int fd = -1;
    std::string temp;
};

// Give the claim up: its file goes.
void release(const VxFolder &folder, Claim *c);

// Claim the final name (the entry file of the folder) through its
// temporary name temp: 0, or EEXIST when another writer holds the name, or
// (how not Replace) a file of the name exists once the claim stands, or
// (Version) the temporary name holds something no writer can take; else
// the error number.
int claim_name(const VxFolder &folder, const std::string &file, const std::string &temp, VxNewName how, Claim *out);

} // namespace vx_new_files

#endif
