// Readers of the two vector metafiles that incfil replays: the library's
// own text metafile VXMETA and binary CGM. They parse apart from drawing:
// each hands the strokes and colours of a file, already scaled into a box
// of the page, to a sink, so that the drawing side (output/images/file_include.cpp)
// and the fuzz targets share one reader.
//
// Both treat the file as hostile: every field is checked, a file that ends
// early gives its status, and nothing is read beyond what was read in.
#ifndef VEXLAR_OUTPUT_METAFILE_READ_H
#define VEXLAR_OUTPUT_METAFILE_READ_H

#include <cstdint>
#include <cstdio>

// The box (plot units, upper-left corner x, y; y downwards).
struct ReplayBox {
    double x = 0, y = 0, width = 0, height = 0;
};

// What a replayed file draws.
struct ReplaySink {
    // A point of the box with op 2 (draw) or 3 (move).
    virtual void point(double x, double y, int op) = 0;
    // A colour index 0..255 (VXMETA, and CGM in indexed colour mode).
    virtual void index_colour(int index) = 0;
    // A direct colour (CGM in direct colour mode), 0..255 each.
    virtual void rgb_colour(int red, int green, int blue) = 0;

protected:
    ~ReplaySink() = default;
};

enum ReplayStatus {
    REPLAY_DONE = 0,       // the end field or END METAFILE was reached
    REPLAY_INCOMPLETE = 1, // the file ended first (what was read is drawn)
    REPLAY_BAD_FORMAT = 2, // nothing to scale: no page size, no polylines
};

// Replay a VXMETA file opened as text: the header's page (centimetres) is
// scaled to fit the box, touching its top and left edges. Returns
// REPLAY_BAD_FORMAT without drawing when the header does not hold a
// positive width and height.
int vx_replay_vxmeta(FILE *file, const ReplayBox &box, ReplaySink &sink);

// The word reader of the CGM replay: 16-bit big-endian words through a
// block of 40 words (80 bytes). Of a short last block only the words read
// are served (an odd last byte is dropped).
struct CgmWords {
    FILE *file = nullptr;
    uint16_t block[40] = {};
    int count = 0;   // words in block
    int pos = 40;    // next word of block
    int refill = 1;  // 1: read the next block before the next word
};
// The next word into *word; false at the end of the file.
bool gbyte2(CgmWords *w, int *word);

// Replay a CGM file opened binary in two passes: the first finds the
// extent of the polylines, the second draws them scaled into the box, the
// extent's lower left corner at the box's bottom left. Returns
// REPLAY_INCOMPLETE, without drawing, for a file that ends before END
// METAFILE; REPLAY_BAD_FORMAT, without drawing, for one without a point.
int vx_replay_cgm(FILE *file, const ReplayBox &box, ReplaySink &sink);

#endif
