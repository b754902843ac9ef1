// What lies under a temporary name (a writer's file that it still holds,
// one whose writer is gone, or something no writer can take), and a
// writer's claim on a final name through it: the writer's own file,
// locked, put under the temporary name.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file_names.h"
#include "platform/new_file_rooms.h"
#include "platform/new_files.h"
#include "platform/paths.h"

namespace vx_new_files {

namespace {

// What lies under a temporary name.
enum class Holder {
    None,    // nothing
    Running, // a file whose writer still runs (its lock is taken)
    Unknown, // something that cannot be told apart from such a file: a
             // file this process cannot open, a link, a FIFO, a folder
    Doubtful, // a locked file that no writer of this release holds: under
              // an exclusive lock that a reader may have taken as well as a
              // writer of an earlier release, which held no other, or
              // another user's under any lock: neither taken over nor
              // counted as being written
    Gone,    // a file whose writer is gone, which this process may replace
    Stuck,   // a file whose writer is gone, which this process may not
             // replace (another user's, in a folder with the sticky bit)
};

// True when the file is as a writer of this process's user makes it: its
// owner, and nobody else, may open it (no permission for its group or for
// others; an access list that grants any shows in the group bits). Only
// such a file can be one that a writer holds: any other is somebody
// else's, whatever lock it holds; a user who may open every file (root)
// can tell another user's files by their owner only.
bool writers_own(const struct stat &st) { return (st.st_mode & 077) == 0 && st.st_uid == ::geteuid(); }

// Take over fd, the file at temp of a writer that is gone, while others
// hold shared locks on it, which keep its exclusive lock away: they only
// look at it (a reader, a writer checking the name). The taker holds a
// shared lock of its own and an exclusive record lock (fcntl, per open
// file), which no look takes, on a new open of the file, so one taker at a
// time gets it either way: a taker by the exclusive lock finds the shared
// one, and one by a record lock finds the other's record lock. Returns Gone
// with *held that descriptor; Running while another writer takes it over,
// and Doubtful when that is a file as no writer makes it, which any record
// lock to write may hold (probe); None when the name holds another file by
// now; Unknown when the file cannot be written, or somebody holds a record
// lock on it to read.
Holder take_looked_at(int fd, const VxFolder &folder, const std::string &temp, int *held)
{
    const int rw = ::openat(folder.fd(), temp.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (rw < 0) return errno == ENOENT ? Holder::None : Holder::Unknown;
    struct stat a, b;
    if (::fstat(fd, &a) != 0 || ::fstat(rw, &b) != 0 || a.st_dev != b.st_dev || a.st_ino != b.st_ino) {
        ::close(rw);
        return Holder::None;
    }
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::flock(rw, LOCK_SH | LOCK_NB) == 0 && ::fcntl(rw, F_OFD_SETLK, &whole) == 0) {
        *held = rw;
        return Holder::Gone;
    }
    // What stands in the way: another taker's record lock, or a record lock
    // that somebody holds to read.
    struct flock other = whole;
    const bool taker = ::fcntl(rw, F_OFD_GETLK, &other) == 0 && other.l_type == F_WRLCK;
    ::close(rw);
    if (!taker) return Holder::Unknown;
    return writers_own(b) ? Holder::Running : Holder::Doubtful;
}

// True when somebody holds a record lock to write on the file open as fd:
// only a descriptor open for writing can take one.
bool held_to_write(int fd)
{
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &whole) == 0 && whole.l_type == F_WRLCK;
}

// What says that a file is being written is a lock that a reader cannot
// take, on a file as a writer makes it: a record lock to write, which
// needs a descriptor open for writing, or an exclusive lock (flock). A
// writer holds both on its file, which stays open to its owner alone until
// the commit. A lock on any other file proves nothing: an exclusive lock
// on a file that others may read is what a reader can take, and what a
// writer of an earlier release held alone on a file others could read;
// and another user may lock a file of their own to write, also one of
// theirs that nobody else may open, to keep writers away. Such a file is
// Doubtful. A look takes a shared lock, which fails only while an
// exclusive one stands and which any number of lookers hold together.
//
// take: the caller means to take over a file of a writer that is gone;
// *held is then the descriptor that holds it for the caller alone (else
// -1).
Holder probe(const VxFolder &folder, const std::string &temp, bool take, int *held)
{
    if (held != nullptr) *held = -1;
    // A folder that is missing holds nothing; one that cannot be opened
    // may hold anything.
    if (const int error = folder.error()) return (error == ENOENT || error == ENOTDIR) ? Holder::None : Holder::Unknown;
    const int fd = ::openat(folder.fd(), temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return (errno == ENOENT || errno == ENOTDIR) ? Holder::None : Holder::Unknown;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Holder::Unknown;
    }
    if (held_to_write(fd)) {
        ::close(fd);
        return writers_own(st) ? Holder::Running : Holder::Doubtful;
    }
    // A taker gets the file at once when nobody holds a lock on it.
    const bool exclusive = take && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!exclusive && ::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        const bool locked = errno == EWOULDBLOCK;
        ::close(fd);
        if (!locked) return Holder::Unknown;
        return writers_own(st) ? Holder::Running : Holder::Doubtful;
    }
    // Nobody writes it any more, but only its owner may take it away.
    if (folder.removal_refused(temp) != 0) {
        ::close(fd);
        return Holder::Stuck;
    }
    if (!take || held == nullptr) {
        ::close(fd);
        return Holder::Gone;
    }
    if (exclusive) {
        *held = fd;
        return Holder::Gone;
    }
    const Holder h = take_looked_at(fd, folder, temp, held);
    ::close(fd);
    return h;
}

// True while the temporary name temp in the folder is still the file
// open as held: a writer that took the name over meanwhile keeps its own.
bool still_held(const VxFolder &folder, const std::string &temp, int held)
{
    struct stat a, b;
    return ::fstat(held, &a) == 0 && ::fstatat(folder.fd(), temp.c_str(), &b, AT_SYMLINK_NOFOLLOW) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// publish: the temporary name holds something that is no writer's file and
// cannot be replaced; the writer keeps its own name.
constexpr int kKeepOwnName = -1;

// Put the writer's own file (own, locked) under the temporary name: 0, or
// EEXIST while another writer holds that name, kKeepOwnName, or another
// error number. A file there whose writer is gone is replaced.
int publish(const VxFolder &folder, const std::string &own, const std::string &temp)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int rc = rename_noreplace(folder, own, temp);
        if (rc != EEXIST) return rc;
        int held = -1;
        const Holder h = probe(folder, temp, true, &held);
        if (h == Holder::Running) return EEXIST;
        if (h == Holder::Unknown || h == Holder::Doubtful || h == Holder::Stuck) return kKeepOwnName;
        if (h == Holder::None) continue;
        // Replaced only while it is still the file that was locked: a
        // writer that took it over meanwhile keeps it.
        const bool same = still_held(folder, temp, held);
        const int moved = same ? rename_in(folder, own, temp) : 0;
        ::close(held);
        if (same) return moved == 0 ? 0 : kKeepOwnName;
    }
    return EEXIST;
}

} // namespace

int rename_in(const VxFolder &folder, const std::string &from, const std::string &to)
{
    return ::renameat(folder.fd(), from.c_str(), folder.fd(), to.c_str()) == 0 ? 0 : errno;
}

int rename_noreplace(const VxFolder &folder, const std::string &from, const std::string &to)
{
    const int dir = folder.fd();
    if (::renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP) return errno;
    // A file system without that rename: a hard link fails on an existing
    // name too.
    if (::linkat(dir, from.c_str(), dir, to.c_str(), 0) == 0) {
        ::unlinkat(dir, from.c_str(), 0);
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return errno;
    // Nor hard links: the name is looked at first.
    if (folder.has(to)) return EEXIST;
    return rename_in(folder, from, to);
}

void release(const VxFolder &folder, Claim *c)
{
    folder.remove(c->temp);
    ::close(c->fd);
    c->fd = -1;
}

// Two writers never both hold a name: putting the file under the
// temporary name succeeds for one of them only, and the other sees it held
// for as long as its writer runs. A writer's commit turns the temporary
// name into the final name in one step, so whoever claims after it finds
// the file; that is why the file is looked for once the claim stands, not
// before.
int claim_name(const VxFolder &folder, const std::string &file, const std::string &temp, VxNewName how, Claim *out)
{
    if (const int error = folder.error()) return error;
    // The writer's own file first, locked before it shows under the
    // temporary name, so that nobody takes it for one whose writer is gone.
    // Nobody but its owner may open it until the commit: no reader ever
    // holds a descriptor of it, and so no lock on it (probe).
    std::string own;
    int fd = -1;
    for (int i = 0; i < 64 && fd < 0; ++i) {
        own = temp + "." + vx_random_text(kOwnChars);
        fd = ::openat(folder.fd(), own.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return errno;
    if (vx_file_step != nullptr) vx_file_step("made");
    // A new file is never locked yet. On a file system without locks the
    // file keeps its own name: unlocked under the temporary name, another
    // writer would take it for one whose writer is gone. So it does when
    // something that no writer of the library left blocks the temporary
    // name: nobody else's leftovers stop a plot. A versioned name moves on
    // to the next version instead, which such a leftover does not block.
    //
    // The exclusive lock keeps writers of an earlier release away, which
    // look for that lock alone; the record lock to write, which no look
    // takes, keeps away a writer of this release that takes over a file
    // while others look at it (take_looked_at). Either lock counts only on
    // a file as a writer makes it (writers_own): on a file system that
    // shows every file open to others, no file counts as being written, and
    // a second writer of the name writes under a name of its own, or moves
    // on to the next version.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (locked) {
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        (void)::fcntl(fd, F_OFD_SETLK, &whole);
    }
    int published = locked ? publish(folder, own, temp) : kKeepOwnName;
    if (published == kKeepOwnName && locked && how == VxNewName::Version) published = EEXIST;
    if (published != 0 && published != kKeepOwnName) {
        folder.remove(own);
        ::close(fd);
        return published;
    }
    *out = Claim{fd, published == 0 ? temp : own};
    if (how != VxNewName::Replace && folder.has(file)) {
        release(folder, out);
        return EEXIST;
    }
    if (vx_file_step != nullptr) vx_file_step("claimed");
    return 0;
}

} // namespace vx_new_files

using namespace vx_new_files;

VxTempName vx_temp_name_state(const VxFolder &folder, const char *name)
{
    std::string temp;
    if (temp_of(folder, VxFolder::entry(vx_native_path(name)), &temp) != 0) return VxTempName::Free;
    switch (probe(folder, temp, false, nullptr)) {
    case Holder::None:
    case Holder::Gone: return VxTempName::Free;
    case Holder::Running: return VxTempName::Written;
    default: return VxTempName::Blocked;
    }
}

VxTempName vx_temp_name_state(const char *name)
{
    VxFolder folder;
    folder.open_for(name);
    return vx_temp_name_state(folder, name);
}

VxLeftover vx_remove_leftover_native(const std::string &path, std::string *temp, int *error)
{
    *error = 0;
    temp->clear();
    VxFolder folder;
    folder.open(path);
    std::string entry;
    if (temp_of(folder, VxFolder::entry(path), &entry) != 0) return VxLeftover::None;
    *temp = split(path).dir + entry;
    int held = -1;
    switch (probe(folder, entry, true, &held)) {
    case Holder::None: return VxLeftover::None;
    case Holder::Running: return VxLeftover::Written;
    case Holder::Unknown: return VxLeftover::Other;
    // A writer of an earlier release may still write it.
    case Holder::Doubtful: return VxLeftover::Written;
    case Holder::Stuck:
        *error = folder.removal_refused(entry);
        if (*error == 0) *error = EPERM;
        return VxLeftover::Failed;
    case Holder::Gone: break;
    }
    // Removed while it is held, and only while it is still the file that
    // is held: a writer that took the name over meanwhile keeps its file.
    VxLeftover left = VxLeftover::None;
    if (still_held(folder, entry, held)) {
        const int removed = folder.remove(entry);
        if (removed == 0) {
            left = VxLeftover::Removed;
        } else if (removed != ENOENT) {
            *error = removed;
            left = VxLeftover::Failed;
        }
    }
    ::close(held);
    return left;
}
