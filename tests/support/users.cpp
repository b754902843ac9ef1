/*
 * Thin wrappers over the system calls that change users, owners and folder modes, each telling
 * failure by its result.
 */
#include "support/users.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/capture.h"

bool other_users_available() { return ::geteuid() == 0; }

std::string shared_folder()
{
    const std::string dir = make_temp_dir();
    if (dir.empty() || ::chmod(dir.c_str(), 01777) != 0) return "";
    return dir;
}

bool become_writer()
{
    // The user goes last: once setuid has given up root, the groups could no longer be changed.
    return ::setgroups(0, nullptr) == 0 && ::setgid(kWriterUser) == 0 && ::setuid(kWriterUser) == 0;
}

bool give_to(const std::string &path, uid_t uid) { return ::lchown(path.c_str(), uid, uid) == 0; }
