// Metafile contexts: a drawing context that records the drawing calls made
// on it as Windows metafile records, in place of the GDI metafile device
// context that Linux lacks.
//
// A context records either the 16-bit Windows metafile format (WMF) or the
// enhanced metafile format (EMF). The calls are the GDI ones the library
// makes: pens and brushes as objects that are created, selected and
// deleted, the text colour and background mode, mapping mode and window of
// a WMF, moves, lines, polygons, rectangles, characters of a font, and a
// saved context with a clipping rectangle. The records are built in memory
// through a byte sink with little-endian writers; closing the context puts
// the header in front of them and writes the whole metafile to its file.
//
// Coordinates are logical units. WMF coordinates are 16-bit: values beyond
// that range are held at its ends so that no coordinate wraps around.
#ifndef VEXLAR_PLATFORM_METAFILE_H
#define VEXLAR_PLATFORM_METAFILE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct VxMetafile;
struct VxFontRequest;

enum class VxMetafileKind { Wmf, Emf };

// Pen styles (GDI numbering).
constexpr int kMfPenSolid = 0;
constexpr int kMfPenNull = 5;
// Background modes.
constexpr int kMfTransparent = 1;
// Mapping modes.
constexpr int kMfAnisotropic = 8;

// Record function numbers of the WMF format.
enum WmfFunction : uint16_t {
    WMF_EOF = 0x0000,
    WMF_SETBKMODE = 0x0102,
    WMF_SETMAPMODE = 0x0103,
    WMF_SAVEDC = 0x001E,
    WMF_RESTOREDC = 0x0127,
    WMF_SELECTOBJECT = 0x012D,
    WMF_DELETEOBJECT = 0x01F0,
    WMF_SETTEXTCOLOR = 0x0209,
    WMF_SETWINDOWORG = 0x020B,
    WMF_SETWINDOWEXT = 0x020C,
    WMF_LINETO = 0x0213,
    WMF_MOVETO = 0x0214,
    WMF_CREATEPENINDIRECT = 0x02FA,
    WMF_CREATEFONTINDIRECT = 0x02FB,
    WMF_CREATEBRUSHINDIRECT = 0x02FC,
    WMF_POLYGON = 0x0324,
    WMF_INTERSECTCLIPRECT = 0x0416,
    WMF_RECTANGLE = 0x041B,
    WMF_TEXTOUT = 0x0521,
};

// Record types of the EMF format.
enum EmfRecord : uint32_t {
    EMF_HEADER = 1,
    EMF_POLYGON = 3,
    EMF_EOF = 14,
    EMF_SETBKMODE = 18,
    EMF_SETTEXTCOLOR = 24,
    EMF_MOVETOEX = 27,
    EMF_INTERSECTCLIPRECT = 30,
    EMF_SAVEDC = 33,
    EMF_RESTOREDC = 34,
    EMF_SELECTOBJECT = 37,
    EMF_CREATEPEN = 38,
    EMF_CREATEBRUSHINDIRECT = 39,
    EMF_DELETEOBJECT = 40,
    EMF_RECTANGLE = 43,
    EMF_LINETO = 54,
    EMF_EXTCREATEFONTINDIRECTW = 82,
    EMF_EXTTEXTOUTW = 84,
};

// The signature of an EMF header (" EMF") and its description.
constexpr uint32_t kEmfSignature = 0x464D4520;
constexpr const char *kEmfDescription = "VEXLAR";

// A new context for a metafile that close writes to `file`. An EMF takes a
// reference device of ref_width x ref_height pixels (96 per inch) and the
// picture frame width x height in logical units (its bounds). Null when no
// memory is left.
VxMetafile *vx_mf_create(VxMetafileKind kind, std::FILE *file, int width, int height, int ref_width,
                         int ref_height);
VxMetafileKind vx_mf_kind(const VxMetafile *mf);

// Objects. The create calls return a handle (1 and up), or 0 when the
// object table is full. Selecting returns the handle the object replaced
// in its kind (0: the context's own object). Deleting a selected object
// or a handle that does not exist records nothing.
int vx_mf_create_pen(VxMetafile *mf, int style, int width, uint32_t colour);
int vx_mf_create_brush(VxMetafile *mf, uint32_t colour);
int vx_mf_create_font(VxMetafile *mf, const VxFontRequest &request);
int vx_mf_select(VxMetafile *mf, int handle);
// Make a font of the request current: a font like it already selected
// stays; otherwise the new font is created and selected and the one it
// replaces deleted. The first font also makes the background of
// characters transparent. Returns the font's handle (0: none could be
// made).
int vx_mf_use_font(VxMetafile *mf, const VxFontRequest &request);
void vx_mf_delete(VxMetafile *mf, int handle);

// State of the context. Colours are 0x00BBGGRR.
void vx_mf_set_text_colour(VxMetafile *mf, uint32_t colour);
void vx_mf_set_bk_mode(VxMetafile *mf, int mode);
void vx_mf_set_map_mode(VxMetafile *mf, int mode);
void vx_mf_set_window_org(VxMetafile *mf, int x, int y);
void vx_mf_set_window_ext(VxMetafile *mf, int x, int y);
// Clip to the rectangle left..right-1, top..bottom-1 (rect: left, top,
// right, bottom), or switch clipping off (null). Recorded as a saved
// context narrowed by the rectangle; a change first restores the context
// and selects the objects and colours current before it again.
void vx_mf_set_clip(VxMetafile *mf, const int32_t *rect);

// Drawing.
void vx_mf_move_to(VxMetafile *mf, int x, int y);
void vx_mf_line_to(VxMetafile *mf, int x, int y);
// A polygon of n points (x, y pairs), filled with the selected brush and
// outlined with the selected pen. Fewer than 2 points record nothing.
void vx_mf_polygon(VxMetafile *mf, const int32_t *xy, int n);
void vx_mf_rectangle(VxMetafile *mf, int left, int top, int right, int bottom);
// One character of Unicode code `code` (Latin-1 in a WMF) with the top
// left of its cell at (x, y), in the selected font and the text colour;
// advance is its width in logical units.
void vx_mf_text_out(VxMetafile *mf, int x, int y, int code, int advance);

// Records written so far (without header and end).
std::size_t vx_mf_record_count(const VxMetafile *mf);

// Finish the metafile: header, records and the end record to the file,
// which is flushed but stays open. Returns 0, -1 when the file could not
// be written, -2 when the records did not fit in memory (nothing is
// written then). The context is freed in every case.
int vx_mf_close(VxMetafile *mf);
// Free the context without writing anything.
void vx_mf_discard(VxMetafile *mf);

#endif
