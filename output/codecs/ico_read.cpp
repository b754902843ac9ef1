// The icon file reader. A PNG entry goes through the PNG reader; a BMP
// entry's colour rows go through the BMP reader, behind a file header made
// here, and its mask is applied afterwards; 32-bit entries, whose fourth
// byte is the opacity, are read here.
#include "output/codecs/ico_read.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "output/codecs/bmp.h"
#include "output/codecs/image_codec.h"
#include "output/codecs/loaded_image.h"
#include "output/codecs/png.h"

namespace {

// Turns the bytes of an icon file into an array of ARGB pictures and picks one of them by size.
// The whole directory is checked before the first picture is decoded, and then the leading bytes
// of each entry choose its decoder. Each decoder allocates its pixels through new_icon into a slot
// of the result array, so a single vx_ico_free undoes a half-finished array. For BMP entries
// read_dib must come first: the later steps index the entry by the Dib's sizes without checking
// them again.
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Icon files are small; a file beyond this is no icon.
constexpr long kMaxFileBytes = 16L << 20;

struct Entry {
    int width, height;   // from the directory (0 there means 256)
    uint32_t bytes, offset;
};

// The pixels belong to the icon from here on, also when a later step fails; vx_ico_read then frees
// them with the whole array.
bool new_icon(VxIcon &icon, int width, int height)
{
    icon.width = width;
    icon.height = height;
    icon.argb = static_cast<uint32_t *>(std::calloc(static_cast<std::size_t>(width) * height, sizeof(uint32_t)));
    return icon.argb != nullptr;
}

uint32_t argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
    return uint32_t{a} << 24 | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

// Decodes in load mode (no plot), copies the picture into the icon and frees it on each path after
// a successful decode. A PNG without alpha becomes fully opaque.
int from_png(const uint8_t *p, std::size_t n, VxIcon &icon)
{
    LoadedImage *img = nullptr;
    const int st = vx_png_decode(p, n, nullptr, 0, 0, 0, 0, &img);
    // Failures other than a lack of memory count as a malformed icon, whatever the PNG reader
    // called them.
    if (st != CODEC_OK) return st == CODEC_NO_MEMORY ? CODEC_NO_MEMORY : CODEC_MALFORMED;
    int result = CODEC_OK;
    // The limit applies to the size in the PNG itself, not to the one the directory states.
    if (img->width > ICO_MAX_SIDE || img->height > ICO_MAX_SIDE) {
        result = CODEC_MALFORMED;
    } else if (!new_icon(icon, img->width, img->height)) {
        result = CODEC_NO_MEMORY;
    } else {
        const std::size_t pixels = static_cast<std::size_t>(img->width) * img->height;
        for (std::size_t i = 0; i < pixels; ++i) {
            const uint8_t *c = img->rgb + 3 * i;
            icon.argb[i] = argb(img->alpha != nullptr ? img->alpha[i] : 255, c[0], c[1], c[2]);
        }
    }
    vx_loaded_image_free(img);
    return result;
}

// The BMP entry's fields that the reader needs.
struct Dib {
    uint32_t header_size;
    int32_t width, height;  // height: the colour rows (half the header's)
    uint32_t bits, compression, palette_entries;
    uint64_t colour_bytes, mask_row;  // the colour rows' bytes, one mask row's
};

// Checks the entry's header and works out where its parts lie. For a 16 x 16 entry of 4 bits:
// header 40, palette 16 * 4 = 64, colour rows 8 * 16 = 128 and mask 4 * 16 = 64, so at least 296
// bytes are needed.
int read_dib(const uint8_t *p, std::size_t n, Dib &d)
{
    if (n < 40) return CODEC_MALFORMED;
    d.header_size = vx_le32(p);
    const int32_t w = static_cast<int32_t>(vx_le32(p + 4));
    // Covers both kinds of rows, so a 16-pixel icon has 32 here. Negative and odd values are
    // refused below.
    const int32_t h2 = static_cast<int32_t>(vx_le32(p + 8));
    d.bits = vx_le16(p + 14);
    d.compression = vx_le32(p + 16);
    const uint32_t used = vx_le32(p + 32);
    // The rows are stored bottom up; an icon's height counts colour rows
    // and mask rows.
    if (d.header_size < 40 || d.header_size > n || w < 1 || w > ICO_MAX_SIDE || h2 < 2 || h2 % 2 != 0 ||
        h2 / 2 > ICO_MAX_SIDE)
        return CODEC_MALFORMED;
    if (d.compression != 0) return CODEC_MALFORMED;
    if (d.bits != 1 && d.bits != 4 && d.bits != 8 && d.bits != 24 && d.bits != 32) return CODEC_MALFORMED;
    d.width = w;
    d.height = h2 / 2;
    d.palette_entries = 0;
    if (d.bits <= 8) {
        const uint32_t most = 1u << d.bits;
        // A count of 0 stands for the full palette, and a larger count than the bits can address
        // is cut to it.
        d.palette_entries = used == 0 || used > most ? most : used;
    }
    // Rows are padded to a multiple of 4 bytes, colour and mask rows each by their own width in
    // bits. The sums are in 64 bits, so they cannot wrap before the comparison with n.
    d.colour_bytes = (static_cast<uint64_t>(w) * d.bits + 31) / 32 * 4 * static_cast<uint64_t>(d.height);
    d.mask_row = (static_cast<uint64_t>(w) + 31) / 32 * 4;
    const uint64_t need = d.header_size + 4ull * d.palette_entries + d.colour_bytes;
    // A 32-bit entry may leave its mask out: its opacity is in the pixels.
    const uint64_t mask = d.bits == 32 ? 0 : d.mask_row * static_cast<uint64_t>(d.height);
    if (need + mask > n) return CODEC_MALFORMED;
    return CODEC_OK;
}

// The colour rows through the BMP reader: a file header in front of the
// entry's header (with the colour rows' height), palette and rows.
int colour_rows(const uint8_t *p, const Dib &d, VxIcon &icon)
{
    // read_dib has made sure that the entry holds this many bytes. The mask behind them is left
    // out of the copy.
    const std::size_t body = d.header_size + 4u * d.palette_entries + static_cast<std::size_t>(d.colour_bytes);
    std::vector<uint8_t> file(14 + body);
    file[0] = 'B';
    file[1] = 'M';
    const uint32_t total = static_cast<uint32_t>(file.size());
    // Where the rows start, counted from the file's beginning: 14 + 40 + 64 = 118 for a 4-bit
    // entry with a full palette. It goes to bytes 10 to 13 and the file size to bytes 2 to 5, low
    // byte first.
    const uint32_t offset = 14 + d.header_size + 4u * d.palette_entries;
    for (int i = 0; i < 4; ++i) {
        file[2 + i] = static_cast<uint8_t>(total >> (8 * i));
        file[10 + i] = static_cast<uint8_t>(offset >> (8 * i));
    }
    std::memcpy(file.data() + 14, p, body);
    // The height sits 8 bytes into the entry's header. Left at the doubled value, it would
    // announce mask rows that the copy does not contain.
    for (int i = 0; i < 4; ++i) file[14 + 8 + i] = static_cast<uint8_t>(static_cast<uint32_t>(d.height) >> (8 * i));
    ImageSource src = vx_memory_source(file.data(), file.size());
    LoadedImage *img = nullptr;
    const int st = vx_bmp_decode(src, nullptr, 0, 0, 0, 0, &img);
    if (st != CODEC_OK) return st == CODEC_NO_MEMORY ? CODEC_NO_MEMORY : CODEC_MALFORMED;
    int result = CODEC_OK;
    // apply_mask walks the icon by the Dib's sizes, so the decoded picture must have exactly
    // these.
    if (img->width != d.width || img->height != d.height) {
        result = CODEC_MALFORMED;
    } else if (!new_icon(icon, d.width, d.height)) {
        result = CODEC_NO_MEMORY;
    } else {
        const std::size_t pixels = static_cast<std::size_t>(d.width) * d.height;
        for (std::size_t i = 0; i < pixels; ++i) {
            const uint8_t *c = img->rgb + 3 * i;
            icon.argb[i] = argb(255, c[0], c[1], c[2]);
        }
    }
    vx_loaded_image_free(img);
    return result;
}

// 32-bit rows: B, G, R and the opacity.
int colour_rows_32(const uint8_t *p, const Dib &d, VxIcon &icon)
{
    if (!new_icon(icon, d.width, d.height)) return CODEC_NO_MEMORY;
    const uint8_t *rows = p + d.header_size;
    const std::size_t row_bytes = static_cast<std::size_t>(d.width) * 4;
    for (int r = 0; r < d.height; ++r) {
        // The last stored row is the top one, so row 0 of the icon is read from row height - 1.
        // These entries have no palette, and the rows follow the header directly.
        const uint8_t *q = rows + static_cast<std::size_t>(d.height - 1 - r) * row_bytes;
        for (int x = 0; x < d.width; ++x, q += 4)
            icon.argb[static_cast<std::size_t>(r) * d.width + x] = argb(q[3], q[2], q[1], q[0]);
    }
    return CODEC_OK;
}

// A set bit of the mask makes its pixel transparent.
void apply_mask(const uint8_t *p, const Dib &d, VxIcon &icon)
{
    // The mask starts right behind the colour rows and is stored bottom up like them. The leftmost
    // pixel is the highest bit: x = 10 is bit 5 of byte 1. Only the opacity is cleared, the colour
    // stays.
    const uint8_t *mask = p + d.header_size + 4u * d.palette_entries + d.colour_bytes;
    for (int r = 0; r < d.height; ++r) {
        const uint8_t *row = mask + static_cast<std::size_t>(d.height - 1 - r) * d.mask_row;
        for (int x = 0; x < d.width; ++x)
            if ((row[x / 8] >> (7 - x % 8)) & 1) icon.argb[static_cast<std::size_t>(r) * d.width + x] &= 0x00FFFFFFu;
    }
}

int from_bmp(const uint8_t *p, std::size_t n, VxIcon &icon)
{
    Dib d{};
    if (int st = read_dib(p, n, d); st != CODEC_OK) return st;
    // Returns before the mask is applied, since read_dib accepts such an entry without one.
    if (d.bits == 32) return colour_rows_32(p, d, icon);
    if (int st = colour_rows(p, d, icon); st != CODEC_OK) return st;
    apply_mask(p, d, icon);
    return CODEC_OK;
}

} // namespace

// count must be the length of the array. Slots not yet decoded hold null, which free ignores.
void vx_ico_free(VxIcon *icons, int count)
{
    if (icons == nullptr) return;
    for (int i = 0; i < count; ++i) std::free(icons[i].argb);
    std::free(icons);
}

int vx_ico_read(const uint8_t *data, std::size_t size, VxIcon **icons, int *count)
{
    *icons = nullptr;
    *count = 0;
    if (data == nullptr || size < 6) return CODEC_MALFORMED;
    const uint32_t n = vx_le16(data + 4);
    if (vx_le16(data) != 0 || vx_le16(data + 2) != 1 || n == 0 || n > ICO_MAX_ENTRIES) return CODEC_MALFORMED;
    // The directory has 6 bytes of header and 16 for each entry, so two entries need 38 bytes.
    // This must hold before the loop reads them.
    if (size < 6 + 16 * static_cast<std::size_t>(n)) return CODEC_MALFORMED;
    std::vector<Entry> entries(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t *e = data + 6 + 16 * i;
        Entry &en = entries[i];
        en.width = e[0] == 0 ? 256 : e[0];
        en.height = e[1] == 0 ? 256 : e[1];
        en.bytes = vx_le32(e + 8);
        en.offset = vx_le32(e + 12);
        // The offset is tested first, so size - en.offset cannot wrap below zero. Adding offset
        // and length in 32 bits instead could overflow.
        if (en.offset > size || en.bytes > size - en.offset || en.bytes == 0) return CODEC_MALFORMED;
    }
    // Zeroed memory matters: when entry i fails, vx_ico_free runs over all n slots, including
    // those never reached.
    auto *out = static_cast<VxIcon *>(std::calloc(n, sizeof(VxIcon)));
    if (out == nullptr) return CODEC_NO_MEMORY;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t *p = data + entries[i].offset;
        const std::size_t len = entries[i].bytes;
        const bool png = len >= sizeof kPngSignature && std::memcmp(p, kPngSignature, sizeof kPngSignature) == 0;
        const int st = png ? from_png(p, len, out[i]) : from_bmp(p, len, out[i]);
        if (st != CODEC_OK) {
            vx_ico_free(out, static_cast<int>(n));
            return st;
        }
    }
    *icons = out;
    *count = static_cast<int>(n);
    return CODEC_OK;
}

int vx_ico_read_file(const char *path, VxIcon **icons, int *count)
{
    *icons = nullptr;
    *count = 0;
    std::FILE *f = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (f == nullptr) return CODEC_FILE_ERROR;
    std::vector<uint8_t> bytes;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size < 0 || size > kMaxFileBytes || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return size > kMaxFileBytes ? CODEC_MALFORMED : CODEC_FILE_ERROR;
    }
    bytes.resize(static_cast<std::size_t>(size));
    // An empty file passes here and is refused by vx_ico_read as too short.
    const bool read = bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    if (!read) return CODEC_FILE_ERROR;
    return vx_ico_read(bytes.data(), bytes.size(), icons, count);
}

int vx_ico_nearest(const VxIcon *icons, int count, int side)
{
    int best = -1, best_distance = 0;
    for (int i = 0; i < count; ++i) {
        // For side 32, icons of 16 x 16 and 48 x 48 are both at distance 32, and the strict
        // comparison keeps the earlier one.
        const int d = std::abs(icons[i].width - side) + std::abs(icons[i].height - side);
        if (best < 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}
