// Access lists as the system keeps them in a file's attributes, for the
// tests of what a new file of a folder is open to.
#ifndef VEXLAR_TESTS_SUPPORT_ACCESS_LISTS_H
#define VEXLAR_TESTS_SUPPORT_ACCESS_LISTS_H

#include <ostream>
#include <string>
#include <sys/types.h>
#include <vector>

// One entry: a tag, the permission bits and an id.
struct ListEntry {
    unsigned tag, bits, id;
};
constexpr unsigned kOwner = 0x01, kUser = 0x02, kGroup = 0x04, kNamedGroup = 0x08, kMask = 0x10, kOthers = 0x20;
constexpr unsigned kNoId = 0xffffffffu;

// The attribute's bytes: a version (2), then the entries, little-endian.
std::string list_bytes(const std::vector<ListEntry> &entries);

// Give the folder dir the default access list entries: 0, or the system's
// error number (EOPNOTSUPP where the file system keeps no access lists).
int set_default_list(const std::string &dir, const std::vector<ListEntry> &entries);

// True when the file system of the temporary folders keeps default access
// lists.
bool default_lists_kept();

// What a file shows of who may open it: its permission bits and its access
// list ("" when it has none beyond the bits).
struct Access {
    mode_t bits = 0;
    std::string list;
    bool operator==(const Access &o) const { return bits == o.bits && list == o.list; }
};

// As "664 user::rw- user:65534:rwx group::r-- mask::rw- other::r--".
std::ostream &operator<<(std::ostream &os, const Access &a);

Access access_of(const std::string &path);

#endif
