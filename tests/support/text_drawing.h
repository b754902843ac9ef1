// Texts drawn on the text metafile (through draw_on_vxmeta, with the font
// complx) and compared polyline by polyline: the geometry oracle of the
// alphabet and formula tests.
#ifndef VEXLAR_TESTS_SUPPORT_TEXT_DRAWING_H
#define VEXLAR_TESTS_SUPPORT_TEXT_DRAWING_H

#include <functional>
#include <string>
#include <vector>

#include "support/vxmeta.h"

using Lines = std::vector<MetaPolyline>;

// What a drawing left: its polylines in plot coordinates, its colours and
// what the plot printed.
struct Drawn {
    Lines lines;
    std::vector<int> colours;
    std::string out;
};

// body between vxlini and vxlfin, after complx().
Drawn draw_text_plot(const std::function<void()> &body);
// The polylines of messag(text, 500, 700) after setup: the base line of the
// default height 36 lies at y = 735.
Lines text_lines(const char *text, const std::function<void()> &setup = [] {});
// Where the polylines lines[first..last) reach, for a text at (500, 700) of
// height 36 at angle 0: along the text from x = 500 (u) and up from its
// base line y = 735 (v).
struct Reach {
    double lo_u = 1e9, hi_u = -1e9, lo_v = 1e9, hi_v = -1e9;
};
Reach reach_of(const Lines &lines, size_t first, size_t last);

// Whether a and b hold the same polylines within the metafile's precision;
// *why says where they differ.
bool same_lines(const Lines &a, const Lines &b, std::string *why);

#define EXPECT_SAME_LINES(a, b, what)                                   \
    do {                                                                \
        std::string why_;                                               \
        EXPECT_TRUE(same_lines((a), (b), &why_)) << (what) << ": " << why_; \
    } while (0)

#endif
