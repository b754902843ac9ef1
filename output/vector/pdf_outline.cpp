// Bookmarks of a PDF document and the outline objects made from them.
//
// Bookmarks are kept in call order with their level (0 chapter .. 4) and
// page. At the end of the document they become a tree: a bookmark's parent
// is the nearest earlier bookmark of a lower level (the outline dictionary
// when there is none), its descendants are the bookmarks that follow it up
// to the next one of its own level or lower, and siblings are the children
// of one parent in order. For every sequence whose levels rise one step at
// a time this is the same as linking bookmarks of equal level; a sequence
// that skips a level (a chapter followed directly by a subsection) still
// gives a consistent tree.
#include <cstdlib>
#include <cstring>

#include "kernel/state.h"
#include "output/vector/pdf.h"
#include "output/vector/pdf_internal.h"

namespace {

constexpr int kMaxLevel = 4;

// The tree of the bookmarks, by bookmark index (-1: none; a parent of -1 is
// the outline dictionary).
struct OutlineTree {
    int *parent = nullptr;
    int *prev = nullptr;
    int *next = nullptr;
    int *last_child = nullptr;   // last_child[k + 1] of bookmark k; [0] the dictionary's
    int *descendants = nullptr;

    ~OutlineTree() { std::free(parent); }
    bool build(const PdfBookmark *marks, int b);
};

bool OutlineTree::build(const PdfBookmark *marks, int b)
{
    // One block for the five arrays and the stack.
    const std::size_t n = static_cast<std::size_t>(b);
    parent = static_cast<int *>(std::malloc((6 * n + 1) * sizeof(int)));
    if (parent == nullptr) return false;
    prev = parent + n;
    next = prev + n;
    descendants = next + n;
    last_child = descendants + n;  // n + 1 entries
    int *stack = last_child + n + 1;
    for (std::size_t i = 0; i <= n; ++i) last_child[i] = -1;
    int depth = 0;
    for (int k = 0; k < b; ++k) {
        const int level = marks[k].level;
        while (depth > 0 && marks[stack[depth - 1]].level >= level) {
            const int done = stack[--depth];
            descendants[done] = k - done - 1;
        }
        const int p = depth > 0 ? stack[depth - 1] : -1;
        parent[k] = p;
        prev[k] = last_child[p + 1];
        next[k] = -1;
        if (prev[k] >= 0) next[prev[k]] = k;
        last_child[p + 1] = k;
        stack[depth++] = k;
    }
    while (depth > 0) {
        const int done = stack[--depth];
        descendants[done] = b - done - 1;
    }
    return true;
}

// The object number of the page-th page (from 1), or 0.
int page_object(const PdfWriter *w, int page)
{
    int seen = 0;
    const int limit = w->object_count < w->object_capacity ? w->object_count : w->object_capacity;
    for (int n = 1; n < limit; ++n) {
        if (w->object_kinds[n] != PDF_OBJ_PAGE) continue;
        if (++seen == page) return n;
    }
    return 0;
}

// "<< /Title (", the escaped title and ")".
void write_title(PdfWriter *w, const char *title)
{
    TextLine line("<< /Title (");
    for (const char *p = title != nullptr ? title : ""; *p != '\0'; ++p)
        vx_pdf_escape_byte(line, static_cast<unsigned char>(*p));
    vx_pdf_put(w, line.add(")"));
}

} // namespace

void vx_pdf_free_bookmarks(PdfWriter *w)
{
    for (int k = 0; k < w->bookmark_count && w->bookmarks != nullptr; ++k) std::free(w->bookmarks[k].title);
    std::free(w->bookmarks);
    w->bookmarks = nullptr;
    w->bookmark_count = 0;
}

int qqpdfmrk(PdfWriter *w)
{
    const int b = w->bookmark_count;
    OutlineTree tree;
    if (b <= 0 || w->bookmarks == nullptr || !tree.build(w->bookmarks, b)) return 0;
    const int o = w->object_count;
    const auto object = [o](int k) { return o + 1 + k; };
    qqpdfobj(w, o, PDF_OBJ_OUTLINE);
    vx_pdf_put(w, "<< /Type /Outlines");
    vx_pdf_put(w, TextLine("   /First").word(object(0)).add(" 0 R"));
    vx_pdf_put(w, TextLine("   /Last").word(object(tree.last_child[0])).add(" 0 R"));
    vx_pdf_put(w, TextLine("   /Count").word(b));
    vx_pdf_put(w, ">>");
    vx_pdf_put(w, "endobj");
    for (int k = 0; k < b; ++k) {
        qqpdfobj(w, w->object_count, PDF_OBJ_OUTLINE);
        write_title(w, w->bookmarks[k].title);
        vx_pdf_put(w, TextLine("   /Parent").word(tree.parent[k] >= 0 ? object(tree.parent[k]) : o).add(" 0 R"));
        if (tree.prev[k] >= 0) vx_pdf_put(w, TextLine("   /Prev").word(object(tree.prev[k])).add(" 0 R"));
        if (tree.next[k] >= 0) vx_pdf_put(w, TextLine("   /Next").word(object(tree.next[k])).add(" 0 R"));
        if (tree.descendants[k] > 0) {
            vx_pdf_put(w, TextLine("   /First").word(object(k + 1)).add(" 0 R"));
            vx_pdf_put(w, TextLine("   /Last").word(object(tree.last_child[k + 1])).add(" 0 R"));
            vx_pdf_put(w, TextLine("   /Count").word(tree.descendants[k]));
        }
        const int page = page_object(w, w->bookmarks[k].page);
        if (page > 0) vx_pdf_put(w, TextLine("   /Dest [").num(page).add(" 0 R /XYZ 0").word(w->media_height).add(" 0]"));
        vx_pdf_put(w, ">>");
        vx_pdf_put(w, "endobj");
    }
    return o;
}

void qqpdf9(PlotState *s, const char *title, int level, int *status)
{
    PdfWriter *w = vx_pdf_open_writer(s);
    if (w == nullptr) {
        *status = -1;
        return;
    }
    if (level < 0 || level > kMaxLevel) {
        *status = 1;
        return;
    }
    bool seen[kMaxLevel + 1] = {};
    for (int k = 0; k < w->bookmark_count; ++k) seen[w->bookmarks[k].level] = true;
    for (int l = 0; l < level; ++l) {
        if (!seen[l]) {
            *status = 2;
            return;
        }
    }
    const std::size_t count = static_cast<std::size_t>(w->bookmark_count) + 1;
    PdfBookmark *grown = static_cast<PdfBookmark *>(std::realloc(w->bookmarks, count * sizeof(PdfBookmark)));
    if (grown == nullptr) {
        *status = 3;
        return;
    }
    w->bookmarks = grown;
    const char *text = title != nullptr ? title : "";
    const std::size_t n = std::strlen(text);
    char *copy = static_cast<char *>(std::malloc(n + 1));
    if (copy == nullptr) {
        *status = 4;
        return;
    }
    std::memcpy(copy, text, n + 1);
    grown[w->bookmark_count] = PdfBookmark{level, w->page_number, copy};
    w->bookmark_count += 1;
    *status = 0;
}
