// The VXMETA and CGM readers of the metafile replay (output/images/metafile_read.h).
#include "output/images/metafile_read.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// ---- VXMETA -------------------------------------------------------------

constexpr int kField = 10;
constexpr int kLine = 81;

// A number of the header line: the characters [from, from + kField) read
// as a decimal number after leading blanks; NaN when they hold none. The
// point is the decimal point in every locale.
double header_number(const char *line, int from)
{
    char text[kField + 1] = {};
    const int n = static_cast<int>(std::strlen(line));
    for (int i = 0; i < kField && from + i < n; ++i) text[i] = line[from + i];
    const char *at = text, *end = text + std::strlen(text);
    while (at < end && (*at == ' ' || *at == '\t')) ++at;
    if (at < end && *at == '+') ++at;
    double v = 0;
    if (std::from_chars(at, end, v).ec != std::errc()) return NAN;
    return v;
}

int digit(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

// The integer part of a field from its first two characters: blanks (and
// anything but a digit) count as no digit.
int field_integer(const char *f)
{
    const int a = digit(f[0]), b = digit(f[1]);
    if (a < 0) return b < 0 ? 0 : b;
    return b < 0 ? a : 10 * a + b;
}

// The seven digits of the fraction (characters 4 to 10).
double field_fraction(const char *f)
{
    double v = 0, scale = 0.1;
    for (int i = 3; i < kField; ++i, scale /= 10) {
        const int d = digit(f[i]);
        if (d > 0) v += d * scale;
    }
    return v;
}

struct VxmetaReplay {
    ReplaySink &sink;
    double left, base, factor;
    double pair[2] = {0, 0};
    int have = 0;   // coordinates of the pending pair
    int op = 0;     // the current operation
    int escapes = 0;

    // The pending pair, when complete, with the current operation.
    void draw_pending()
    {
        if (have == 2 && (op == 2 || op == 3)) sink.point(left + factor * pair[0], base - factor * pair[1], op);
        if (have == 2) have = 0;
    }

    // One field; true at the end field.
    bool field(const char *f)
    {
        const int i = field_integer(f);
        if (i == 0 || i == 1) {
            draw_pending();
            pair[have++] = i + field_fraction(f);
            return false;
        }
        if (i == 2 || i == 3) {
            op = i;
            return false;
        }
        if (i == 9) {
            draw_pending();
            return true;
        }
        if (i == 99) {
            escapes += 89;
            return false;
        }
        if (i >= 10) {
            draw_pending();
            int index = escapes + i - 9;
            if (index == 256) index = 0;
            sink.index_colour(index & 255);
            escapes = 0;
        }
        return false;
    }
};

// ---- CGM ------------------------------------------------------------------

struct Element {
    int cls = 0, id = 0, words = 0;
};

// The next element header; false at the end of the file.
bool element_header(CgmWords *w, Element *e)
{
    int head = 0;
    if (!gbyte2(w, &head)) return false;
    e->cls = (head >> 12) & 15;
    e->id = (head >> 5) & 127;
    int length = head & 31;
    if (length == 31) {
        // The next word whole: a partition flag would only make it longer.
        if (!gbyte2(w, &length)) return false;
    }
    e->words = (length + 1) / 2;
    return true;
}

// Read the element's parameter words: the first n into v (zeros for words
// the element does not have), the rest dropped. false at the end of file.
bool parameters(CgmWords *w, const Element &e, int *v, int n)
{
    for (int i = 0; i < n; ++i) v[i] = 0;
    for (int i = 0; i < e.words; ++i) {
        int word = 0;
        if (!gbyte2(w, &word)) return false;
        if (i < n) v[i] = word;
    }
    return true;
}

int16_t signed_word(int word) { return static_cast<int16_t>(static_cast<uint16_t>(word)); }

// A coordinate as the replay reads it: indexed-colour files (m = 1) were
// written with the origin in the middle of the 16-bit range.
double cgm_coordinate(int word, int mode)
{
    const double v = signed_word(word);
    return mode == 1 ? (v + 32767.0) * 0.5 : v * 0.5;
}

struct CgmPass {
    CgmWords words;
    int mode = 1;
    double max_x = 0, max_y = 0; // the extent X, Y of pass 1
};

constexpr int kPolyline = (4 << 8) | 1, kLineColour = (5 << 8) | 4, kColourMode = (2 << 8) | 2,
              kEndMetafile = (0 << 8) | 2;

// One pass. Without a sink it measures the extent; with one it draws.
int cgm_pass(CgmPass &p, ReplaySink *sink, double left, double base, double scale)
{
    Element e;
    while (element_header(&p.words, &e)) {
        const int kind = (e.cls << 8) | e.id;
        if (kind == kEndMetafile) return REPLAY_DONE;
        if (kind == kPolyline) {
            const int points = e.words / 2;
            for (int i = 0; i < points; ++i) {
                int x = 0, y = 0;
                if (!gbyte2(&p.words, &x) || !gbyte2(&p.words, &y)) return REPLAY_INCOMPLETE;
                const double u = cgm_coordinate(x, p.mode), v = cgm_coordinate(y, p.mode);
                if (sink == nullptr) {
                    p.max_x = std::max(p.max_x, std::floor(u + 0.5) + 1);
                    p.max_y = std::max(p.max_y, std::floor(v + 0.5) + 1);
                } else {
                    sink->point(left + u * scale, base - v * scale, i == 0 ? 3 : 2);
                }
            }
            for (int i = 2 * points; i < e.words; ++i) {
                int drop = 0;
                if (!gbyte2(&p.words, &drop)) return REPLAY_INCOMPLETE;
            }
            continue;
        }
        int v[2];
        if (!parameters(&p.words, e, v, 2)) return REPLAY_INCOMPLETE;
        if (kind == kColourMode && v[0] == 1) p.mode = 2;
        if (kind != kLineColour || sink == nullptr) continue;
        if (p.mode == 1) {
            sink->index_colour((v[0] >> 8) & 255);
        } else {
            sink->rgb_colour((v[0] >> 8) & 255, v[0] & 255, (v[1] >> 8) & 255);
        }
    }
    return REPLAY_INCOMPLETE;
}

} // namespace

int vx_replay_vxmeta(FILE *file, const ReplayBox &box, ReplaySink &sink)
{
    char line[kLine + 2];
    if (std::fgets(line, sizeof line, file) == nullptr) return REPLAY_BAD_FORMAT;
    const double w = 100 * header_number(line, 0), h = 100 * header_number(line, kField);
    // A page of no size has nothing to scale by.
    if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h))) return REPLAY_BAD_FORMAT;
    const double s = std::min(box.height / h, box.width / w);
    VxmetaReplay r{sink, box.x, box.y + h * s, std::max(w, h) * s};
    while (std::fgets(line, sizeof line, file) != nullptr) {
        const int n = static_cast<int>(std::strcspn(line, "\r\n"));
        for (int at = 0; at + kField <= n; at += kField) {
            if (r.field(line + at)) return REPLAY_DONE;
        }
    }
    return REPLAY_INCOMPLETE;
}

bool gbyte2(CgmWords *w, int *word)
{
    if (w->refill != 0 || w->pos >= w->count) {
        unsigned char bytes[80];
        const std::size_t n = std::fread(bytes, 1, sizeof bytes, w->file);
        w->count = static_cast<int>(n / 2);
        for (int i = 0; i < w->count; ++i) w->block[i] = static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
        w->refill = 0;
        w->pos = 0;
        if (w->count == 0) return false;
    }
    *word = w->block[w->pos++];
    return true;
}

int vx_replay_cgm(FILE *file, const ReplayBox &box, ReplaySink &sink)
{
    CgmPass measure;
    measure.words.file = file;
    if (const int st = cgm_pass(measure, nullptr, 0, 0, 0); st != REPLAY_DONE) return st;
    if (measure.max_x <= 0 || measure.max_y <= 0) return REPLAY_BAD_FORMAT;
    std::rewind(file);
    const double s = std::min(box.height / measure.max_y, box.width / measure.max_x);
    CgmPass draw;
    draw.words.file = file;
    return cgm_pass(draw, &sink, box.x, box.y + measure.max_y * s, s);
}
