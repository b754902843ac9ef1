// Image files placed into a plot.
#ifndef VEXLAR_OUTPUT_IMAGE_PLACE_H
#define VEXLAR_OUTPUT_IMAGE_PLACE_H

struct PlotState;

// The image branch of incfil: the file of probed kind is drawn into the box
// bx, by, bw, bh (plot units; the upper-left corner at bx, by) at the
// image's own size iw x ih pixels. On PostScript and PDF pages the picture
// goes through an image raster of that size, which imgfin paints into the
// box; on rasters the rows are drawn at the box's pixel position, and an
// include window (filwin) then cuts the picture down to itself. Image mode
// ends and the image settings are restored whatever happens. Returns the
// reader's status (reported in the messages of the calling routine; -3
// "clipping window is outside of image"), -2 when image mode cannot start.
int qqincfil(PlotState *s, const char *name, int kind, int bx, int by, int bw, int bh, int iw, int ih);

#endif
