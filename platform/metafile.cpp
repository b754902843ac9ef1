/*
 * Records drawing calls as a WMF or EMF metafile, held in memory until it is closed. A drawing
 * call builds its parameters in a Record, whose emit adds size and type in the chosen format and
 * appends the whole to the body, counting records and noting the largest. Pens, brushes and fonts
 * live in a table of 64 slots, and the current selection is mirrored so that it can be rebuilt
 * when a clip is dropped. The header needs the final totals, so vx_mf_close appends the end
 * record, writes header and body, and frees the metafile; vx_mf_discard frees it unwritten.
 */
#include "platform/metafile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/byte_sink.h"
#include "platform/font_backend.h"

namespace {

constexpr int kMaxObjects = 64;
constexpr int kFaceBytes = 32;
constexpr uint32_t kWmfHeaderWords = 9;
constexpr uint32_t kEmfHeaderBytes = 108;

// Free has to stay the first value: vx_mf_create zeroes the struct, and zero must read as an empty
// slot.
enum class ObjectKind : uint8_t { Free, Pen, Brush, Font };

struct Selection {
    int pen, brush, font;
    uint32_t text_colour;
    int bk_mode;
};

} // namespace

struct VxMetafile {
    VxMetafileKind kind;
    std::FILE *file;
    int width, height;
    int ref_width, ref_height;
    ByteSink body;
    std::size_t records;
    uint32_t max_record;       // WMF: largest record in 16-bit words
    ObjectKind objects[kMaxObjects];
    int objects_used;          // highest slot in use + 1, ever
    // Mirrors what a player of the records so far would have selected, so a change here goes
    // together with a record.
    Selection current;
    Selection saved;           // the context saved while clipping is on
    bool clipped;
    bool doomed[kMaxObjects];  // deleted while the saved context holds it
    char font_face[kFaceBytes];  // the request of the font vx_mf_use_font made
    int font_height, font_escapement;
    bool font_bold, font_italic;
};

namespace {

bool wmf(const VxMetafile *mf) { return mf->kind == VxMetafileKind::Wmf; }

// A WMF coordinate held within 16 bits.
uint32_t c16(int v) { return static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -32768, 32767))); }

// One record under construction: its parameters after the type and size.
class Record {
public:
    explicit Record(uint32_t type) : type_(type), sink_(vx_memory_sink(64, 256)) {}
    ~Record() { vx_sink_free(&sink_); }
    // The destructor frees the sink, so a copy would free the same block twice.
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;

    // The writers return the record itself, so that one expression can build a temporary, emit it
    // and free it.
    Record &u16(uint32_t v)
    {
        vx_put_le16(&sink_, v);
        return *this;
    }
    Record &u32(uint32_t v)
    {
        vx_put_le32(&sink_, v);
        return *this;
    }
    Record &i32(int v) { return u32(static_cast<uint32_t>(v)); }
    Record &bytes(const void *p, std::size_t n)
    {
        sink_.put(p, n);
        return *this;
    }
    // Zero bytes up to a multiple of m.
    Record &pad(std::size_t m)
    {
        while (sink_.length % m != 0) bytes("", 1);
        return *this;
    }

    // Append the record to the metafile's body.
    void emit(VxMetafile *mf)
    {
        // A parameter that could not be stored marks the body as failed too, so vx_mf_close
        // reports it instead of writing a damaged file.
        ByteSink &b = mf->body;
        if (!sink_.ok()) b.fail(sink_.error);
        if (wmf(mf)) {
            pad(2);
            // The size counts itself (two words) and the type (one word): a record with a single
            // 16-bit parameter is 3 + 2 / 2 = 4 words.
            const uint32_t words = static_cast<uint32_t>(3 + sink_.length / 2);
            vx_put_le32(&b, words);
            vx_put_le16(&b, type_);
            mf->max_record = std::max(mf->max_record, words);
        } else {
            pad(4);
            vx_put_le32(&b, type_);
            // The size covers the type and itself, 8 bytes: a point of two 32-bit values makes a
            // record of 16.
            vx_put_le32(&b, static_cast<uint32_t>(8 + sink_.length));
        }
        if (sink_.length > 0) b.put(sink_.block, sink_.length);
        mf->records += 1;
    }

private:
    uint32_t type_;
    ByteSink sink_;
};

// For small values only: WMF keeps 16 bits of v, EMF all 32.
void one_value(VxMetafile *mf, uint32_t wmf_function, uint32_t emf_type, uint32_t v)
{
    if (wmf(mf)) {
        Record(wmf_function).u16(v).emit(mf);
    } else {
        Record(emf_type).u32(v).emit(mf);
    }
}

// A point record: WMF stores y before x.
void point_record(VxMetafile *mf, uint32_t wmf_function, uint32_t emf_type, int x, int y)
{
    if (wmf(mf)) {
        Record(wmf_function).u16(c16(y)).u16(c16(x)).emit(mf);
    } else {
        Record(emf_type).i32(x).i32(y).emit(mf);
    }
}

// A rectangle record: WMF stores bottom, right, top, left.
void rect_record(VxMetafile *mf, uint32_t wmf_function, uint32_t emf_type, int l, int t, int r, int b)
{
    if (wmf(mf)) {
        Record(wmf_function).u16(c16(b)).u16(c16(r)).u16(c16(t)).u16(c16(l)).emit(mf);
    } else {
        Record(emf_type).i32(l).i32(t).i32(r).i32(b).emit(mf);
    }
}

// The object index of the format: WMF counts from 0, EMF from 1.
uint32_t index_of(const VxMetafile *mf, int handle) { return static_cast<uint32_t>(wmf(mf) ? handle - 1 : handle); }

// Takes the lowest free slot and returns its number plus one, or 0 when all are taken. The order
// matters for WMF: its create records carry no index, and a player gives each new object the
// lowest free one, so both sides must count alike.
int new_object(VxMetafile *mf, ObjectKind kind)
{
    for (int i = 0; i < kMaxObjects; ++i) {
        if (mf->objects[i] != ObjectKind::Free) continue;
        mf->objects[i] = kind;
        mf->objects_used = std::max(mf->objects_used, i + 1);
        return i + 1;
    }
    return 0;
}

// A handle out of range, 0 included, reads as Free, which lets callers test range and use in one
// step.
ObjectKind kind_of(const VxMetafile *mf, int handle)
{
    return handle >= 1 && handle <= kMaxObjects ? mf->objects[handle - 1] : ObjectKind::Free;
}

// Null for Free, so a caller must rule that kind out before following the pointer.
int *selected_slot(VxMetafile *mf, ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Pen: return &mf->current.pen;
    case ObjectKind::Brush: return &mf->current.brush;
    case ObjectKind::Font: return &mf->current.font;
    default: return nullptr;
    }
}

void select_record(VxMetafile *mf, int handle)
{
    one_value(mf, WMF_SELECTOBJECT, EMF_SELECTOBJECT, index_of(mf, handle));
}

// Cuts the name to 31 bytes and fills the rest with zeros, so the last byte is a terminator and
// two faces can be compared over the full length. A null name gives an empty face.
void face_bytes(const char *face, char out[kFaceBytes])
{
    std::memset(out, 0, kFaceBytes);
    if (face != nullptr) std::strncpy(out, face, kFaceBytes - 1);
}

} // namespace

VxMetafile *vx_mf_create(VxMetafileKind kind, std::FILE *file, int width, int height, int ref_width, int ref_height)
{
    // Zeroed memory is the right start for most fields: slots are free, nothing is selected, the
    // text is black and no clip is on. The background mode is set below because a device context
    // starts opaque.
    auto *mf = static_cast<VxMetafile *>(std::calloc(1, sizeof(VxMetafile)));
    if (mf == nullptr) return nullptr;
    mf->kind = kind;
    mf->file = file;
    mf->width = width;
    mf->height = height;
    mf->ref_width = std::max(1, ref_width);
    mf->ref_height = std::max(1, ref_height);
    mf->body = vx_memory_sink(4096, 65536);
    mf->current.bk_mode = 2;  // opaque
    return mf;
}

VxMetafileKind vx_mf_kind(const VxMetafile *mf) { return mf->kind; }

// Returns the handle, or 0 with no record written when the table is full. The other create calls
// do the same.
int vx_mf_create_pen(VxMetafile *mf, int style, int width, uint32_t colour)
{
    const int h = new_object(mf, ObjectKind::Pen);
    if (h == 0) return 0;
    if (wmf(mf)) {
        // A WMF pen's width is a point whose second half goes unused, hence the zero word after
        // it.
        Record(WMF_CREATEPENINDIRECT).u16(static_cast<uint32_t>(style)).u16(c16(width)).u16(0).u32(colour).emit(mf);
    } else {
        Record(EMF_CREATEPEN).u32(index_of(mf, h)).u32(static_cast<uint32_t>(style)).i32(width).i32(0).u32(colour)
            .emit(mf);
    }
    return h;
}

int vx_mf_create_brush(VxMetafile *mf, uint32_t colour)
{
    const int h = new_object(mf, ObjectKind::Brush);
    if (h == 0) return 0;
    // A solid brush: style 0, no hatch.
    if (wmf(mf)) {
        Record(WMF_CREATEBRUSHINDIRECT).u16(0).u32(colour).u16(0).emit(mf);
    } else {
        Record(EMF_CREATEBRUSHINDIRECT).u32(index_of(mf, h)).u32(0).u32(colour).u32(0).emit(mf);
    }
    return h;
}

int vx_mf_create_font(VxMetafile *mf, const VxFontRequest &rq)
{
    const int h = new_object(mf, ObjectKind::Font);
    if (h == 0) return 0;
    char face[kFaceBytes];
    face_bytes(rq.face, face);
    // 700 is the usual bold weight; 0 leaves the weight to the player.
    const uint32_t weight = rq.bold ? 700 : 0;
    // Italic, underline, strike-out, character set, output and clipping
    // precision, antialiased quality, pitch and family.
    const uint8_t flags[8] = {static_cast<uint8_t>(rq.italic ? 1 : 0), 0, 0, 0, 0, 0, 4, 0};
    if (wmf(mf)) {
        Record r(WMF_CREATEFONTINDIRECT);
        // Width 0 lets the player choose it from the height. The escapement is given twice, for
        // the line of text and for the characters' own orientation, so the letters turn with their
        // line.
        r.u16(c16(rq.height)).u16(0).u16(c16(rq.escapement)).u16(c16(rq.escapement)).u16(weight);
        r.bytes(flags, 8).bytes(face, kFaceBytes).emit(mf);
    } else {
        Record r(EMF_EXTCREATEFONTINDIRECTW);
        r.u32(index_of(mf, h)).i32(rq.height).i32(0).i32(rq.escapement).i32(rq.escapement).u32(weight);
        r.bytes(flags, 8);
        // Each byte becomes one UTF-16 unit. Going through unsigned char keeps a byte such as 0xE9
        // at 0x00E9 rather than extending its sign.
        for (int i = 0; i < kFaceBytes; ++i) r.u16(static_cast<unsigned char>(face[i]));
        r.emit(mf);
    }
    return h;
}

// Returns the handle it replaces. A result of 0 means either that nothing of that kind was
// selected before or that the handle is not in use.
int vx_mf_select(VxMetafile *mf, int handle)
{
    int *slot = selected_slot(mf, kind_of(mf, handle));
    if (slot == nullptr) return 0;
    const int previous = *slot;
    *slot = handle;
    select_record(mf, handle);
    return previous;
}

// Makes the wanted font current, creating one only when the request differs from the last. The new
// font is created before the old one goes, so a slot must be free for it; with none left the
// result is 0 and the old font stays selected.
int vx_mf_use_font(VxMetafile *mf, const VxFontRequest &rq)
{
    char face[kFaceBytes];
    face_bytes(rq.face, face);
    const int current = mf->current.font;
    if (current != 0 && std::memcmp(face, mf->font_face, kFaceBytes) == 0 && rq.height == mf->font_height &&
        rq.escapement == mf->font_escapement && rq.bold == mf->font_bold && rq.italic == mf->font_italic)
        return current;
    const int h = vx_mf_create_font(mf, rq);
    if (h == 0) return 0;
    const int previous = vx_mf_select(mf, h);
    // Only after the new font is selected, since vx_mf_delete ignores an object that is still
    // current.
    if (previous != 0) vx_mf_delete(mf, previous);
    if (current == 0) vx_mf_set_bk_mode(mf, kMfTransparent);
    std::memcpy(mf->font_face, face, kFaceBytes);
    mf->font_height = rq.height;
    mf->font_escapement = rq.escapement;
    mf->font_bold = rq.bold;
    mf->font_italic = rq.italic;
    return h;
}

void vx_mf_delete(VxMetafile *mf, int handle)
{
    const ObjectKind kind = kind_of(mf, handle);
    // The test for Free comes first because selected_slot is then null.
    if (kind == ObjectKind::Free || *selected_slot(mf, kind) == handle) return;
    // An object that the saved context holds stays until it is restored.
    const Selection &s = mf->saved;
    if (mf->clipped && (s.pen == handle || s.brush == handle || s.font == handle)) {
        mf->doomed[handle - 1] = true;
        return;
    }
    // Cleared before the slot is free again, or a later object in the same slot would be deleted
    // when a clip ends.
    mf->doomed[handle - 1] = false;
    one_value(mf, WMF_DELETEOBJECT, EMF_DELETEOBJECT, index_of(mf, handle));
    mf->objects[handle - 1] = ObjectKind::Free;
}

// Not done through one_value, as the colour takes 32 bits in WMF too.
void vx_mf_set_text_colour(VxMetafile *mf, uint32_t colour)
{
    mf->current.text_colour = colour;
    if (wmf(mf)) {
        Record(WMF_SETTEXTCOLOR).u32(colour).emit(mf);
    } else {
        Record(EMF_SETTEXTCOLOR).u32(colour).emit(mf);
    }
}

void vx_mf_set_bk_mode(VxMetafile *mf, int mode)
{
    mf->current.bk_mode = mode;
    one_value(mf, WMF_SETBKMODE, EMF_SETBKMODE, static_cast<uint32_t>(mode));
}

// Mapping is recorded for WMF only; in an EMF this call and the two for the window below write
// nothing.
void vx_mf_set_map_mode(VxMetafile *mf, int mode)
{
    if (wmf(mf)) Record(WMF_SETMAPMODE).u16(static_cast<uint32_t>(mode)).emit(mf);
}

void vx_mf_set_window_org(VxMetafile *mf, int x, int y)
{
    if (wmf(mf)) point_record(mf, WMF_SETWINDOWORG, 0, x, y);
}

void vx_mf_set_window_ext(VxMetafile *mf, int x, int y)
{
    if (wmf(mf)) point_record(mf, WMF_SETWINDOWEXT, 0, x, y);
}

// Sets the clip to rect (left, top, right, bottom), or removes it when rect is null. Clip
// rectangles can only intersect, so the old one is dropped by restoring the context saved before
// it, and the context is saved again for the new one. Saves therefore never nest deeper than one.
void vx_mf_set_clip(VxMetafile *mf, const int32_t *rect)
{
    if (mf->clipped) {
        // Restoring also undoes the selections, colour and mode set while the clip was on, so they
        // are kept here and recorded again below. Say font 1 was saved and font 2 replaced it:
        // after the restore font 1 is current, font 2 is selected anew, and font 1, marked as
        // doomed, can at last be deleted.
        const Selection now = mf->current;
        // Turned off before the deletions below, which would otherwise only be postponed again.
        mf->clipped = false;
        if (wmf(mf)) {
            Record(WMF_RESTOREDC).u16(0xFFFF).emit(mf);
        } else {
            Record(EMF_RESTOREDC).i32(-1).emit(mf);
        }
        mf->current = mf->saved;
        const Selection &back = mf->current;
        for (auto [h, was] : {std::pair{now.pen, back.pen}, {now.brush, back.brush}, {now.font, back.font}})
            if (h != 0 && h != was) vx_mf_select(mf, h);
        if (now.text_colour != mf->current.text_colour) vx_mf_set_text_colour(mf, now.text_colour);
        if (now.bk_mode != mf->current.bk_mode) vx_mf_set_bk_mode(mf, now.bk_mode);
        // Objects replaced while the saved context held them go now.
        for (int h : {mf->saved.pen, mf->saved.brush, mf->saved.font})
            if (h != 0 && mf->doomed[h - 1]) vx_mf_delete(mf, h);
    }
    if (rect == nullptr) return;
    // Copied together with the save record and before the clip rectangle, so the saved context has
    // no clip.
    mf->saved = mf->current;
    mf->clipped = true;
    if (wmf(mf)) {
        Record(WMF_SAVEDC).emit(mf);
    } else {
        Record(EMF_SAVEDC).emit(mf);
    }
    rect_record(mf, WMF_INTERSECTCLIPRECT, EMF_INTERSECTCLIPRECT, rect[0], rect[1], rect[2], rect[3]);
}

void vx_mf_move_to(VxMetafile *mf, int x, int y) { point_record(mf, WMF_MOVETO, EMF_MOVETOEX, x, y); }

void vx_mf_line_to(VxMetafile *mf, int x, int y) { point_record(mf, WMF_LINETO, EMF_LINETO, x, y); }

// Takes n points as x, y pairs; fewer than two write nothing.
void vx_mf_polygon(VxMetafile *mf, const int32_t *xy, int n)
{
    if (n < 2) return;
    if (wmf(mf)) {
        // The point count of a WMF polygon is a 16-bit word.
        n = std::min(n, 32767);
        Record r(WMF_POLYGON);
        r.u16(static_cast<uint32_t>(n));
        // Here x comes before y, unlike in the WMF point records.
        for (int i = 0; i < n; ++i) r.u16(c16(xy[2 * i])).u16(c16(xy[2 * i + 1]));
        r.emit(mf);
        return;
    }
    // EMF puts the bounding box ahead of the points: (0,0), (10,0), (5,8) give 0, 0, 10, 8.
    int l = xy[0], t = xy[1], rt = xy[0], b = xy[1];
    for (int i = 1; i < n; ++i) {
        l = std::min(l, xy[2 * i]);
        rt = std::max(rt, xy[2 * i]);
        t = std::min(t, xy[2 * i + 1]);
        b = std::max(b, xy[2 * i + 1]);
    }
    Record r(EMF_POLYGON);
    r.i32(l).i32(t).i32(rt).i32(b).u32(static_cast<uint32_t>(n));
    for (int i = 0; i < 2 * n; ++i) r.i32(xy[i]);
    r.emit(mf);
}

void vx_mf_rectangle(VxMetafile *mf, int left, int top, int right, int bottom)
{
    rect_record(mf, WMF_RECTANGLE, EMF_RECTANGLE, left, top, right, bottom);
}

// Writes one character. WMF holds codes up to 255 and has no place for the advance; EMF holds one
// UTF-16 unit. Codes outside the range become a question mark.
void vx_mf_text_out(VxMetafile *mf, int x, int y, int code, int advance)
{
    if (wmf(mf)) {
        const unsigned char c = code >= 0 && code <= 255 ? static_cast<unsigned char>(code) : '?';
        Record(WMF_TEXTOUT).u16(1).bytes(&c, 1).pad(2).u16(c16(y)).u16(c16(x)).emit(mf);
        return;
    }
    // EXTTEXTOUTW: no bounds, compatible graphics mode, then the text
    // record: reference point, one character at offset 76, no options, no
    // rectangle, its advance at offset 80.
    Record r(EMF_EXTTEXTOUTW);
    r.i32(0).i32(0).i32(-1).i32(-1).u32(1).u32(0).u32(0);
    // Offsets count from the start of the record: 8 bytes of type and size plus these 17 fields of
    // 4 bytes make 76. The character and its padding take 4 more, which puts the advance at 80.
    r.i32(x).i32(y).u32(1).u32(76).u32(0).i32(0).i32(0).i32(-1).i32(-1).u32(80);
    r.u16(static_cast<uint32_t>(code >= 0 && code <= 0xFFFF ? code : '?')).pad(4).i32(advance).emit(mf);
}

std::size_t vx_mf_record_count(const VxMetafile *mf) { return mf->records; }

namespace {

// The WMF header: memory metafile, 9 words, version 3.0, the file size in
// words, the objects, the largest record, no parameters.
void wmf_header(const VxMetafile *mf, ByteSink *out, std::size_t total_bytes)
{
    vx_put_le16(out, 1);
    vx_put_le16(out, kWmfHeaderWords);
    vx_put_le16(out, 0x0300);
    vx_put_le32(out, static_cast<uint32_t>(total_bytes / 2));
    vx_put_le16(out, static_cast<uint32_t>(mf->objects_used));
    vx_put_le32(out, mf->max_record);
    vx_put_le16(out, 0);
}

// The EMF header with its description "VEXLAR" (UTF-16, two terminating
// zeros) after the 108 bytes of the fixed part.
void emf_header(const VxMetafile *mf, ByteSink *out, std::size_t total_bytes, std::size_t records)
{
    // Counted in UTF-16 units with both terminators: six letters give 8 units, and a header of 108
    // + 16 = 124 bytes.
    const std::size_t desc_chars = std::strlen(kEmfDescription) + 2;
    const double mm_per_px = 25.4 / 96.0;
    // The reference device is taken as 96 pixels to the inch, so 1920 pixels are 508 mm. The added
    // half rounds to the nearest millimetre.
    const int mm_w = static_cast<int>(mf->ref_width * mm_per_px + 0.5);
    const int mm_h = static_cast<int>(mf->ref_height * mm_per_px + 0.5);
    const uint32_t size = static_cast<uint32_t>(kEmfHeaderBytes + desc_chars * 2);
    vx_put_le32(out, EMF_HEADER);
    vx_put_le32(out, size);
    // Bounds in logical units (here device units), frame in 0.01 mm.
    for (int v : {0, 0, mf->width, mf->height}) vx_put_le32(out, static_cast<uint32_t>(v));
    for (double v : {0.0, 0.0, mf->width * mm_per_px * 100.0, mf->height * mm_per_px * 100.0})
        vx_put_le32(out, static_cast<uint32_t>(static_cast<int>(v + 0.5)));
    vx_put_le32(out, kEmfSignature);
    vx_put_le32(out, 0x00010000);
    vx_put_le32(out, static_cast<uint32_t>(total_bytes));
    vx_put_le32(out, static_cast<uint32_t>(records));
    // One more than the slots used, because EMF reserves index 0.
    vx_put_le16(out, static_cast<uint32_t>(mf->objects_used + 1));
    vx_put_le16(out, 0);
    vx_put_le32(out, static_cast<uint32_t>(desc_chars));
    vx_put_le32(out, kEmfHeaderBytes);
    vx_put_le32(out, 0);  // palette entries
    vx_put_le32(out, static_cast<uint32_t>(mf->ref_width));
    vx_put_le32(out, static_cast<uint32_t>(mf->ref_height));
    vx_put_le32(out, static_cast<uint32_t>(mm_w));
    vx_put_le32(out, static_cast<uint32_t>(mm_h));
    vx_put_le32(out, 0);  // no pixel format
    vx_put_le32(out, 0);
    vx_put_le32(out, 0);  // not OpenGL
    // The same size in micrometres, from the already rounded millimetres.
    vx_put_le32(out, static_cast<uint32_t>(mm_w * 1000));
    vx_put_le32(out, static_cast<uint32_t>(mm_h * 1000));
    for (const char *c = kEmfDescription; *c != '\0'; ++c) vx_put_le16(out, static_cast<unsigned char>(*c));
    vx_put_le16(out, 0);
    vx_put_le16(out, 0);
}

} // namespace

// Returns 0 when written, -2 when the body ran into an error while recording, and -1 when there is
// no file, the size does not fit the header or writing fails. The metafile is freed in every case
// and must not be used afterwards; the stream itself is not closed here.
int vx_mf_close(VxMetafile *mf)
{
    // The end record.
    if (wmf(mf)) {
        Record(WMF_EOF).emit(mf);
    } else {
        // No palette entries, the offset where they would start, and the record's own size again:
        // 8 + 3 * 4 = 20.
        Record(EMF_EOF).u32(0).u32(16).u32(20).emit(mf);
    }
    if (!mf->body.ok()) {
        vx_mf_discard(mf);
        return -2;
    }
    ByteSink out = vx_file_sink(mf->file);
    bool ok = mf->file != nullptr;
    if (ok) {
        if (wmf(mf)) {
            // Taken after the end record, so that it is counted: with nothing else recorded, 18 +
            // 6 bytes, or 12 words.
            const std::size_t total = 2 * kWmfHeaderWords + mf->body.length;
            ok = total / 2 <= 0xFFFFFFFFu;
            if (ok) wmf_header(mf, &out, total);
        } else {
            const std::size_t header = kEmfHeaderBytes + 2 * (std::strlen(kEmfDescription) + 2);
            const std::size_t total = header + mf->body.length;
            ok = total <= 0xFFFFFFFFu;
            // The header is itself a record in EMF, hence the one added.
            if (ok) emf_header(mf, &out, total, mf->records + 1);
        }
    }
    if (ok) {
        out.put(mf->body.block, mf->body.length);
        ok = out.flush();
    }
    vx_mf_discard(mf);
    return ok ? 0 : -1;
}

// Accepts null. Frees the records and the struct but leaves the file alone.
void vx_mf_discard(VxMetafile *mf)
{
    if (mf == nullptr) return;
    vx_sink_free(&mf->body);
    std::free(mf);
}
