#include "platform/new_files.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <algorithm>
#include <mutex>
#include <new>
#include <vector>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file_names.h"
#include "base/utf8.h"
#include "platform/paths.h"

struct VxNewFile {
    int fd = -1;          // the temporary file, locked while open
    VxFolder folder;      // the folder it is made in, opened once
    unsigned mode = 0;    // the permission bits it gets at the commit
    int error = 0;        // first failure of the stream's writes
    bool replace = false; // the commit may replace an existing file
    bool refused = false; // the writer failed: the file is not kept
    std::string name;     // the final name as given
    std::string file;     // the final name's entry in the folder
    std::string temp;     // the temporary name's entry in the folder
    pid_t owner = 0;      // the process that writes it
    // Told at exit when the file was never finished (vx_new_file_note_at_exit).
    void (*note)(void *context, const char *name) = nullptr;
    void *note_context = nullptr;
};

namespace {

constexpr char kSuffix[] = ".vexlar-partial";
constexpr std::size_t kSuffixLength = sizeof kSuffix - 1;
// The writer's own name, before it is published under the temporary name:
// the temporary name, a point and this many random characters.
constexpr std::size_t kOwnChars = 6;
constexpr std::size_t kHashChars = 16;

struct Split {
    std::string dir;  // with its last "/", or empty
    std::string file;
};

Split split(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

long name_max(const VxFolder &folder)
{
    const long n = folder.fd() >= 0 ? ::fpathconf(folder.fd(), _PC_NAME_MAX) : -1;
    return n > 0 ? n : 255;
}

uint64_t hash_of(const std::string &text)
{
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// The file part of the temporary name, with room left for the writer's own
// name behind it.
std::string temp_file_part(const std::string &file, long max)
{
    const std::size_t room = static_cast<std::size_t>(max > 0 ? max : 255);
    const std::size_t fixed = 1 + kSuffixLength + 1 + kOwnChars;
    std::string part(1, '.');
    if (file.size() + fixed <= room) {
        part.append(file);
    } else {
        char hex[kHashChars + 1];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash_of(file)));
        const std::size_t room_left = room > fixed + 1 + kHashChars ? room - fixed - 1 - kHashChars : 0;
        // Cut between characters, so that a UTF-8 name stays one.
        const std::size_t keep = vx_utf8_prefix(file.data(), file.size(), room_left);
        part.append(file, 0, keep).append(1, '~').append(hex);
    }
    return part.append(kSuffix);
}

std::string temp_path(const std::string &path)
{
    const Split sp = split(path);
    VxFolder folder;
    folder.open(path);
    return sp.dir + temp_file_part(sp.file, name_max(folder));
}

std::string random_text(std::size_t n)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[16] = {};
    n = std::min(n, sizeof bytes);
    if (::getrandom(bytes, n, GRND_NONBLOCK) != static_cast<ssize_t>(n)) {
        timespec t{};
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        uint64_t v = static_cast<uint64_t>(t.tv_nsec) ^ (static_cast<uint64_t>(::getpid()) << 32) ^
                     reinterpret_cast<uintptr_t>(&t);
        for (std::size_t i = 0; i < n; ++i, v = v * 6364136223846793005ull + 1442695040888963407ull)
            bytes[i] = static_cast<unsigned char>(v >> 56);
    }
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += kLetters[bytes[i] % (sizeof kLetters - 1)];
    return out;
}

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

// The permission bits that the default access list of the folder gives a
// file created 0666 there, as the system gives them: those of the list's
// entries for the owner, for the group class (its mask, else the owning
// group's) and for others. -1 where the folder has no such list, or its
// file system keeps none.
int default_list_mode(const VxFolder &folder)
{
    static const char kDefaultList[] = "system.posix_acl_default";
    std::vector<unsigned char> list;
    ssize_t size = -1;
    // Read again when it grew between the size and the read.
    for (int attempt = 0; attempt < 3 && size < 0; ++attempt) {
        size = folder.attribute(kDefaultList, nullptr, 0);
        if (size <= 0) return -1;
        list.resize(static_cast<std::size_t>(size));
        size = folder.attribute(kDefaultList, list.data(), list.size());
        if (size < 0 && errno != ERANGE) return -1;
    }
    // Little-endian: a version (2), then entries of a tag, the permission
    // bits and an id.
    const auto at = [&](std::size_t i, int bytes) {
        unsigned v = 0;
        for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | list[i + static_cast<std::size_t>(k)];
        return v;
    };
    const std::size_t n = static_cast<std::size_t>(size < 0 ? 0 : size);
    if (n < 4 || (n - 4) % 8 != 0 || at(0, 4) != 2) return -1;
    int owner = -1, group = -1, mask = -1, others = -1;
    for (std::size_t i = 4; i < n; i += 8) {
        const int bits = static_cast<int>(at(i + 2, 2) & 7);
        switch (at(i, 2)) {
        case 0x01: owner = bits; break;
        case 0x04: group = bits; break;
        case 0x10: mask = bits; break;
        case 0x20: others = bits; break;
        default: break;
        }
    }
    if (owner < 0 || group < 0 || others < 0) return -1;
    return (owner << 6) | ((mask >= 0 ? mask : group) << 3) | others;
}

// The permission bits of a file created 0666 in the folder: where the
// folder has a default access list, what the list gives, and the umask
// does not apply; else the umask taken away. The umask is read from the
// process's status, which leaves it alone; setting it to learn it would
// change it for every thread for a moment, which is done only where the
// status does not tell it.
unsigned created_file_mode(const VxFolder &folder)
{
    const int listed = default_list_mode(folder);
    if (listed >= 0) return 0666u & static_cast<unsigned>(listed);
    unsigned mask = 0;
    bool known = false;
    if (std::FILE *f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (!known && std::fgets(line, sizeof line, f) != nullptr)
            known = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(f);
    }
    if (!known) {
        const mode_t was = ::umask(022);
        ::umask(was);
        mask = static_cast<unsigned>(was);
    }
    return 0666u & ~mask;
}

// Rename in the folder: 0 or the error number.
int rename_in(const VxFolder &folder, const std::string &from, const std::string &to)
{
    return ::renameat(folder.fd(), from.c_str(), folder.fd(), to.c_str()) == 0 ? 0 : errno;
}

// Rename in the folder that never replaces an existing name: 0 or the
// error number.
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

ssize_t write_bytes(void *cookie, const char *buf, std::size_t n)
{
    auto *f = static_cast<VxNewFile *>(cookie);
    // After the first failure nothing more is written; the caller's errno
    // tells the first failure again.
    if (f->error != 0 || f->fd < 0) {
        errno = f->error != 0 ? f->error : EBADF;
        return 0;
    }
    std::size_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(f->fd, buf + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            f->error = w < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(w);
    }
    return static_cast<ssize_t>(done);
}

int close_file(void *cookie)
{
    auto *f = static_cast<VxNewFile *>(cookie);
    if (f->fd >= 0 && ::close(f->fd) != 0 && f->error == 0) f->error = errno;
    f->fd = -1;
    return 0;
}

VxNewFile *failed(int *error, int e)
{
    *error = e;
    return nullptr;
}

// The files being written now. A process that ends normally while one is
// still open (a script that raised in the middle of a plot, exit() from a
// callback) removes their temporary files on its way out: nothing finishes
// them later. Never destroyed, so the exit handler can still read it.
struct Live {
    std::mutex lock;
    std::vector<VxNewFile *> files;
};

Live &live()
{
    static Live *l = new Live;
    return *l;
}

void remove_unfinished_at_exit()
{
    Live &l = live();
    // A thread that held the lock when the process forked or began to end
    // may never give it back: then the files stay, as after a kill.
    std::unique_lock<std::mutex> held(l.lock, std::try_to_lock);
    if (!held.owns_lock()) return;
    const pid_t self = ::getpid();
    // Copies of the parent's records in a forked child are the parent's.
    for (VxNewFile *f : l.files) {
        if (f->owner != self) continue;
        if (f->note != nullptr) f->note(f->note_context, f->name.c_str());
        f->folder.remove(f->temp);
    }
}

void track(VxNewFile *f)
{
    static std::once_flag handler;
    std::call_once(handler, [] { std::atexit(remove_unfinished_at_exit); });
    f->owner = ::getpid();
    Live &l = live();
    std::lock_guard<std::mutex> held(l.lock);
    l.files.push_back(f);
}

void untrack(VxNewFile *f)
{
    Live &l = live();
    std::lock_guard<std::mutex> held(l.lock);
    l.files.erase(std::remove(l.files.begin(), l.files.end(), f), l.files.end());
}

void drop(VxNewFile *f, std::FILE *stream)
{
    untrack(f);
    if (stream != nullptr) std::fclose(stream);
    if (f->fd >= 0) ::close(f->fd);
    delete f;
}

// The temporary name of the entry file in the folder; 0 or the error
// number of a name that can have no file.
int temp_of(const VxFolder &folder, const std::string &file, std::string *temp)
{
    if (file.empty() || file == "." || file == "..") return EISDIR;
    const long max = name_max(folder);
    if (static_cast<long>(file.size()) > max) return ENAMETOOLONG;
    *temp = temp_file_part(file, max);
    return 0;
}

// A writer's hold on a final name: its own file, open and locked, under
// the name's temporary name (or, where it cannot be put there, under a
// name of its own, which holds nothing), in the folder of the name.
struct Claim {
    int fd = -1;
    std::string temp;
};

void release(const VxFolder &folder, Claim *c)
{
    folder.remove(c->temp);
    ::close(c->fd);
    c->fd = -1;
}

// Claim the final name path through its temporary name temp: 0, or EEXIST
// when another writer holds the name, or (how not Replace) a file of the
// name exists once the claim stands, or (Version) the temporary name holds
// something no writer can take; else the error number.
//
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
        own = temp + "." + random_text(kOwnChars);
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

} // namespace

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

std::string vx_new_file_temp_name(const char *name) { return temp_path(vx_native_path(name)); }

bool vx_is_temp_name(const char *name)
{
    const std::string file = split(vx_native_path(name)).file;
    if (file.size() <= kSuffixLength || file[0] != '.') return false;
    if (file.compare(file.size() - kSuffixLength, kSuffixLength, kSuffix) == 0) return true;
    // The writer's own name: the temporary name, a point and its random
    // characters.
    const std::size_t own = kSuffixLength + 1 + kOwnChars;
    if (file.size() <= own || file.compare(file.size() - own, kSuffixLength, kSuffix) != 0) return false;
    return file[file.size() - kOwnChars - 1] == '.';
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

namespace {

// The record and stream of a new file named name to its owner, whose entry
// is file in the folder.
VxNewFile *create_new(const VxFolder &folder, const char *name, const std::string &file, VxNewName how,
                      const char *mode, std::FILE **stream, int *error)
{
    *stream = nullptr;
    std::string temp;
    if ((*error = temp_of(folder, file, &temp)) != 0) return nullptr;
    Claim claim;
    if ((*error = claim_name(folder, file, temp, how, &claim)) != 0) return nullptr;
    auto *f = new (std::nothrow) VxNewFile;
    if (f == nullptr) {
        release(folder, &claim);
        return failed(error, ENOMEM);
    }
    f->fd = claim.fd;
    f->name = name;
    f->file = file;
    f->temp = claim.temp;
    f->replace = how == VxNewName::Replace;
    // The record keeps the folder for the rename or the removal at the
    // end, wherever the name leads by then.
    if (const int shared = folder.share(&f->folder); shared != 0) {
        release(folder, &claim);
        f->fd = -1;
        drop(f, nullptr);
        return failed(error, shared);
    }
    // What a file created there now gets; the file got the rest of it, an
    // access list of the folder's default list, as it was created.
    f->mode = created_file_mode(f->folder);
    const cookie_io_functions_t io = {nullptr, write_bytes, nullptr, close_file};
    *stream = ::fopencookie(f, mode, io);
    if (*stream == nullptr) {
        const int e = errno != 0 ? errno : ENOMEM;
        f->folder.remove(f->temp);
        drop(f, nullptr);
        return failed(error, e);
    }
    track(f);
    return f;
}

} // namespace

VxNewFile *vx_new_file_create(const VxFolder &folder, const char *name, VxNewName how, const char *mode,
                              std::FILE **stream, int *error)
{
    return create_new(folder, name, VxFolder::entry(vx_native_path(name)), how, mode, stream, error);
}

VxNewFile *vx_new_file_create(const char *name, VxNewName how, const char *mode, std::FILE **stream, int *error)
{
    VxFolder folder;
    folder.open_for(name);
    return vx_new_file_create(folder, name, how, mode, stream, error);
}

VxNewFile *vx_new_file_create_native(const std::string &path, VxNewName how, const char *mode, std::FILE **stream,
                                     int *error)
{
    VxFolder folder;
    folder.open(path);
    return create_new(folder, path.c_str(), VxFolder::entry(path), how, mode, stream, error);
}

int vx_new_file_set_mode(VxNewFile *f, unsigned mode)
{
    if (f == nullptr || f->fd < 0) return EBADF;
    // Given at the commit: until then the file stays its owner's alone.
    f->mode = mode & 07777u;
    return 0;
}

std::FILE *vx_new_file_create_in_place(const VxFolder &folder, const char *name, VxNewName how, const char *mode,
                                       int *error)
{
    const std::string file = VxFolder::entry(vx_native_path(name));
    std::string temp;
    if ((*error = temp_of(folder, file, &temp)) != 0) return nullptr;
    Claim claim;
    if ((*error = claim_name(folder, file, temp, how, &claim)) != 0) return nullptr;
    // Made while the claim stands, so that no other writer of the library
    // takes the name between; once it exists, it speaks for itself.
    std::FILE *f = folder.create_new_file(file, mode);
    *error = f == nullptr ? errno : 0;
    release(folder, &claim);
    return f;
}

std::FILE *vx_new_file_create_in_place(const char *name, VxNewName how, const char *mode, int *error)
{
    VxFolder folder;
    folder.open_for(name);
    return vx_new_file_create_in_place(folder, name, how, mode, error);
}

int vx_new_file_commit(VxNewFile *f, std::FILE *stream)
{
    if (f == nullptr) {
        if (stream != nullptr) std::fclose(stream);
        return EINVAL;
    }
    int error = 0;
    if (stream != nullptr) {
        errno = 0;
        const bool flushed = std::fflush(stream) == 0 && std::ferror(stream) == 0;
        if (!flushed) error = errno != 0 ? errno : EIO;
    }
    // The first write error of the file's own stream is the reason; a
    // writer that gave up on the file has reported why.
    if (f->error != 0) error = f->error;
    if (f->refused) error = -1;
    // The permission bits it is to have, once it is complete. From here to
    // the rename another writer of the name no longer counts it as being
    // written: it passes the name by, or replaces the file or is refused
    // at its own commit, as it would the finished file.
    if (error == 0) {
        const mode_t mode = static_cast<mode_t>(f->mode);
        const int done = f->fd >= 0 ? ::fchmod(f->fd, mode) : ::fchmodat(f->folder.fd(), f->temp.c_str(), mode, 0);
        if (done != 0) error = errno;
    }
    // Renamed while the lock is held: the temporary name never shows
    // unlocked while it is in use. The rename, and the removal of a file
    // that is not kept, happen in the folder where the file was made.
    if (error == 0)
        error = f->replace ? rename_in(f->folder, f->temp, f->file) : rename_noreplace(f->folder, f->temp, f->file);
    if (error != 0) f->folder.remove(f->temp);
    drop(f, stream);
    return error;
}

void vx_new_file_refuse(VxNewFile *f)
{
    if (f != nullptr) f->refused = true;
}

void vx_new_file_discard(VxNewFile *f, std::FILE *stream)
{
    if (f == nullptr) {
        if (stream != nullptr) std::fclose(stream);
        return;
    }
    f->folder.remove(f->temp);
    drop(f, stream);
}

void vx_new_file_note_at_exit(VxNewFile *f, void (*note)(void *context, const char *name), void *context)
{
    if (f == nullptr) return;
    Live &l = live();
    std::lock_guard<std::mutex> held(l.lock);
    f->note = note;
    f->note_context = context;
}

const char *vx_new_file_name(const VxNewFile *f) { return f != nullptr ? f->name.c_str() : ""; }

std::string vx_random_text(std::size_t n) { return random_text(n); }

std::string vx_error_text(int error)
{
    char buf[256];
    buf[0] = '\0';
    // The GNU form returns the text, which need not be in buf.
    const char *text = ::strerror_r(error, buf, sizeof buf);
    return text != nullptr ? text : buf;
}
