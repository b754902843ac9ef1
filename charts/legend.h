// Legends: the caller's buffer of legend lines, the entries that plot
// routines store while they draw, and the layout shared by nxlegn, nylegn
// and legend.
//
// The buffer holds nlin lines of nmax characters each, blank-padded and
// without zero bytes between them; legini puts a zero byte at its very
// start, so an unset first line reads as empty. A zero byte inside a line
// ends that line's text.
#ifndef VEXLAR_CHARTS_LEGEND_H
#define VEXLAR_CHARTS_LEGEND_H

struct PlotState;

// Store legend entry n (1..80; larger numbers are ignored) from the
// current curve, line and pattern settings. Plot routines call it with the
// number of what they draw; legend_entry_is_area says whether the sample
// is a filled rectangle or a line piece.
void slegnd(PlotState *s, int n);

// Legend width and height in plot units as legend would draw buf now.
// legend_width also records legend_entries_width and legend_title_wider.
int legend_width(PlotState *s, const char *buf);
int legend_height(PlotState *s, const char *buf);

#endif
