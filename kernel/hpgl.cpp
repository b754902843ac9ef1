// HPGL for pen plotters (devices 401..405): pen-up and pen-down points in
// integer plotter units and pen selections, as records of at most 20 bytes
// on lines of 80 characters (through qqsbuf).
#include <cstdio>
#include <cstring>

#include "kernel/device_seam.h"
#include "kernel/numfmt.h"
#include "kernel/state.h"

namespace {

// The two letters, then each number followed by its separator.
void put_record(PlotState *s, const char *command, const int *values, int count)
{
    char text[48];
    int n = 2;
    std::memcpy(text, command, 2);
    for (int i = 0; i < count; ++i) {
        n += qqicha(values[i], text + n, 12, 0, 0);
        text[n++] = i + 1 < count ? ',' : ';';
    }
    qqsbuf(s, text, n);
}

} // namespace

void hpgl_header(PlotState *s)
{
    FILE *f = s->file_plot_stream;
    if (f == nullptr) return;
    if (s->hpgl_plot_mode == 1) std::fputs("IN;SP1;LT;PU;\n", f);
    std::fputs(" SP1;\n", f);
}

void hpgl_point(PlotState *s, int u, int v, int op)
{
    const int values[2] = {u, v};
    put_record(s, op == 2 ? "PD" : "PU", values, 2);
}

void hpgl_colour(PlotState *s, int index)
{
    const int values[1] = {index};
    put_record(s, "SP", values, 1);
}

void hpgl_trailer(PlotState *s)
{
    const int origin[2] = {0, 0};
    put_record(s, "PU", origin, 2);
}
