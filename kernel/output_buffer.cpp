// The output line buffer shared by the text formats (VXMETA, HPGL,
// PostScript) and the fixed-size records of CGM (LineBuffer::Records), and
// the byte splitters.
//
// The buffer (file_line_buffer) holds one line of file_line_len characters
// (80) plus room for a line feed and a NUL. The lines go to the plot file
// through a ByteSink; write errors of the stream are not checked here: the
// stream remembers them and vxlfin reports them once when it closes the
// file.
#include <cstdio>
#include <cstring>

#include "base/numfmt.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/messages.h"
#include "kernel/plot_text.h"
#include "kernel/state.h"

namespace {

constexpr int kMaxLine = 80; // capacity of file_line_buffer without the line end

// The line length in force, kept within the buffer's capacity.
int line_length(const PlotState *s)
{
    const int len = s->file_line_len;
    return len >= 1 && len <= kMaxLine ? len : kMaxLine;
}

bool buffer_ready(const PlotState *s)
{
    return s->file_line_buffer != nullptr && s->file_plot_stream != nullptr;
}

void put_bytes(PlotState *s, const char *bytes, int n)
{
    ByteSink out = vx_file_sink(s->file_plot_stream);
    out.put(bytes, static_cast<std::size_t>(n));
}

// Write the buffered characters and a line feed; the buffer becomes empty.
void write_line(PlotState *s)
{
    int fill = s->file_line_fill;
    if (fill < 0) fill = 0;
    if (fill > kMaxLine) fill = kMaxLine;
    s->file_line_buffer[fill] = '\n';
    s->file_line_buffer[fill + 1] = '\0';
    put_bytes(s, s->file_line_buffer, fill + 1);
    s->file_line_fill = 0;
}

void append(PlotState *s, const char *bytes, int n)
{
    std::memcpy(s->file_line_buffer + s->file_line_fill, bytes, static_cast<std::size_t>(n));
    s->file_line_fill += n;
}

// CGM: binary records of exactly L bytes, filled across calls.
void cgm_records(PlotState *s, const char *bytes, int n, int len)
{
    while (s->file_line_fill + n > len) {
        const int part = len - s->file_line_fill;
        append(s, bytes, part);
        put_bytes(s, s->file_line_buffer, len);
        s->file_line_fill = 0;
        bytes += part;
        n -= part;
    }
    append(s, bytes, n);
}

// Append one blank-terminated word (or the text's last word) of qpsbuf.
void append_word(PlotState *s, const char *word, int n, int len)
{
    if (s->file_line_fill > 0 && s->file_line_fill + n > len) write_line(s);
    if (n > len) {
        // Longer than a line: on a line of its own, straight to the file.
        put_bytes(s, word, n);
        put_bytes(s, "\n", 1);
        return;
    }
    append(s, word, n);
}

} // namespace

void qqsbuf(PlotState *s, const char *bytes, int n)
{
    if (!buffer_ready(s) || n < 0) return;
    if (s->file_line_fill < 0 || s->file_line_fill > kMaxLine) s->file_line_fill = 0;
    const int len = line_length(s);
    if (vx_ops(s)->line_buffer == LineBuffer::Records) {
        cgm_records(s, bytes, n, len);
        return;
    }
    if (s->file_line_fill + n > len) write_line(s);
    if (n > len) {
        qqerror(s, Warning::LineBufferOverflow, "Internal overflow in qqsbuf");
        return;
    }
    append(s, bytes, n);
}

void qpsbuf(PlotState *s, const char *text, int n)
{
    if (!buffer_ready(s)) return;
    if (s->file_line_fill < 0 || s->file_line_fill > kMaxLine) s->file_line_fill = 0;
    if (n == -1) {
        write_line(s);
        return;
    }
    if (n < 1) return;
    const int len = line_length(s);
    int start = 0;
    for (int i = 0; i < n; ++i) {
        const bool last = i == n - 1;
        if (text[i] != ' ' && !last) continue;
        const int word = i + 1 - start;
        // A blank that starts the text or follows another blank is a word of
        // its own and is dropped, unless it is the text's last character.
        const bool lone_blank = word == 1 && text[i] == ' ' && (i == 0 || text[i - 1] == ' ');
        if (!lone_blank || last) append_word(s, text + start, word, len);
        start = i + 1;
    }
}

void vx_pack_point(PlotState *s, int x, int y, const char *op, int n)
{
    if (!buffer_ready(s) || n < 1) return;
    char last[16];
    if (n > static_cast<int>(sizeof last) - 1) {
        // Longer than an operator of the paths: the general packer.
        TextLine line;
        line.num(x).add(" ").num(y).add(" ").add(op, n).add(" ");
        vx_plot_pack(s, line);
        return;
    }
    if (s->file_line_fill < 0 || s->file_line_fill > kMaxLine) s->file_line_fill = 0;
    const int len = line_length(s);
    char word[VX_INT_TEXT_SIZE + 1];
    for (int v : {x, y}) {
        if (s->file_line_fill + VX_INT_TEXT_SIZE <= len) {
            // Room for any number and its blank: straight into the line.
            char *at = s->file_line_buffer + s->file_line_fill;
            const int k = vx_int_text(v, at);
            at[k] = ' ';
            s->file_line_fill += k + 1;
            continue;
        }
        int k = vx_int_text(v, word);
        word[k++] = ' ';
        append_word(s, word, k, len);
    }
    if (s->file_line_fill + n + 1 <= len) {
        char *at = s->file_line_buffer + s->file_line_fill;
        for (int i = 0; i < n; ++i) at[i] = op[i];
        at[n] = ' ';
        s->file_line_fill += n + 1;
        return;
    }
    for (int i = 0; i < n; ++i) last[i] = op[i];
    last[n] = ' ';
    append_word(s, last, n + 1, len);
}

void vx_end_line_buffer(PlotState *s)
{
    if (s->file_line_fill <= 0 || !buffer_ready(s)) return;
    const int len = line_length(s);
    if (vx_ops(s)->line_buffer == LineBuffer::Records) {
        // The last record is padded with blanks to its full length.
        for (int i = s->file_line_fill; i < len; ++i) s->file_line_buffer[i] = ' ';
        put_bytes(s, s->file_line_buffer, len);
        s->file_line_fill = 0;
        return;
    }
    if (s->file_line_fill > len) s->file_line_fill = len;
    write_line(s);
}

void gbyt01(int word, int16_t *low, int16_t *high)
{
    const int lo = word & 255;
    const int hi = (word >> 8) & 255;
    *low = static_cast<int16_t>(lo > 127 ? lo - 256 : lo);
    *high = static_cast<int16_t>(hi > 127 ? hi - 256 : hi);
}

void gbyt03(int value, int *red, int *green, int *blue)
{
    *red = (value >> 16) & 255;
    *green = (value >> 8) & 255;
    *blue = value & 255;
}
