// Page-level helpers shared with the writers and the tests: the page fill,
// the line width of a new page and the page header line.
#ifndef VEXLAR_KERNEL_PAGE_H
#define VEXLAR_KERNEL_PAGE_H

struct PlotState;

// Fill the whole page with colour (through dbox), whatever the origin
// shift, and select the current colour again.
void vx_fill_page(PlotState *s, int colour);
// The line width of a new PostScript or PDF page, in tenths of a
// millimetre: max(5, 2 x |line_width| x page_unit_factor).
int vx_new_page_line_width(const PlotState *s);

// Longest text of one part of a page header, and of its date stamp.
constexpr int kPageHeaderTextMax = 132;
constexpr int kPageHeaderStampMax = 40;
// Room for text1, a blank and the stamp, with the NUL.
constexpr int kPageHeaderLineSize = kPageHeaderTextMax + 1 + kPageHeaderStampMax + 1;

// The line of paghdr: text1 (at most 132 characters), a blank and the stamp
// "dd.mm.yyyy, hh:mm:ss, VEXLAR 11.5 " (with pos < 0 the date reads
// "mm/dd/yyyy"); text2 follows while the line is at most 131 characters
// long, the whole then cut at 132. Null texts count as empty. Returns the
// length written into line (kPageHeaderLineSize bytes).
int vx_page_header_line(const char *text1, const char *text2, int pos, char *line);

#endif
