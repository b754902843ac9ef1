// Z-buffer output: its start and end (with the page raster of the
// PostScript family), the depth storage, and the public routines that
// start, end, reset and clear it.
#include <cstdlib>

#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/device_ops.h"
#include "kernel/messages.h"
#include "kernel/numeric.h"
#include "kernel/plot_life.h"
#include "kernel/raster_target.h"
#include "kernel/state.h"
#include "kernel/window_record.h"
#include "output/images/image_mode.h"
#include "output/raster/memory_raster.h"
#include "plot3d/zbuffer.h"

namespace {

void no_initialisation(PlotState *s) { qqerror(s, Warning::NoZBuffer, "No initialization of z-buffer"); }

// The z-buffer of a page (the PostScript family) draws into the page's
// image raster, sized by the page writer's raster scale.
void begin_page_raster_size(PlotState *s, const PageImageOps &images)
{
    // Kept for end_page_raster_size, which puts these two values back. They must be read before
    // the lines below overwrite win_width and win_height.
    s->zbuf_saved_raster_size[0] = s->win_width;
    s->zbuf_saved_raster_size[1] = s->win_height;
    const double c = images.raster_scale;
    const double scale = s->zbuf_resolution_factor * s->dev_resolution * c;
    s->win_width = sat_int(s->page_width * scale + 0.5);
    s->win_height = sat_int(s->page_height * scale + 0.5);
    // The device resolution is left out here, unlike in the pixel size above. With a factor of 2
    // and a raster_scale of 0.5 this becomes 1.0, whatever dev_resolution is.
    s->zbuf_raster_scale = s->zbuf_resolution_factor * c;
    // Later images carry a colour-key mask that leaves white transparent.
    if (images.white_mask != nullptr) images.white_mask(s, true);
}

void end_page_raster_size(PlotState *s, const PageImageOps &images)
{
    s->win_width = s->zbuf_saved_raster_size[0];
    s->win_height = s->zbuf_saved_raster_size[1];
    s->zbuf_raster_scale = 1.0;
    if (images.white_mask != nullptr) images.white_mask(s, false);
}

void start(PlotState *s, int *status)
{
    *status = 0;
    // This test has to come before the size change: a second begin_page_raster_size would save the
    // page raster size over the window size, and finish could no longer restore it.
    if (s->zbuf_active == 1) {
        qqerror(s, Warning::ZBufferInUse, "z-buffer is already in use");
        *status = 1;
        return;
    }
    s->zbuf_raster_on_page = 1;
    const PageImageOps *page = vx_ops(s)->image;
    if (page != nullptr) begin_page_raster_size(s, *page);
    // An image mode that is already on is used as it is. Otherwise it begins with the page flag
    // and raster size already set, so a failure has to take both back.
    if (s->image_mode_on == 0 && !vx_image_mode_begin(s)) {
        // No picture to draw into: nothing has started.
        if (page != nullptr) end_page_raster_size(s, *page);
        s->zbuf_raster_on_page = 0;
        *status = 1;
        return;
    }
    if (s->zbuf_mode == 1) {
        qqzbuf(s, 0, s->dev_code, status);
        if (*status == 1) warnin(s, Warning::NoMemory);
    }
    s->zbuf_active = 1;
}

void finish(PlotState *s, int *status)
{
    *status = 0;
    if (s->zbuf_active == 0) {
        no_initialisation(s);
        *status = 1;
        return;
    }
    const WindowRecord *r = s->win_record;
    // The second condition also releases depths still held when zbuf_mode is no longer 1.
    if (s->zbuf_mode == 1 || (r != nullptr && r->zbuf_allocated != 0)) {
        // A release that finds nothing allocated reports 2. That must not make the ending fail, so
        // it goes into a separate variable.
        int ignored = 0;
        qqzbuf(s, 1, s->dev_code, &ignored);
    }
    // Image mode ends while the page raster size still applies; the window size comes back only
    // afterwards.
    if (s->image_mode_on != 0) vx_end_image_mode(s);
    if (const PageImageOps *page = vx_ops(s)->image) end_page_raster_size(s, *page);
    s->zbuf_raster_on_page = 0;
    s->zbuf_active = 0;
}

void fill_depths(WindowRecord *r)
{
    const std::size_t n = static_cast<std::size_t>(r->dev_pixel_width) * static_cast<std::size_t>(r->dev_pixel_height);
    for (std::size_t i = 0; i < n; ++i) r->zbuf_depth_values[i] = kEmptyDepth;
}

} // namespace

void qqzbuf(PlotState *s, int op, int dev_code, int *status)
{
    *status = 0;
    WindowRecord *r = vx_window_record(s);
    const RasterTarget *out = vx_ops_of(s, dev_code)->raster_target;
    // A device with its own depth handler can take over the operation. Status then stays 0 and the
    // window record is left alone.
    if (out != nullptr && out->depth != nullptr && out->depth(s, op)) return;
    if (op == 0) {
        if (r->zbuf_allocated != 0) {
            *status = 2;
            return;
        }
        // Negative sizes count as 0, so the cast cannot wrap to a huge number. An empty picture
        // allocates nothing and gives status 1, as a lack of memory does.
        const std::size_t w = static_cast<std::size_t>(r->dev_pixel_width > 0 ? r->dev_pixel_width : 0);
        const std::size_t h = static_cast<std::size_t>(r->dev_pixel_height > 0 ? r->dev_pixel_height : 0);
        float *depths = w * h > 0 ? static_cast<float *>(std::calloc(w * h, sizeof(float))) : nullptr;
        if (depths == nullptr) {
            *status = 1;
            return;
        }
        std::free(r->zbuf_depth_values);
        r->zbuf_depth_values = depths;
        r->zbuf_allocated = 1;
        // The zeros from calloc mean the near end: a triangle pixel at depth 0.5 would fail
        // against 0, but passes against the empty depth 2.0.
        fill_depths(r);
        return;
    }
    if (r->zbuf_allocated == 0 || r->zbuf_depth_values == nullptr) {
        if (op >= 1 && op <= 3) *status = 2;
        return;
    }
    switch (op) {
    case 1:
        std::free(r->zbuf_depth_values);
        r->zbuf_depth_values = nullptr;
        r->zbuf_allocated = 0;
        break;
    case 2: fill_depths(r); break;
    case 3:
        // Only the picture is cleared here. The depths keep their values, so later primitives are
        // still tested against them until op 2 resets them.
        if (out != nullptr && out->clear != nullptr) out->clear(s);
        break;
    default: break;
    }
}

void qqzzbf(PlotState *s, int op, int *status)
{
    // Start and end come before the zbuf_mode test, because they also set up and close the picture
    // when no depths are wanted.
    if (op == 0) {
        start(s, status);
        return;
    }
    if (op == 1) {
        finish(s, status);
        return;
    }
    *status = 0;
    if (s->zbuf_mode != 1) return;
    qqzbuf(s, op, s->dev_code, status);
    if (*status == 2) no_initialisation(s);
}

extern "C" {

VXL_API int zbfini(void)
{
    PlotState *s = jqqlev(1, 3, "zbfini");
    if (s == nullptr) return 1;
    // Only a device that holds pixels has a picture to draw into.
    if (vx_ops(s)->raster_target == nullptr) {
        warnin(s, Warning::IncompatibleFormat);
        return 1;
    }
    int status = 0;
    qqzzbf(s, 0, &status);
    return status;
}

VXL_API void zbffin(void)
{
    PlotState *s = jqqlev(1, 3, "zbffin");
    if (s == nullptr) return;
    int status = 0;
    // The status is dropped; a call without an active z-buffer shows only through the warning from
    // finish.
    qqzzbf(s, 1, &status);
}

VXL_API void zbfres(void)
{
    PlotState *s = jqqlev(1, 3, "zbfres");
    if (s == nullptr) return;
    int status = 0;
    qqzzbf(s, 2, &status);
}

VXL_API void zbfers(void)
{
    PlotState *s = jqqlev(1, 3, "zbfers");
    if (s == nullptr) return;
    int status = 0;
    qqzzbf(s, 3, &status);
}

} // extern "C"
