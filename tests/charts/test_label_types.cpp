// Label types and their keyword tables (labels), user labels (mylab), the
// keys of date label forms (labmod) and additional labels with ticks on
// every axis and on the colour bar (addlab).
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "charts/axes.h"
#include "charts/axis_test_support.h"
#include "kernel/state.h"
#include "kernel/text_engine.h"
#include "vexlar.h"

namespace {

// Each test drives the label calls inside run_plot, prints the plot state or measured values from
// there, and compares the captured output, in which printed values and warnings stand in call
// order. The first tests check what labels, mylab and labmod store per axis, at index 0 for X, 1
// for Y and 2 for Z, and that a refused call leaves the earlier value in place. The addlab tests
// also search the recorded strokes for the expected tick and for the ink of the text.
TEST(LabelTypes, AxisKeywords)
{
    // keyword: type, number form, exponent flag, category.
    const struct {
        const char *keyword;
        const char *want;
    } cases[] = {
        {"NONE", "0 2 0 0"},  {"FLOAT", "1 2 0 0"}, {"exp", "2 2 1 0"},     {"LOG", "3 1 0 0"},  {"CLOG", "4 1 1 0"},
        {"ELOG", "5 3 0 0"},  {"MAP", "6 2 0 2"},   {"DMAP", "7 2 0 2"},    {"LMAP", "8 2 0 2"}, {"TIME", "9 2 0 1"},
        {"HOUR", "10 2 0 1"}, {"SECONDS", "11 2 0 1"}, {"MYLAB", "12 2 0 0"}, {"FEXP", "13 2 0 0"},
        {"DATE", "14 2 0 3"}, {"MAPN", "15 2 0 2"}, {"XEXP", "16 2 1 0"},
    };
    // CLOG on Z is set first and must survive, which shows that only the axes named in the second
    // argument change. For "exp" the output is "2 2 1 0|2 2 1 0|4 1 1 0|EXP CLOG".
    for (const auto &c : cases) {
        const PlotRun r = run_plot([&](PlotState *s) {
            labels("CLOG", "Z");
            labels(c.keyword, "xY");
            for (int i = 0; i < 3; ++i)
                std::printf("%d %d %d %d|", s->label_type[i], s->label_number_form[i], s->label_exponent_flag[i],
                            s->label_category[i]);
            // SECONDS, the longest keyword in the table, fills such a buffer exactly with its
            // terminating zero.
            char x[8], y[8], z[8];
            getlab(x, y, z);
            std::printf("%s %s", x, z);
            return 0;
        });
        std::string name = c.keyword;
        // getlab gives keywords back in capitals whatever the case they were set in. The cast to
        // unsigned char is needed because toupper is undefined for negative values.
        for (char &ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (name == "FLOA") name = "FLOAT";
        EXPECT_EQ(r.out, std::string(c.want) + "|" + c.want + "|4 1 1 0|" + name + " CLOG") << c.keyword;
    }
}

TEST(LabelTypes, BarPieAndContourKinds)
{
    const PlotRun r = run_plot([](PlotState *s) {
        labels("POSI", "BARS");
        labels("DATA", "pie");
        labels("CONL", "CONTOUR");
        std::printf("%d %d %d\n", s->bar_label_kind, s->pie_label_kind, s->contour_label_kind);
        labels("POSI", "X");       // no axis keyword
        labels("FLOA", "BAR");     // no bar keyword
        labels("SECO", "PIE");
        // This one is accepted, so the contour kind falls from 2 to 0 while the refused calls
        // around it leave bars at 6 and pies at 2.
        labels("NONE", "CON");
        labels("LOG", "Q");        // no axis: nothing
        std::printf("%d %d %d %d %d\n", s->bar_label_kind, s->pie_label_kind, s->contour_label_kind, s->label_type[0],
                    s->label_type[1]);
        return 0;
    });
    // An unknown keyword is reported, but the unknown axis Q passes silently. Both axis types
    // remain 1, the number FLOAT has in the table of the first test.
    EXPECT_EQ(r.out, "6 2 2\n" + warning(2, "Incorrect parameter", "labels", "POSI") +
                         warning(2, "Incorrect parameter", "labels", "FLOA") +
                         warning(2, "Incorrect parameter", "labels", "SECO") + "6 2 0 1 1\n");
}

TEST(LabelTypes, UserLabels)
{
    // Y gets number 9 before 7 and its count stays 9, so the count is the highest number set and
    // not the last. Text n is stored at index n - 1.
    const PlotRun r = run_plot([](PlotState *s) {
        mylab("b", 9, "Y");
        mylab("a", 7, "Y");
        mylab("first", 1, "XZ");
        mylab("this text is longer than thirty-two characters", 2, "X");
        mylab("x", 0, "X");
        mylab("x", 101, "X");
        std::printf("%d %d %d [%s] [%s] [%s] [%s]\n", s->label_user_n[0], s->label_user_n[1], s->label_user_n[2],
                    s->label_user_text[1][6], s->label_user_text[1][8], s->label_user_text[2][0],
                    s->label_user_text[0][1]);
        return 0;
    });
    // The long text is cut after 32 characters, at the hyphen. The refused numbers 0 and 101 leave
    // the count of X at 2.
    EXPECT_EQ(r.out, warning(2, "Incorrect parameter", "mylab", " 0") +
                         warning(2, "Incorrect parameter", "mylab", " 101") +
                         "2 9 1 [a] [b] [first] [this text is longer than thirty-]\n");
}

TEST(LabelTypes, DateLabelKeys)
{
    const struct {
        const char *key, *value;
        // A pointer to the three-axis array lets one loop check a different field for each key.
        int32_t (PlotState::*field)[3];
        int want;
    } cases[] = {
        {"YEAR", "SHORT", &PlotState::label_year_form, 1},   {"DAY", "LONG", &PlotState::label_day_form, 4},
        {"MONTH", "TINY", &PlotState::label_month_form, 5},  {"LANG", "SPAN", &PlotState::label_date_language, 2},
        {"FORM", "YMD", &PlotState::label_date_order, 5},    {"FORMAT", "mdy", &PlotState::label_date_order, 2},
        {"SEP", "/", &PlotState::label_date_separator, '/'}, {"SEP", "", &PlotState::label_date_separator, 0},
        {"CASE", "UPPER", &PlotState::label_date_upper, 1},  {"STEP", "QYEA", &PlotState::label_date_step, 7},
    };
    for (const auto &c : cases) {
        const PlotRun r = run_plot([&](PlotState *s) {
            labmod(c.key, c.value, "X");
            std::printf("%d %d", (s->*c.field)[0], (s->*c.field)[1]);
            return 0;
        });
        // Y is not named in the call, so its element must still hold the default: '-' for the
        // separator, 1 for the day form and 0 for the other fields. DAY with LONG thus prints "4
        // 1".
        const int other = c.field == &PlotState::label_date_separator ? '-'
                          : c.field == &PlotState::label_day_form     ? 1
                                                                       : 0;
        EXPECT_EQ(r.out, std::to_string(c.want) + " " + std::to_string(other)) << c.key << " " << c.value;
    }
    // The warning names the part that was wrong: the key WEEK, but for YEAR the value LONG, which
    // DAY does accept.
    const PlotRun r = run_plot([](PlotState *s) {
        labmod("WEEK", "FULL", "X");
        labmod("YEAR", "LONG", "X");
        std::printf("%d\n", s->label_year_form[0]);
        return 0;
    });
    EXPECT_EQ(r.out, warning(2, "Incorrect parameter", "labmod", "WEEK") +
                         warning(2, "Incorrect parameter", "labmod", "LONG") + "0\n");
}

// ---- addlab ---------------------------------------------------------------------

// Default page: axes of 1980 x 1400 with the lower left corner at (494,
// 1799); ticks 24 and 16, label distance 24, text height 36.
constexpr int kX0 = 494, kY0 = 1799, kNx = 1980, kNy = 1400, kMajor = 24, kMinor = 16, kH = 36;

// One addlab call and where its parts must land. An itic of 2 expects a major tick, 1 a minor one
// and 0 none, and then the tick coordinates are unused. A text x of 0 or -1 is a placeholder,
// replaced once the text width is known.
struct AddCase {
    const char *axis;
    int itic;
    double v;
    int tick[4];     // the tick segment
    int text[2];     // upper left corner of the text
};

TEST(AdditionalLabels, OnEveryAxis)
{
    // graf(0, 5, 0, 1, 0, 10, 0, 2): the value 2.5 lies at the middle of X,
    // 4 at four tenths of Y.
    const int xm = static_cast<int>(kX0 + 2.5 * (kNx - 1) / 5.0 + 0.5);
    // Page y grows downwards, so the value is subtracted: 1799 - 559.6 + 0.5 is cut to 1239. An
    // axis of 1400 points spans 1399 steps.
    const int yv = static_cast<int>(kY0 - 4 * (kNy - 1) / 10.0 + 0.5);
    const int top = kY0 - kNy + 1, right = kX0 + kNx - 1;
    // The text keeps clear of a major tick even where a minor one or none is drawn: below X it
    // starts at 1799 + 24 + 24 = 1847 for itic 1 and 0 alike.
    const AddCase cases[] = {
        {"XTOP", 2, 2.5, {xm, top, xm, top - kMajor}, {0, top - kMajor - 24 - kH}},
        {"X", 1, 2.5, {xm, kY0, xm, kY0 + kMinor}, {0, kY0 + kMajor + 24}},
        {"Y", 2, 4, {kX0, yv, kX0 - kMajor, yv}, {-1, yv - kH / 2}},
        {"ylef", 2, 4, {kX0, yv, kX0 - kMajor, yv}, {-1, yv - kH / 2}},
        {"YRIGHT", 1, 4, {right, yv, right + kMinor, yv}, {right + kMajor + 24, yv - kH / 2}},
        {"X", 0, 2.5, {0, 0, 0, 0}, {0, kY0 + kMajor + 24}},
    };
    for (const AddCase &c : cases) {
        const PlotRun r = run_plot([&](PlotState *s) {
            // Without the axes' own strokes, the ticks and ink found below can come only from
            // addlab.
            nograf();
            graf(0, 5, 0, 1, 0, 10, 0, 2);
            addlab("Label", c.v, c.itic, c.axis);
            // Both widths depend on the state inside the run, so they travel back through the
            // printed output.
            std::printf("%d %d", text_measure(s, "Label"), maxnuy(s, 10, 0, 2, 2));
            return 0;
        });
        int w = 0, widest = 0;
        ASSERT_EQ(std::sscanf(r.out.c_str(), "%d %d", &w, &widest), 2) << c.axis << r.out;
        const int *t = c.tick;
        if (c.itic != 0) EXPECT_EQ(count_segment(r.strokes, t[0], t[1], t[2], t[3]), 1) << c.axis;
        else EXPECT_EQ(r.strokes.size() > 0, true);
        int x = c.text[0], y = c.text[1];
        // Labels on either X axis are centred on the value.
        if (std::strcmp(c.axis, "XTOP") == 0 || c.axis[0] == 'X') x = xm - w / 2;
        // Left of the Y axis the text ends at 494 - 24 - 24 = 446, so its start depends on its
        // width.
        if (x == -1) x = kX0 - kMajor - 24 - w;
        // Right of the right axis the labels end where the widest one does.
        if (c.axis[0] == 'Y' && c.axis[1] == 'R') x += widest - w;
        // The ink of the text lies in its box: the letters start at its
        // left edge and none reaches below the base line.
        const Box b = ink_within(r.strokes, x - 5, y - 5, x + w + 5, y + kH + 5);
        // The search window is 5 units wider than the text box on each side, so ink slightly
        // outside the box is caught by the limits below.
        ASSERT_FALSE(b.empty()) << c.axis;
        EXPECT_NEAR(b.x1, x, 6) << c.axis;
        EXPECT_LE(b.x2, x + w + 1) << c.axis;  // the measured length ends with a letter gap
        // The lower limit makes sure that the word is drawn to its end and not just its first
        // letters.
        EXPECT_GT(b.x2, x + w * 0.75) << c.axis;
        EXPECT_GE(b.y1, y - 1) << c.axis;
        EXPECT_LE(b.y2, y + kH + 1) << c.axis;
    }
}

// A label on the colour bar of graf3 (at the right, labels right of it),
// and the refusals.
TEST(AdditionalLabels, ColourBarAndRefusals)
{
    const PlotRun r = run_plot([](PlotState *s) {
        graf3(0, 10, 0, 2, 0, 10, 0, 2, 0, 100, 0, 20);
        // 25 is no multiple of the label step 20, so the bar's own labelled ticks cannot be taken
        // for this one.
        addlab("Z", 25, 2, "Z");
        std::printf("%d %d\n", s->label_distance[2], s->tick_len_major);
        return 0;
    });
    // The tick starts at x = 2644, and y is 1799 - 349.75 + 0.5, cut to 1449.
    const int x = kX0 + kNx + 85 + 85, y = static_cast<int>(kY0 - 25 * (kNy - 1) / 100.0 + 0.5);
    EXPECT_EQ(r.out, "24 24\n");
    EXPECT_EQ(count_segment(r.strokes, x, y, x + kMajor, y), 1);

    // Refusals in order: X before any axis system, Z after graf, which has no colour axis, an
    // unknown axis letter, and a 3D axis system. The last is imitated by setting the type in the
    // state directly, and it is put back before the run ends.
    const PlotRun refused = run_plot([](PlotState *s) {
        addlab("x", 1, 1, "X");
        nograf();
        graf(0, 5, 0, 1, 0, 10, 0, 2);
        addlab("x", 1, 1, "Z");
        addlab("x", 1, 1, "W");
        s->axis_system_type = 3;
        addlab("x", 1, 1, "X");
        s->axis_system_type = 0;
        return 0;
    });
    EXPECT_EQ(refused.out, warning(3, "Incorrect level", "addlab", " 1") + warning(3, "Incorrect level", "addlab", " 2") +
                               warning(2, "Incorrect parameter", "addlab", "W") +
                               warning(101, "Additional labels for graf3d are not supported", "addlab"));
    // This holds only because nograf keeps graf from drawing, so a single stroke would mean that a
    // refused call drew something.
    EXPECT_TRUE(refused.strokes.empty());
}

} // namespace
