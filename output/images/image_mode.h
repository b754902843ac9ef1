// Image mode: reading and writing single pixels, rows and rectangles of the
// picture between imgini and imgfin.
//
// Raster devices work on their page raster. PostScript and PDF pages get a
// temporary true-colour raster of win_width x win_height pixels (or the
// imgsiz size) at imgini, which imgfin embeds in the page as one RGB image
// (into the imgbox box, or over the whole page) and releases. Screens copy
// the window's picture into memory at imgini and put it back at imgfin.
// Every pixel routine goes through the device's picture table
// (kernel/raster_target.h).
#ifndef VEXLAR_OUTPUT_IMAGE_MODE_H
#define VEXLAR_OUTPUT_IMAGE_MODE_H

struct PlotState;

// imgini without the level guard; returns false when image mode could not
// be started (the warning has been given).
bool vx_image_mode_begin(PlotState *s);
// imgfin without the level guard and the check that image mode is on.
// vxlfin ends image mode still on through it (registered as the plot end
// stage ImageMode, kernel/plot_life.h).
void vx_end_image_mode(PlotState *s);
// The same, but a PostScript or PDF page's image raster is released without
// reaching the page: for a picture that failed to decode.
void vx_drop_image_mode(PlotState *s);

// wpxrow without its guard (image mode on): count pixels of data, in the
// pixel format of imgmod, at (x, y), cut to the picture.
void vx_write_pixel_row(PlotState *s, const unsigned char *data, int x, int y, int count);

#endif
