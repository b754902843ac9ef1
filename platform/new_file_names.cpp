// The temporary name of a final name, "." NAME ".vexlar-partial" in its
// folder, and the writer's own name that a new file has before it shows
// under the temporary name.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <sys/random.h>
#include <unistd.h>

#include "base/file_names.h"
#include "base/utf8.h"
#include "platform/new_file_rooms.h"
#include "platform/new_files.h"
#include "platform/paths.h"

namespace vx_new_files {

namespace {

constexpr char kSuffix[] = ".vexlar-partial";
// sizeof counts the terminating zero as well, so one is taken off: 15 characters.
constexpr std::size_t kSuffixLength = sizeof kSuffix - 1;
constexpr std::size_t kHashChars = 16;

// Falls back to 255 when the folder is not open, the query fails or the system reports no limit,
// so callers get a positive length in every case.
long name_max(const VxFolder &folder)
{
    const long n = folder.fd() >= 0 ? ::fpathconf(folder.fd(), _PC_NAME_MAX) : -1;
    return n > 0 ? n : 255;
}

// 64-bit FNV-1a. Writers of the same long name must arrive at the same temporary name to see each
// other's claim, so the result may depend on nothing but the bytes of the text.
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
    // The leading point, the suffix, and the point and random characters of the writer's own name:
    // 1 + 15 + 1 + 6 = 23. With a limit of 255, names of up to 232 bytes are kept whole.
    const std::size_t fixed = 1 + kSuffixLength + 1 + kOwnChars;
    std::string part(1, '.');
    if (file.size() + fixed <= room) {
        part.append(file);
    } else {
        char hex[kHashChars + 1];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash_of(file)));
        // With a limit of 255 this leaves 255 - 23 - 1 - 16 = 215 bytes of the name before "~" and
        // the hash, which keeps long names with the same beginning apart. A very small limit gives
        // 0 instead of wrapping around.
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

// Gives at most 16 characters, however many are asked for.
std::string random_text(std::size_t n)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[16] = {};
    n = std::min(n, sizeof bytes);
    // When the system has no random bytes ready, clock, process id and a stack address seed a
    // simple generator instead. That is enough here: claim_name creates its file with O_EXCL and
    // draws again on a collision.
    if (::getrandom(bytes, n, GRND_NONBLOCK) != static_cast<ssize_t>(n)) {
        timespec t{};
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        uint64_t v = static_cast<uint64_t>(t.tv_nsec) ^ (static_cast<uint64_t>(::getpid()) << 32) ^
                     reinterpret_cast<uintptr_t>(&t);
        // The top byte is taken because the low bits of such a generator repeat soonest.
        for (std::size_t i = 0; i < n; ++i, v = v * 6364136223846793005ull + 1442695040888963407ull)
            bytes[i] = static_cast<unsigned char>(v >> 56);
    }
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += kLetters[bytes[i] % (sizeof kLetters - 1)];
    return out;
}

} // namespace

// dir + file always gives the path back: "a/b" becomes "a/" and "b", and "a/" has an empty file,
// which temp_of refuses.
Split split(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

int temp_of(const VxFolder &folder, const std::string &file, std::string *temp)
{
    if (file.empty() || file == "." || file == "..") return EISDIR;
    const long max = name_max(folder);
    // The final name itself must fit, since the commit renames to it; only the temporary name is
    // shortened.
    if (static_cast<long>(file.size()) > max) return ENAMETOOLONG;
    *temp = temp_file_part(file, max);
    return 0;
}

} // namespace vx_new_files

using namespace vx_new_files;

std::string vx_new_file_temp_name(const char *name) { return temp_path(vx_native_path(name)); }

// Judges by the form of the name alone and never looks at the disk.
bool vx_is_temp_name(const char *name)
{
    const std::string file = split(vx_native_path(name)).file;
    if (file.size() <= kSuffixLength || file[0] != '.') return false;
    if (file.compare(file.size() - kSuffixLength, kSuffixLength, kSuffix) == 0) return true;
    // The writer's own name: the temporary name, a point and its random
    // characters.
    const std::size_t own = kSuffixLength + 1 + kOwnChars;
    if (file.size() <= own || file.compare(file.size() - own, kSuffixLength, kSuffix) != 0) return false;
    // Only the point is checked; the six characters after it may be anything.
    return file[file.size() - kOwnChars - 1] == '.';
}

std::string vx_random_text(std::size_t n) { return random_text(n); }
