// What output/raster/raster_pixels.cpp refers to beyond the row conversion that
// the own image format's loader uses: never called by the loader, so
// reaching one is a fault.
#include <cstdlib>

#include "output/raster/raster_core.h"

int qqGetIndex(const WindowRecord *, int, int, int) { std::abort(); }
RasterInk raster_ink(const WindowRecord *, int) { std::abort(); }
void raster_span(WindowRecord *, const RasterInk &, const RasterBox &, int64_t, int64_t, int64_t) { std::abort(); }
void qqFlushBuffer(WindowRecord *, int) { std::abort(); }
