// Legends: the buffer, the settings and their refusals, the entries that
// plot routines store, and the legend's size in every layout, computed
// here from the measured texts and compared with nxlegn and nylegn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "charts/legend.h"
#include "kernel/state.h"
#include "support/capture.h"
#include "support/open_plot.h"
#include "vexlar.h"

namespace {

// Drives the legend routines on an open plot and checks the bytes in the caller's buffer, the
// fields of the plot state s and the text captured from standard output. A size test calls init,
// which sizes the buffer and runs legini, then stores texts with lines and asks nxlegn and nylegn.
// Order matters: legtyp is refused once legini has run, while legtbl, legtit, legval and legpat
// are refused before it. Expect works out the wanted sizes from the same state, so it follows each
// change of text height, spacing or frame.
class LegendTest : public OpenPlotTest {
protected:
    std::vector<char> buf;

    // A line style of -1 left by an earlier test would mark a symbols-only entry, and such entries
    // can halve the sample length that the size tests count on.
    void SetUp() override
    {
        OpenPlotTest::SetUp();
        // Entries outlive plots; start each test from line samples.
        std::fill(std::begin(s->legend_entry_line_style), std::end(s->legend_entry_line_style), 0);
    }
    void init(int nlin, int nmax)
    {
        // The 'x' filling shows which bytes legini leaves alone: 3 lines of 6 give 19 bytes, of
        // which the last must stay 'x'.
        buf.assign(static_cast<size_t>(nlin * nmax + 1), 'x');
        legini(buf.data(), nlin, nmax);
    }
    void lines(const std::vector<std::string> &texts)
    {
        for (size_t i = 0; i < texts.size(); ++i) leglin(buf.data(), texts[i].c_str(), static_cast<int>(i) + 1);
    }
};

// ---- Buffer ------------------------------------------------------------------

TEST_F(LegendTest, BufferLinesAreBlankPaddedWithoutSeparators)
{
    init(3, 6);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(std::string(buf.data() + 1, 17), std::string(17, ' '));
    EXPECT_EQ(buf[18], 'x') << "legini writes only nlin x nmax bytes";

    leglin(buf.data(), "ab", 2);
    leglin(buf.data(), "abcdef   ", 3); // exactly nmax before the blanks
    EXPECT_EQ(std::string(buf.data() + 6, 12), "ab    abcdef");

    std::string out = capture_stdout([&] { leglin(buf.data(), "abcdefg", 1); });
    EXPECT_EQ(out, " <<<< Warning 16: Too long string for legend line in leglin!   (abcdefg)\n");
    EXPECT_EQ(buf[0], '\0') << "a refused text leaves the line";
}

TEST_F(LegendTest, LeglinRaisesTheLargestLegendSize)
{
    init(3, 20);
    leglin(buf.data(), "a much longer text", 2);
    const int w2 = s->legend_max_width, h2 = s->legend_max_height;
    EXPECT_EQ(s->legend_line_count, 3) << "restored after the computation";
    lines({"x"}); // smaller: nothing shrinks
    EXPECT_EQ(s->legend_max_width, w2);
    EXPECT_EQ(s->legend_max_height, h2);
    leglin(buf.data(), "z", 3);
    EXPECT_EQ(s->legend_max_width, w2);
    EXPECT_GT(s->legend_max_height, h2);
    EXPECT_EQ(s->legend_max_height, nylegn(buf.data()));
}

// ---- Refusals ----------------------------------------------------------------

TEST_F(LegendTest, RoutinesNeedLegini)
{
    char b[10] = {};
    const std::vector<std::pair<const char *, std::function<void()>>> calls = {
        {"leglin", [&] { leglin(b, "a", 1); }},
        {"nxlegn", [&] { EXPECT_EQ(nxlegn(b), 0); }},
        {"nylegn", [&] { EXPECT_EQ(nylegn(b), 0); }},
        {"legpos", [] { legpos(10, 10); }},
        {"legtbl", [] { legtbl(2, "VERT"); }},
        {"legopt", [] { legopt(1, 1, 1); }},
        {"legval", [] { legval(1, "PATT"); }},
        {"legtit", [] { legtit("t"); }},
        {"legpat", [] { legpat(0, 1, 1, -1, -1, 1); }},
    };
    // The whole output is compared, so the warning must be the only text printed; the two size
    // functions must also return 0.
    for (const auto &c : calls)
        EXPECT_EQ(capture_stdout(c.second),
                  std::string(" <<<< Warning 15: No call to legini before in ") + c.first + "!\n");
}

TEST_F(LegendTest, LegtypOnlyBeforeLegini)
{
    legtyp("HORI");
    EXPECT_EQ(s->legend_layout, 1);
    init(2, 4);
    EXPECT_EQ(capture_stdout([] { legtyp("TABL"); }),
              " <<<< Warning 182: legtyp must be called before legini in legtyp!\n");
    EXPECT_EQ(s->legend_layout, 1);
    // The reset ends the state that legini began, so the legtyp call after it is accepted again.
    reset("LEGE");
    legtyp("TABL");
    EXPECT_EQ(s->legend_layout, 2);
}

TEST_F(LegendTest, SettersCheckTheirValues)
{
    init(4, 10);
    struct Case {
        std::function<void()> call;
        const char *warning; // empty: accepted
    };
    // Put before each expected warning, so a case lists only the rest. The last legpat case has
    // four bad arguments and spells the prefix out for the second to fourth.
    const std::string bad = " <<<< Warning 2: Incorrect parameter in ";
    const Case cases[] = {
        {[] { legopt(0, 0.1, 0.1); }, ""},
        {[] { legopt(-1, 1, 1); }, "legopt!\n"},
        {[] { legopt(1, 0, 1); }, "legopt!\n"},
        {[] { legopt(1, 1, 0); }, "legopt!\n"},
        {[] { legtbl(0, "VERT"); }, "legtbl!\n"},
        {[] { legtbl(2, "DIAG"); }, "legtbl!   (DIAG)\n"},
        {[] { legsel(nullptr, 31); }, "legsel!   ( 31)\n"},
        {[] { const int l[] = {2, 0, 1}; legsel(l, 3); }, "legsel!   ( 0)\n"},
        {[] { legval(-5, "HSPA"); }, ""},
        {[] { legval(1, "WIDE"); }, "legval!   (WIDE)\n"},
        {[] { legpat(8, 1, 1, -1, -1, 1); }, "legpat!   ( 8)\n"},
        {[] { legpat(0, 0, 24, -2, -1, 81); },
         "legpat!   ( 0)\n <<<< Warning 2: Incorrect parameter in legpat!   ( 24)\n"
         " <<<< Warning 2: Incorrect parameter in legpat!   ( -2)\n"
         " <<<< Warning 2: Incorrect parameter in legpat!   ( 81)\n"},
    };
    // The cases share one plot, so the values accepted from legopt and legval must survive the
    // refused calls that follow them; the checks after the loop rely on this.
    for (const Case &c : cases) {
        const std::string out = capture_stdout(c.call);
        EXPECT_EQ(out, c.warning[0] ? bad + c.warning : std::string());
    }
    EXPECT_DOUBLE_EQ(s->legend_spacing[0], 0.0);
    EXPECT_DOUBLE_EQ(s->legend_spacing[1], 0.1);
    EXPECT_DOUBLE_EQ(s->legend_spacing[4], -5.0);
    EXPECT_EQ(s->legend_select_count, -1) << "a refused selection stores nothing";
    EXPECT_EQ(s->legend_user_entries, 0) << "a refused legpat stores nothing";
}

TEST_F(LegendTest, LegposFlipsWithTheBottomOrigin)
{
    init(1, 4);
    pagorg("BOTT");
    legpos(100, 300);
    EXPECT_EQ(s->legend_pos[0], 100);
    EXPECT_EQ(s->legend_pos[1], s->page_height - 300);
    EXPECT_EQ(s->legend_pos_mode, 0);
    init(1, 4);
    EXPECT_EQ(s->legend_pos_mode, 1) << "legini returns to the position numbers";
}

// ---- Entries -----------------------------------------------------------------

TEST_F(LegendTest, PlotRoutinesStoreEntries)
{
    init(2, 4);
    const int dashes[] = {30, 10, 5};
    myline(dashes, 3);
    s->colour_current = 77;
    s->curve_symbol = 5;
    s->curve_marker_step = 1;
    s->curve_thickness = 3;
    s->curve_marker_colour = 9;
    s->legend_entry_is_area = 0;
    slegnd(s, 2);
    EXPECT_EQ(s->legend_stored_count, 2);
    EXPECT_EQ(s->legend_entry_dashes[1][0], 3);
    EXPECT_EQ(s->legend_entry_dashes[1][1], 30);
    EXPECT_EQ(s->legend_entry_dashes[1][3], 5);
    EXPECT_EQ(s->legend_entry_symbol[1], 5);
    EXPECT_EQ(s->legend_entry_thickness[1], 3);
    EXPECT_EQ(s->legend_entry_colour[1], 77);
    EXPECT_EQ(s->legend_entry_marker_colour[1], 9);
    EXPECT_EQ(s->legend_entry_pattern[1], -1);

    s->curve_marker_step = -1; // symbols only
    s->legend_entry_is_area = 1;
    s->pattern_current = 16;
    slegnd(s, 1);
    EXPECT_EQ(s->legend_stored_count, 2) << "the count only rises";
    EXPECT_EQ(s->legend_entry_line_style[0], -1);
    EXPECT_EQ(s->legend_entry_pattern[0], 16);

    slegnd(s, 81); // beyond the entries: ignored
    EXPECT_EQ(s->legend_stored_count, 2);

    legpat(2, 1, -1, -1, -1, 1);
    // A marker step of 0 would no longer give the symbols-only style -1, so a style that is still
    // 2 shows that the entry was left alone.
    s->curve_marker_step = 0;
    slegnd(s, 1);
    EXPECT_EQ(s->legend_entry_line_style[0], 2) << "user entries are not overwritten";
}

TEST_F(LegendTest, LegpatKeepsTheCallersOwnPattern)
{
    init(1, 4);
    const int dashes[] = {11, 7};
    myline(dashes, 2);
    // Style 3 has to reach the entry as dashes without replacing the pattern 11, 7 that myline set
    // for the caller's own lines.
    legpat(3, 2, 4, 5, -1, 1);
    EXPECT_EQ(s->line_dash_count, 2);
    EXPECT_EQ(s->line_dash_pattern[0], 11);
    EXPECT_EQ(s->line_dash_pattern[1], 7);
    EXPECT_EQ(s->legend_entry_line_style[0], 3);
    EXPECT_GT(s->legend_entry_dashes[0][0], 1) << "style 3 is dashed";
    EXPECT_EQ(s->legend_entry_line_width[0], 2);
    EXPECT_EQ(s->legend_entry_colour[0], 5);
    EXPECT_EQ(s->legend_entry_defined[0], '1');
    EXPECT_EQ(s->legend_entry_defined[1], ' ');
}

// ---- Size --------------------------------------------------------------------

// The size rules computed from the measured texts: P sample, M margin, L
// text-line distance, R row step, D sample gap, H column gap.
struct Expect {
    // Read at every call and not copied, so a change to the state between two checks shows in the
    // next result.
    const PlotState *s;
    int h() const { return s->text_height; }
    double sp() const { return s->text_line_spacing; }
    // At text height 36 a full sample is 144 long and a halved one 72. Halving applies when no
    // entry has a line piece.
    int P(bool halved) const
    {
        const int p = static_cast<int>(h() * 4.0);
        return halved ? p / 2 : p;
    }
    int M() const { return static_cast<int>(0.5 * sp() * h()); }
    int L() const { return static_cast<int>(1.0 * sp() * h()); }
    int R() const { return static_cast<int>(sp() * h()); }
    int D() const { return h(); }
    int H() const { return 2 * h(); }
    // A negative frame width is drawn inside the box and adds nothing to the size.
    int t() const { return s->axis_frame_width > 0 ? s->axis_frame_width : 0; }
    // Each column takes its text, a sample and a sample gap, with a column gap only between
    // columns. At height 36, spacing 1.5 and frame 1, texts 100 and 50 wide give 280 + 230 + 72 +
    // 54 + 2 = 638.
    int width(const std::vector<int> &columns, bool halved) const
    {
        int w = 0;
        for (int c : columns) w += c + P(halved) + D();
        return w + (static_cast<int>(columns.size()) - 1) * H() + 2 * M() + 2 * t();
    }
    // A row adds its extra text lines and then a row step, except the last, which adds only the
    // text height. At height 36, spacing 1.5 and frame 1, a title and four single-line rows give
    // 81 + 3 * 54 + 36 + 54 + 2 = 335.
    int height(const std::vector<int> &row_lines, bool title) const
    {
        int y = title ? static_cast<int>(1.5 * sp() * h()) : 0;
        for (size_t r = 0; r < row_lines.size(); ++r)
            y += (row_lines[r] - 1) * L() + (r + 1 < row_lines.size() ? R() : h());
        return y + 2 * M() + 2 * t();
    }
};

TEST_F(LegendTest, SizeInEveryLayout)
{
    const Expect e{s};
    const std::vector<std::string> texts = {"Sine", "Cosine wave", "x", "Tangent"};
    std::vector<int> w;
    for (const std::string &t : texts) w.push_back(nlmess(t.c_str()));
    auto most = [](std::initializer_list<int> v) { return std::max(v); };
    ASSERT_EQ(s->text_height, 36);
    ASSERT_GT(w[1], w[0]);

    struct Case {
        const char *name;
        std::function<void()> setup;
        // An empty column is listed with width 0, because it still takes up a sample, a sample gap
        // and a column gap.
        std::vector<int> columns; // expected column widths
        std::vector<int> rows;    // expected text lines per row
        bool title;
    };
    const Case cases[] = {
        {"VERT", [] {}, {most({w[0], w[1], w[2], w[3]})}, {1, 1, 1, 1}, true},
        {"VERT without title", [] {}, {most({w[0], w[1], w[2], w[3]})}, {1, 1, 1, 1}, false},
        {"HORI", [] { reset("LEGE"); legtyp("HORI"); }, {w[0], w[1], w[2], w[3]}, {1}, true},
        // 3 columns down the columns: 2 rows, the third column stays empty
        {"TABL VERT", [] { reset("LEGE"); legtyp("TABL"); }, {most({w[0], w[1]}), most({w[2], w[3]}), 0}, {1, 1}, true},
        {"TABL HORI", [] { reset("LEGE"); legtyp("TABL"); }, {most({w[0], w[3]}), w[1], w[2]}, {1, 1}, true},
        {"legsel 4,2", [] { const int l[] = {4, 2}; legsel(l, 2); }, {most({w[3], w[1]})}, {1, 1}, true},
        {"legsel above nlin", [] { const int l[] = {9, 1}; legsel(l, 2); }, {w[0]}, {1}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set directly because legini from the round before is still in force and would make
        // legtyp refuse; the selection is cleared with it so that no case inherits one.
        s->legend_layout = 0;
        s->legend_select_count = -1;
        // Runs before init because legtyp must come before legini. The selections made here have
        // to outlast legini too, while legtbl and legtit wait until after it.
        c.setup();
        init(4, 20);
        if (std::strcmp(c.name, "TABL HORI") == 0) legtbl(3, "HORI");
        if (std::strcmp(c.name, "VERT without title") == 0) legtit("   ");
        lines(texts);
        const int title = nlmess("Legende");
        int width = e.width(c.columns, false);
        // The title is compared with the entries including their margins, yet gets margins of its
        // own once it is wider. With margin 27 and frame 1, entries 200 wide give 256; a title of
        // 250 leaves that, and one of 260 gives 260 + 54 + 2 = 316.
        if (width - 2 * e.t() < title) width = title + 2 * e.M() + 2 * e.t();
        EXPECT_EQ(nxlegn(buf.data()), width);
        EXPECT_EQ(nylegn(buf.data()), e.height(c.rows, c.title));
    }
}

TEST_F(LegendTest, SymbolOnlyLegendsHaveHalfSamples)
{
    const Expect e{s};
    init(2, 10);
    lines({"first", "second"});
    const int full = nxlegn(buf.data());
    // Style -1 stands for symbols without a line; both entries need it before the sample shrinks.
    legpat(-1, 1, 3, -1, -1, 1);
    legpat(-1, 1, 4, -1, -1, 2);
    EXPECT_EQ(nxlegn(buf.data()), full - e.P(false) + e.P(true));
    legpat(0, 1, -1, -1, -1, 2); // one line piece is enough for full samples
    EXPECT_EQ(nxlegn(buf.data()), full);
}

TEST_F(LegendTest, MixedLegendsSplitAtTheSeparator)
{
    const Expect e{s};
    init(2, 20);
    // A blank title takes no row and cannot set the width, so the sizes depend on the entries
    // alone.
    legtit(" ");
    lines({"one/two", "three"});
    const int plain_w = nxlegn(buf.data()), plain_h = nylegn(buf.data());
    EXPECT_EQ(plain_w, e.width({std::max(nlmess("one/two"), nlmess("three"))}, false));
    EXPECT_EQ(plain_h, e.height({1, 1}, false));
    mixleg();
    EXPECT_EQ(nxlegn(buf.data()), e.width({std::max({nlmess("one"), nlmess("two"), nlmess("three")})}, false));
    // The row count stays at two; only the split entry grows, by one text-line distance.
    EXPECT_EQ(nylegn(buf.data()), plain_h + e.L());
}

TEST_F(LegendTest, EmptySelectionKeepsTitleMarginsAndOneSampleColumn)
{
    const Expect e{s};
    init(2, 10);
    lines({"a", "b"});
    // A count of 0 selects nothing, unlike the stored -1, which means that no selection was made
    // and all lines count.
    legsel(nullptr, 0);
    legtit(" ");
    EXPECT_EQ(nxlegn(buf.data()), e.P(true) + e.D() + 2 * e.M() + 2 * e.t());
    EXPECT_EQ(nylegn(buf.data()), 2 * e.M() + 2 * e.t());
}

TEST_F(LegendTest, WideTitleSetsTheWidthAndIsRemembered)
{
    const Expect e{s};
    init(1, 10);
    lines({"a"});
    legtit("A title much wider than the entries");
    EXPECT_EQ(nxlegn(buf.data()), nlmess("A title much wider than the entries") + 2 * e.M() + 2 * e.t());
    EXPECT_EQ(s->legend_title_wider, 1);
    // The remembered entries' width leaves out margins and frame and is kept although the title
    // decides the total.
    EXPECT_EQ(s->legend_entries_width, nlmess("a") + e.P(false) + e.D());
}

TEST_F(LegendTest, NegativeFactorsAreLengthsAndFramesCount)
{
    init(1, 10);
    lines({"abc"});
    legtit(" ");
    // Negative values are taken as lengths in plot units instead of multiples of the text height:
    // the sample is 100 long, the margin 7 and the sample gap 3. With frame 4 that adds 125 to the
    // text, and 117 without it.
    legval(-100, "PATT");
    legval(-7, "MARG");
    legval(-3, "DIST");
    s->axis_frame_width = 4;
    EXPECT_EQ(nxlegn(buf.data()), nlmess("abc") + 100 + 3 + 2 * 7 + 2 * 4);
    s->axis_frame_width = -2; // drawn inside the box: no extra size
    EXPECT_EQ(nxlegn(buf.data()), nlmess("abc") + 100 + 3 + 2 * 7);
}

} // namespace
