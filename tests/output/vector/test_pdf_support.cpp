// PDF test support: plots, the document reader and the tools.
#include "output/vector/test_pdf_support.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/vector/pdf.h"
#include "output/png_test_support.h"
#include "support/capture.h"
#include "support/child.h"
#include "vexlar.h"

namespace pdftest {

namespace {

// Makes a PDF plot in a child process, reads the file back into a Document and offers searches on
// it. make_plot runs the drawing and passes the bytes to read_document, which goes from startxref
// to the cross-reference table, the trailer, the objects and last the streams. A broken file is
// reported through ok and error; expect_valid turns that into test failures and adds a qpdf check.
// The reader is strict about line layout and takes object 2 as the page tree, so it suits this
// writer's files rather than PDF in general.
bool parse_long(const std::string &text, std::size_t at, long *value)
{
    std::size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    // No digits at all is a failure, which also covers a position at or past the end before substr
    // could throw. The limit of 12 digits keeps the value within a 64-bit long.
    if (end == at || end - at > 12) return false;
    *value = std::strtol(text.substr(at, end - at).c_str(), nullptr, 10);
    return true;
}

bool inflate_all(const std::string &in, std::string *out)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    char chunk[65536];
    int rc = Z_OK;
    // Runs while zlib reports progress. Input that stops early ends the loop with an error code
    // instead of Z_STREAM_END, so it counts as a failure.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        out->append(chunk, sizeof chunk - z.avail_out);
    }
    inflateEnd(&z);
    // Bytes left over after the end of the zlib stream are a failure too, so a stream length that
    // is too large shows up here.
    return rc == Z_STREAM_END && z.avail_in == 0;
}

// Looks at three words at a time for "n 0 R". A bracket may stick to either end: "[4 0 R 5 0 R]"
// gives 4 and 5.
std::vector<int> references(const std::string &text)
{
    std::vector<int> refs;
    std::istringstream in(text);
    std::string a, b, c;
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    for (std::size_t i = 0; i + 2 < words.size(); ++i) {
        std::string n = words[i];
        if (!n.empty() && n[0] == '[') n = n.substr(1);
        if (words[i + 1] == "0" && (words[i + 2] == "R" || words[i + 2].rfind("R", 0) == 0) && !n.empty() &&
            std::all_of(n.begin(), n.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            refs.push_back(std::atoi(n.c_str()));
    }
    return refs;
}

// Keeps what was read up to the failure, so the caller can still look at the partial document.
Document fail(Document d, const std::string &why)
{
    d.ok = false;
    d.error = why;
    return d;
}

} // namespace

std::vector<std::string> split_lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The pointer leads into the map, so it is good only while the Document exists and keeps that
// entry; an unknown number gives null.
const Object *Document::object(int n) const
{
    const auto it = objects.find(n);
    return it == objects.end() ? nullptr : &it->second;
}

std::vector<int> Document::pages() const
{
    const Object *tree = object(2);
    if (tree == nullptr) return {};
    const std::size_t kids = tree->dict.find("/Kids [");
    const std::size_t end = tree->dict.find(']', kids);
    if (kids == std::string::npos || end == std::string::npos) return {};
    return references(tree->dict.substr(kids + 7, end - kids - 7));
}

std::string Document::page_content(int page_object) const
{
    const Object *page = object(page_object);
    if (page == nullptr) return "";
    const std::size_t at = page->dict.find("/Contents");
    if (at == std::string::npos) return "";
    std::string rest = page->dict.substr(at + 9);
    // rest begins with the space after the key, so its second character tells an array from a
    // single reference. Cutting at the bracket or the line end keeps references of later keys out.
    const std::size_t stop = rest[1] == '[' ? rest.find(']') : rest.find('\n', 1);
    rest = rest.substr(0, stop);
    std::string content;
    for (int n : references(rest))
        if (const Object *o = object(n)) content += o->data;
    return content;
}

std::vector<int> Document::objects_with(const std::string &text) const
{
    std::vector<int> found;
    for (int n : order)
        if (objects.at(n).dict.find(text) != std::string::npos) found.push_back(n);
    return found;
}

// The space after the key stops a longer key from matching. For an array the first number is
// returned, for "/Length 6 0 R" the object number 6, and -1 when there is no number.
int dict_int(const std::string &text, const std::string &key)
{
    const std::size_t at = text.find(key + " ");
    if (at == std::string::npos) return -1;
    long v = 0;
    std::size_t p = at + key.size() + 1;
    if (p < text.size() && text[p] == '[') ++p;
    return parse_long(text, p, &v) ? static_cast<int>(v) : -1;
}

Document read_document(const std::string &bytes)
{
    Document d;
    d.bytes = bytes;
    const std::size_t sx = bytes.rfind("startxref\n");
    if (sx == std::string::npos || !parse_long(bytes, sx + 10, &d.startxref)) return fail(d, "no startxref");
    const std::size_t x = static_cast<std::size_t>(d.startxref);
    if (bytes.compare(x, 5, "xref\n") != 0) return fail(d, "startxref does not name the xref line");
    std::size_t p = x + 5;
    const std::size_t eol = bytes.find('\n', p);
    long first = -1, count = -1;
    // Accepts a first subsection that starts at object 0, so an entry's index in the table is its
    // object number.
    if (eol == std::string::npos || !parse_long(bytes, p, &first) || first != 0 ||
        !parse_long(bytes, bytes.find(' ', p) + 1, &count))
        return fail(d, "bad xref subsection line");
    p = eol + 1;
    std::map<int, long> offsets;
    for (long k = 0; k < count; ++k, p += 20) {
        if (p + 20 > bytes.size()) return fail(d, "xref truncated");
        const std::string entry = bytes.substr(p, 20);
        d.xref_lines.push_back(entry);
        // An entry is 10 digits of offset, a space, 5 digits of generation, a space, the type
        // letter, one more character and the newline. The fixed 20 bytes let the loop step from
        // entry to entry.
        if (entry[19] != '\n' || entry[10] != ' ' || entry[16] != ' ') return fail(d, "xref entry not 20 bytes");
        // Free entries ("f") have no body and are left out of the offsets.
        if (entry.compare(17, 2, "n ") == 0) offsets[static_cast<int>(k)] = std::strtol(entry.substr(0, 10).c_str(), nullptr, 10);
    }
    if (bytes.compare(p, 8, "trailer\n") != 0) return fail(d, "no trailer after the xref table");
    const std::string trailer = bytes.substr(p, bytes.find(">>", p) - p);
    d.size = dict_int(trailer, "/Size");
    d.info = dict_int(trailer, "/Info");
    if (d.size != count) return fail(d, "trailer size differs from the xref count");

    // Bodies of every object; streams once their lengths are known.
    struct Pending {
        int n;
        std::size_t data;
    };
    // A stream's length may stand in another object that comes later, so streams wait until all
    // objects are in the map.
    std::vector<Pending> streams;
    for (const auto &[n, off] : offsets) {
        const std::string head = std::to_string(n) + " 0 obj\n";
        if (bytes.compare(static_cast<std::size_t>(off), head.size(), head) != 0)
            return fail(d, "object " + std::to_string(n) + " is not at its offset");
        Object o;
        o.number = n;
        o.offset = off;
        const std::size_t body = static_cast<std::size_t>(off) + head.size();
        const std::size_t s = bytes.find("stream\n", body);
        const std::size_t e = bytes.find("endobj\n", body);
        if (e == std::string::npos) return fail(d, "object " + std::to_string(n) + " has no endobj");
        // The search can run on into a later object, so the keyword counts only before this
        // object's endobj and at the start of a line; the latter also rules out the tail of
        // "endstream".
        if (s != std::string::npos && s < e && (s == body || bytes[s - 1] == '\n')) {
            o.has_stream = true;
            o.dict = bytes.substr(body, s - body);
            streams.push_back({n, s + 7});
        } else {
            o.dict = bytes.substr(body, e - body);
        }
        d.objects[n] = o;
        d.order.push_back(n);
    }
    for (const Pending &ps : streams) {
        Object &o = d.objects[ps.n];
        long length = dict_int(o.dict, "/Length");
        // A " 0 R" before the line end makes the length a reference. With "/Length 6 0 R", length
        // is first 6 and is then replaced by the number in the body of object 6.
        if (o.dict.find(" 0 R", o.dict.find("/Length")) < o.dict.find('\n', o.dict.find("/Length"))) {
            const Object *lo = d.object(static_cast<int>(length));
            if (lo == nullptr || !parse_long(lo->dict, 0, &length)) return fail(d, "unresolved stream length");
        }
        if (length < 0 || ps.data + static_cast<std::size_t>(length) > bytes.size())
            return fail(d, "stream beyond the end");
        o.raw = bytes.substr(ps.data, static_cast<std::size_t>(length));
        // Only recorded here; expect_valid reports it, so a wrong length does not stop the
        // reading.
        o.endstream_follows = bytes.compare(ps.data + static_cast<std::size_t>(length), 10, "endstream\n") == 0;
        if (o.dict.find("/FlateDecode") != std::string::npos) {
            if (!inflate_all(o.raw, &o.data)) return fail(d, "stream " + std::to_string(ps.n) + " does not inflate");
        } else {
            o.data = o.raw;
        }
    }
    // The objects were collected by number; from here on, order follows their place in the file,
    // and objects_with returns its matches that way.
    std::sort(d.order.begin(), d.order.end(), [&](int a, int b) { return d.objects[a].offset < d.objects[b].offset; });
    d.ok = true;
    return d;
}

// A missing mark and a mark on the last line both give an empty list.
std::vector<std::string> lines_after_mark(const std::string &content)
{
    const std::vector<std::string> lines = split_lines(content);
    const auto it = std::find(lines.begin(), lines.end(), "%mark");
    return it == lines.end() ? std::vector<std::string>() : std::vector<std::string>(it + 1, lines.end());
}

Plot::~Plot()
{
    std::error_code ec;
    // The error_code form does not throw for file system errors, which matters in a destructor.
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

void make_plot(Plot &p, const Setup &before, const Draw &draw, bool compressed, const After &after)
{
    p.dir = make_temp_dir();
    p.path = p.dir + "/plot.pdf";
    // The library's state stays in the child; the results come back as exit code, output and the
    // file. Code 99 means the directory was not usable, 98 that the plot did not start.
    ChildResult r = run_in_process([&] {
        if (p.dir.empty() || chdir(p.dir.c_str()) != 0) return 99;
        setenv("VEXLAR_FIXED_TIME", "2026-01-02T03:04:05", 1);
        metafl("PDF");
        setfil("plot.pdf");
        if (!compressed) pdfmod("OFF", "COMP");
        // Settings such as the page format have to be made before vxlini, while drawing needs the
        // started plot.
        if (before) before();
        vxlini();
        if (getlev() != 1) return 98;
        if (draw) draw(qqgglb());
        vxlfin();
        if (after) after();
        return 0;
    });
    p.exit_code = r.exit_code;
    p.out = r.out;
    p.bytes = read_file(p.path);
    // Also runs when the child failed; an empty file then gives a document with ok false and the
    // error "no startxref".
    p.doc = read_document(p.bytes);
}

// A line starting with % is a comment in a content stream, so the mark does not change the page.
void mark(PlotState *s) { qqpdfbuf(s->pdf_writer, "%mark\n", -1); }

bool have_tool(const char *path) { return have_program(path); }

void expect_valid(const Plot &p)
{
    ASSERT_EQ(p.exit_code, 0) << p.out;
    ASSERT_TRUE(p.doc.ok) << p.doc.error;
    for (const auto &[n, o] : p.doc.objects)
        if (o.has_stream) EXPECT_TRUE(o.endstream_follows) << "object " << n;
    // qpdf is optional: without it, the checks above are all that is done.
    if (!have_tool("/usr/bin/qpdf")) return;
    int rc = -1;
    const std::string out = qpdf_check(p.path, &rc);
    EXPECT_EQ(rc, 0) << out;
}

std::string qpdf_check(const std::string &path, int *rc) { return run_command("/usr/bin/qpdf --check " + path, rc); }

std::string pdfinfo(const std::string &path, int *rc) { return run_command("/usr/bin/pdfinfo " + path, rc); }

} // namespace pdftest
