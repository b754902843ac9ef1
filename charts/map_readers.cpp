// Readers of the own, GSHHS-format and MAPG map files.
#include "charts/map_readers.h"

#include <charconv>
#include <cmath>
#include <cstring>

int qqgmap(int32_t *buf, int count, FILE *f)
{
    unsigned char bytes[4];
    for (int i = 0; i < count; ++i) {
        if (std::fread(bytes, 1, 4, f) != 4) return 1;
        const uint32_t u = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
        buf[i] = static_cast<int32_t>(u);
    }
    return 0;
}

OwnReader::Item OwnReader::next(int *id, double *lon, double *lat)
{
    for (;;) {
        if (pos_ == kBlock) {
            if (done_ || qqgmap(block_, kBlock, f_) != 0) {
                done_ = true;
                return kEnd;
            }
            pos_ = 0;
        }
        const int32_t v = block_[pos_++];
        if (v == -1000) continue;
        if (v == -9000) {
            done_ = true;
            pos_ = kBlock;
            return kEnd;
        }
        if (v >= 0) {
            if (!has_pending_) {
                pending_ = v;
                has_pending_ = true;
                continue;
            }
            has_pending_ = false;
            if (!started_) continue;
            *lon = pending_ / 1000.0 - 180.0;
            *lat = v / 1000.0 - 90.0;
            return kPoint;
        }
        *id = has_pending_ ? static_cast<int>(std::lround(pending_ / 1000.0)) : 0;
        has_pending_ = false;
        started_ = true;
        return kStart;
    }
}

// ---- GSHHS-format records -------------------------------------------------------

namespace {

constexpr long kGshhsHeaderBytes = 32;
constexpr long kGshhsPointBytes = 8;

int32_t big_endian(const unsigned char *b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
                                static_cast<uint32_t>(b[2]) << 8 | static_cast<uint32_t>(b[3]));
}

// Bytes after the header by version: 0 has two short fields, 7 and later
// three more values, 1 to 6 none.
long extra_bytes(int version) { return version == 0 ? 4 : version >= 7 ? 12 : 0; }

} // namespace

GshhsReader::GshhsReader(FILE *f) : f_(f)
{
    const long start = std::ftell(f);
    if (start < 0 || std::fseek(f, 0, SEEK_END) != 0) return;
    const long end = std::ftell(f);
    if (end >= start && std::fseek(f, start, SEEK_SET) == 0) size_ = end;
}

GshhsReader::Status GshhsReader::header(GshhsHeader *h)
{
    if (size_ < 0) return kError;
    unsigned char b[kGshhsHeaderBytes];
    if (std::fread(b, 1, sizeof b, f_) != sizeof b) return kEnd;
    const int32_t flag = big_endian(b + 8);
    h->id = big_endian(b);
    h->n = big_endian(b + 4);
    h->level = flag & 0xFF;
    h->version = (flag >> 8) & 0xFF;
    h->north = big_endian(b + 24);
    const long extra = extra_bytes(h->version);
    const long here = std::ftell(f_);
    // The count is bounded by the bytes left, so that no caller sizes a
    // buffer or a loop from a damaged header.
    if (h->n < 0 || here < 0 || (size_ - here - extra) / kGshhsPointBytes < h->n ||
        std::fseek(f_, extra, SEEK_CUR) != 0) {
        n_ = 0;
        return kError;
    }
    n_ = h->n;
    return kOk;
}

GshhsReader::Status GshhsReader::point(double *lon, double *lat)
{
    unsigned char p[kGshhsPointBytes];
    if (n_ <= 0 || std::fread(p, 1, sizeof p, f_) != sizeof p) return kError;
    --n_;
    *lon = big_endian(p) * 1e-6;
    if (*lon > 180) *lon -= 360;
    *lat = big_endian(p + 4) * 1e-6;
    return kOk;
}

GshhsReader::Status GshhsReader::skip()
{
    const long bytes = kGshhsPointBytes * n_;
    n_ = 0;
    return std::fseek(f_, bytes, SEEK_CUR) == 0 ? kOk : kError;
}

// ---- MAPG text ----------------------------------------------------------------

namespace {

// A decimal number at the start of text as atof reads it (0 when there is
// none), in any locale. Infinities and NaN read as 0 too: no projection
// has a place for them.
double read_number(const char *text)
{
    while (*text == ' ' || *text == '\t') ++text;
    if (*text == '+') ++text;
    double v = 0;
    const char *end = text + std::strlen(text);
    if (std::from_chars(text, end, v).ec != std::errc() || !std::isfinite(v)) return 0;
    return v;
}

} // namespace

bool MapgReader::read_line()
{
    int n = 0, c;
    while ((c = std::fgetc(f_)) != EOF && c != '\n')
        if (n < kLineMax) line_[n++] = static_cast<char>(c);
    if (n > 0 && line_[n - 1] == '\r') --n;
    line_[n] = '\0';
    return c != EOF || n > 0;
}

MapgReader::Item MapgReader::next(double *lon, double *lat)
{
    if (!read_line()) return kEnd;
    const char *p = line_;
    while (*p == ' ') ++p;
    // A "#" line ends a line of points, and so does a blank one rather
    // than becoming a point at (0, 0).
    if (line_[0] == '#' || p[std::strspn(p, "\t ")] == '\0') return kBreak;
    const char *sep = std::strchr(p, ' ');
    if (sep == nullptr) sep = std::strchr(p, '\t');
    *lon = 0;
    *lat = 0;
    if (sep != nullptr) {
        *lon = read_number(p);
        *lat = read_number(sep + 1);
    }
    return kPoint;
}
