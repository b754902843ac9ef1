// The PDF document's bytes: the output sink, content and image streams
// (collected and deflated in one call, or by workers beside the drawing)
// and the line output that the rest of the writer goes through.
#include <climits>
#include <cstdlib>
#include <cstring>

#include <libdeflate.h>

#include "kernel/state.h"
#include "output/vector/pdf.h"
#include "output/vector/pdf_internal.h"

namespace {

constexpr int kContentCapacity = 300000;

// The open stream is an image: nothing else begins while it is open, so
// it is the latest object.
bool image_stream_open(const PdfWriter *w)
{
    return w->in_stream != 0 && vx_pdf_object_kind(w, w->object_count - 1) == PDF_OBJ_IMAGE;
}

int32_t image_bytes(const PdfWriter *w) { return w->image_width * w->image_height * 3; }

void drain(PdfWriter *w, bool all);

// ---- Sink ----------------------------------------------------------------------

// Bytes to the file or the memory document; offset counts them. Streams
// deflated beside the drawing come first: they precede these bytes.
void emit(PdfWriter *w, const char *bytes, int n)
{
    if (w->deflate_pipeline != nullptr && !w->draining) drain(w, true);
    if (static_cast<int64_t>(w->offset) + n > INT32_MAX) {
        // Offsets beyond the int range cannot be recorded: the document
        // stays incomplete and says so when it is closed or read out.
        w->sink.fail(SINK_TOO_LONG);
        return;
    }
    w->sink.put(bytes, static_cast<std::size_t>(n));
    w->offset += n;
}

} // namespace

int32_t vx_pdf_offset(PdfWriter *w)
{
    drain(w, true);
    return w->offset;
}

namespace {

void continue_content(PdfWriter *w);

// Bytes of an open compressed stream. An image keeps exactly its pixel
// bytes; a content stream that would overflow its buffer is ended and
// continued in a new content stream.
void collect(PdfWriter *w, const char *bytes, int n)
{
    if (image_stream_open(w)) {
        const int room = w->stream_capacity - w->stream_fill;
        const int k = n < room ? n : room;
        if (k > 0) std::memcpy(w->stream_buffer + w->stream_fill, bytes, static_cast<std::size_t>(k));
        if (k > 0) w->stream_fill += k;
        return;
    }
    while (n > 0) {
        if (w->stream_fill > 0 && static_cast<int64_t>(w->stream_fill) + n > w->stream_capacity) {
            continue_content(w);
            if (!w->compress) {
                emit(w, bytes, n);
                return;
            }
        }
        const int room = w->stream_capacity - w->stream_fill;
        const int k = n < room ? n : room;
        std::memcpy(w->stream_buffer + w->stream_fill, bytes, static_cast<std::size_t>(k));
        w->stream_fill += k;
        bytes += k;
        n -= k;
    }
}

// ---- Streams -------------------------------------------------------------------

// The fastest level of the deflater: on plot content it takes a fraction of
// the time of zlib's default and the streams come out a few per cent
// larger.
constexpr int kDeflateLevel = 1;

// A block of at least need bytes in *block (allocated size *allocated),
// kept when it is large enough, else replaced by one of at least twice the
// size (its bytes are not kept). False when memory fails.
bool reserve_block(char **block, int64_t *allocated, int64_t need)
{
    if (*block != nullptr && *allocated >= need) return true;
    int64_t size = *allocated > 0 && *allocated <= INT64_MAX / 2 ? *allocated * 2 : 0;
    if (size < need) size = need;
    if (static_cast<uint64_t>(size) > SIZE_MAX) return false;
    std::free(*block);
    *block = static_cast<char *>(std::malloc(static_cast<std::size_t>(size)));
    *allocated = *block != nullptr ? size : 0;
    return *block != nullptr;
}

// Collect the next stream in stream_buffer (bytes long); false when memory
// fails, and the stream is then written as it comes.
bool use_stream_buffer(PdfWriter *w, int32_t bytes)
{
    w->stream_fill = 0;
    w->stream_capacity = 0;
    if (!reserve_block(&w->stream_buffer, &w->stream_allocated, bytes)) return false;
    w->stream_capacity = bytes;
    return true;
}

// Deflate the collected stream in one call into w->packed as a zlib
// stream; the compressed length, or -1.
int64_t deflate_collected(PdfWriter *w)
{
    if (w->deflater == nullptr) w->deflater = libdeflate_alloc_compressor(kDeflateLevel);
    if (w->deflater == nullptr) return -1;
    const std::size_t fill = static_cast<std::size_t>(w->stream_fill);
    const std::size_t bound = libdeflate_zlib_compress_bound(w->deflater, fill);
    if (bound > static_cast<std::size_t>(INT64_MAX) || !reserve_block(&w->packed, &w->packed_allocated, static_cast<int64_t>(bound)))
        return -1;
    const std::size_t produced = libdeflate_zlib_compress(w->deflater, w->stream_buffer, fill, w->packed, bound);
    return produced > 0 ? static_cast<int64_t>(produced) : -1;
}

// The stream is written; its buffer stays for the next one.
void end_stream_buffer(PdfWriter *w)
{
    w->stream_fill = 0;
    w->stream_capacity = 0;
}

// The dictionary and data of a collected stream: the packed bytes when
// deflate worked (packed >= 0), else the fill raw bytes with their length.
void write_stream_data(PdfWriter *w, bool image, const char *packed_bytes, int64_t packed, const char *raw, int fill)
{
    const char *indent = image ? "   " : "";
    if (packed >= 0 && packed <= INT_MAX) {
        vx_pdf_put(w, TextLine(image ? "   /Length" : "<< /Length").word(static_cast<int>(packed)));
        vx_pdf_put(w, TextLine(indent).add("/Filter /FlateDecode"));
        vx_pdf_put(w, ">>");
        vx_pdf_put(w, "stream");
        qqpdfbuf(w, packed_bytes, static_cast<int>(packed));
    } else {
        vx_pdf_put(w, TextLine(image ? "   /Length" : "<< /Length").word(fill).add(" >>"));
        vx_pdf_put(w, "stream");
        qqpdfbuf(w, raw, fill);
    }
}

void write_collected(PdfWriter *w, bool image)
{
    const int64_t packed = deflate_collected(w);
    write_stream_data(w, image, w->packed, packed, w->stream_buffer, w->stream_fill);
    end_stream_buffer(w);
}

void begin_stream_data(PdfWriter *w)
{
    w->stream_start = vx_pdf_offset(w);
    w->in_stream = 1;
    w->stream_fill = 0;
}

} // namespace

void vx_pdf_begin_content(PdfWriter *w)
{
    w->compress = w->compress_wanted && use_stream_buffer(w, kContentCapacity);
    const int n = w->object_count;
    qqpdfobj(w, n, PDF_OBJ_CONTENT);
    if (!w->compress) {
        vx_pdf_put(w, TextLine("<< /Length").word(n + 1).add(" 0 R").add(" >>"));
        vx_pdf_put(w, "stream");
    }
    begin_stream_data(w);
}

void vx_pdf_end_content(PdfWriter *w)
{
    w->in_stream = 0;
    if (w->compress) {
        write_collected(w, false);
        vx_pdf_put(w, "endstream");
        vx_pdf_put(w, "endobj");
        return;
    }
    const int length = w->offset - w->stream_start;
    vx_pdf_put(w, "endstream");
    vx_pdf_put(w, "endobj");
    qqpdfobj(w, w->object_count, PDF_OBJ_OTHER);
    vx_pdf_put(w, TextLine().word(length));
    vx_pdf_put(w, "endobj");
}

namespace {

// ---- Streams deflated beside the drawing -----------------------------------------

// Write out the streams in flight in their order (all, or the oldest):
// each one's object end and the first line of the content object after it.
void drain(PdfWriter *w, bool all)
{
    if (w->draining || vx_pdf_deflate_pending(w) == 0) return;
    w->draining = 1;
    // The bytes go to the file, not into the open stream.
    const uint8_t in_stream = w->in_stream;
    w->in_stream = 0;
    PdfDeflated d;
    while (vx_pdf_deflate_next(w, &d)) {
        write_stream_data(w, false, d.packed, d.packed_size, d.raw, d.fill);
        vx_pdf_put(w, "endstream");
        vx_pdf_put(w, "endobj");
        if (d.next_object < w->object_capacity) w->object_offsets[d.next_object] = w->offset;
        vx_pdf_put(w, TextLine().word(d.next_object).add(" 0 obj"));
        if (!all) break;
    }
    w->in_stream = in_stream;
    w->draining = 0;
}

// A full content buffer: the page goes on in a new content stream. The
// full one is deflated by a worker where one can be had, else in place.
void continue_content(PdfWriter *w)
{
    if (w->compress) {
        if (vx_pdf_deflate_full(w)) drain(w, false);
        const int n = w->object_count;
        if (vx_pdf_deflate_start(w, n, kContentCapacity)) {
            vx_pdf_enter_object(w, n, PDF_OBJ_CONTENT);
            w->stream_fill = 0;
            w->stream_capacity = kContentCapacity;
            return;
        }
    }
    qqpdfadd(w, 1, 2);
    qqpdfadd(w, 1, 1);
}

} // namespace

void vx_pdf_begin_image(PdfWriter *w)
{
    const int32_t bytes = image_bytes(w);
    w->compress = w->compress_wanted && use_stream_buffer(w, bytes);
    qqpdfobj(w, w->object_count, PDF_OBJ_IMAGE);
    w->image_count += 1;
    vx_pdf_put(w, "<< /Type /XObject /Subtype /Image");
    vx_pdf_put(w, "   /ColorSpace /DeviceRGB");
    if (w->image_mask) vx_pdf_put(w, "   /Mask [255 255 255 255 255 255]");
    vx_pdf_put(w, TextLine("   /Width").word(w->image_width).add(" /Height").word(w->image_height).add(" /BitsPerComponent 8"));
    if (!w->compress) {
        vx_pdf_put(w, TextLine("   /Length").word(bytes));
        vx_pdf_put(w, ">>");
        vx_pdf_put(w, "stream");
    }
    begin_stream_data(w);
}

// An image holds exactly its pixel bytes: rows the caller left out are
// black, so that the length written up front stays true.
void vx_pdf_end_image(PdfWriter *w)
{
    const int32_t bytes = image_bytes(w);
    if (w->compress) {
        if (w->stream_fill < bytes)
            std::memset(w->stream_buffer + w->stream_fill, 0, static_cast<std::size_t>(bytes - w->stream_fill));
        w->stream_fill = bytes;
        w->in_stream = 0;
        write_collected(w, true);
    } else {
        static const char zeros[256] = {};
        for (int32_t missing = bytes - (w->offset - w->stream_start); missing > 0 && w->sink.ok();) {
            const int k = missing < 256 ? missing : 256;
            emit(w, zeros, k);
            missing -= k;
        }
        w->in_stream = 0;
    }
    vx_pdf_put(w, "endstream");
    vx_pdf_put(w, "endobj");
}

// ---- Line output and the stream entries ------------------------------------

void vx_pdf_put(PdfWriter *w, const TextLine &line)
{
    // A line that could not be built leaves the document incomplete.
    if (line.failed()) w->sink.fail(SINK_NO_MEMORY);
    vx_pdf_put_text(w, line.text(), line.length());
}

void vx_pdf_put_text(PdfWriter *w, const char *text, int n)
{
    // The common case in one step: the line and its line feed fit in the
    // open content stream's buffer. Otherwise the line feed is a piece of
    // its own, so a stream is split where it always was.
    if (w->in_stream && w->compress && n >= 0 && static_cast<int64_t>(w->stream_fill) + n < w->stream_capacity &&
        !image_stream_open(w)) {
        char *to = w->stream_buffer + w->stream_fill;
        std::memcpy(to, text, static_cast<std::size_t>(n));
        to[n] = '\n';
        w->stream_fill += n + 1;
        return;
    }
    qqpdfbuf(w, text, n);
    qqpdfbuf(w, "\n", 1);
}

void vx_pdf_put(PdfWriter *w, const char *text)
{
    qqpdfbuf(w, text, -1);
    qqpdfbuf(w, "\n", 1);
}

void vx_pdf_free_streams(PdfWriter *w)
{
    std::free(w->stream_buffer);
    w->stream_buffer = nullptr;
    w->stream_allocated = 0;
    end_stream_buffer(w);
    libdeflate_free_compressor(w->deflater);
    w->deflater = nullptr;
    vx_pdf_deflate_release(w);
    w->draining = 0;
    std::free(w->packed);
    w->packed = nullptr;
    w->packed_allocated = 0;
}

void qqpdfbuf(PdfWriter *w, const char *bytes, int length)
{
    if (w == nullptr || bytes == nullptr) return;
    if (length < 0) {
        const std::size_t n = std::strlen(bytes);
        length = n > INT_MAX ? INT_MAX : static_cast<int>(n);
    }
    if (length == 0) return;
    if (w->in_stream && w->compress) {
        collect(w, bytes, length);
        return;
    }
    if (image_stream_open(w)) {
        // An uncompressed image announced its length: nothing beyond it.
        const int64_t room = static_cast<int64_t>(image_bytes(w)) - (w->offset - w->stream_start);
        if (room <= 0) return;
        if (length > room) length = static_cast<int>(room);
    }
    emit(w, bytes, length);
}

bool vx_pdf_image_open(const PdfWriter *w) { return image_stream_open(w); }

void vx_pdf_finish_image(PdfWriter *w)
{
    if (!image_stream_open(w)) return;
    qqpdfadd(w, 5, 2);
    qqpdfadd(w, 1, 1);
    w->image_width = 0;
    w->image_height = 0;
}
