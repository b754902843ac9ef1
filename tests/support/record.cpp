/*
 * Writes the plot level straight into the record, so no plot has to be opened to reach it.
 */
#include "support/record.h"

#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "vexlar.h"

PlotState *record_at_level(int level)
{
    PlotState *s = jqqlev(0, 3, "test");
    s->plot_level = level;
    s->msg_output_on = 6;
    s->msg_warnings_on = 1;
    s->msg_output_stream = nullptr;
    return s;
}

void fresh_record()
{
    PlotState *s = qqgglb();
    // Without a record there is nothing to free.
    if (s == nullptr) return;
    s->plot_level = 0;
    delglb();
}
