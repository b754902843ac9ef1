/*
 * The constructor fills the calling thread's record by hand so that device code can write at once,
 * text() reads back what was written, and the destructor takes the buffer and stream out of the
 * record again. Output lives in two places, the temporary stream and the line buffer not yet
 * written to it, and text() joins them.
 */
#include "support/text_plot.h"

#include <cstdio>
#include <cstdlib>

#include "kernel/devices.h"
#include "kernel/state.h"
#include "support/record.h"

TextPlot::TextPlot(int device, double resolution, int page_width, int page_height)
    : s_(record_at_level(1))
{
    PlotState *s = s_;
    s->dev_code = device;
    s->dev_resolution = resolution;
    s->dev_bits_per_pixel = is_vxmeta_device(device) || is_hpgl_device(device) ? 8 : 24;
    s->page_width = page_width;
    s->page_height = page_height;
    s->page_orientation = 0;
    s->page_unit_factor = 1.0;
    s->page_scale_factor = 1.0;
    s->origin_x = 0;
    s->origin_y = 0;
    s->clip_window[0] = 0;
    s->clip_window[1] = 0;
    s->clip_window[2] = page_width;
    s->clip_window[3] = page_height;
    s->pattern_current = 16;
    s->shade_hardware_fill = 1;
    s->plot3d_plane_state = 0;
    s->shield_region_count = 0;
    s->proj_type = 0;
    s->colour_current = 0;
    s->colour_table_id = 3; // GREY
    // The same byte goes into all three channels: entry 128 becomes 0x808080.
    for (int i = 0; i < 256; ++i) s->colour_table[i] = i * 0x010101;
    s->dev_metafile_last_op = 0;
    s->dev_vector_count = 0;
    s->win_width = 853;
    s->win_height = 603;
    s->file_line_len = 80;
    s->file_line_fill = 0;
    // Two bytes more than the line length of 80, zeroed.
    s->file_line_buffer = static_cast<char *>(std::calloc(82, 1));
    s->file_plot_stream = std::tmpfile();
}

TextPlot::~TextPlot()
{
    std::free(s_->file_line_buffer);
    // The record is reached by pointer and not owned here, so the freed buffer and the closed
    // stream must not stay in it.
    s_->file_line_buffer = nullptr;
    if (s_->file_plot_stream != nullptr) std::fclose(s_->file_plot_stream);
    s_->file_plot_stream = nullptr;
    s_->file_line_fill = 0;
    s_->dev_code = 0;
    s_->plot_level = 0;
}

std::string TextPlot::text()
{
    FILE *f = s_->file_plot_stream;
    std::fflush(f);
    std::string out;
    std::rewind(f);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    // Back to the end, so that later output is appended; C also asks for a positioning call
    // between reading and writing one stream.
    std::fseek(f, 0, SEEK_END);
    if (s_->file_line_fill > 0) out.append(s_->file_line_buffer, static_cast<std::size_t>(s_->file_line_fill)) += '\n';
    return out;
}
