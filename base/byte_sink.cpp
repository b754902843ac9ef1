// The byte sink and the text-line builder of every writer.
#include "base/byte_sink.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/numfmt.h"

// ---- TextLine ------------------------------------------------------------------

TextLine::~TextLine() { std::free(heap_); }

// Ensures room for more characters plus the NUL, hence the strict comparison: at length 250 in the
// 256 bytes, 5 more fit, while 6 more double the capacity to 512. On failure the text so far stays
// whole and failed_ refuses all later growth.
bool TextLine::reserve(std::size_t more)
{
    if (failed_) return false;
    if (length_ + more < capacity_) return true;
    std::size_t size = capacity_;
    while (length_ + more >= size) {
        if (size > SIZE_MAX / 2) {
            failed_ = true;
            return false;
        }
        size *= 2;
    }
    char *grown = static_cast<char *>(std::malloc(size));
    if (grown == nullptr) {
        failed_ = true;
        return false;
    }
    // Copies the NUL too, and must precede the free: text() still points at the old storage,
    // small_ or heap_.
    std::memcpy(grown, text(), length_ + 1);
    std::free(heap_);
    heap_ = grown;
    capacity_ = size;
    return true;
}

TextLine &TextLine::add(const char *bytes, int n)
{
    if (bytes == nullptr || n <= 0 || !reserve(static_cast<std::size_t>(n))) return *this;
    char *d = data();
    std::memcpy(d + length_, bytes, static_cast<std::size_t>(n));
    length_ += static_cast<std::size_t>(n);
    d[length_] = '\0';
    return *this;
}

TextLine &TextLine::add(const char *text)
{
    if (text == nullptr) return *this;
    const std::size_t n = std::strlen(text);
    // The other overload takes an int count, so a longer text fails the line rather than being
    // cut.
    if (n > static_cast<std::size_t>(INT32_MAX)) {
        failed_ = true;
        return *this;
    }
    return add(text, static_cast<int>(n));
}

TextLine &TextLine::num(int v, int width, int zero)
{
    // An int takes at most 11 characters; the padding as many as asked.
    char small[24];
    if (width < 0 || width <= 16) {
        const int n = qqicha(v, small, sizeof small, width, zero);
        return add(small, n);
    }
    // qqicha limits its padding to the size it is given, so the full width must be reserved first;
    // 12 more covers "-2147483648" and the NUL.
    if (!reserve(static_cast<std::size_t>(width) + 12)) return *this;
    const int n = qqicha(v, data() + length_, static_cast<int>(capacity_ - length_), width, zero);
    length_ += static_cast<std::size_t>(n);
    return *this;
}

TextLine &TextLine::fix(double v, int ndig, int width)
{
    // Coordinates and colour values: the integer path, no general formatter.
    if (reserve(VX_FIXED_TEXT_SIZE)) {
        // May overwrite bytes past its NUL, so all VX_FIXED_TEXT_SIZE bytes are reserved even for
        // "0.5". On -1 nothing was written and the general formatter below takes over.
        const int n = vx_fixed_text(v, ndig, width, data() + length_);
        if (n >= 0) {
            length_ += static_cast<std::size_t>(n);
            return *this;
        }
    }
    // A finite double has at most 309 digits before the point; ndig after it.
    const int digits = ndig > 0 ? ndig : 0;
    // 320 leaves room for sign, point and NUL: -1e308 with 2 decimals takes 313 characters of the
    // 322 bytes.
    const std::size_t need = 320 + static_cast<std::size_t>(digits) + static_cast<std::size_t>(width > 0 ? width : 0);
    if (!reserve(need)) return *this;
    const int n = qqfcha(v, ndig, data() + length_, static_cast<int>(need), width);
    length_ += static_cast<std::size_t>(n);
    return *this;
}

TextLine &TextLine::word(int v)
{
    if (length_ > 0) add(" ", 1);
    return num(v);
}

TextLine &TextLine::word(double v, int ndig)
{
    if (length_ > 0) add(" ", 1);
    return fix(v, ndig);
}

// ---- ByteSink ------------------------------------------------------------------

void ByteSink::put(const void *bytes, std::size_t n)
{
    if (!ok() || n == 0) return;
    if (file != nullptr) {
        if (std::fwrite(bytes, 1, n, file) != n)
            fail(SINK_WRITE_FAILED, errno);
        else
            length += n;
        return;
    }
    // Keeps length + n below from wrapping around.
    if (n > SIZE_MAX - length) {
        fail(SINK_TOO_LONG);
        return;
    }
    if (grow_step == 0) {
        if (capacity == 0 || block == nullptr) {  // counting only
            length += n;
            return;
        }
        // length never exceeds capacity here, so the subtraction cannot wrap. A piece that does
        // not fit is dropped whole, not cut.
        if (n > capacity - length) {
            fail(SINK_TOO_SMALL);
            return;
        }
    } else if (length + n > capacity || block == nullptr) {
        // Half as much again each time (whole steps): appending stays
        // linear in the total, however many small pieces come.
        std::size_t need = length + n;
        // With capacity and step 4096, length 4000 and 200 new bytes, need rises from 4200 to
        // 6144, which rounds up to two steps, 8192. The SIZE_MAX / 3 test keeps the sum from
        // overflowing.
        if (capacity <= SIZE_MAX / 3 && need < capacity + capacity / 2) need = capacity + capacity / 2;
        const std::size_t steps = need / grow_step + (need % grow_step != 0 ? 1 : 0);
        if (steps > SIZE_MAX / grow_step) {
            fail(SINK_NO_MEMORY);
            return;
        }
        // A failed realloc leaves the old block valid, so block is replaced only after the check
        // and vx_sink_free can still release it.
        char *grown = static_cast<char *>(std::realloc(block, steps * grow_step));
        if (grown == nullptr) {
            fail(SINK_NO_MEMORY);
            return;
        }
        block = grown;
        capacity = steps * grow_step;
    }
    std::memcpy(block + length, bytes, n);
    length += n;
}

void ByteSink::put(const char *text)
{
    if (text != nullptr) put(text, std::strlen(text));
}

void ByteSink::put(const TextLine &line)
{
    // Failing first turns the put below into a no-op, so no part of an incomplete line is output.
    if (line.failed()) fail(SINK_NO_MEMORY);
    put(line.text(), static_cast<std::size_t>(line.length()));
}

bool ByteSink::flush()
{
    if (file == nullptr) return ok();
    errno = 0;
    const bool flushed = std::fflush(file) == 0;
    // The error indicator also reveals an earlier failed write when this flush succeeds; errno
    // then says nothing about it, so 0 is passed.
    if (!flushed || std::ferror(file) != 0) fail(SINK_WRITE_FAILED, flushed ? 0 : errno);
    return ok();
}

ByteSink vx_file_sink(std::FILE *f)
{
    ByteSink sink{};
    sink.file = f;
    return sink;
}

ByteSink vx_memory_sink(std::size_t first_size, std::size_t grow_step)
{
    ByteSink sink{};
    // A step of 0 would mark the block as a fixed buffer that put never grows and vx_sink_free
    // never frees.
    sink.grow_step = grow_step > 0 ? grow_step : 1;
    if (first_size > 0) {
        sink.block = static_cast<char *>(std::malloc(first_size));
        if (sink.block == nullptr)
            sink.fail(SINK_NO_MEMORY);
        else
            sink.capacity = first_size;
    }
    return sink;
}

ByteSink vx_buffer_sink(void *buffer, std::size_t capacity)
{
    ByteSink sink{};
    sink.block = static_cast<char *>(buffer);
    sink.capacity = buffer != nullptr ? capacity : 0;
    return sink;
}

void vx_sink_free(ByteSink *sink)
{
    // Only a growing sink owns its block; a caller's buffer is left alone. Clearing block makes a
    // second call harmless, and length and error stay readable.
    if (sink->grow_step != 0) std::free(sink->block);
    sink->block = nullptr;
    sink->capacity = 0;
}

// Shifts give the same order on any host; bits above 16 are dropped: 0x12345 becomes 45 23.
void vx_put_le16(ByteSink *sink, uint32_t v)
{
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    sink->put(b, 2);
}

void vx_put_le32(ByteSink *sink, uint32_t v)
{
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    sink->put(b, 4);
}
