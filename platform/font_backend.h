// The font back end of the screen windows: fonts by face name, their
// measures, and characters drawn into a window's drawable.
//
// The screen driver asks for a font as a Windows program asks GDI for a
// logical font (a face name, a cell height in pixels, an escapement, a
// weight and an italic flag) and gets the nearest font the system has.
// The headless back end serves every request from the TrueType files of
// the system font folders, which it decodes and fills with the library's
// own TrueType code: "Arial" is served by a sans-serif face, "Times" by a
// serif face and "Courier" by a monospaced face of the Liberation family;
// another name by the file of that name, and by the sans-serif face when
// there is none.
#ifndef VEXLAR_PLATFORM_FONT_BACKEND_H
#define VEXLAR_PLATFORM_FONT_BACKEND_H

#include <cstdint>
#include <vector>

struct VxSurface;
struct VxFont;

struct VxFontRequest {
    const char *face;   // face name
    int32_t height;     // cell height in pixels (ascent plus descent)
    int32_t escapement; // angle of the base line in tenths of a degree
    bool bold;
    bool italic;
};

struct VxFontMetrics {
    int32_t ascent, descent;       // pixels above and below the base line
    int32_t internal_leading;      // part of the cell above the em square
    int32_t external_leading;      // recommended gap between lines
};

// A font for the request; null when no font file can serve it. The files
// a thread has found and decoded are kept for its later fonts, so a new
// size or angle of a face costs no file access.
VxFont *vx_font_create(const VxFontRequest &request);
void vx_font_destroy(VxFont *font);
// Whether font is the one vx_font_create would make for request (same
// face name, height, escapement, weight and slant).
bool vx_font_serves(const VxFont *font, const VxFontRequest &request);
// Font files looked for in the system's folders and decoded so far (every
// thread).
int64_t vx_font_files_loaded();
void vx_font_metrics(const VxFont *font, VxFontMetrics *metrics);
// The advance width in pixels of the character of Unicode code `code`.
int vx_font_extent(VxFont *font, int code);
// Draw the character of Unicode code `code` with the top left corner of
// its cell at (x, y), turned by the escapement about that corner, in the
// colour 0x00BBGGRR; only pixels inside the inclusive rectangle clip
// (x1, y1, x2, y2) and the drawable change. On a metafile context the
// character is recorded in the font instead, in the context's text colour.
void vx_font_draw(VxFont *font, VxSurface *surface, int code, int x, int y, uint32_t colour, const int32_t clip[4]);
// The outline of the character of Unicode code `code` as closed polygons
// in pixels of the font, unturned: x along the base line from the pen, y up
// from the base line. xy receives x, y pairs, counts the number of points
// of each contour; both are empty for a character without outline (the
// blank). False when the character cannot be decoded or memory runs out.
bool vx_font_outline(VxFont *font, int code, std::vector<float> *xy, std::vector<int32_t> *counts);

#endif
