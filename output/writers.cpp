// Every writer of output/, in one list: the raster file formats that
// qqrfil and expimg choose from, each with its writer and what it takes
// from the plot, and the device tables of every writer with their codes.
//
// The writers of the other folders register themselves beside their code:
// the text metafile (kernel/vxmeta.cpp), HPGL (kernel/hpgl.cpp), the applet
// source (kernel/applet.cpp) and the screens (gui/screen/screen_ops.cpp).
#include "kernel/state.h"
#include "output/codecs/bmp.h"
#include "output/codecs/gif.h"
#include "output/raster/image_file.h"
#include "output/vector/pdf.h"
#include "output/codecs/png.h"
#include "output/raster/raster_files.h"
#include "output/codecs/tiff.h"

namespace {

// ---- Raster file formats ------------------------------------------------------
// What each format reads of the plot beyond the settings every writer gets.
void png_settings(const PlotState *s, ImageWriteSpec &spec) { spec.transparency = s->png_transparency; }

void gif_settings(const PlotState *s, ImageWriteSpec &spec) { spec.transparency = s->gif_transparency; }

void bmp_settings(const PlotState *s, ImageWriteSpec &spec) { spec.resolution = s->bmp_resolution; }

void tiff_settings(const PlotState *s, ImageWriteSpec &spec)
{
    spec.resolution = s->tiff_resolution;
    spec.resolution_unit = s->tiff_resolution_unit;
}

// The paper of the PostScript and PDF raster pages: the hardware page and
// its origin (twice their values, in twentieths of a millimetre) when set.
void page_settings(const PlotState *s, ImageWriteSpec &spec)
{
    if (s->page_hardware_size_set == 1) {
        spec.paper_width = 2 * s->page_hardware_size[0];
        spec.paper_height = 2 * s->page_hardware_size[1];
    }
    if (s->page_hardware_origin_set == 1) {
        spec.paper_x = 2 * s->page_hardware_origin[0];
        spec.paper_y = 2 * s->page_hardware_origin[1];
    }
    spec.compress = s->pdf_mode_bits & 1;
}

// The own image format writes the memory raster whole (only raster
// devices export their picture; a screen's window will bring its own
// writer).
void image_file_settings(const PlotState *s, ImageWriteSpec &spec) { spec.held = s->win_record; }

// The raster file formats, in the order of expimg's keyword list (TIFF,
// IMAG, PDF, PNG, PPM, BMP, GIF, PS).
constexpr RasterFormat kRasterFormats[] = {
    {RASTER_FILE_TIFF, "TIFF", false, qqptif, tiff_settings, false},
    {RASTER_FILE_IMAGE, "IMAG", false, vx_encode_image_file, image_file_settings, false},
    {RASTER_FILE_PDF, "PDF", false, qqppdf, page_settings, false},
    {RASTER_FILE_PNG, "PNG", false, qqppng, png_settings, true},
    {RASTER_FILE_PPM, "PPM", false, qqpppm, nullptr, false},
    {RASTER_FILE_BMP, "BMP", false, qqpbmp, bmp_settings, false},
    {RASTER_FILE_GIF, "GIF", false, qqpgif, gif_settings, false},
    {RASTER_FILE_PS, "PS", true, qqpps, page_settings, false},
};
const bool g_raster_formats_registered =
    vx_register_raster_formats(kRasterFormats, static_cast<int>(sizeof kRasterFormats / sizeof kRasterFormats[0]));

} // namespace

// ---- Device tables --------------------------------------------------------------
// Every writer of output/ with the device codes its tables serve (a code takes
// the table of the narrowest range registered for it).
bool vx_cgm_register();
bool vx_ipe_register();
bool vx_pdf_device_register();
bool vx_postscript_register();
bool vx_raster_device_register();
bool vx_svg_register();
bool vx_wmf_register();

namespace {

const bool g_devices_registered[] = {
    vx_cgm_register(),  // vector/cgm.cpp: DEV_CGM
    vx_ipe_register(),  // vector/ipe.cpp: DEV_IPE
    vx_pdf_device_register(),  // vector/pdf_device.cpp: DEV_PDF
    vx_postscript_register(),  // vector/postscript.cpp: 501..600, DEV_POST, DEV_PSCL, DEV_EPS, DEV_PS
    vx_raster_device_register(),  // raster/raster_device.cpp: 601..700, DEV_VIRT
    vx_svg_register(),  // vector/svg.cpp: DEV_SVG
    vx_wmf_register(),  // vector/wmf.cpp: DEV_WMF, DEV_EMF
};

} // namespace
