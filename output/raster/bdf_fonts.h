// BDF bitmap fonts: the reader of the text format and the loaded font.
//
// A font file is read line by line; only these records count: "SIZE",
// "FONTBOUNDINGBOX", "CHARS" (the glyph count, which must come before the
// first glyph), and per glyph "ENCODING", "DWIDTH", "BBX" and the hex rows
// between "BITMAP" and "ENDCHAR". Everything else is skipped. The reader
// treats the file as hostile: counts and boxes are bounded, glyph records
// before "CHARS" or beyond its count, over-long lines and rows are refused
// or cut, and a damaged file gives a status, never a read or write out of
// bounds.
#ifndef VEXLAR_OUTPUT_BDF_FONTS_H
#define VEXLAR_OUTPUT_BDF_FONTS_H

#include <cstdint>
#include <cstdio>

// The most glyphs a font may declare, and the largest box dimension and
// offset (in pixels) a glyph may have.
constexpr int kBdfMaxGlyphs = 65536;
constexpr int kBdfMaxExtent = 4096;
// Text of one glyph's rows, line feeds included, and of one line read.
constexpr int kBdfRowText = 1023;
constexpr int kBdfLine = 511;

struct BdfGlyph {
    char *bitmap;               // hex rows, each ended by a line feed; null when none
    int32_t width, height;      // BBX
    int32_t x_offset, y_offset;
    int32_t advance_x, advance_y;  // DWIDTH
    int32_t code;               // ENCODING; -1 when none was read
};

struct BdfFont {
    BdfGlyph *glyphs;
    int32_t point_size, x_resolution, y_resolution;          // SIZE
    int32_t box_width, box_height, box_x_offset, box_y_offset; // FONTBOUNDINGBOX
    int32_t glyph_count;                                       // CHARS
};

// Status of the reader.
enum BdfStatus { BDF_OK = 0, BDF_BAD_FILE = 1, BDF_NO_MEMORY = 2 };

// Read a BDF font from f into *font (which the reader clears first). On
// failure everything allocated is freed again and *font is left empty.
int vx_bdf_read(FILE *f, BdfFont *font);
// Free what a font holds (not the record itself).
void vx_bdf_clear(BdfFont *font);
// The first glyph with the given code, or null.
const BdfGlyph *vx_bdf_glyph(const BdfFont *font, int code);

// ---- The fonts of bmpfnt ------------------------------------------------------
// Registered in the kernel's font table (kernel/hardware_fonts.h) as the
// kind FONTS_BITMAP.

struct PlotState;
struct WindowRecord;

// Load (or take from the thread's cache) the font of the family (a
// BdfFamily) for a pixel size and make it current; widths[0..232] receive
// the advance widths of codes 32..264 in tenths of a pixel. *status 0, 1
// the file cannot be opened or is not a usable BDF font, 2 no memory.
// Nothing is cached and widths are untouched on failure.
void qqbdf1(PlotState *s, int family, int size, int16_t *widths, int *status);
// Draw one character of the current BDF font with its base-line origin at
// device pixel (x, y), turned by angle degrees, in the current colour:
// into the memory raster for devices above 100, on the current window
// otherwise. Pixels outside the clip rectangle are skipped.
void qqbdf2(PlotState *s, int code, int x, int y, double angle, int device);
// Free the cached BDF fonts of a device record.
void vx_bdf_free_cache(WindowRecord *r);

#endif
