// A new file from its claim to its commit: its stream, the permission bits
// it gets, and the files that a process ending normally leaves unfinished
// (platform/new_file_rooms.h lists the rooms of new files).
#include "platform/new_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file_names.h"
#include "platform/new_file_rooms.h"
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

using namespace vx_new_files;

namespace {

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

std::string vx_error_text(int error)
{
    char buf[256];
    buf[0] = '\0';
    // The GNU form returns the text, which need not be in buf.
    const char *text = ::strerror_r(error, buf, sizeof buf);
    return text != nullptr ? text : buf;
}
