/*
 * Strokes and fills are sent through the device seam on the given record, each shape after the
 * colour it needs; the second function opens and closes an axis system on the floor of a 3D box.
 */
#include "support/seam_shapes.h"

#include "kernel/device_seam.h"
#include "kernel/state.h"
#include "vexlar.h"

void draw_seam_shapes(PlotState *s, double inset)
{
    s->pattern_current = 16;
    s->shade_hardware_fill = 1;
    const double w = s->page_width, h = s->page_height;
    qqsclr(s, 0x010000FF);  // red
    xjdraw(s, inset, inset, 3);
    xjdraw(s, w - inset, inset, 2);
    xjdraw(s, w - inset, h - inset, 2);
    xjdraw(s, inset, h - inset, 2);
    xjdraw(s, inset, inset, 2);
    // Moving to the middle and drawing to the same point gives a stroke of no length, which is the
    // dot.
    xjdraw(s, w / 2, h / 2, 3);
    xjdraw(s, w / 2, h / 2, 2);
    qqsclr(s, 0x0100FF00);  // green
    double px[5] = {w * 0.1, w * 0.4, w * 0.3, w * 0.2, w * 0.1};
    double py[5] = {h * 0.1, h * 0.1, h * 0.4, h * 0.2, h * 0.3};
    dareaf(s, px, py, 5);
    dbox(s, w * 0.5, h * 0.1, w * 0.7, h * 0.2, 0x01FF0000);
    qqhwclp(s, static_cast<int>(w * 0.5), static_cast<int>(h * 0.5), static_cast<int>(w * 0.9),
            static_cast<int>(h * 0.9), 0);
    // Two corners lie on the page edge, past the clip limit of 0.9, so an unclipped triangle would
    // show.
    const double tx[3] = {w * 0.4, w, w * 0.4}, ty[3] = {h * 0.4, h * 0.4, h};
    qqftri(s, tx, ty, 0, 0x01FFFF00);
    qqhwclp(s, 0, 0, 0, 0, 1);
}

void floor_of_a_box(bool begin)
{
    // Closing runs backwards: the axis system on the floor, then the floor itself, then the 3D
    // box.
    if (!begin) {
        endgrf();
        grffin();
        endgrf();
        return;
    }
    view3d(-3, -5, 4, "ABS");
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
    grfini(-1, -1, -1, 1, -1, -1, 1, 1, -1);
    graf(0, 10, 0, 2, 0, 10, 0, 2);
}
