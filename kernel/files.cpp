// Plot file names and versions, new files, the plot-file settings and the
// file queries (filtyp, filsiz).
#include "kernel/files.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "include/vexlar.h"
#include "kernel/devices.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/threads.h"
#include "platform/paths.h"

namespace {

// File names, like every name of the state record, hold at most this many
// characters.
constexpr int kNameMax = 256;

enum FileExistsMode { EXISTS_COUN = 0, EXISTS_DELE = 1, EXISTS_BREA = 2, EXISTS_VERS = 3 };

int fail(PlotState *s, int number, const char *text)
{
    qqserr(s, text);
    return number;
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

int gfilnn(PlotState *s, char *name)
{
    if (!vx_path_exists(name)) return 0;
    if (s->file_exists_mode == EXISTS_DELE) {
        // Only plain files are deleted: a name such as /dev/null must never
        // take a device node or a directory with it.
        if (!vx_path_is_removable(name) || vx_remove_file(name) != 0)
            return fail(s, 168, "Plotfile cannot be deleted");
        return 0;
    }
    if (s->file_exists_mode == EXISTS_BREA) return fail(s, 169, "Plotfile does exist");

    const int digits = s->file_version_digits;
    int limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    const char *separator = s->file_version_separator == 1 ? "-" : s->file_version_separator == 2 ? "" : "_";
    const bool cut_base = s->file_exists_mode != EXISTS_VERS;
    const NameParts parts = split_name(name);

    for (int v = 1; v < limit; ++v) {
        const std::string num = version_text(v, digits, s->file_version_long != 0);
        std::string base = parts.base;
        if (cut_base) {
            // The file part without extension keeps within 8 characters.
            const int keep = 8 - static_cast<int>(num.size() + std::strlen(separator));
            base = base.substr(0, static_cast<std::size_t>(keep > 0 ? keep : 0));
        }
        const std::string candidate = parts.dir + base + separator + num + parts.ext;
        if (static_cast<int>(candidate.size()) > kNameMax) break;
        if (!vx_path_exists(candidate.c_str())) {
            qqscpy(name, candidate.c_str(), kNameMax);
            return 0;
        }
    }
    return fail(s, 170, "Too many file versions");
}

FILE *vx_create_new_file(const char *name, const char *mode)
{
    const std::string path = vx_native_path(name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    FILE *f = ::fdopen(fd, mode);
    if (f == nullptr) ::close(fd);
    return f;
}

FILE *vx_open_new_file(PlotState *s, char *name, const char *mode, int *status)
{
    qqmutex(0);
    int rc = gfilnn(s, name);
    FILE *f = nullptr;
    if (rc == 0) {
        f = vx_create_new_file(name, mode);
        if (f == nullptr) rc = 36;
    }
    qqmutex(1);
    if (status != nullptr) *status = rc;
    return f;
}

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

uint32_t big_endian_u32(const unsigned char *p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The first two numbers after byte 20 of the own image format's header.
void own_image_size(const unsigned char *head, std::size_t n, int *width, int *height)
{
    long v[2] = {0, 0};
    std::size_t pos = 20;
    for (long &value : v) {
        while (pos < n && head[pos] == ' ') ++pos;
        while (pos < n && head[pos] >= '0' && head[pos] <= '9' && value < 100000000) value = value * 10 + (head[pos++] - '0');
    }
    *width = static_cast<int>(v[0]);
    *height = static_cast<int>(v[1]);
}

} // namespace

int qqchkfil(PlotState *, const char *name, int *width, int *height)
{
    int w = 0, h = 0;
    FILE *f = vx_fopen(name, "rb");
    if (f == nullptr) return PROBE_CANNOT_OPEN;
    unsigned char head[80] = {};
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    int kind = PROBE_UNKNOWN;
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n >= 24 && std::memcmp(head, png, 8) == 0) {
        kind = PROBE_PNG;
        const uint32_t pw = big_endian_u32(head + 16), ph = big_endian_u32(head + 20);
        w = pw <= INT32_MAX ? static_cast<int>(pw) : 0;
        h = ph <= INT32_MAX ? static_cast<int>(ph) : 0;
    } else if (n == sizeof head && std::memcmp(head, "!Bitmap VEXLAR", 14) == 0) {
        kind = PROBE_OWN_IMAGE;
        own_image_size(head, n, &w, &h);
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
    if (type < 0) warnin(s, 36);
    return type;
}

VXL_API int filsiz(const char *file, int *width, int *height)
{
    int w = 0, h = 0, type = -1;
    PlotState *s = jqqlev(0, 3, "filsiz");
    if (s != nullptr) {
        type = public_file_type(qqchkfil(s, file, &w, &h));
        if (type < 0) warnin(s, 36);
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
