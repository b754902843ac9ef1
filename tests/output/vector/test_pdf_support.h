// PDF tests: plots made with a fresh library, a small reader of the
// documents the writer makes (objects through the cross-reference table,
// streams inflated), and the reference tools.
#ifndef VEXLAR_TESTS_OUTPUT_VECTOR_TEST_PDF_SUPPORT_H
#define VEXLAR_TESTS_OUTPUT_VECTOR_TEST_PDF_SUPPORT_H

#include <functional>
#include <map>
#include <string>
#include <vector>

struct PlotState;

namespace pdftest {

std::vector<std::string> split_lines(const std::string &text);

// One object of a document.
struct Object {
    int number = 0;
    long offset = 0;
    std::string dict;    // the text between "n 0 obj\n" and "stream" or "endobj"
    bool has_stream = false;
    std::string raw;     // stream bytes as written
    std::string data;    // stream bytes, inflated when the stream is deflated
    bool endstream_follows = false;  // "endstream" directly after the data
};

// A document read through its cross-reference table. ok is false (and
// error says why) when the table, the trailer or an object is not where
// the table says.
struct Document {
    bool ok = false;
    std::string error;
    std::string bytes;
    std::vector<int> order;          // object numbers in file order
    std::map<int, Object> objects;
    int size = 0;                    // trailer /Size
    int info = 0;                    // trailer /Info object
    long startxref = 0;
    std::vector<std::string> xref_lines;  // entry lines with their line feeds

    const Object *object(int n) const;
    // Page objects in page-tree order, and the decoded content of a page
    // (its content streams joined).
    std::vector<int> pages() const;
    std::string page_content(int page_object) const;
    // The objects whose dictionary holds text.
    std::vector<int> objects_with(const std::string &text) const;
};

Document read_document(const std::string &bytes);

// The integer after key in text ("/Count 3" -> 3); -1 when absent. A
// reference "n 0 R" gives n.
int dict_int(const std::string &text, const std::string &key);
// The lines of text that follow the line "%mark" (see mark()).
std::vector<std::string> lines_after_mark(const std::string &content);

// A PDF plot made with a fresh library in its own directory.
struct Plot {
    int exit_code = -1;
    std::string out;   // what the plot printed (messages)
    std::string dir;
    std::string path;  // dir + "/plot.pdf"
    std::string bytes;
    Document doc;

    Plot() = default;
    Plot(const Plot &) = delete;
    Plot &operator=(const Plot &) = delete;
    ~Plot();
};

using Setup = std::function<void()>;
using Draw = std::function<void(PlotState *)>;
// After vxlfin, before the library is dropped (pdfbuf tests).
using After = std::function<void()>;

// metafl("PDF"), setfil("plot.pdf"), before, vxlini, draw, vxlfin, after.
// By default without compression (pdfmod OFF COMP), so that contents can
// be read as text; compressed true keeps the default.
void make_plot(Plot &p, const Setup &before, const Draw &draw, bool compressed = false,
               const After &after = nullptr);

// A comment line "%mark" in the open content stream, so that a test finds
// what follows it.
void mark(PlotState *s);

// Reference tools; each returns false and leaves a reason when the tool is
// missing (the test then skips).
bool have_tool(const char *path);
// qpdf --check: exit status 0 and no warning.
std::string qpdf_check(const std::string &path, int *rc);
std::string pdfinfo(const std::string &path, int *rc);

// The plot ran, its document reads back through the cross-reference table
// with every stream's data followed by "endstream", and qpdf --check
// passes (when qpdf is there).
void expect_valid(const Plot &p);

} // namespace pdftest

#endif
