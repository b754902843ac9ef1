// The Pixel mapping of the device seam (vx_map_point) inline, for the
// writers' loops over every point of every marker.
#ifndef VEXLAR_KERNEL_PIXEL_MAP_H
#define VEXLAR_KERNEL_PIXEL_MAP_H

// Plot point (x, y) on a page of width w (plot units) at resolution r and
// orientation o (1: turned) to the device point (u, v).
inline void vx_map_pixel(double r, double w, int o, double x, double y, double *u, double *v)
{
    if (o == 1) {
        *u = y * r;
        *v = (w - x) * r;
    } else {
        *u = x * r;
        *v = y * r;
    }
}

#endif
