// Other users in the tests of folders that several users share: a child
// process that writes as another user, and files that a third one left
// there. Only root can make them; without root the callers skip.
#ifndef VEXLAR_TESTS_SUPPORT_USERS_H
#define VEXLAR_TESTS_SUPPORT_USERS_H

#include <string>
#include <sys/types.h>

// The user a child becomes to write (nobody), and the owner of what
// another user left behind. Neither needs an entry in the user database.
constexpr uid_t kWriterUser = 65534;
constexpr uid_t kOtherUser = 65533;

// True when this process may make other users' files and processes.
bool other_users_available();

// A new folder that everybody may write, with the sticky bit (as the
// system's temporary folder), reachable by kWriterUser; "" when it cannot
// be had.
std::string shared_folder();

// In a child: go on as kWriterUser (group too). False when that failed.
bool become_writer();

// The entry path (a link itself, not what it points to) belongs to uid.
bool give_to(const std::string &path, uid_t uid);

#endif
