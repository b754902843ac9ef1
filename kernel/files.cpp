// Plot file names and versions, new files, the plot-file settings and the
// file queries (filtyp, filsiz).
#include "kernel/files.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "base/utf8.h"
#include "include/vexlar.h"
#include "kernel/devices.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/threads.h"
#include "platform/new_files.h"
#include "platform/paths.h"

namespace {

// File names, like every name of the state record, hold at most this many
// characters.
constexpr int kNameMax = 256;

enum FileExistsMode { EXISTS_COUN = 0, EXISTS_DELE = 1, EXISTS_BREA = 2, EXISTS_VERS = 3 };

int fail(PlotState *s, Warning number, const char *text)
{
    qqserr(s, text);
    return static_cast<int>(number);
}

// The version number as it appears in a name.
std::string version_text(int v, int digits, bool long_form)
{
    std::string num = std::to_string(v);
    if (long_form && static_cast<int>(num.size()) < digits) num.insert(0, static_cast<std::size_t>(digits) - num.size(), '0');
    return num;
}

// A name split into directory, base and extension. The extension starts at
// the last "." of the file part; a file part without a dot has its trailing
// blanks in place of the extension.
struct NameParts {
    std::string dir, base, ext;
};

NameParts split_name(const char *name)
{
    NameParts p;
    const std::string full(name);
    const std::size_t start = static_cast<std::size_t>(vx_file_part_start(name));
    p.dir = full.substr(0, start);
    const std::string file = full.substr(start);
    std::size_t cut = file.rfind('.');
    if (cut == std::string::npos) {
        cut = file.find_last_not_of(' ');
        cut = (cut == std::string::npos) ? 0 : cut + 1;
    }
    p.base = file.substr(0, cut);
    p.ext = file.substr(cut);
    return p;
}

// Public numbers of filtyp for the probe kinds 0..13.
constexpr int kPublicFileType[] = {0, 6, 7, 1, 2, 8, 9, 10, 4, 3, 3, 5, 11, 12};

int public_file_type(int probe)
{
    if (probe < 0) return -1;
    if (probe >= static_cast<int>(sizeof kPublicFileType / sizeof kPublicFileType[0])) return 0;
    return kPublicFileType[probe];
}

} // namespace

namespace {

// Reasons of ours for a refused name, where the system gives none.
constexpr const char *kBeingWritten = "another plot is writing this file now";
constexpr const char *kNotPlainFile = "not a plain file";
constexpr const char *kNoFreeVersion = "every version of the name is taken";
constexpr const char *kTemporaryName = "a name that the library keeps for files being written";

// Why a name was refused: the system's error number, or a text of ours.
struct Refusal {
    int error = 0;
    const char *reason = nullptr;
};

int refuse(PlotState *s, Refusal *why, Warning number, const char *text, int error, const char *reason)
{
    why->error = error;
    why->reason = reason;
    return fail(s, number, text);
}

// The file cannot be made, for the system's reason error.
int file_error(Refusal *why, int error)
{
    *why = Refusal{error, nullptr};
    return static_cast<int>(Warning::FileError);
}

// The entry of name in its folder.
std::string entry_of(const char *name) { return VxFolder::entry(vx_native_path(name)); }

// A name is taken when it exists, or while another writer writes it or
// something else lies under its temporary name (looked at first: a
// writer's rename at the end turns it into an existing file).
bool name_taken(const VxFolder &folder, const char *name)
{
    return vx_temp_name_state(folder, name) != VxTempName::Free || folder.has(entry_of(name));
}

// gfilnn in folder, the folder of name opened once: every version looked
// at is looked at there. keep_existing: in DELE mode an existing file is
// not deleted but left for the new file to replace. *version: in COUN and
// VERS mode the first version to look at (0: the name itself first), then
// the version taken.
int free_name(PlotState *s, const VxFolder &folder, char *name, bool keep_existing, Refusal *why, int *version)
{
    const bool versioned = s->file_exists_mode == EXISTS_COUN || s->file_exists_mode == EXISTS_VERS;
    const std::string entry = entry_of(name);
    // A name the system cannot look up (its folder cannot be searched, it
    // is too long) has no version that can be looked up either.
    if (const int error = folder.lookup_refused(entry)) return file_error(why, error);
    const VxTempName temp = vx_temp_name_state(folder, name);
    const bool exists = folder.has(entry);
    if (temp == VxTempName::Free && !exists && (!versioned || *version == 0)) return 0;
    // Only another writer's file stops a new file of the name in DELE and
    // BREA mode; whatever else lies under the temporary name is passed by
    // (platform/new_files.h).
    const bool busy = temp == VxTempName::Written;
    if (s->file_exists_mode == EXISTS_DELE) {
        const char *text = "Plotfile cannot be deleted";
        if (busy) return refuse(s, why, Warning::PlotfileNotDeleted, text, 0, kBeingWritten);
        if (!exists) return 0;
        // Only plain files are deleted: a name such as /dev/null must never
        // take a device node or a directory with it.
        if (!folder.is_removable(entry)) return refuse(s, why, Warning::PlotfileNotDeleted, text, 0, kNotPlainFile);
        const int refused = keep_existing ? folder.removal_refused(entry) : folder.remove(entry);
        if (refused != 0) return refuse(s, why, Warning::PlotfileNotDeleted, text, refused, nullptr);
        return 0;
    }
    if (s->file_exists_mode == EXISTS_BREA) {
        if (!busy && !exists) return 0;
        return refuse(s, why, Warning::PlotfileExists, "Plotfile does exist", busy ? 0 : EEXIST,
                      busy ? kBeingWritten : nullptr);
    }

    const int digits = s->file_version_digits;
    int limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    const char *separator = s->file_version_separator == 1 ? "-" : s->file_version_separator == 2 ? "" : "_";
    const bool cut_base = s->file_exists_mode != EXISTS_VERS;
    const NameParts parts = split_name(name);

    for (int v = *version > 1 ? *version : 1; v < limit; ++v) {
        const std::string num = version_text(v, digits, s->file_version_long != 0);
        std::string base = parts.base;
        if (cut_base) {
            // The file part without extension keeps within 8 bytes, cut
            // between characters so that a UTF-8 name stays one.
            const int keep = 8 - static_cast<int>(num.size() + std::strlen(separator));
            base.resize(vx_utf8_prefix(base.data(), base.size(), static_cast<std::size_t>(keep > 0 ? keep : 0)));
        }
        const std::string candidate = parts.dir + base + separator + num + parts.ext;
        // The versions after one that does not fit are longer still.
        if (static_cast<int>(candidate.size()) > kNameMax) return file_error(why, ENAMETOOLONG);
        if (const int error = folder.lookup_refused(entry_of(candidate.c_str()))) return file_error(why, error);
        if (!name_taken(folder, candidate.c_str())) {
            qqscpy(name, candidate.c_str(), kNameMax);
            *version = v;
            return 0;
        }
    }
    return refuse(s, why, Warning::TooManyVersions, "Too many file versions", 0, kNoFreeVersion);
}

// The name made free as gfilnn makes it (keep_existing as free_name), and
// the new file made by create, which returns 0 or the system's error
// number; all under the file-creation lock, and all in the one folder that
// the name leads to first, which create is given. create fails with EEXIST
// when another writer took the name between (in another process, or at
// once), or something under the temporary name refused a version: a
// versioned name then moves on to the next free version, which ends at the
// last version there is; DELE and BREA say why they cannot have the name.
int make_new_file(PlotState *s, char *name, bool keep_existing, Refusal *why,
                  const std::function<int(const VxFolder &, const char *)> &create)
{
    char given[kNameMax + 1];
    qqscpy(given, name, kNameMax);
    // Versions stay in the name's folder: one folder serves them all.
    VxFolder folder;
    folder.open_for(given);
    int version = 0;
    for (;;) {
        qqscpy(name, given, kNameMax);
        const int rc = free_name(s, folder, name, keep_existing, why, &version);
        if (rc != 0) return rc;
        const int error = create(folder, name);
        if (error == 0) return 0;
        if (error != EEXIST) return file_error(why, error);
        if (s->file_exists_mode == EXISTS_DELE)
            return refuse(s, why, Warning::PlotfileNotDeleted, "Plotfile cannot be deleted", 0, kBeingWritten);
        if (s->file_exists_mode == EXISTS_BREA) {
            const bool exists = folder.has(entry_of(name));
            return refuse(s, why, Warning::PlotfileExists, "Plotfile does exist", exists ? EEXIST : 0,
                          exists ? nullptr : kBeingWritten);
        }
        ++version;
    }
}

// A new file under the name of another writer's unfinished file would take
// that file's place, and both writers would think their file written:
// such names are refused (37 with the reason), whatever lies there.
int temp_name_refused(const char *name, Refusal *why)
{
    if (!vx_is_temp_name(name)) return 0;
    *why = Refusal{0, kTemporaryName};
    return static_cast<int>(Warning::BadFilename);
}

// How a new file of the file-exists mode takes its name.
VxNewName name_rule(const PlotState *s)
{
    if (s->file_exists_mode == EXISTS_DELE) return VxNewName::Replace;
    return s->file_exists_mode == EXISTS_BREA ? VxNewName::Keep : VxNewName::Version;
}

} // namespace

int gfilnn(PlotState *s, char *name)
{
    Refusal why;
    int version = 0;
    VxFolder folder;
    folder.open_for(name);
    return free_name(s, folder, name, false, &why, &version);
}

FILE *vx_open_new_file(PlotState *s, char *name, const char *mode, VxNewFile **file, int *status)
{
    *file = nullptr;
    Refusal why;
    FILE *stream = nullptr;
    int rc = temp_name_refused(name, &why);
    if (rc == 0) {
        qqmutex(0);
        rc = make_new_file(s, name, true, &why, [&](const VxFolder &folder, const char *free) {
            int error = 0;
            *file = vx_new_file_create(folder, free, name_rule(s), mode, &stream, &error);
            return error;
        });
        qqmutex(1);
    }
    if (status != nullptr) *status = rc;
    if (rc != 0) vx_file_warning(s, rc, name, why.error, why.reason);
    return stream;
}

FILE *vx_open_error_file(PlotState *s, char *name, bool append)
{
    Refusal why;
    FILE *f = nullptr;
    int rc = temp_name_refused(name, &why);
    if (rc == 0) {
        qqmutex(0);
        // The null device, and only it, is opened as it is: a name that
        // merely begins the same is a file like any other.
        if (std::strcmp(name, "/dev/null") == 0) {
            f = vx_fopen(name, append ? "a" : "w");
            if (f == nullptr) why.error = errno;
        } else if (append) {
            VxFolder folder;
            folder.open_for(name);
            f = folder.open_for_append(entry_of(name), &why.error, &why.reason);
        } else {
            // A new error file never overwrites an existing one: it gets the
            // first free versioned name, and is created exclusively.
            rc = make_new_file(s, name, false, &why, [&](const VxFolder &folder, const char *free) {
                int error = 0;
                f = vx_new_file_create_in_place(folder, free, name_rule(s), "w", &error);
                return error;
            });
        }
        qqmutex(1);
    }
    if (f == nullptr) {
        if (rc == 0) rc = static_cast<int>(Warning::FileError);
        vx_file_warning(s, rc, name, why.error, why.reason);
    }
    return f;
}

bool vx_finish_new_file(PlotState *s, VxNewFile *file, FILE *stream)
{
    const std::string name = vx_new_file_name(file);
    const int rc = vx_new_file_commit(file, stream);
    if (rc > 0) vx_file_warning(s, Warning::FileError, name.c_str(), rc);
    return rc == 0;
}

void vx_drop_new_file(VxNewFile *file, FILE *stream) { vx_new_file_discard(file, stream); }

void vx_plot_file_name(PlotState *s)
{
    if (s->file_name_mode == 1) {
        qqscpy(s->file_saved_name, s->file_plot_name, kNameMax);
        s->file_name_mode = 2;
    } else if (s->file_name_mode == 2) {
        qqscpy(s->file_plot_name, s->file_saved_name, kNameMax);
    } else {
        char ext[8];
        qqgfxt(s->dev_code, ext, 4);
        qqscpy(s->file_plot_name, "vexlar.", kNameMax);
        qqscat(s->file_plot_name, ext, kNameMax);
    }
}

namespace {

// Byte-order aware reads of the probe; each returns false when the file
// ends first.
struct ProbeFile {
    FILE *f = nullptr;
    bool big_endian = false;

    bool bytes(unsigned char *b, std::size_t n) { return std::fread(b, 1, n, f) == n; }
    bool skip(long n) { return std::fseek(f, n, SEEK_CUR) == 0; }
    bool u16(uint32_t *v)
    {
        unsigned char b[2];
        if (!bytes(b, 2)) return false;
        *v = big_endian ? (uint32_t{b[0]} << 8 | b[1]) : (uint32_t{b[1]} << 8 | b[0]);
        return true;
    }
    bool u32(uint32_t *v)
    {
        uint32_t a = 0, b = 0;
        if (!u16(&a) || !u16(&b)) return false;
        *v = big_endian ? (a << 16 | b) : (b << 16 | a);
        return true;
    }
};

int size_value(uint32_t v) { return v <= INT32_MAX ? static_cast<int>(v) : 0; }

// BMP: after the file size, two reserved words and the data offset come the
// info-header size, the width and the height.
int probe_bmp(ProbeFile &p, int *w, int *h)
{
    uint32_t info = 0, pw = 0, ph = 0;
    if (p.skip(12) && p.u32(&info) && p.u32(&pw) && p.u32(&ph)) {
        *w = size_value(pw);
        // A negative height marks a top-down BMP; the size is its magnitude.
        const auto sh = static_cast<int32_t>(ph);
        *h = sh == INT32_MIN ? 0 : (sh < 0 ? -sh : sh);
    }
    return PROBE_BMP;
}

// TIFF: the first directory's width, height, compression, photometric
// interpretation and samples per pixel. A SHORT value sits in the first
// half of the value field, a LONG one fills it.
int probe_tiff(ProbeFile &p, int *w, int *h)
{
    uint32_t magic = 0, offset = 0, count = 0;
    if (!p.u16(&magic) || magic != 42) return PROBE_UNKNOWN;
    if (!p.u32(&offset) || std::fseek(p.f, static_cast<long>(offset), SEEK_SET) != 0 ||
        !p.u16(&count) || count == 0) {
        return PROBE_TIFF;
    }
    uint32_t compression = 0, photometric = 0, samples = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t tag = 0, type = 0, n = 0, value = 0;
        if (!p.u16(&tag) || !p.u16(&type) || !p.u32(&n)) break;
        if (type == 4) {
            if (!p.u32(&value)) break;
        } else {
            uint32_t rest = 0;
            if (!p.u16(&value) || !p.u16(&rest)) break;
        }
        switch (tag) {
        case 256: *w = size_value(value); break;
        case 257: *h = size_value(value); break;
        case 259: compression = value; break;
        case 262: photometric = value; break;
        case 277: samples = value; break;
        default: break;
        }
    }
    return compression == 1 && photometric == 1 && samples == 5 ? PROBE_TIFF_RAW5 : PROBE_TIFF;
}

// The kinds told by their first bytes (BMP, GIF, PNG, TIFF); PROBE_UNKNOWN
// when the others must be tried.
int probe_image(FILE *f, int *w, int *h)
{
    ProbeFile p{f};
    unsigned char head[4];
    if (!p.bytes(head, 2)) return PROBE_UNKNOWN;
    if (head[0] == 'B' && head[1] == 'M') return probe_bmp(p, w, h);
    if (head[0] == 'G' && head[1] == 'I') {
        uint32_t pw = 0, ph = 0;
        if (!p.bytes(head, 4) || head[0] != 'F' || head[1] != '8') return PROBE_UNKNOWN;
        if (p.u16(&pw) && p.u16(&ph)) {
            *w = size_value(pw);
            *h = size_value(ph);
        }
        return PROBE_GIF;
    }
    if (head[0] == 0x89 && head[1] == 'P') {
        if (!p.bytes(head, 4) || std::memcmp(head, "NG\r\n", 4) != 0) return PROBE_UNKNOWN;
        p.big_endian = true;
        uint32_t pw = 0, ph = 0;
        if (p.skip(10) && p.u32(&pw) && p.u32(&ph)) {
            *w = size_value(pw);
            *h = size_value(ph);
        }
        return PROBE_PNG;
    }
    if ((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M')) {
        p.big_endian = head[0] == 'M';
        return probe_tiff(p, w, h);
    }
    return PROBE_UNKNOWN;
}

// A decimal number of up to n characters (blanks around it).
int header_number(const unsigned char *b, int n)
{
    long v = 0;
    for (int i = 0; i < n; ++i) {
        if (b[i] >= '0' && b[i] <= '9') v = v * 10 + (b[i] - '0');
    }
    return static_cast<int>(v);
}

// The kinds told by a signature in the first bytes: WMF, placeable WMF,
// the own image format (its width and height at bytes 20 and 26).
int probe_signature(FILE *f, int *w, int *h)
{
    unsigned char head[31] = {};
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    static const unsigned char wmf[6] = {0x01, 0x00, 0x09, 0x00, 0x00, 0x03};
    if (n >= 6 && std::memcmp(head, wmf, 6) == 0) return PROBE_WMF;
    if (n >= 2 && head[0] == 0xD7 && head[1] == 0xCD) return PROBE_PLACEABLE_WMF;
    if (n >= 7 && std::memcmp(head, "!Bitmap", 7) == 0) {
        if (n == sizeof head) {
            *w = header_number(head + 20, 5);
            *h = header_number(head + 26, 5);
        }
        return PROBE_OWN_IMAGE;
    }
    // CGM: the first word is a BEGIN METAFILE header (class 0, id 1).
    if (n >= 2 && head[0] >> 4 == 0 && ((head[0] << 8 | head[1]) >> 5 & 127) == 1) return PROBE_CGM;
    return PROBE_UNKNOWN;
}

// The kinds told by the first text line.
int probe_text(FILE *f)
{
    char line[82];
    if (std::fgets(line, sizeof line, f) == nullptr) return PROBE_UNKNOWN;
    if (std::strncmp(line, " SP1", 4) == 0) return PROBE_HPGL;
    if (std::strncmp(line, "%!PS-Adobe", 10) == 0) return PROBE_POSTSCRIPT;
    if (std::strncmp(line, "%PDF-", 5) == 0) return PROBE_PDF;
    return PROBE_VXMETA;
}

} // namespace

int qqchkfil(PlotState *, const char *name, int *width, int *height)
{
    int w = 0, h = 0;
    if (width != nullptr) *width = 0;
    if (height != nullptr) *height = 0;
    FILE *f = vx_fopen(name, "rb");
    if (f == nullptr) return PROBE_CANNOT_OPEN;
    int kind = probe_image(f, &w, &h);
    if (kind == PROBE_UNKNOWN) {
        w = h = 0;
        std::rewind(f);
        kind = probe_signature(f, &w, &h);
    }
    std::fclose(f);
    if (kind == PROBE_UNKNOWN) {
        // Text lines are read as text.
        f = vx_fopen(name, "r");
        if (f == nullptr) return PROBE_CANNOT_OPEN;
        kind = probe_text(f);
        std::fclose(f);
    }
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    return kind;
}

extern "C" {

VXL_API void setfil(const char *name)
{
    PlotState *s = jqqlev(0, 0, "setfil");
    if (s == nullptr) return;
    qqscpy(s->file_plot_name, name, kNameMax);
    s->file_name_mode = 1;
}

VXL_API const char *getfil(void)
{
    PlotState *s = jqqlev(1, 3, "getfil");
    return s ? s->file_plot_name : nullptr;
}

VXL_API void filmod(const char *keyword)
{
    PlotState *s = jqqlev(0, 3, "filmod");
    if (s == nullptr) return;
    const int i = jqqind(s, "COUN+DELE+BREA+VERS", 4, keyword);
    if (i > 0) s->file_exists_mode = static_cast<uint8_t>(i - 1);
}

VXL_API void filopt(const char *value, const char *option)
{
    PlotState *s = jqqlev(0, 3, "filopt");
    if (s == nullptr) return;
    const int opt = jqqind(s, "SEPA+NUMB+DIGI+SCAL", 4, option);
    int i = 0;
    switch (opt) {
    case 1:
        if ((i = jqqind(s, "UNDE+HYPH+NONE", 3, value)) > 0) s->file_version_separator = static_cast<uint8_t>(i - 1);
        break;
    case 2:
        if ((i = jqqind(s, "SHOR+LONG", 2, value)) > 0) s->file_version_long = static_cast<uint8_t>(i - 1);
        break;
    case 3:
        if ((i = jqqind(s, "2   +3   +4   +5   +6   ", 5, value)) > 0) s->file_version_digits = static_cast<uint8_t>(i + 1);
        break;
    case 4:
        // ON is another name for PAGE.
        if ((i = jqqind(s, "OFF +PAGE+VIEW+ON  ", 4, value)) > 0) s->file_include_scaling = static_cast<uint8_t>(i == 4 ? 1 : i - 1);
        break;
    default: break;
    }
}

VXL_API int filtyp(const char *file)
{
    PlotState *s = jqqlev(0, 3, "filtyp");
    if (s == nullptr) return -1;
    int w = 0, h = 0;
    const int type = public_file_type(qqchkfil(s, file, &w, &h));
    if (type < 0) vx_file_warning(s, Warning::FileError, file, vx_read_refused(file));
    return type;
}

VXL_API int filsiz(const char *file, int *width, int *height)
{
    int w = 0, h = 0, type = -1;
    PlotState *s = jqqlev(0, 3, "filsiz");
    if (s != nullptr) {
        type = public_file_type(qqchkfil(s, file, &w, &h));
        if (type < 0) vx_file_warning(s, Warning::FileError, file, vx_read_refused(file));
        // Only the raster kinds (BMP, GIF, TIFF, PNG, own format) have a size.
        if (type < 1 || type > 5) {
            type = type < 0 ? -1 : 0;
            w = h = 0;
        }
    }
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    return type;
}

} // extern "C"
