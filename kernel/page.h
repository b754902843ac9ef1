// Page-level helpers shared with the tests: the page header line.
#ifndef VEXLAR_KERNEL_PAGE_H
#define VEXLAR_KERNEL_PAGE_H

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
