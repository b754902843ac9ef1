// Plots written as text documents (PostScript, SVG, IPE) with a fresh
// library, and the independent tools that read them.
#ifndef VEXLAR_TESTS_OUTPUT_VECTOR_DOC_PLOT_SUPPORT_H
#define VEXLAR_TESTS_OUTPUT_VECTOR_DOC_PLOT_SUPPORT_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

struct PlotState;

namespace doctest {

// A plot file made in a directory of its own, removed with the object.
struct DocPlot {
    int exit_code = -1;
    std::string out;  // what the plot printed
    std::string dir;
    std::string path;
    std::string text;

    DocPlot() = default;
    DocPlot(const DocPlot &) = delete;
    DocPlot &operator=(const DocPlot &) = delete;
    ~DocPlot();
};

using Setup = std::function<void()>;
using Draw = std::function<void(PlotState *)>;

// metafl(device), setfil(file), before(), vxlini, draw, vxlfin with a
// fresh library (run_in_process) in a new directory.
void make_doc_plot(DocPlot &p, const char *device, const char *file, const Setup &before, const Draw &draw);

std::vector<std::string> split_lines(const std::string &text);
// Occurrences of needle in text.
int count_of(const std::string &text, const std::string &needle);

// Text upright and plain: Times (font 0) at height 30, no angle, offsets
// or fixed width; the colour black.
void plain_text(PlotState *s);

// Calls made on a plot of the writer, and the bytes they must write.
struct CallCase {
    const char *name;
    std::function<void(PlotState *)> calls;
    std::string want;
};

// Each case on a fresh Plot (a TextPlot of the writer): its bytes.
template <class Plot> void expect_call_cases(const std::vector<CallCase> &cases);

// xmllint --noout: "" when the file is well-formed, else what it said.
std::string xmllint_errors(const std::string &path);
bool have_xmllint();

template <class Plot> void expect_call_cases(const std::vector<CallCase> &cases)
{
    for (const CallCase &c : cases) {
        SCOPED_TRACE(c.name);
        Plot p;
        c.calls(p.state());
        EXPECT_EQ(p.text(), c.want);
    }
}

} // namespace doctest

#endif
