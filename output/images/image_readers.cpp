// The table of image-file readers and the reporting of their statuses.
#include "output/images/image_readers.h"

#include "kernel/files.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "output/codecs/bmp.h"
#include "output/codecs/gif.h"
#include "output/codecs/png.h"
#include "output/codecs/tiff.h"

namespace {

// Ties each probed file kind to the functions that size and read it, and turns failed reads into
// messages. A caller probes a name first, which yields the table row for its kind, and then hands
// that row to the loader, which leaves the picture in the state's image_loaded. Both TIFF kinds
// share one pair of functions, and a kind without a row counts as a bad format.
const ImageReader kReaders[] = {
    {PROBE_PNG, vx_png_size_file, qqpipng},
    {PROBE_BMP, vx_bmp_size_file, qqpibmp},
    {PROBE_GIF, vx_gif_size_file, qqpigif},
    {PROBE_TIFF, vx_tiff_size_file, qqpitif},
    {PROBE_TIFF_RAW5, vx_tiff_size_file, qqpitif},
};

} // namespace

const ImageReader *vx_image_reader(int kind)
{
    for (const ImageReader &r : kReaders)
        if (r.kind == kind) return &r;
    return nullptr;
}

void vx_report_image_status(PlotState *s, int status)
{
    if (status >= 0) return;
    if (status == -1)
        warnin(s, Warning::FileError);
    else if (status == -2)
        warnin(s, Warning::NoMemory);
    else if (status == -11)
        qqerror(s, Warning::TiffFeatureUnsupported, "Not supported TIFF feature");
    else
        qqerror(s, Warning::ImageSyntaxError, "Syntax error in image file");
}

const ImageReader *vx_probe_image(PlotState *s, const char *name, int *kind, int *width, int *height)
{
    int w = 0, h = 0;
    *kind = qqchkfil(s, name, &w, &h);
    // Stored before the checks below, so the caller's sizes are set even when null is returned.
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    if (*kind == PROBE_CANNOT_OPEN) {
        vx_file_warning(s, Warning::FileError, name, vx_read_refused(name));
        return nullptr;
    }
    const ImageReader *r = vx_image_reader(*kind);
    if (r == nullptr) warnin(s, Warning::BadFileFormat);
    return r;
}

LoadedImage *vx_load_image(PlotState *s, const ImageReader &r, const char *name, int tw, int th)
{
    const int status = r.read(s, name, nullptr, tw, th, 0, 0);
    // A reader that reports success but leaves no image also counts as a failure; its -3 ends in
    // the syntax error branch.
    if (status < 0 || s->image_loaded == nullptr) {
        vx_loaded_image_release(s);
        vx_report_image_status(s, status < 0 ? status : -3);
        return nullptr;
    }
    return s->image_loaded;
}
