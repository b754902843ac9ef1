// The one-page raster PDF: a whole picture as one image on one page, the
// PDF type of the raster file output.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "kernel/numeric.h"
#include "kernel/units.h"
#include "output/vector/pdf.h"
#include "output/vector/pdf_internal.h"
#include "output/raster/raster_files.h"

namespace {


void free_writer(PdfWriter *w, unsigned char *pixels)
{
    qqpdfobj(w, -2, 0);
    vx_pdf_free_streams(w);
    std::free(pixels);
    std::free(w);
}

// The picture on the page: placed at the lower-left corner, turned by 90
// degrees when it is wider than high (the page then shows in landscape),
// and scaled to fit the paper e x d.
void place_picture(PdfWriter *w, int width, int height, double e, double d)
{
    const bool turned = width > height;
    vx_pdf_put(w, TextLine("1 0 0 1").word(turned ? e * kPointsPerTwentieth : 0.0, 2).word(0.0, 2).add(" cm"));
    double scale;
    if (turned) {
        vx_pdf_put(w, "0 1 -1 0 0 0 cm");
        scale = std::min(e / height, d / width);
    } else {
        scale = std::min(d / height, e / width);
    }
    vx_pdf_put(w, TextLine()
        .word(width * scale * kPointsPerTwentieth, 2)
        .add(" 0 0")
        .word(height * scale * kPointsPerTwentieth, 2)
        .add(" 0 0 cm"));
    vx_pdf_put(w, "/Image1 Do");
    vx_pdf_put(w, "Q");
}

} // namespace

int vx_pdf_raster_page(ByteSink &sink, const RasterPort &pixels, int x, int y, int width, int height,
                       int paper_width, int paper_height, int compress)
{
    if (sink.file == nullptr && sink.block == nullptr && sink.capacity == 0 && sink.grow_step == 0) return -1;
    if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height * 3 > INT32_MAX || pixels.read == nullptr)
        return -2;
    PdfWriter *w = static_cast<PdfWriter *>(std::calloc(1, sizeof(PdfWriter)));
    if (w == nullptr) return -2;
    const double e = paper_width, d = paper_height;
    const int media_width = sat_int(e * kPointsPerTwentieth + 0.5);
    const int media_height = sat_int(d * kPointsPerTwentieth + 0.5);
    if (vx_pdf_start_document(w, media_width, media_height, compress & 1, width > height ? 1 : 0) != 0) {
        std::free(w);
        return -2;
    }
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    unsigned char *rgb = static_cast<unsigned char *>(std::malloc(bytes));
    if (rgb == nullptr) {
        free_writer(w, nullptr);
        return -2;
    }
    pixels.read(pixels.ctx, rgb, x, y, width, height, 1);
    // The document's offsets count from the sink's first byte.
    w->sink = sink;
    vx_pdf_write_head(w);
    qqpdfadd(w, 1, 2);
    w->image_width = width;
    w->image_height = height;
    qqpdfadd(w, 5, 1);
    qqpdfbuf(w, reinterpret_cast<const char *>(rgb), static_cast<int>(bytes));
    qqpdfadd(w, 5, 2);
    qqpdfadd(w, 1, 1);
    vx_pdf_put(w, "q");
    place_picture(w, width, height, e, d);
    qqpdfadd(w, 1, 2);
    qqpdfadd(w, 3, 0);
    qqpdfadd(w, 4, 0);
    const bool failed = !w->sink.flush();
    sink = w->sink;  // the caller's sink, with what it took
    w->sink = ByteSink{};
    free_writer(w, rgb);
    return failed ? -1 : 0;
}

int qqppdf(ByteSink &sink, const ImageWriteSpec &spec, const RasterPort &pixels)
{
    return vx_pdf_raster_page(sink, pixels, spec.x, spec.y, spec.width, spec.height, spec.paper_width,
                              spec.paper_height, spec.compress & 1);
}
