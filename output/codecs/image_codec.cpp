// The pieces the image codecs share.
#include "output/codecs/image_codec.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kernel/state.h"

// Limits picture sizes, reads codec input from memory or a file, and collects decoded rows into a
// loaded picture or a plot. ImageRows expects begin, then put for the rows, then finish, and take
// for a loaded picture. Runs are held until they amount to an eighth of the picture's bytes; make
// then creates the picture and replays them, so a header with a large size and little data behind
// it does not claim the full memory at once. A failed allocation is remembered in no_memory_,
// which stops further rows and comes out of finish.
bool vx_image_size_allowed(int64_t width, int64_t height)
{
    // The sides are tested before they are multiplied, so the 64-bit product has bounded factors
    // only.
    return width > 0 && height > 0 && width <= CODEC_MAX_SIDE && height <= CODEC_MAX_SIDE &&
           width * height <= CODEC_MAX_PIXELS;
}

// ---- Input ------------------------------------------------------------------

std::size_t ImageSource::read_some(void *out, std::size_t n)
{
    // A request past the end is cut to what is left, so the result can be smaller than n.
    const uint64_t avail = left();
    if (n > avail) n = static_cast<std::size_t>(avail);
    if (n == 0) return 0;
    if (file != nullptr) {
        // pos alone says where to read; seek changes nothing else. The file is therefore
        // positioned anew before each read.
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
    // A request that cannot be met uses up the source, so reads after it fail too instead of
    // picking up leftover bytes.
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

// The end itself is a valid position, with nothing left to read. A position beyond it is refused
// and pos stays as it was.
bool ImageSource::seek(uint64_t at)
{
    if (at > size) return false;
    pos = at;
    return true;
}

// Only the pointer is kept, so data must outlive the source. Null data makes an empty source.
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
    // The file passes to src only now that its size is known; on the failures above it is closed
    // here and src stays empty. The caller ends with vx_close_source.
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

namespace {

// A run of pixels held: where it goes, then 3 x count bytes R G B and, with
// has_alpha, count alpha bytes.
struct HeldRun {
    int32_t col, row, count, has_alpha;
};

// The rows held are made into the picture once they come to this part of it.
constexpr int64_t kHeldShare = 8;

} // namespace

// A picture handed out by take is no longer in image_, so only one that was not taken is freed
// here.
ImageRows::~ImageRows()
{
    vx_loaded_image_free(image_);
    std::free(work_);
    std::free(held_);
}

// Only notes the sizes and allocates nothing, so it cannot fail. In load mode made_ starts false
// and the rows are held.
int ImageRows::begin(int32_t width, int32_t height, bool with_alpha, bool alpha_ignored)
{
    width_ = width;
    height_ = height;
    with_alpha_ = with_alpha;
    alpha_ignored_ = alpha_ignored;
    // A plot picture that is there takes the rows as they come.
    made_ = plot != nullptr && plot->make == nullptr;
    return CODEC_OK;
}

bool ImageRows::make()
{
    // Set before the attempt, so finish does not try again after a failure.
    made_ = true;
    if (plot == nullptr) {
        image_ = vx_loaded_image_new(width_, height_, with_alpha_);
        if (image_ != nullptr) {
            image_->target_width = target_width;
            image_->target_height = target_height;
            image_->alpha_ignored = alpha_ignored_ ? 1 : 0;
        }
        no_memory_ = image_ == nullptr;
    } else {
        no_memory_ = !plot->make(plot->ctx);
    }
    // The rows held go to the picture in the order they came.
    for (std::size_t at = 0; !no_memory_ && at < held_size_;) {
        HeldRun r;
        // Runs lie back to back without padding: 3 pixels without alpha take 16 + 9 = 25 bytes, so
        // the next header is unaligned and has to be copied out.
        std::memcpy(&r, held_ + at, sizeof r);
        at += sizeof r;
        const uint8_t *rgb = held_ + at;
        at += 3 * static_cast<std::size_t>(r.count);
        const uint8_t *alpha = r.has_alpha != 0 ? held_ + at : nullptr;
        if (alpha != nullptr) at += static_cast<std::size_t>(r.count);
        write(rgb, alpha, r.col, r.row, r.count);
    }
    std::free(held_);
    held_ = nullptr;
    held_size_ = held_room_ = 0;
    return !no_memory_;
}

void ImageRows::hold(const uint8_t *rgb, const uint8_t *alpha, int col, int row, int count)
{
    const std::size_t n = static_cast<std::size_t>(count);
    const std::size_t bytes = sizeof(HeldRun) + n * (alpha != nullptr ? 4 : 3);
    const int64_t picture = plot != nullptr ? plot->make_bytes
                                            : static_cast<int64_t>(width_) * height_ * (with_alpha_ ? 4 : 3);
    // A 100 x 80 picture without alpha has 24000 bytes, an eighth being 3000. Full rows take 316
    // bytes each, so nine are held (2844) and the tenth makes the picture and is written directly
    // after them.
    if (static_cast<int64_t>(held_size_ + bytes) >= picture / kHeldShare) {
        if (make()) write(rgb, alpha, col, row, count);
        return;
    }
    if (held_size_ + bytes > held_room_) {
        const std::size_t room = std::max<std::size_t>({held_room_ * 2, held_size_ + bytes, 4096});
        auto *more = static_cast<uint8_t *>(std::realloc(held_, room));
        // A failed realloc leaves the old block in held_, to be freed later by finish or the
        // destructor.
        if (more == nullptr) {
            no_memory_ = true;
            return;
        }
        held_ = more;
        held_room_ = room;
    }
    const HeldRun r{col, row, count, alpha != nullptr ? 1 : 0};
    std::memcpy(held_ + held_size_, &r, sizeof r);
    std::memcpy(held_ + held_size_ + sizeof r, rgb, 3 * n);
    if (alpha != nullptr) std::memcpy(held_ + held_size_ + sizeof r + 3 * n, alpha, n);
    held_size_ += bytes;
}

void ImageRows::write(const uint8_t *rgb, const uint8_t *alpha, int col, int row, int count)
{
    if (plot == nullptr) {
        vx_loaded_image_store_row(image_, rgb, alpha, col, row, count);
        return;
    }
    // Added in 64 bits, since an offset near the int limit plus a column would overflow. Runs
    // outside the int range are dropped.
    const int64_t px = static_cast<int64_t>(x) + col, py = static_cast<int64_t>(y) + row;
    if (px > INT32_MAX || py > INT32_MAX || py < INT32_MIN || px < INT32_MIN) return;
    if (alpha != nullptr && work_ == nullptr) {
        // Blending reads the pixels below into a row of the picture's width.
        work_ = static_cast<uint8_t *>(std::malloc(3 * static_cast<std::size_t>(std::max(width_, count))));
        if (work_ == nullptr) {
            no_memory_ = true;
            return;
        }
    }
    vx_row_plot(*plot, rgb, alpha, work_, static_cast<int>(px), static_cast<int>(py), count, target_width,
                target_height);
}

void ImageRows::put(const uint8_t *rgb, const uint8_t *alpha, int col, int row, int count)
{
    if (no_memory_ || count <= 0) return;
    // Alpha only where it is kept (load mode) or blended (plot mode).
    if (plot != nullptr ? alpha_ignored_ || plot->opaque : !with_alpha_) alpha = nullptr;
    if (made_) {
        write(rgb, alpha, col, row, count);
        return;
    }
    // What the picture would drop is not held: the cuts of
    // vx_loaded_image_store_row and vx_row_plot.
    if (plot == nullptr) {
        if (row < 0 || row >= height_ || col < 0 || col >= width_) return;
        count = std::min(count, width_ - col);
    } else {
        const int64_t px = static_cast<int64_t>(x) + col, py = static_cast<int64_t>(y) + row;
        if (py < 0 || py >= target_height || px >= target_width) return;
        // Cuts the part left of the target. With x = -5, 20 pixels from column 0 lose 5: rgb moves
        // on 15 bytes, count becomes 15 and col 5, so x + col is 0. A target 10 wide then cuts
        // count to 10.
        if (px < 0) {
            if (count <= -px) return;
            rgb += 3 * static_cast<std::size_t>(-px);
            if (alpha != nullptr) alpha += -px;
            count -= static_cast<int>(-px);
            col -= static_cast<int>(px);
        }
        count = static_cast<int>(std::min<int64_t>(count, target_width - (static_cast<int64_t>(x) + col)));
        if (count <= 0) return;
    }
    hold(rgb, alpha, col, row, count);
}

int ImageRows::finish(int status)
{
    // Rows still held are dropped undrawn, but rows already written to a plot stay there.
    if (status != CODEC_OK) {
        std::free(held_);
        held_ = nullptr;
        held_size_ = held_room_ = 0;
        return status;
    }
    // A picture whose rows never reached the share, or that got none at all, is made here.
    if (!made_) make();
    return no_memory_ ? CODEC_NO_MEMORY : CODEC_OK;
}

// The caller becomes the owner; a second call gives null.
LoadedImage *ImageRows::take()
{
    LoadedImage *img = image_;
    image_ = nullptr;
    return img;
}

int vx_decode_image_file(ImageDecodeFn decode, PlotState *s, const char *path, const RasterPort *plot,
                         int target_width, int target_height, int x, int y)
{
    // In load mode the earlier picture is released first, even if the path then cannot be opened.
    // In plot mode s is not touched.
    if (plot == nullptr) vx_loaded_image_release(s);
    ImageSource src;
    if (!vx_open_source(&src, path)) return CODEC_FILE_ERROR;
    LoadedImage *img = nullptr;
    const int status = decode(src, plot, target_width, target_height, x, y, plot == nullptr ? &img : nullptr);
    vx_close_source(&src);
    // Stored after a failure as well; img starts as null, and vx_gif_decode fills it only on
    // success.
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
    // A size query may have set one of the values before it failed, so both are cleared again.
    if (status != CODEC_OK) *width = *height = 0;
    return status;
}
