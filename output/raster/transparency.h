// Raster transparency: the transparency layer of the memory raster and the
// blend that lays it over the picture.
//
// tprini/tprfin and the figures drawn with automatic blending bracket their
// drawing with qqalpha (the kernel reaches it as vx_alpha_group,
// kernel/line_pipeline.h), which opens and closes the layer through the
// alpha_layer of the device's picture table (kernel/raster_target.h):
// qqwabl for the memory raster, while a window opens and blends a layer of
// its own. While the layer is open, everything drawn into the raster lands
// in it with the opacity dev_alpha in each pixel's fourth byte; closing
// blends the drawn pixels back into the picture at once, so that
// overlapping parts of one group are blended once.
#ifndef VEXLAR_OUTPUT_TRANSPARENCY_H
#define VEXLAR_OUTPUT_TRANSPARENCY_H

#include <cstdint>

struct PlotState;
struct WindowRecord;

// The transparency switch. op 1 opens the layer (allocated on first use,
// of the raster's size, cleared like a new raster, and kept until the
// raster is released) and makes it the drawing buffer; op 2 blends it back
// and draws into the picture again; op 3 and 4 switch per-pixel blending
// (dev_alpha_active) on and off for the z-buffer. The device polyline is
// drawn first. *failure is 1 when the layer cannot be allocated (nothing
// changes then), else 0. A palette raster takes no layer: it holds no
// opacity.
void qqwabl(PlotState *s, int op, int *failure);
// Blend every layer pixel whose opacity A is not 0 into the picture: R, G,
// B are taken over when A is 255, or when the background is not opaque
// (dev_alpha_opaque_background 0) and the picture's pixel is still the
// background; otherwise each becomes M + (((A + 1) (L - M)) >> 8). The
// picture's pixel takes A as its fourth byte, the layer's is reset to 0.
// Returns 0 (1 is kept for a work buffer that cannot be had).
int qqBlendImage(WindowRecord *r);
// The blend of qqBlendImage on width x height pixels of R, G, B, A rows:
// the layer's rows over the picture's; background is the picture's
// untouched value (255 on a white true-colour page, else 0).
void vx_blend_rows(uint8_t *picture, int64_t picture_stride, uint8_t *layer, int64_t layer_stride, int width,
                   int height, int background, bool opaque_background);
// Transparency groups: kind 1 begins one, 2 ends it; nested groups only
// count, the outermost pair opens and blends the raster's transparency
// layer. Warning 53 when the layer cannot be had.
void qqalpha(PlotState *s, int kind);

#endif
