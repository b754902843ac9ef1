// The byte sink and the text-line builder of every writer.
//
// A ByteSink takes the bytes of one output: a file, a memory block that
// grows, or a caller's fixed buffer (or, with no buffer, only counts). It
// keeps its first failure; bytes after it are dropped, and the writer
// reports the failure once, when it finishes (warning 36 for a file,
// warning 53 for memory, or the writer's own message).
//
// A TextLine builds one line of a text format from texts and numbers, with
// the locale-independent formatters (qqicha, qqfcha). It grows as needed and
// never cuts a line short: when memory runs out it says so (failed), and
// writing a failed line fails the sink.
#ifndef VEXLAR_BASE_BYTE_SINK_H
#define VEXLAR_BASE_BYTE_SINK_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The first failure of a sink.
enum SinkError : int {
    SINK_OK = 0,
    SINK_WRITE_FAILED = 1, // the file took fewer bytes than given
    SINK_NO_MEMORY = 2,    // the memory block (or a line) could not grow
    SINK_TOO_SMALL = 3,    // a fixed buffer had no room for the bytes
    SINK_TOO_LONG = 4,     // the output outgrew what its format can hold
};

class TextLine {
public:
    TextLine() { small_[0] = '\0'; }
    explicit TextLine(const char *text)
    {
        small_[0] = '\0';
        add(text);
    }
    ~TextLine();
    TextLine(const TextLine &) = delete;
    TextLine &operator=(const TextLine &) = delete;

    TextLine &add(const char *text);
    TextLine &add(const char *bytes, int n);
    // An integer right-aligned in width characters (0: no padding), filled
    // with zeros when zero is 1 (qqicha).
    TextLine &num(int v, int width = 0, int zero = 0);
    // A number with ndig decimals right-aligned in width characters (qqfcha).
    TextLine &fix(double v, int ndig, int width = 0);
    // A number as a word: one blank before it unless the line is empty.
    TextLine &word(int v);
    TextLine &word(double v, int ndig);

    const char *text() const { return heap_ != nullptr ? heap_ : small_; }
    int length() const { return static_cast<int>(length_); }
    bool empty() const { return length_ == 0; }
    // Memory ran out while the line grew: it is incomplete.
    bool failed() const { return failed_; }

private:
    bool reserve(std::size_t more);
    char *data() { return heap_ != nullptr ? heap_ : small_; }

    // Only the used part and its NUL are ever read: the rest stays
    // uncleared, lines are built by the million.
    char small_[256];
    char *heap_ = nullptr;
    std::size_t length_ = 0;
    std::size_t capacity_ = sizeof small_;
    bool failed_ = false;
};

// All members zero is an empty sink that only counts, so a sink may also
// live in a record from calloc.
struct ByteSink {
    std::FILE *file = nullptr;     // file mode when set
    char *block = nullptr;         // memory mode: the bytes
    std::size_t capacity = 0;      // size of block
    std::size_t length = 0;        // bytes taken (or counted)
    std::size_t grow_step = 0;     // memory: block grows by half, in whole steps of this; 0 fixed
    int error = SINK_OK;           // SinkError: the first failure, kept
    int system_error = 0;          // file mode: the system's error number of
                                   // that failure (0: none known)

    bool ok() const { return error == SINK_OK; }
    void fail(int why, int system = 0)
    {
        if (error != SINK_OK) return;
        error = why;
        system_error = system;
    }
    void put(const void *bytes, std::size_t n);
    void put(const char *text);
    void put(const TextLine &line);
    // File mode: buffered bytes that cannot be written show up only when
    // flushed; flush them and take the stream's error indicator. Returns
    // ok().
    bool flush();
};

// A file sink over stream f; a growing memory sink; a fixed buffer of
// capacity bytes (null or 0: counts only).
ByteSink vx_file_sink(std::FILE *f);
ByteSink vx_memory_sink(std::size_t first_size, std::size_t grow_step);
ByteSink vx_buffer_sink(void *buffer, std::size_t capacity);
// Release the memory block of a growing sink.
void vx_sink_free(ByteSink *sink);

// Little-endian integers of binary formats.
void vx_put_le16(ByteSink *sink, uint32_t v);
void vx_put_le32(ByteSink *sink, uint32_t v);

#endif
