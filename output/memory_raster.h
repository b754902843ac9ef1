// The memory raster: the pixel buffer behind the raster devices (codes 601
// to 700), kept in the thread's WindowRecord.
#ifndef VEXLAR_OUTPUT_MEMORY_RASTER_H
#define VEXLAR_OUTPUT_MEMORY_RASTER_H

#include <cstdint>

struct PlotState;
struct WindowRecord;

// Create the raster. page_w, page_h: page size in plot units (only their
// ratio matters); width, height: raster size in pixels, replaced by the
// default 853 x 603 (603 x 853 for a portrait page) when place_mode is 0;
// background_mode 2 is a white page; format 1 gives 4 bytes a pixel
// (R, G, B, A), 0 and 2 one colour index. *failure is 1 when the buffer
// cannot be allocated (nothing is changed then), else 0.
void qqvini(PlotState *s, int page_w, int page_h, int *width, int *height, int place_mode, int background_mode,
            int format, int *failure);
// Release the raster buffer and the transparency layer.
void qqvfin(PlotState *s);
// Draw what the device polyline holds (mode 0, the raster) and restart it
// at its last point; mode 1 flushes the screen windows' own polyline.
void qqFlushBuffer(WindowRecord *r, int mode);
// Nearest index of the record's colour table to the colour r, g, b.
int qqGetIndex(const WindowRecord *r, int red, int green, int blue);

#endif
