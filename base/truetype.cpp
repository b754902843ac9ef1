// The TrueType loader, the cmap lookup, the glyph decoder and the
// flattening of outlines (see base/truetype.h).
#include "base/truetype.h"

#include <cstdlib>
#include <cstring>

#include "base/byte_order.h"
#include "base/file_names.h"

namespace {

// Tables the loader keeps: the five the text needs, then the metrics of the
// font back end.
enum TableIndex { T_CMAP, T_LOCA, T_HEAD, T_MAXP, T_GLYF, T_HHEA, T_HMTX, T_COUNT };
// In the order of TableIndex, since tables and data are indexed by it and a missing table's status
// is TTF_MISSING_CMAP plus its index: glyf, index 4, gives 15. Reordering one without the other
// would report the wrong table.
const char *const kTags[T_COUNT] = {"cmap", "loca", "head", "maxp", "glyf", "hhea", "hmtx"};

// load reads head up to byte 51 and maxp at byte 4 without length checks of its own; it relies on
// read_directory having refused other lengths.
constexpr uint32_t kHeadLength = 54, kMaxpLength = 32;
// More points than any sane glyph has; an outline that grows beyond this is
// damaged (a composite repeating its components).
constexpr int kMaxOutlinePoints = 1 << 20;

uint16_t be16(const uint8_t *p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
int16_t sbe16(const uint8_t *p) { return static_cast<int16_t>(be16(p)); }
uint32_t be32(const uint8_t *p)
{
    // Each byte is widened before its shift: a plain int would overflow its sign bit when p[0] is
    // 0x80 or more.
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// File size in bytes, or -1 on failure. The stream is left at its start, where read_directory
// expects to begin.
long size_of(FILE *f)
{
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long n = std::ftell(f);
    return std::fseek(f, 0, SEEK_SET) == 0 ? n : -1;
}

// Two overloads, so that copy_values picks the swap of the right width from its element type.
void swap_words(uint16_t *w, uint32_t n) { qqpswp2(w, static_cast<int32_t>(n)); }
void swap_words(uint32_t *w, uint32_t n) { qqpswp(w, static_cast<int32_t>(n)); }

// n big-endian 16- or 32-bit values from src as an array of host values.
template <typename T>
T *copy_values(const uint8_t *src, uint32_t n, int swap)
{
    // At least one byte is requested, because malloc(0) may return null and an empty array would
    // then look like a failed allocation.
    auto *w = static_cast<T *>(std::malloc((n > 0 ? n : 1) * sizeof(T)));
    if (w == nullptr) return nullptr;
    // memcpy rather than a cast of src, since a table's arrays need not be aligned for T within
    // the buffer.
    std::memcpy(w, src, n * sizeof(T));
    if (swap) swap_words(w, n);
    return w;
}

uint16_t *copy_words(const uint8_t *src, uint32_t n, int swap) { return copy_values<uint16_t>(src, n, swap); }

// The byte range of glyph gid in glyf; false when loca is damaged.
bool glyph_range(const TrueTypeFont *f, int gid, uint32_t *start, uint32_t *end)
{
    // The short form stores half offsets: an entry of 50 stands for byte 100. Entry gid + 1 is
    // read as well, so gid must lie in 0..glyph_count - 1; loca holds glyph_count + 1 entries for
    // this reason.
    if (f->loc_format == 0) {
        *start = 2u * f->loca_short[gid];
        *end = 2u * f->loca_short[gid + 1];
    } else {
        *start = f->loca_long[gid];
        *end = f->loca_long[gid + 1];
    }
    // Only the order and the end need a test: start <= end and end <= glyf_length bound start too.
    // Equal offsets are valid and mean an empty glyph.
    return *start <= *end && *end <= f->glyf_length;
}

// Moves the cursor n bytes on. A failure is sticky: read_failed stays set and the cursor is parked
// at the end of glyf, so the decoder may make several reads and test the flag once afterwards.
void skip(TrueTypeFont *f, uint32_t n)
{
    const uint8_t *end = f->glyf + f->glyf_length;
    // Compares n with the bytes left instead of forming read_pos + n, which could point beyond the
    // buffer.
    if (f->read_failed || static_cast<uint32_t>(end - f->read_pos) < n) {
        f->read_failed = 1;
        f->read_pos = end;
        return;
    }
    f->read_pos += n;
}

// Next byte of glyf, or 0 with read_failed set. The 0 is also a legal value, so a caller has to
// look at the flag and not at the result.
int byte(TrueTypeFont *f)
{
    if (f->read_failed || f->read_pos >= f->glyf + f->glyf_length) {
        f->read_failed = 1;
        return 0;
    }
    return *f->read_pos++;
}

// Room for `more` points and one more contour.
bool reserve(TtfOutline *o, int more, int contours)
{
    // Capacities double from 64 points and 8 contours: 70 points needed gives room for 128. The
    // limit on points keeps the doubling and the products below far from overflow.
    const long need = static_cast<long>(o->n) + more;
    if (need > kMaxOutlinePoints) return false;
    if (need > o->capacity) {
        int cap = o->capacity > 0 ? o->capacity : 64;
        while (cap < need) cap *= 2;
        // Each array that was moved is stored at once, because realloc has already released its
        // old block. The capacity is raised only after all three have grown, so a partial failure
        // leaves an outline that is still valid and can be freed.
        auto *x = static_cast<float *>(std::realloc(o->x, cap * sizeof(float)));
        if (x != nullptr) o->x = x;
        auto *y = static_cast<float *>(std::realloc(o->y, cap * sizeof(float)));
        if (y != nullptr) o->y = y;
        auto *on = static_cast<uint8_t *>(std::realloc(o->on, cap));
        if (on != nullptr) o->on = on;
        if (x == nullptr || y == nullptr || on == nullptr) return false;
        o->capacity = cap;
    }
    if (o->contours + contours > o->contour_capacity) {
        int cap = o->contour_capacity > 0 ? o->contour_capacity : 8;
        while (cap < o->contours + contours) cap *= 2;
        auto *ends = static_cast<int *>(std::realloc(o->ends, cap * sizeof(int)));
        if (ends == nullptr) return false;
        o->ends = ends;
        o->contour_capacity = cap;
    }
    return true;
}

// ---- Loading ----------------------------------------------------------------------

int read_directory(FILE *f, TtfTable *tables)
{
    uint8_t head[12];
    if (std::fread(head, 1, sizeof head, f) != sizeof head) return TTF_READ;
    const int n = be16(head + 4);
    for (int t = 0; t < T_COUNT; ++t) {
        std::memcpy(tables[t].tag, kTags[t], 5);
        tables[t].present = false;
    }
    for (int i = 0; i < n; ++i) {
        uint8_t rec[16];
        if (std::fread(rec, 1, sizeof rec, f) != sizeof rec) return TTF_READ;
        for (int t = 0; t < T_COUNT; ++t) {
            // The first record of a tag wins; later duplicates are ignored. Tags are compared over
            // 4 bytes, without the NUL.
            if (std::memcmp(rec, kTags[t], 4) != 0 || tables[t].present) continue;
            tables[t].offset = be32(rec + 8);
            tables[t].length = be32(rec + 12);
            tables[t].present = true;
        }
    }
    int status = TTF_OK;
    // Only the five required tables are tested; hhea and hmtx may be absent. With several faults
    // the last one found is returned, and a bad length of head or maxp takes precedence over a
    // missing table.
    for (int t = T_CMAP; t <= T_GLYF; ++t)
        if (!tables[t].present) status = TTF_MISSING_CMAP + t;
    if (tables[T_HEAD].present && tables[T_HEAD].length != kHeadLength) status = TTF_BAD_HEAD;
    if (tables[T_MAXP].present && tables[T_MAXP].length != kMaxpLength) status = TTF_BAD_MAXP;
    return status;
}

// Copies the Unicode subtable into host-order arrays. On failure the arrays already made stay in
// font, where ttf_free releases them.
int load_cmap(TrueTypeFont *font, const uint8_t *cmap, uint32_t length)
{
    if (length < 4) return TTF_READ;
    const int subtables = be16(cmap + 2);
    uint32_t sub = 0;
    bool found = false;
    for (int i = 0; i < subtables && !found; ++i) {
        const uint32_t rec = 4u + 8u * static_cast<uint32_t>(i);
        // Checked per record, so a subtable count larger than the table ends here instead of
        // reading past it.
        if (rec + 8 > length) return TTF_READ;
        if (be16(cmap + rec) == 3 && be16(cmap + rec + 2) == 1) {
            sub = be32(cmap + rec + 4);
            found = true;
        }
    }
    if (!found) return TTF_NO_UNICODE;
    // The 16 bytes are the 14-byte header, the last word of which precedes seg_end, and the
    // two-byte pad; the subtraction cannot wrap, as sub <= length is tested first.
    if (sub > length || length - sub < 16) return TTF_READ;
    const uint8_t *p = cmap + sub;
    font->cmap_format = sbe16(p);
    if (font->cmap_format != 4) return TTF_NOT_FORMAT4;
    // A subtable claiming more bytes than its table has is cut to the table.
    uint32_t sublen = be16(p + 2);
    if (sublen > length - sub) sublen = length - sub;
    font->cmap_length = static_cast<uint16_t>(sublen);
    // The field holds twice the segment count. Each segment takes 8 bytes, one word in each of
    // four arrays, so 2 segments need 16 + 16 = 32 bytes.
    const uint32_t segs = be16(p + 6) / 2u;
    if (16 + 8 * segs > sublen) return TTF_READ;
    font->seg_count = static_cast<uint16_t>(segs);
    // What follows the four arrays is the glyph id array: with 2 segments and a sublen of 40, (40
    // - 16 - 16) / 2 = 4 ids, and range_words is 6.
    const uint32_t ids = (sublen - 16 - 8 * segs) / 2;
    font->range_words = segs + ids;
    font->seg_end = copy_words(p + 14, segs, font->swap);
    font->seg_start = copy_words(p + 16 + 2 * segs, segs, font->swap);
    font->seg_delta = copy_words(p + 16 + 4 * segs, segs, font->swap);
    // Offsets and glyph ids are copied as one block, since a range offset is relative to its own
    // entry and reaches into the ids behind it. The start array begins at 16 + 2 * segs, past the
    // pad word after the end codes.
    font->seg_range = copy_words(p + 16 + 6 * segs, font->range_words, font->swap);
    if (!font->seg_end || !font->seg_start || !font->seg_delta || !font->seg_range) return TTF_MEMORY;
    return TTF_OK;
}

// The metrics of the font back end; a font without usable hhea and hmtx
// keeps them zero.
void load_metrics(TrueTypeFont *font, const uint8_t *hhea, uint32_t hhea_len, const uint8_t *hmtx, uint32_t hmtx_len)
{
    if (hhea == nullptr || hhea_len < 36) return;
    font->ascender = sbe16(hhea + 4);
    font->descender = sbe16(hhea + 6);
    font->line_gap = sbe16(hhea + 8);
    const uint32_t count = be16(hhea + 34);
    // hmtx begins with count pairs of 4 bytes. When they do not fit, hmetric_count stays 0 and
    // ttf_advance answers 0; the line metrics set above are kept.
    if (hmtx == nullptr || count == 0 || count > font->glyph_count || 4u * count > hmtx_len) return;
    font->hmetrics = copy_words(hmtx, 2 * count, font->swap);
    // The count is set only once the array exists, so a nonzero hmetric_count implies a valid
    // hmetrics.
    if (font->hmetrics != nullptr) font->hmetric_count = static_cast<uint16_t>(count);
}

// yMax of the letter A; the em square stands in for a font without it.
void reference_height(TrueTypeFont *font)
{
    // Needs the cmap, loca and glyf already in place, which is why load calls this last. The id
    // from the cmap is not bounded by the glyph count and is checked before loca is indexed.
    const int gid = ttf_glyph_id(font, 65);
    uint32_t start, end;
    if (gid > 0 && gid < font->glyph_count && glyph_range(font, gid, &start, &end) && end - start >= 10)
        font->ref_height = sbe16(font->glyf + start + 8);
    if (font->ref_height <= 0) font->ref_height = static_cast<int16_t>(font->units_per_em > 0 ? font->units_per_em : 1000);
}

// Fills font in dependent steps: directory, table buffers, loca, then cmap and metrics. On failure
// font may be partly filled; the caller frees it.
int load(FILE *f, TrueTypeFont *font)
{
    const long size = size_of(f);
    if (size < 0) return TTF_READ;
    TtfTable tables[T_COUNT];
    int status = read_directory(f, tables);
    if (status != TTF_OK) return status;

    // All entries start null, so the release loop at the end is valid whichever tables were read.
    uint8_t *data[T_COUNT] = {};
    for (int t = 0; t < T_COUNT && status == TTF_OK; ++t) {
        if (!tables[t].present) continue;
        int st = TTF_OK;
        data[t] = qqttftbl(&tables[t], f, size, &st);
        // The metrics are optional: a damaged one is left out.
        if (st != TTF_OK && t <= T_GLYF) status = st;
    }
    if (status == TTF_OK) {
        const uint8_t *head = data[T_HEAD];
        font->loc_format = sbe16(head + 50);
        font->units_per_em = be16(head + 18);
        font->glyph_count = be16(data[T_MAXP] + 4);
        const uint32_t entries = font->glyph_count + 1u;
        const uint32_t width = font->loc_format == 0 ? 2 : 4;
        // Dividing the length avoids a multiplication: 3 glyphs need 4 entries, 8 bytes in the
        // short form and 16 in the long. The format is tested here because the branches below
        // treat anything but 0 as long.
        if ((font->loc_format != 0 && font->loc_format != 1) || tables[T_LOCA].length / width < entries) {
            status = TTF_READ;
        } else if (font->loc_format == 0) {
            font->loca_short = copy_words(data[T_LOCA], entries, font->swap);
            if (font->loca_short == nullptr) status = TTF_MEMORY;
        } else {
            font->loca_long = copy_values<uint32_t>(data[T_LOCA], entries, font->swap);
            if (font->loca_long == nullptr) status = TTF_MEMORY;
        }
    }
    if (status == TTF_OK) {
        font->glyf = data[T_GLYF];
        font->glyf_length = tables[T_GLYF].length;
        // The buffer now belongs to font. Without this null it would be freed below and again by
        // ttf_free.
        data[T_GLYF] = nullptr;
        status = load_cmap(font, data[T_CMAP], tables[T_CMAP].length);
    }
    if (status == TTF_OK) {
        load_metrics(font, data[T_HHEA], tables[T_HHEA].length, data[T_HMTX], tables[T_HMTX].length);
        reference_height(font);
    }
    for (uint8_t *d : data) std::free(d);
    return status;
}

// ---- Flattening ----------------------------------------------------------------------

struct Flattener {
    double *x, *y;
    int capacity;
    int n = 0;
    double scale;
    int pieces;

    // Counts every point but stores only those that fit, so n ends as the size needed even when
    // capacity is 0 and x and y are never touched.
    void put(double px, double py)
    {
        if (n < capacity) {
            x[n] = px * scale;
            y[n] = py * scale;
        }
        ++n;
    }
    // The quadratic piece p0-p1-p2 as pieces points after p0.
    void quad(float x0, float y0, float x1, float y1, float x2, float y2)
    {
        for (int j = 1; j <= pieces; ++j) {
            // j starts at 1 because p0 has already been put out. The last step has t = 1 and lands
            // on p2 exactly, so neighbouring pieces share their end point.
            const double t = static_cast<double>(j) / pieces, u = 1.0 - t;
            put(u * u * x0 + 2 * u * t * x1 + t * t * x2, u * u * y0 + 2 * u * t * y1 + t * t * y2);
        }
    }
};

float mid(float a, float b) { return (a + b) / 2.0f; }

// One contour of points first..last into the flattener, closed by its
// first output point.
void flatten_contour(const TtfOutline &o, int first, int last, Flattener &out)
{
    const float *px = o.x, *py = o.y;
    const uint8_t *on = o.on;
    float sx, sy;
    int from = first, to = last;
    // The start must lie on the curve. It is the first point, else the last, which is then left
    // out of the loop, else the midpoint of the two, in which case both stay in the loop as
    // control points.
    if (on[first]) {
        sx = px[first];
        sy = py[first];
        from = first + 1;
    } else if (on[last]) {
        sx = px[last];
        sy = py[last];
        to = last - 1;
    } else {
        sx = mid(px[last], px[first]);
        sy = mid(py[last], py[first]);
    }
    out.put(sx, sy);
    float x0 = sx, y0 = sy, cx = 0, cy = 0;
    bool control = false;
    // Ends the pending piece at an on-curve point: a curve if a control point is waiting, a
    // straight line otherwise.
    auto on_point = [&](float qx, float qy) {
        if (control)
            out.quad(x0, y0, cx, cy, qx, qy);
        else
            out.put(qx, qy);
        x0 = qx;
        y0 = qy;
        control = false;
    };
    for (int i = from; i <= to; ++i) {
        if (on[i]) {
            on_point(px[i], py[i]);
        } else if (control) {
            // Two control points in a row imply an on-curve point halfway: (0,0) and (10,4) give
            // (5,2). The curve ends there and the new point becomes the next control.
            const float mx = mid(cx, px[i]), my = mid(cy, py[i]);
            out.quad(x0, y0, cx, cy, mx, my);
            x0 = mx;
            y0 = my;
            cx = px[i];
            cy = py[i];
        } else {
            cx = px[i];
            cy = py[i];
            control = true;
        }
    }
    // Closes the contour, using a control point still pending. Four off-curve points with 4 pieces
    // give 1 + 4 * 4 = 17 points, the last piece coming from this call.
    on_point(sx, sy);
}

} // namespace

// ---- Loading ------------------------------------------------------------------------

uint8_t *qqttftbl(const TtfTable *table, FILE *file, long file_size, int *status)
{
    // A table beyond the end of the file cannot be read completely; no
    // buffer is made for it.
    if (file_size < 0 || table->offset > static_cast<unsigned long>(file_size) ||
        table->length > static_cast<unsigned long>(file_size) - table->offset) {
        *status = TTF_READ;
        return nullptr;
    }
    // One byte stands in for an empty table, so null always means failure. The caller owns the
    // buffer and frees it.
    auto *buffer = static_cast<uint8_t *>(std::malloc(table->length > 0 ? table->length : 1));
    if (buffer == nullptr) {
        *status = TTF_MEMORY;
        return nullptr;
    }
    if (std::fseek(file, static_cast<long>(table->offset), SEEK_SET) != 0 ||
        std::fread(buffer, 1, table->length, file) != table->length) {
        std::free(buffer);
        *status = TTF_READ;
        return nullptr;
    }
    *status = TTF_OK;
    return buffer;
}

// Also takes a partly loaded font: the record comes from calloc, so arrays not yet made are null,
// which free ignores.
void ttf_free(TrueTypeFont *font)
{
    if (font == nullptr) return;
    std::free(font->loca_short);
    std::free(font->loca_long);
    std::free(font->seg_end);
    std::free(font->seg_start);
    std::free(font->seg_delta);
    std::free(font->seg_range);
    std::free(font->glyf);
    std::free(font->hmetrics);
    std::free(font);
}

int vx_ttf_load_stream(FILE *f, int swap, TrueTypeFont **out)
{
    // Freed before anything can fail, so *out is null on every error path. An uninitialised
    // pointer must not be passed in.
    ttf_free(*out);
    *out = nullptr;
    // Zeroed memory is relied on: absent metrics, the unused loca form and arrays not yet
    // allocated must read as 0 or null.
    auto *font = static_cast<TrueTypeFont *>(std::calloc(1, sizeof(TrueTypeFont)));
    if (font == nullptr) return TTF_MEMORY;
    font->swap = static_cast<uint8_t>(swap);
    const int status = load(f, font);
    if (status != TTF_OK) {
        ttf_free(font);
        return status;
    }
    *out = font;
    return TTF_OK;
}

int vx_ttf_load_file(const char *path, int swap, TrueTypeFont **out)
{
    ttf_free(*out);
    *out = nullptr;
    FILE *f = vx_fopen(path, "rb");
    if (f == nullptr) return TTF_OPEN;
    const int status = vx_ttf_load_stream(f, swap, out);
    // The stream is closed whatever the status; vx_ttf_load_stream itself leaves it open for its
    // caller.
    std::fclose(f);
    return status;
}

// ---- Glyphs ---------------------------------------------------------------------

uint16_t qqttfb2(TrueTypeFont *font)
{
    // Two statements fix the order of the reads; within one expression the compiler could fetch
    // the low byte first.
    const int hi = byte(font);
    const int lo = byte(font);
    return font->read_failed ? 0 : static_cast<uint16_t>((hi << 8) | lo);
}

double qqttfd14(uint16_t v)
{
    // The top two bits are a signed integer part, the other 14 an unsigned fraction. 0x6000 gives
    // 1 + 0.5 = 1.5, and 0xE000 gives -1 + 0.5 = -0.5.
    const int top = static_cast<int16_t>(v) >> 14;
    return top + (v & 0x3FFF) / 16384.0;
}

int ttf_glyph_id(const TrueTypeFont *font, int code)
{
    int gid = 0;
    // The search does not stop at a match, so with overlapping segments the last one decides. The
    // id returned may exceed the glyph count; the decoder checks it.
    for (int i = 0; i < font->seg_count; ++i) {
        const int start = font->seg_start[i], end = font->seg_end[i];
        if (code < start || code > end) continue;
        const int delta = font->seg_delta[i];
        const int range = font->seg_range[i];
        if (range == 0) {
            // Deltas are added modulo 65536, which lets an unsigned word act as a negative one:
            // code 65 with delta 65507 gives 65572 & 0xFFFF = 36.
            gid = (code + delta) & 0xFFFF;
            continue;
        }
        // The range offset counts bytes from its own entry.
        const long at = static_cast<long>(i) + range / 2 + (code - start);
        // With 2 segments, entry 1 holding range 2 and start 65, code 67 reads word 1 + 1 + 2 = 4,
        // the third glyph id. A word beyond the array counts as glyph 0, and an id of 0 takes no
        // delta.
        int id = at < static_cast<long>(font->range_words) ? font->seg_range[at] : 0;
        if (id != 0) id = (id + delta) & 0xFFFF;
        gid = id;
    }
    return gid;
}

int ttf_advance(const TrueTypeFont *font, int gid)
{
    if (font->hmetric_count == 0 || gid < 0) return 0;
    // Glyphs past the last pair share its advance: with 3 pairs, glyph 10 uses pair 2. Each pair
    // fills two words, hence 2 * i.
    const int i = gid < font->hmetric_count ? gid : font->hmetric_count - 1;
    return font->hmetrics[2 * i];
}

// Appends behind the points already in o. n and contours are raised only at the very end, so after
// a failure they still describe the outline as it was before the call.
int qqttfgly(TrueTypeFont *font, int gid, TtfOutline *o)
{
    if (gid < 0 || gid >= font->glyph_count) return TTF_GLYPH_INDEX;
    uint32_t start, end;
    if (!glyph_range(font, gid, &start, &end)) return TTF_READ;
    if (start == end) return TTF_OK;  // an empty glyph
    font->read_pos = font->glyf + start;
    font->read_failed = 0;
    const int contours = static_cast<int16_t>(qqttfb2(font));
    if (font->read_failed) return TTF_READ;
    if (contours <= 0) return TTF_NO_CONTOURS;
    // Passes over the glyph's bounding box, four 16-bit values.
    skip(font, 8);
    if (!reserve(o, 0, contours)) return TTF_MEMORY;
    int last = -1;
    for (int i = 0; i < contours; ++i) {
        const int e = qqttfb2(font);
        if (font->read_failed || e <= last) return TTF_READ;  // end points must rise
        // End points are stored relative to the whole outline: with 10 points present, a glyph's
        // end point 3 becomes 13. This lets components of a composite follow one another.
        o->ends[o->contours + i] = o->n + e;
        last = e;
    }
    const int points = last + 1;
    skip(font, qqttfb2(font));  // instructions
    if (!reserve(o, points, 0)) return TTF_MEMORY;
    // Taken after reserve, which may move the array. The raw flags use the on-curve array as
    // storage until the y pass reduces them.
    uint8_t *flags = o->on + o->n;
    for (int i = 0; i < points;) {
        const int flag = byte(font);
        flags[i++] = static_cast<uint8_t>(flag);
        if (flag & 8) {
            // A repeat count never runs past the glyph's points.
            for (int r = byte(font); r > 0 && i < points; --r) flags[i++] = static_cast<uint8_t>(flag);
        }
        if (font->read_failed) return TTF_READ;
    }
    // Sums of up to 65536 deltas: wider than a glyph's coordinates can be.
    int64_t v = 0;
    // All x deltas precede the y deltas in the data, so two passes are needed. Flag 2 marks a
    // one-byte delta with its sign in flag 16; without flag 2, flag 16 means no change and no
    // bytes, and otherwise a signed word follows.
    for (int i = 0; i < points; ++i) {
        const int flag = flags[i];
        if (flag & 2)
            v += (flag & 16) ? byte(font) : -byte(font);
        else if (!(flag & 16))
            v += static_cast<int16_t>(qqttfb2(font));
        o->x[o->n + i] = static_cast<float>(v);
    }
    v = 0;
    for (int i = 0; i < points; ++i) {
        const int flag = flags[i];
        if (flag & 4)
            v += (flag & 32) ? byte(font) : -byte(font);
        else if (!(flag & 32))
            v += static_cast<int16_t>(qqttfb2(font));
        o->y[o->n + i] = static_cast<float>(v);
        // Only bit 0, the on-curve mark, is kept. This has to wait until y is decoded, since bits
        // 4 and 32 steer that pass.
        flags[i] = static_cast<uint8_t>(flag & 1);
    }
    // One test covers both passes: after a failed read the remaining ones yield 0 and the loops
    // still end, as points is fixed.
    if (font->read_failed) return TTF_READ;
    o->n += points;
    o->contours += contours;
    return TTF_OK;
}

// Decodes simple glyphs through qqttfgly and assembles composites here. On an error o may keep
// components appended earlier, and the caller still frees it.
int ttf_glyph_outline(TrueTypeFont *font, int gid, TtfOutline *o)
{
    if (gid < 0 || gid >= font->glyph_count) return TTF_GLYPH_INDEX;
    uint32_t start, end;
    if (!glyph_range(font, gid, &start, &end)) return TTF_READ;
    if (end - start < 2) return TTF_OK;  // an empty glyph
    const int contours = sbe16(font->glyf + start);
    if (contours > 0) return qqttfgly(font, gid, o);
    if (contours != -1) return TTF_OK;
    if (end - start < 10) return TTF_READ;
    // A composite glyph: its component records end with the glyph.
    const uint8_t *limit = font->glyf + end;
    // Component records are read through a local pointer, because qqttfgly moves font->read_pos to
    // each component. Every round advances pos by at least 6 bytes, so the loop ends at limit at
    // the latest.
    const uint8_t *pos = font->glyf + start + 10;
    for (;;) {
        if (limit - pos < 4) return TTF_READ;
        const int flags = be16(pos), component = be16(pos + 2);
        pos += 4;
        const int first = o->n;
        // Components must be simple: one that is itself composite has a negative contour count and
        // comes back as TTF_NO_CONTOURS, which also rules out recursion.
        const int status = qqttfgly(font, component, o);
        if (status != TTF_OK) return status;
        double dx, dy;
        // Flag 1 selects 16-bit offsets, otherwise they are signed bytes.
        if (flags & 1) {
            if (limit - pos < 4) return TTF_READ;
            dx = sbe16(pos);
            dy = sbe16(pos + 2);
            pos += 4;
        } else {
            if (limit - pos < 2) return TTF_READ;
            dx = static_cast<int8_t>(pos[0]);
            dy = static_cast<int8_t>(pos[1]);
            pos += 2;
        }
        double a = 1, b = 0, c = 0, d = 1;
        bool transform = true;
        // Flags 8, 64 and 128 stand for one common scale, separate x and y scales, or a full 2 x 2
        // matrix; the first one set in this order is used.
        if (flags & 8) {
            if (limit - pos < 2) return TTF_READ;
            a = d = qqttfd14(be16(pos));
            pos += 2;
        } else if (flags & 64) {
            if (limit - pos < 4) return TTF_READ;
            a = qqttfd14(be16(pos));
            d = qqttfd14(be16(pos + 2));
            pos += 4;
        } else if (flags & 128) {
            if (limit - pos < 8) return TTF_READ;
            a = qqttfd14(be16(pos));
            b = qqttfd14(be16(pos + 2));
            c = qqttfd14(be16(pos + 4));
            d = qqttfd14(be16(pos + 6));
            pos += 8;
        } else {
            transform = false;
        }
        // Starts at first, so earlier components keep their places. With a = d = 0.5 and an offset
        // of (10, 0), point (100, 40) moves to (60, 20).
        for (int i = first; i < o->n; ++i) {
            // Both coordinates are saved first, since the new y still needs the old x.
            const double px = o->x[i], py = o->y[i];
            o->x[i] = static_cast<float>(transform ? a * px + c * py + dx : px + dx);
            o->y[i] = static_cast<float>(transform ? b * px + d * py + dy : py + dy);
        }
        if (!(flags & 32)) return TTF_OK;
    }
}

// The reset leaves null pointers and zero counts, so the outline can be reused or freed again.
void ttf_outline_free(TtfOutline *o)
{
    std::free(o->x);
    std::free(o->y);
    std::free(o->on);
    std::free(o->ends);
    *o = TtfOutline{};
}

// Meant for two calls: one with capacity 0 to learn the sizes, one with arrays of that size.
// pieces_height must be the same in both, as it determines the number of points.
int ttf_polygons(TrueTypeFont *font, int gid, double *x, double *y, int capacity, int *npoints, int *counts,
                 int contour_capacity, int *ncontours, int pieces_height, double scale)
{
    *npoints = 0;
    *ncontours = 0;
    TtfOutline o{};
    int status = ttf_glyph_outline(font, gid, &o);
    if (status == TTF_OK) {
        // A pieces_height of 40 gives k = 8 and 7 segments per curve; anything below 30 gives k =
        // 5 and 4 segments.
        const int k = pieces_height / 5 > 5 ? pieces_height / 5 : 5;
        Flattener out{x, y, capacity, 0, scale, k - 1};
        int first = 0;
        for (int c = 0; c < o.contours; ++c) {
            const int before = out.n;
            flatten_contour(o, first, o.ends[c], out);
            // first and ends are indices into the outline, while counts holds flattened points
            // including the closing copy, hence the difference in out.n.
            if (c < contour_capacity) counts[c] = out.n - before;
            first = o.ends[c] + 1;
        }
        // Too little room is an error only when points were asked for. Both counts then stay 0,
        // although x, y and counts may have been partly written.
        if (capacity > 0 && (out.n > capacity || o.contours > contour_capacity)) {
            status = TTF_CAPACITY;
        } else {
            *npoints = out.n;
            *ncontours = o.contours;
        }
    }
    ttf_outline_free(&o);
    return status;
}
