// What the Perl glue reads of the library's state beyond the public
// routines.  No Perl header here: the two sets of headers share macro names.
#include "kernel/state.h"
#include "kernel/threads.h"

bool vxl_message_stream_set(void)
{
    // msg_output_on is 1 after unit with a stream; the library keeps
    // standard output as a null stream, so the stream alone cannot tell.
    const PlotState *s = qqgglb();
    return s != nullptr && (s->msg_output_stream != nullptr || s->msg_output_on == 1);
}
