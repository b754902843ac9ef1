// TrueType fonts: the loader of the tables the text needs, the
// character-to-glyph map (cmap format 4), the glyph decoder (simple and
// composite glyphs) and the flattening of quadratic outlines into polygons.
//
// The file is hostile input: every table offset and length, loca against
// glyf, the cmap ranges, contour end points, flag repeats and composite
// components are checked, and a damaged font gives a status, never a read
// out of bounds. All values of the file are big-endian.
//
// Nothing here needs a PlotState: the kernel's TrueType text
// (kernel/truetype_text.h) and the font back end of the platform layer, which
// renders Windows fonts, share the decoder.
#ifndef VEXLAR_BASE_TRUETYPE_H
#define VEXLAR_BASE_TRUETYPE_H

#include <cstdint>
#include <cstdio>

struct TrueTypeFont {
    uint16_t *loca_short;     // numGlyphs + 1 offsets / 2 (short form)
    uint32_t *loca_long;      // numGlyphs + 1 offsets (long form)
    uint16_t *seg_end;        // cmap format 4 endCount
    uint16_t *seg_start;      // startCount
    uint16_t *seg_delta;      // idDelta
    uint16_t *seg_range;      // idRangeOffset followed by the glyph id array
    uint8_t *glyf;            // the whole glyf table
    const uint8_t *read_pos;  // cursor into glyf while a glyph is decoded
    int16_t loc_format;       // indexToLocFormat: 0 short, 1 long
    int16_t ref_height;       // yMax of the glyph of code 65 (A), font units
    uint16_t glyph_count;     // numGlyphs
    int16_t cmap_format;      // always 4 once loaded
    uint16_t cmap_length;     // length of the cmap subtable
    uint16_t seg_count;       // segCountX2 / 2
    uint8_t swap;             // 1: file words are swapped after reading
    // The bounds the checked reads keep to, and the metrics of the font back
    // end (from head, hhea and hmtx; zero when a font lacks hhea or hmtx).
    uint8_t read_failed;      // a read ran past the end of glyf
    uint32_t glyf_length;
    uint32_t range_words;     // entries of seg_range
    uint16_t units_per_em;
    int16_t ascender, descender, line_gap;
    uint16_t hmetric_count;
    uint16_t *hmetrics;       // advance width and left side bearing pairs
};

// Status of the loader and the decoder.
enum TtfStatus {
    TTF_OK = 0,
    TTF_OPEN = 1,          // file not opened
    TTF_MEMORY = 2,
    TTF_READ = 3,          // a table could not be read completely, or is damaged
    TTF_NO_UNICODE = 4,    // no platform 3, encoding 1 subtable in cmap
    TTF_NOT_FORMAT4 = 5,
    TTF_CAPACITY = 6,      // more points than the capacity
    TTF_NO_CONTOURS = 7,   // a glyph without contours where contours are needed
    TTF_GLYPH_INDEX = 8,   // glyph id not below the glyph count
    TTF_MISSING_CMAP = 11, // 11..15: missing cmap, loca, head, maxp, glyf
    TTF_BAD_HEAD = 23,     // head not 54 bytes long
    TTF_BAD_MAXP = 24,     // maxp not 32 bytes long
};

// One table record of the file's table directory.
struct TtfTable {
    char tag[5];
    uint32_t offset, length;
    bool present;
};

// A glyph outline in font units: points with their on-curve flag, and the
// index of each contour's last point.
struct TtfOutline {
    float *x, *y;
    uint8_t *on;
    int n, capacity;
    int *ends;
    int contours, contour_capacity;
};
void ttf_outline_free(TtfOutline *o);

// ---- Loading ------------------------------------------------------------------------

// Load the font file at path into a new record (*font, which must be null
// or a loaded font: it is freed first). swap: 1 on little-endian hosts.
// Returns the status; on failure *font stays null.
int vx_ttf_load_file(const char *path, int swap, TrueTypeFont **font);
// The same from an open stream (read from its start).
int vx_ttf_load_stream(FILE *file, int swap, TrueTypeFont **font);
// Read one table (a buffer of its length) from the file of size file_size;
// null with *status 2 or 3.
uint8_t *qqttftbl(const TtfTable *table, FILE *file, long file_size, int *status);
// Free a font record and everything it holds.
void ttf_free(TrueTypeFont *font);

// ---- Glyphs ---------------------------------------------------------------------

// Big-endian 16-bit value at the read position, which advances by 2; 0 and
// read_failed set when it would leave glyf.
uint16_t qqttfb2(TrueTypeFont *font);
// An F2Dot14 number as double.
double qqttfd14(uint16_t v);
// Glyph id of a character code through the cmap (0 when no segment holds
// it).
int ttf_glyph_id(const TrueTypeFont *font, int code);
// Append the points of simple glyph gid to the outline. Status 0, 2, 3, 7
// or 8.
int qqttfgly(TrueTypeFont *font, int gid, TtfOutline *o);
// The whole outline of glyph gid: a simple glyph, or the simple glyphs of a
// composite one placed by their offsets and transformations. An empty
// glyph gives no points. Status 0, 2, 3, 7 or 8.
int ttf_glyph_outline(TrueTypeFont *font, int gid, TtfOutline *o);
// Advance width of glyph gid in font units (0 without hmtx).
int ttf_advance(const TrueTypeFont *font, int gid);

// Decode glyph gid into polygons: the outline flattened (every quadratic
// piece into max(5, pieces_height / 5) - 1 segments, each contour closed by
// a copy of its first point) and scaled by scale (font units to output
// units). With capacity 0 only the point and contour counts are returned.
// Status 0, 2, 3, 6, 7 or 8.
int ttf_polygons(TrueTypeFont *font, int gid, double *x, double *y, int capacity, int *npoints, int *counts,
                 int contour_capacity, int *ncontours, int pieces_height, double scale);

#endif
