// A reader of the text metafile VXMETA for tests: the geometry oracle of the
// drawing routines. Draw something on the default device (VXMF), read the
// plot file back with read_vxmeta and compare the polylines with what should
// have been drawn.
//
// The file: a header line with the page width and height in centimetres
// ("%10.1f%10.1f"), then 10-character fields, 8 to a line. A field's integer
// part (its first two characters) tells its kind:
//   0, 1   a coordinate; they come in pairs x, y, as fractions of the longer
//          page side, x to the right and y upwards;
//   2, 3   draw, move: the operation of the pair before it and of the pairs
//          that follow until the next operation field;
//   9      the end of the picture;
//   99     a colour escape: adds 89 to the index of the next colour field;
//   10..98 a colour: index = 89 * escapes + field - 9, where 256 means 0.
//
// What the reader returns: one MetaPolyline per stroke, that is a move and
// the draws that follow it, with the colour index in force for its draws. A
// colour change between two draws ends the polyline and starts the next one
// at the same point. A move that no draw follows gives no polyline. VXMETA
// has no line widths: wide lines reach it as several parallel strokes,
// which the reader returns as separate polylines.
#ifndef VEXLAR_TESTS_SUPPORT_VXMETA_H
#define VEXLAR_TESTS_SUPPORT_VXMETA_H

#include <string>
#include <vector>

struct MetaPoint {
    double x = 0, y = 0;
};

struct MetaPolyline {
    int colour = -1; // colour index 0..255, -1 before the first colour field
    std::vector<MetaPoint> points;
};

struct VxMeta {
    double width_cm = 0, height_cm = 0; // the header line
    bool complete = false;              // the end field was read
    std::vector<MetaPolyline> polylines;
    std::vector<int> colours;           // every colour field, in file order
};

// Parse the text of a VXMETA file. false, with a reason in *error, for a
// header that is not two numbers, a line longer than 80 characters, a field
// that is not a number of the form above, an unknown field kind, an odd
// number of coordinates before an operation, colour or end field, or
// anything after the end field other than blanks.
bool parse_vxmeta(const std::string &text, VxMeta *out, std::string *error);
// The same for a file; false when it cannot be read.
bool read_vxmeta(const std::string &path, VxMeta *out, std::string *error);

// A point of the file in plot coordinates (origin at the upper left, y
// downwards) of a page whose longer side is longer_side plot units and
// whose height is page_height (the page of a plot in landscape or portrait,
// not turned by pagmod("PORT")).
MetaPoint vxmeta_to_plot(MetaPoint p, double longer_side, double page_height);

#endif
