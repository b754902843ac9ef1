/*
 * Gives folders a default access list and reads back the permission bits and list of a file,
 * through the system's extended attributes. list_bytes writes the byte form and the output
 * operator decodes the same layout for printing, so the two must change together.
 * default_lists_kept tries a list on a temporary folder and takes any error as a no.
 */
#include "support/access_lists.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "support/capture.h"

std::string list_bytes(const std::vector<ListEntry> &entries)
{
    std::string out;
    const auto put_le = [&](unsigned v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    // Four bytes of version, then eight for each entry: the owner with bits 7 and kNoId becomes 01
    // 00 07 00 ff ff ff ff.
    put_le(2, 4);
    for (const ListEntry &e : entries) {
        put_le(e.tag, 2);
        put_le(e.bits, 2);
        put_le(e.id, 4);
    }
    return out;
}

int set_default_list(const std::string &dir, const std::vector<ListEntry> &entries)
{
    const std::string list = list_bytes(entries);
    return setxattr(dir.c_str(), "system.posix_acl_default", list.data(), list.size(), 0) == 0 ? 0 : errno;
}

bool default_lists_kept()
{
    const std::string dir = make_temp_dir();
    const bool kept = set_default_list(dir, {{kOwner, 7, kNoId}, {kGroup, 5, kNoId}, {kOthers, 5, kNoId}}) == 0;
    rmdir(dir.c_str());
    return kept;
}

std::ostream &operator<<(std::ostream &os, const Access &a)
{
    os << std::oct << a.bits << std::dec;
    const auto le = [&](std::size_t at, int bytes) {
        unsigned v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(a.list[at + static_cast<std::size_t>(i)]);
        return v;
    };
    // Starts behind the version; an empty list prints only the octal bits.
    for (std::size_t at = 4; at + 8 <= a.list.size(); at += 8) {
        const unsigned tag = le(at, 2), bits = le(at + 2, 2), id = le(at + 4, 4);
        const char *kind = tag == kOwner || tag == kUser ? "user" : tag == kMask ? "mask" : tag == kOthers ? "other" : "group";
        os << ' ' << kind << ':' << (tag == kUser || tag == kNamedGroup ? std::to_string(id) : "") << ':'
           << ((bits & 4) ? 'r' : '-') << ((bits & 2) ? 'w' : '-') << ((bits & 1) ? 'x' : '-');
    }
    return os;
}

Access access_of(const std::string &path)
{
    Access a;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) a.bits = st.st_mode & 07777;
    char buf[1024];
    const ssize_t n = getxattr(path.c_str(), "system.posix_acl_access", buf, sizeof buf);
    // Without the attribute n is negative and the list stays empty.
    if (n > 0) a.list.assign(buf, static_cast<std::size_t>(n));
    return a;
}
