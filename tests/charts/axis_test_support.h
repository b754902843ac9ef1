// Running axis-system code for tests: a fresh library with an open plot
// on the text metafile, and the strokes and texts it drew read back in
// plot coordinates.
#ifndef VEXLAR_TESTS_CHARTS_AXIS_TEST_SUPPORT_H
#define VEXLAR_TESTS_CHARTS_AXIS_TEST_SUPPORT_H

#include <functional>
#include <string>
#include <vector>

struct PlotState;

struct Stroke {
    int colour = -1;
    std::vector<std::pair<double, double>> points;  // plot coordinates, y downwards
};

struct PlotRun {
    int exit_code = -1;
    std::string out;              // what the plot printed (warnings)
    std::vector<Stroke> strokes;  // what reached the text metafile
    std::string file;             // the plot file's text (PostScript etc.)
};

// With a fresh library in a temporary directory (run_in_process):
// metafl(device), the setup
// before vxlini (page and device settings), vxlini, then body with the
// record at level 1; vxlfin unless body left the plot at level 0. The
// strokes are read when the device is "VXMF" (default page, landscape A4),
// the file text for other devices. body's return is the exit code.
PlotRun run_plot(const std::function<int(PlotState *)> &body, const char *device = "VXMF",
                 const std::function<void()> &setup = nullptr);

// The line a numbered warning prints: " <<<< Warning n: text in routine!",
// with "   (value)" when a value is given.
std::string warning(int n, const char *text, const char *routine, const std::string &value = "");

// Strokes that run straight between two points (a move and one draw).
bool is_segment(const Stroke &s, double x1, double y1, double x2, double y2, double tol = 0.6);
// The number of strokes that are exactly that segment (in either direction).
int count_segment(const std::vector<Stroke> &strokes, double x1, double y1, double x2, double y2,
                  double tol = 0.6);

// The number of strokes with a point within tol of (x, y).
int count_through(const std::vector<Stroke> &strokes, double x, double y, double tol = 0.6);

// The bounding box of every stroke point within the box (x1..x2, y1..y2).
struct Box {
    double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
    bool empty() const { return x1 > x2; }
};
Box ink_within(const std::vector<Stroke> &strokes, double x1, double y1, double x2, double y2);

// The points of each stroke in colour, in the order drawn.
std::vector<std::vector<std::pair<double, double>>> stroke_points(const std::vector<Stroke> &strokes, int colour);

// Draw the parts of every axis in colours of their own (axclrs), so that
// their strokes can be told apart.
constexpr int kLineColour = 1, kTickColour = 2, kLabelColour = 3, kNameColour = 4;
void colour_axis_parts();

// labdis and namdis, which take any int: a label distance moves the labels
// and the names beyond them, a name distance the names alone.
struct DistanceSetter {
    const char *name;
    void (*set)(int);
    bool moves_labels;
};
extern const DistanceSetter kDistanceSetters[2];
// The ends of the int range and the value next to the smallest, which has
// a negative.
extern const int kIntEnds[3];

// A drawing whose parts are coloured by colour_axis_parts, with a distance
// at an end of the int range (run), against the same without it (base):
// the axis lines and ticks are the same; with off_page, what the distance
// moves has left the page and the labels it does not move are the same.
void expect_only_labels_and_names_moved(const PlotRun &run, const PlotRun &base, const DistanceSetter &setter,
                                        bool off_page);

// The ink of the strokes in colour, gathered into the boxes of its
// separate marks (texts): strokes whose boxes come within gap of each
// other belong to one mark. Ordered by their left edges.
std::vector<Box> ink_marks(const std::vector<Stroke> &strokes, int colour, double gap = 40);

#endif
