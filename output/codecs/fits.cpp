// Reading FITS files: headers, keyword values and the raw data of an HDU.
#include "output/codecs/fits.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>

#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/release_hooks.h"
#include "kernel/state.h"
#include "platform/paths.h"

namespace {

constexpr int kCard = 80;
constexpr int kBlock = 2880;
constexpr int kCardsPerBlock = kBlock / kCard;
// Axis numbers have at most three digits.
constexpr int32_t kMaxAxes = 999;
// A header longer than this is no header: its length must fit an int32.
constexpr int32_t kMaxCards = INT32_MAX / kCard - kCardsPerBlock;
// Sizes beyond this are held here, far beyond any file.
constexpr int64_t kSizeLimit = INT64_C(1) << 62;

int64_t sat_add(int64_t a, int64_t b) { return a > kSizeLimit - b ? kSizeLimit : a + b; }

int64_t sat_mul(int64_t a, int64_t b)
{
    if (a == 0 || b == 0) return 0;
    return a > kSizeLimit / b ? kSizeLimit : a * b;
}

int32_t clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v); }

bool seek(FILE *f, int64_t at) { return at >= 0 && fseeko(f, static_cast<off_t>(at), SEEK_SET) == 0; }

// The bytes of the file from at to its end (0 when at lies beyond it).
int64_t bytes_after(FILE *f, int64_t at)
{
    if (fseeko(f, 0, SEEK_END) != 0) return 0;
    const int64_t end = ftello(f);
    return end > at ? end - at : 0;
}

bool read_card(FILE *f, char *card) { return std::fread(card, 1, kCard, f) == static_cast<size_t>(kCard); }

// The keyword field (8 characters) holds word, padded with blanks.
bool keyword_is(const char *card, const char *word)
{
    const size_t n = std::strlen(word);
    if (std::memcmp(card, word, n) != 0) return false;
    for (size_t i = n; i < 8; ++i)
        if (card[i] != ' ') return false;
    return true;
}

// A header ends at the keyword END alone, not at keywords that merely
// begin with those letters (ENDTIME).
bool is_end_card(const char *card) { return keyword_is(card, "END"); }

// Index of the value text: just after the first "= " of the card; -1 when
// the card has none.
int value_start(const char *card)
{
    for (int i = 0; i + 1 < kCard; ++i)
        if (card[i] == '=' && card[i + 1] == ' ') return i + 2;
    return -1;
}

bool contains(const char *card, const char *word)
{
    const size_t n = std::strlen(word);
    for (size_t i = 0; i + n <= static_cast<size_t>(kCard); ++i)
        if (std::memcmp(card + i, word, n) == 0) return true;
    return false;
}

// The leading integer of a value text (blanks, a sign, digits), saturated;
// 0 when there is none.
int64_t parse_integer(const char *text, int n)
{
    int i = 0;
    while (i < n && text[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t v = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) v = sat_add(sat_mul(v, 10), text[i] - '0');
    return negative ? -v : v;
}

// The leading real number of a value text, with FITS's D exponent; read
// without the C locale, so that a decimal comma locale changes nothing.
double parse_real(const char *text, int n)
{
    char buf[kCard + 1];
    int i = 0, k = 0;
    while (i < n && text[i] == ' ') ++i;
    if (i < n && text[i] == '+') ++i;
    for (; i < n && text[i] != ' ' && text[i] != '/'; ++i) buf[k++] = (text[i] == 'D' || text[i] == 'd') ? 'E' : text[i];
    double v = 0.0;
    std::from_chars(buf, buf + k, v);
    return v;
}

// What a header tells of its HDU.
struct Header {
    int32_t kind = 0;
    int32_t bitpix = -1;
    int32_t naxis = -1;
    int32_t *axes = nullptr;
    int32_t length = 0;
    int64_t pcount = 0;
    int64_t gcount = 1;
    bool groups_card = false;  // GROUPS = T
    bool ended = false;  // the END card was met
    int cards = 0;
};

void set_naxis(Header &h, int64_t value, int *status)
{
    std::free(h.axes);
    h.axes = nullptr;
    h.naxis = clamp32(value);
    // More axes than three digits can number cannot all be defined: the
    // header then lacks some NAXISn, and no array is needed for that.
    if (h.naxis <= 0 || h.naxis > kMaxAxes) return;
    h.axes = static_cast<int32_t *>(std::malloc(static_cast<size_t>(h.naxis) * sizeof(int32_t)));
    if (h.axes == nullptr) {
        *status = -2;
        return;
    }
    for (int i = 0; i < h.naxis; ++i) h.axes[i] = -1;
}

// NAXIS1 .. NAXIS999: the number in the characters after NAXIS, up to
// the first blank.
void set_axis(Header &h, const char *card, int64_t value)
{
    int number = 0, i = 5;
    for (; i < 8 && card[i] != ' '; ++i) {
        if (card[i] < '0' || card[i] > '9') return;
        number = number * 10 + (card[i] - '0');
    }
    if (i == 5 || number < 1 || number > h.naxis || h.axes == nullptr) return;
    h.axes[number - 1] = clamp32(value);
}

// Read the header at the file position. Returns 0, or -2 when the axis
// array cannot be had. want_kind: take the kind from XTENSION.
int read_header(FILE *f, bool want_kind, Header &h)
{
    char card[kCard];
    int status = 0;
    while (h.cards < kMaxCards && read_card(f, card)) {
        ++h.cards;
        if (is_end_card(card)) {
            const int pad = (kCardsPerBlock - h.cards % kCardsPerBlock) % kCardsPerBlock;
            h.length = (h.cards + pad) * kCard;
            h.ended = true;
            return status;
        }
        if (want_kind && std::memcmp(card, "XTENSION", 8) == 0) {
            h.kind = contains(card, "IMAGE") ? 1 : contains(card, "BINTABLE") ? 3 : contains(card, "TABLE") ? 2 : 0;
            continue;
        }
        const int at = value_start(card);
        if (at < 0) continue;
        const int64_t value = parse_integer(card + at, kCard - at);
        if (keyword_is(card, "BITPIX")) {
            h.bitpix = clamp32(value);
        } else if (std::memcmp(card, "NAXIS", 5) == 0) {
            if (card[5] == ' ')
                set_naxis(h, value, &status);
            else
                set_axis(h, card, value);
        } else if (keyword_is(card, "PCOUNT")) {
            h.pcount = value;
        } else if (keyword_is(card, "GCOUNT")) {
            h.gcount = value;
        } else if (keyword_is(card, "GROUPS")) {
            h.groups_card = qqFitsType(card + at, kCard - at) == FITS_TRUE;
        }
    }
    // No END: the header is what could be read.
    h.length = h.cards * kCard;
    return status;
}

int header_status(const FitsFile *f)
{
    if (f->bitpix == -1) return -3;
    if (f->naxis == -1) return -4;
    for (int i = 0; i < f->naxis; ++i)
        if (f->axes == nullptr || f->axes[i] == -1) return -5;
    return 0;
}

// Bytes of data: |BITPIX| / 8 x GCOUNT x (PCOUNT + the product of the
// axes), the first axis left out for random groups; 0 without axes. -1
// when a missing or negative axis leaves it unknown.
int64_t data_size(int32_t bitpix, int32_t naxis, const int32_t *axes, int64_t pcount, int64_t gcount, bool groups)
{
    if (naxis <= 0) return 0;
    if (axes == nullptr) return -1;
    int64_t product = 1;
    for (int i = groups ? 1 : 0; i < naxis; ++i) {
        if (axes[i] < 0) return -1;
        product = sat_mul(product, axes[i]);
    }
    int64_t bytes = (bitpix < 0 ? -static_cast<int64_t>(bitpix) : bitpix) / 8;
    if (bytes == 0) bytes = 1;
    return sat_mul(bytes, sat_mul(gcount > 0 ? gcount : 0, sat_add(product, pcount > 0 ? pcount : 0)));
}

int64_t data_size(const FitsFile *f)
{
    return data_size(f->bitpix, f->naxis, f->axes, f->pcount, f->gcount, f->groups != 0);
}

// Random groups: GROUPS = T with NAXIS1 = 0 (the first axis is a marker).
bool random_groups(const Header &h) { return h.groups_card && h.naxis >= 1 && h.axes != nullptr && h.axes[0] == 0; }

int64_t padded(int64_t n) { return n >= kSizeLimit - kBlock ? kSizeLimit : (n + kBlock - 1) / kBlock * kBlock; }

// Move a header's findings into the record (the record's axes are freed).
void take_header(FitsFile *f, Header &h)
{
    std::free(f->axes);
    f->hdu_kind = h.kind;
    f->bitpix = h.bitpix;
    f->naxis = h.naxis;
    f->axes = h.axes;
    f->header_length = h.length;
    f->pcount = h.pcount;
    f->gcount = h.gcount;
    f->groups = random_groups(h) ? 1 : 0;
    h.axes = nullptr;
}

// The card of keyword (cut or padded to 8 characters) in the current
// header. Returns 0, -1 not defined, -3 no file.
int find_card(PlotState *s, const char *keyword, char *card)
{
    FitsFile *f = s->image_fits_file;
    if (f == nullptr) return -3;
    char key[8];
    std::memset(key, ' ', sizeof key);
    for (int i = 0; i < 8 && keyword != nullptr && keyword[i] != '\0'; ++i) key[i] = keyword[i];
    if (!seek(f->file, f->hdu_start)) return -1;
    while (read_card(f->file, card)) {
        if (is_end_card(card)) return -1;
        if (std::memcmp(card, key, 8) == 0) return 0;
    }
    return -1;
}

// The messages of the keyword lookups; mismatch is the number that a value
// of another type gives.
void lookup_message(PlotState *s, int status, Warning mismatch)
{
    if (status == -3) qqerror(s, Warning::NoFitsFile, "No open FITS file");
    if (status == -1) qqerror(s, Warning::FitsKeywordUndefined, "Keyword is not defined in FITS file");
    if (status == -2) qqerror(s, mismatch, "Keyword does not match type in FITS file");
    if (status == -4) qqerror(s, Warning::FitsStringTooLong, "String does not fit into buffer");
}

constexpr int kRefused = 1;

// A keyword lookup of a public routine with its messages: qqfits3's status,
// or kRefused when the level guard refuses the call.
int lookup(const char *routine, const char *keyword, int kind, Warning mismatch, int *ivalue, double *xvalue)
{
    PlotState *s = jqqlev(0, 3, routine);
    if (s == nullptr) return kRefused;
    const int status = qqfits3(s, keyword, kind, ivalue, xvalue);
    lookup_message(s, status, mismatch);
    return status;
}

void release_fits(PlotState *s) { qqfits2(s); }

const bool g_release_registered = vx_register_release_hook(release_fits);

} // namespace

int qqFitsType(const char *text, int n)
{
    if (n <= 0) return FITS_NO_VALUE;
    bool in_string = false, dot = false, complex = false;
    int significant = 0, counted = 0;
    for (int i = 0; i < n; ++i) {
        const char c = text[i];
        if (in_string) {
            if (c != '\'') {
                ++counted;
            } else if (i + 1 < n && text[i + 1] == '\'') {
                ++counted;
                ++i;
            } else {
                return counted > 0 ? FITS_STRING : FITS_EMPTY_STRING;
            }
            continue;
        }
        if (c == ' ') continue;
        if (c == '/') break;
        if (significant == 0 && (c == 'T' || c == 'F')) return c == 'T' ? FITS_TRUE : FITS_FALSE;
        ++significant;
        if (c == '\'') in_string = true;
        if (c == '(') complex = true;
        // A real may be written with an exponent and no point (1E+300).
        const bool exponent = (c == 'E' || c == 'e' || c == 'D' || c == 'd') && i > 0 && text[i - 1] >= '0' &&
                              text[i - 1] <= '9';
        if (c == '.' || exponent) dot = true;
    }
    if (in_string) return FITS_BAD_VALUE;
    if (significant == 0) return FITS_NO_VALUE;
    if (complex) return dot ? FITS_COMPLEX_REAL : FITS_COMPLEX_INTEGER;
    return dot ? FITS_REAL : FITS_INTEGER;
}

int qqfits1(PlotState *s, const char *name)
{
    // One file per thread: an earlier one is closed rather than lost.
    qqfits2(s);
    FILE *file = name != nullptr ? vx_fopen(name, "rb") : nullptr;
    if (file == nullptr) return -1;
    auto *f = static_cast<FitsFile *>(std::calloc(1, sizeof(FitsFile)));
    if (f == nullptr) {
        std::fclose(file);
        return -2;
    }
    f->file = file;
    f->hdu = 1;
    f->hdu_start = 0;
    Header h;
    const int status = read_header(file, false, h);
    take_header(f, h);
    f->hdu_kind = 0;
    s->image_fits_file = f;
    return status != 0 ? status : header_status(f);
}

int qqfits2(PlotState *s)
{
    FitsFile *f = s->image_fits_file;
    if (f == nullptr) return -1;
    if (f->file != nullptr) std::fclose(f->file);
    std::free(f->axes);
    std::free(f);
    s->image_fits_file = nullptr;
    return 0;
}

int qqfits3(PlotState *s, const char *keyword, int kind, int *ivalue, double *xvalue)
{
    char card[kCard];
    const int found = find_card(s, keyword, card);
    if (found != 0) return found;
    const int at = value_start(card);
    const int type = at < 0 ? FITS_BAD_VALUE : qqFitsType(card + at, kCard - at);
    const char *text = card + (at < 0 ? kCard : at);
    const int n = at < 0 ? 0 : kCard - at;
    switch (kind) {
    case FITS_AS_INTEGER:
        if (type == FITS_INTEGER)
            *ivalue = clamp32(parse_integer(text, n));
        else if (type == FITS_TRUE || type == FITS_FALSE)
            *ivalue = type == FITS_TRUE ? 1 : 0;
        else
            return -2;
        return 0;
    case FITS_AS_REAL:
        if (type != FITS_INTEGER && type != FITS_REAL) return -2;
        *xvalue = parse_real(text, n);
        return 0;
    default:
        *ivalue = type;
        return 0;
    }
}

int qqfits4(PlotState *s, uint8_t *buffer, int size)
{
    FitsFile *f = s->image_fits_file;
    if (f == nullptr) return -3;
    const int64_t n = data_size(f);
    if (n < 0) return -2;
    if (n > INT32_MAX) return -1;
    // The size asked for sizes the caller's buffer: data that the file
    // cannot hold is refused here, not after a buffer of it was had.
    if (n > bytes_after(f->file, sat_add(f->hdu_start, f->header_length))) return -2;
    if (size == 0 || buffer == nullptr) return static_cast<int>(n);
    if (size < n) return -1;
    if (!seek(f->file, f->hdu_start + f->header_length)) return -2;
    if (std::fread(buffer, 1, static_cast<size_t>(n), f->file) != static_cast<size_t>(n)) return -2;
    return static_cast<int>(n);
}

int qqfits5(PlotState *s, const char *keyword, char *buffer, int size)
{
    if (buffer == nullptr || size < 1) return -2;
    buffer[0] = '\0';
    char card[kCard];
    const int found = find_card(s, keyword, card);
    if (found != 0) return found;
    const int at = value_start(card);
    const int type = at < 0 ? FITS_BAD_VALUE : qqFitsType(card + at, kCard - at);
    if (type == FITS_EMPTY_STRING) return 0;
    if (type != FITS_STRING) return -2;
    int i = at;
    while (card[i] != '\'') ++i;  // the string's opening quote: there is one
    int k = 0;
    for (++i; i < kCard; ++i) {
        const bool doubled = card[i] == '\'' && i + 1 < kCard && card[i + 1] == '\'';
        if (card[i] == '\'' && !doubled) break;
        const int take = doubled ? 2 : 1;
        for (int j = 0; j < take; ++j) {
            if (k >= size - 1) {
                buffer[k] = '\0';
                return -4;
            }
            buffer[k++] = card[i];
        }
        if (doubled) ++i;
    }
    buffer[k] = '\0';
    return 0;
}

int qqfits6(PlotState *s, int n)
{
    FitsFile *f = s->image_fits_file;
    if (f == nullptr) return -6;
    int64_t start = 0;
    Header h;
    for (int i = 1;; ++i) {
        h = Header{};
        if (!seek(f->file, start)) return -1;
        const int status = read_header(f->file, true, h);
        if (status != 0) {
            std::free(h.axes);
            return status;
        }
        // Past the last HDU: the current one stays as it was.
        if (h.cards == 0) return -1;
        if (i == n) break;
        const int64_t size = data_size(h.bitpix, h.naxis, h.axes, h.pcount, h.gcount, random_groups(h));
        std::free(h.axes);
        h.axes = nullptr;
        // A header without END or with unknown axes hides where the next
        // HDU begins.
        if (size < 0 || !h.ended) return -1;
        start = sat_add(sat_add(start, h.length), padded(size));
        if (start >= kSizeLimit) return -1;
    }
    take_header(f, h);
    f->hdu = n;
    f->hdu_start = start;
    const int status = header_status(f);
    return status != 0 ? status : f->hdu_kind;
}

extern "C" {

VXL_API int fitsopn(const char *file)
{
    PlotState *s = jqqlev(0, 3, "fitsopn");
    if (s == nullptr) return -2;
    const int status = qqfits1(s, file);
    switch (status) {
    case -1: qqerror(s, Warning::FitsOpenError, "Open error in FITS file"); break;
    case -2: warnin(s, Warning::NoMemory); break;
    case -3: qqerror(s, Warning::NoBitpix, "Keyword BITPIX is not defined"); break;
    case -4: qqerror(s, Warning::NoNaxis, "Keyword NAXIS is not defined"); break;
    case -5: qqerror(s, Warning::NoNaxisN, "Some NAXISn are not defined"); break;
    default: break;
    }
    return status;
}

VXL_API void fitscls(void)
{
    PlotState *s = jqqlev(0, 3, "fitscls");
    if (s == nullptr) return;
    if (qqfits2(s) != 0) qqerror(s, Warning::NoFitsFile, "No open FITS file");
}

VXL_API int fitsval(const char *keyword)
{
    int value = 0;
    double unused = 0;
    const int status = lookup("fitsval", keyword, FITS_AS_INTEGER, Warning::FitsTypeMismatch, &value, &unused);
    return status == 0 ? value : status == kRefused ? -2 : -1;
}

VXL_API double fitsflt(const char *keyword)
{
    int unused = 0;
    double value = 0;
    const int status = lookup("fitsflt", keyword, FITS_AS_REAL, Warning::FitsRealTypeMismatch, &unused, &value);
    return status == 0 ? value : status == kRefused ? -2 : -1;
}

VXL_API int fitstyp(const char *keyword)
{
    int type = 0;
    double unused = 0;
    const int status = lookup("fitstyp", keyword, FITS_AS_TYPE, Warning::FitsTypeMismatch, &type, &unused);
    return status == 0 ? type : status == kRefused ? -2 : -1;
}

VXL_API void fitsstr(const char *keyword, char *buffer, int size)
{
    PlotState *s = jqqlev(0, 3, "fitsstr");
    if (s == nullptr || jqqval(s, size, 1, 0) != 0 || buffer == nullptr) return;
    lookup_message(s, qqfits5(s, keyword, buffer, size), Warning::FitsTypeMismatch);
}

VXL_API int fitsimg(unsigned char *buffer, int size)
{
    PlotState *s = jqqlev(0, 3, "fitsimg");
    if (s == nullptr || jqqval(s, size, 0, -1) != 0) return -2;
    const int result = qqfits4(s, buffer, size);
    if (result == -1) qqerror(s, Warning::FitsArrayTooSmall, "Not enough space in array for FITS image");
    if (result == -2) qqerror(s, Warning::FitsSyntaxError, "Syntax error in FITS file");
    if (result == -3) qqerror(s, Warning::NoFitsFile, "No open FITS file");
    return result;
}

VXL_API int fitshdu(int n)
{
    PlotState *s = jqqlev(0, 3, "fitshdu");
    if (s == nullptr) return -2;
    if (jqqval(s, n, 1, 0) != 0) return -1;
    const int status = qqfits6(s, n);
    switch (status) {
    case -1: qqerror(s, Warning::NoFitsHdu, "No HDU in FITS file"); break;
    case -2: qqerror(s, Warning::FitsNoMemory, "Not enough memory"); break;
    case -3: qqerror(s, Warning::NoBitpix, "Keyword BITPIX is not defined"); break;
    case -4: qqerror(s, Warning::NoNaxis, "Keyword NAXIS is not defined"); break;
    case -5: qqerror(s, Warning::NoNaxisN, "Some NAXISn are not defined"); break;
    case -6: qqerror(s, Warning::NoFitsFile, "No open FITS file"); break;
    default: break;
    }
    return status;
}

} // extern "C"
