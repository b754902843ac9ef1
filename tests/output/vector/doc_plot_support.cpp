/*
 * Runs a plot in a child process inside a temporary directory and reads its file back in the
 * parent, so a test can look at exit code, printed text and bytes together. The other helpers take
 * such text apart, set known text settings or pass the path to xmllint. The directory lasts as
 * long as its DocPlot, so outside tools must read the file before that object goes.
 */
#include "output/vector/doc_plot_support.h"

#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "output/png_test_support.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "support/capture.h"
#include "vexlar.h"

namespace doctest {

DocPlot::~DocPlot()
{
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

void make_doc_plot(DocPlot &p, const char *device, const char *file, const Setup &before, const Draw &draw)
{
    p.dir = make_temp_dir();
    p.path = p.dir + "/" + file;
    const ChildResult r = run_in_process([&] {
        // 99 marks a directory that was not made or entered, 98 a plot that did not reach level 1.
        if (p.dir.empty() || chdir(p.dir.c_str()) != 0) return 99;
        metafl(device);
        setfil(file);
        if (before) before();
        vxlini();
        if (getlev() != 1) return 98;
        if (draw) draw(qqgglb());
        vxlfin();
        return 0;
    });
    p.exit_code = r.exit_code;
    p.out = r.out;
    p.text = read_file(p.path);
}

std::vector<std::string> split_lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int count_of(const std::string &text, const std::string &needle)
{
    int n = 0;
    // The search resumes behind each hit, so "aa" is found twice in "aaaa".
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
    return n;
}

void plain_text(PlotState *s)
{
    s->svg_colour_rgb[0] = s->svg_colour_rgb[1] = s->svg_colour_rgb[2] = 0;
    s->font_ps_index = 0;
    s->text_height = 30;
    s->text_angle = 0;
    s->text_angle_sin = 0;
    s->text_angle_cos = 1;
    s->text_script_offset = 0;
    s->text_raise_offset = 0;
    s->text_cur_fixed = 0;
}

bool have_xmllint() { return have_program("/usr/bin/xmllint"); }

std::string xmllint_errors(const std::string &path)
{
    int rc = -1;
    const std::string out = run_command("/usr/bin/xmllint --noout " + path, &rc);
    return rc == 0 ? std::string() : "rc " + std::to_string(rc) + ": " + out;
}

} // namespace doctest
