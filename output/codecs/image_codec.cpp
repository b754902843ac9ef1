// The pieces the BMP, GIF and TIFF codecs share.
#include "output/codecs/image_codec.h"

#include <cstdlib>
#include <cstring>

#include "kernel/state.h"

bool vx_image_size_allowed(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= CODEC_MAX_SIDE && height <= CODEC_MAX_SIDE &&
           width * height <= CODEC_MAX_PIXELS;
}

// ---- Input ------------------------------------------------------------------

std::size_t ImageSource::read_some(void *out, std::size_t n)
{
    const uint64_t avail = left();
    if (n > avail) n = static_cast<std::size_t>(avail);
    if (n == 0) return 0;
    if (file != nullptr) {
        if (std::fseek(file, static_cast<long>(pos), SEEK_SET) != 0) return 0;
        n = std::fread(out, 1, n, file);
    } else {
        std::memcpy(out, data + pos, n);
    }
    pos += n;
    return n;
}

bool ImageSource::read(void *out, std::size_t n)
{
    if (n > left()) {
        pos = size;
        return false;
    }
    return read_some(out, n) == n;
}

int ImageSource::byte()
{
    uint8_t b = 0;
    return read_some(&b, 1) == 1 ? b : -1;
}

bool ImageSource::seek(uint64_t at)
{
    if (at > size) return false;
    pos = at;
    return true;
}

ImageSource vx_memory_source(const uint8_t *data, std::size_t size)
{
    ImageSource src;
    src.data = data;
    src.size = data != nullptr ? size : 0;
    return src;
}

bool vx_open_source(ImageSource *src, const char *path)
{
    *src = ImageSource{};
    std::FILE *f = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (f == nullptr) return false;
    long end = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) end = std::ftell(f);
    if (end < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return false;
    }
    src->file = f;
    src->size = static_cast<uint64_t>(end);
    return true;
}

void vx_close_source(ImageSource *src)
{
    if (src->file != nullptr) std::fclose(src->file);
    src->file = nullptr;
}

// ---- Decoded rows -------------------------------------------------------------

ImageRows::~ImageRows()
{
    vx_loaded_image_free(image);
    std::free(work);
}

int ImageRows::begin(int32_t width, int32_t height)
{
    if (plot == nullptr) {
        image = vx_loaded_image_new(width, height, false);
        if (image == nullptr) return CODEC_NO_MEMORY;
        image->target_width = target_width;
        image->target_height = target_height;
        return CODEC_OK;
    }
    work = static_cast<uint8_t *>(std::malloc(static_cast<std::size_t>(width) * 3));
    return work != nullptr ? CODEC_OK : CODEC_NO_MEMORY;
}

void ImageRows::put(const uint8_t *rgb, int col, int row, int count)
{
    if (plot == nullptr) {
        vx_loaded_image_store_row(image, rgb, nullptr, col, row, count);
        return;
    }
    const int64_t px = static_cast<int64_t>(x) + col, py = static_cast<int64_t>(y) + row;
    if (px > INT32_MAX || py > INT32_MAX || py < INT32_MIN || px < INT32_MIN) return;
    vx_row_plot(*plot, rgb, nullptr, work, static_cast<int>(px), static_cast<int>(py), count, target_width,
                target_height);
}

LoadedImage *ImageRows::take()
{
    LoadedImage *img = image;
    image = nullptr;
    return img;
}

int vx_decode_image_file(ImageDecodeFn decode, PlotState *s, const char *path, const RasterPort *plot,
                         int target_width, int target_height, int x, int y)
{
    if (plot == nullptr) vx_loaded_image_release(s);
    ImageSource src;
    if (!vx_open_source(&src, path)) return CODEC_FILE_ERROR;
    LoadedImage *img = nullptr;
    const int status = decode(src, plot, target_width, target_height, x, y, plot == nullptr ? &img : nullptr);
    vx_close_source(&src);
    if (plot == nullptr) s->image_loaded = img;
    return status;
}

int vx_image_file_size(ImageSizeFn size, const char *path, int32_t *width, int32_t *height)
{
    *width = 0;
    *height = 0;
    ImageSource src;
    if (!vx_open_source(&src, path)) return CODEC_FILE_ERROR;
    const int status = size(src, width, height);
    vx_close_source(&src);
    if (status != CODEC_OK) *width = *height = 0;
    return status;
}
