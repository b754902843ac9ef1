// What the Perl and Python modules read of the library's state beyond the
// public routines, and the one warning they give in a routine's name.  No
// host header here: Perl's headers and the library's share macro names.
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/threads.h"

bool vxl_message_stream_set(void)
{
    // msg_output_on is 1 after unit with a stream; the library keeps
    // standard output as a null stream, so the stream alone cannot tell.
    const PlotState *s = qqgglb();
    return s != nullptr && (s->msg_output_stream != nullptr || s->msg_output_on == 1);
}

int vxl_pixel_bytes(void)
{
    // The calling thread's pixel mode: 3 bytes a pixel in RGB mode.
    const PlotState *s = qqgglb();
    return s != nullptr && s->image_rgb_pixels == 1 ? 3 : 1;
}

long vxl_legend_bytes(void)
{
    // The bytes of its buffer that the calling thread's legend routines read
    // and write: nlin lines of nmax characters and the NUL after them, as
    // the last legini that the library accepted laid them out.
    const PlotState *s = qqgglb();
    if (s == nullptr || s->legend_initialised != 1) return 0;
    return static_cast<long>(s->legend_line_count) * s->legend_line_chars + 1;
}

int vxl_warnings_given(void)
{
    // The warnings of the calling thread's record so far, shown or not.
    const PlotState *s = qqgglb();
    return s != nullptr ? s->msg_warning_count : 0;
}

bool vxl_short_of_memory_since(int given)
{
    // A warning came after the count of given, and the last of them said
    // that there was not enough memory.
    const PlotState *s = qqgglb();
    return s != nullptr && s->msg_warning_count > given &&
           s->msg_last_warning == static_cast<int>(Warning::NoMemory);
}

int vxl_spline_points(void)
{
    // The number of spline points of the calling thread's library state,
    // which is what spline delivers (plus one); 200 before the first plot.
    const PlotState *s = qqgglb();
    return s != nullptr ? s->curve_spline_points : 200;
}

void vxl_clip_to_axes(int on)
{
    // The quick plots' colour rectangles stay inside the axis system.
    PlotState *s = qqgglb();
    if (s != nullptr) sclpax(s, on ? 0 : 1);
}

bool vxl_thread_mode(void)
{
    // In thread mode each thread draws with a record of its own, and so
    // with the callbacks that it registered itself.
    return vx_records_per_thread();
}

void vxl_short_array(const char *routine, int count)
{
    // What the routine says of a count its arrays cannot serve; the level
    // is not its concern here, so the guard accepts every level.
    PlotState *s = jqqlev(0, 3, routine);
    if (s != nullptr) warni1(s, Warning::BadParameter, count);
}
