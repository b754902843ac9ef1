// Content streams deflated beside the drawing. A page that outgrows its
// content buffer is continued in a new content stream; the full buffer goes
// to a worker thread that deflates it while the page goes on filling the
// next one. The document layer writes the finished streams in their order
// (vx_pdf_deflate_next) before any other byte of the document, so the file
// is the one a deflate in place would give, byte for byte.
#include <libdeflate.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "output/vector/pdf.h"
#include "output/vector/pdf_internal.h"

namespace {

// Streams in flight at once: with the drawing they keep a few cores busy,
// and their buffers stay a few MiB.
constexpr int kSlots = 4;

// The level of the deflate in place: the same bytes come out.
constexpr int kLevel = 1;

struct DeflateJob {
    char *input = nullptr;  // the collected stream (the writer's buffer)
    int64_t input_allocated = 0;
    int32_t fill = 0;
    char *output = nullptr;  // its zlib stream
    std::size_t output_allocated = 0;
    int64_t produced = -1;  // bytes of output, -1 when deflate failed
    libdeflate_compressor *compressor = nullptr;
    int32_t next_object = 0;
    // The slot's worker waits for a stream (given), deflates it and
    // clears given; it lives as long as the slot.
    std::thread worker;
    std::mutex lock;
    std::condition_variable changed;
    bool given = false, quit = false;
};

} // namespace

struct PdfDeflatePipeline {
    DeflateJob jobs[kSlots];
    int head = 0;   // oldest stream in flight
    int count = 0;  // streams in flight
};

namespace {

// Runs on the worker: touches only the job.
void deflate_job(DeflateJob *j)
{
    j->produced = -1;
    if (j->compressor == nullptr) j->compressor = libdeflate_alloc_compressor(kLevel);
    if (j->compressor == nullptr) return;
    const std::size_t fill = static_cast<std::size_t>(j->fill);
    const std::size_t bound = libdeflate_zlib_compress_bound(j->compressor, fill);
    if (j->output == nullptr || j->output_allocated < bound) {
        std::free(j->output);
        j->output = static_cast<char *>(std::malloc(bound));
        j->output_allocated = j->output != nullptr ? bound : 0;
        if (j->output == nullptr) return;
    }
    const std::size_t n = libdeflate_zlib_compress(j->compressor, j->input, fill, j->output, bound);
    if (n > 0 && n <= static_cast<std::size_t>(INT32_MAX)) j->produced = static_cast<int64_t>(n);
}

void work(DeflateJob *j)
{
    std::unique_lock<std::mutex> hold(j->lock);
    for (;;) {
        j->changed.wait(hold, [j] { return j->given || j->quit; });
        if (!j->given) return;
        hold.unlock();
        deflate_job(j);
        hold.lock();
        j->given = false;
        j->changed.notify_all();
    }
}

// Wait until the slot's stream is deflated.
void wait_for(DeflateJob &j)
{
    std::unique_lock<std::mutex> hold(j.lock);
    j.changed.wait(hold, [&j] { return !j.given; });
}

void stop(DeflateJob &j)
{
    if (!j.worker.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(j.lock);
        j.quit = true;
    }
    j.changed.notify_all();
    j.worker.join();
}

} // namespace

bool vx_pdf_deflate_full(const PdfWriter *w) { return w->deflate_pipeline != nullptr && w->deflate_pipeline->count == kSlots; }

bool vx_pdf_deflate_start(PdfWriter *w, int next_object, int32_t capacity)
{
    if (w->deflate_pipeline == nullptr) w->deflate_pipeline = new (std::nothrow) PdfDeflatePipeline;
    PdfDeflatePipeline *p = w->deflate_pipeline;
    if (p == nullptr || p->count == kSlots || w->stream_buffer == nullptr) return false;
    DeflateJob &j = p->jobs[(p->head + p->count) % kSlots];
    // The slot's buffer from its last stream becomes the writer's next one.
    if (j.input == nullptr || j.input_allocated < capacity) {
        std::free(j.input);
        j.input = static_cast<char *>(std::malloc(static_cast<std::size_t>(capacity)));
        j.input_allocated = j.input != nullptr ? capacity : 0;
        if (j.input == nullptr) return false;
    }
    std::swap(j.input, w->stream_buffer);
    std::swap(j.input_allocated, w->stream_allocated);
    j.fill = w->stream_fill;
    j.next_object = next_object;
    if (!j.worker.joinable()) {
        try {
            j.worker = std::thread(work, &j);
        } catch (...) {
            // No thread to be had: the caller deflates in place.
            std::swap(j.input, w->stream_buffer);
            std::swap(j.input_allocated, w->stream_allocated);
            return false;
        }
    }
    {
        std::lock_guard<std::mutex> hold(j.lock);
        j.given = true;
    }
    j.changed.notify_all();
    p->count += 1;
    return true;
}

bool vx_pdf_deflate_next(PdfWriter *w, PdfDeflated *out)
{
    PdfDeflatePipeline *p = w->deflate_pipeline;
    if (p == nullptr || p->count == 0) return false;
    DeflateJob &j = p->jobs[p->head];
    wait_for(j);
    p->head = (p->head + 1) % kSlots;
    p->count -= 1;
    out->packed = j.output;
    out->packed_size = j.produced;
    out->raw = j.input;
    out->fill = j.fill;
    out->next_object = j.next_object;
    return true;
}

int vx_pdf_deflate_pending(const PdfWriter *w) { return w->deflate_pipeline != nullptr ? w->deflate_pipeline->count : 0; }

void vx_pdf_deflate_release(PdfWriter *w)
{
    PdfDeflatePipeline *p = w->deflate_pipeline;
    if (p == nullptr) return;
    for (DeflateJob &j : p->jobs) {
        stop(j);
        std::free(j.input);
        std::free(j.output);
        libdeflate_free_compressor(j.compressor);
    }
    delete p;
    w->deflate_pipeline = nullptr;
}
