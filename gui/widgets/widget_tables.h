// Table widgets inside the dialog: what the table's files share (its
// making, scrolling and grid lines, gui/widgets/widget_tables.cpp; its cells'
// setters and getters, gui/widgets/widget_table_cells.cpp); the slots of its
// kind are in gui/widgets/widget_kinds.h.
#ifndef VEXLAR_GUI_WIDGET_TABLES_H
#define VEXLAR_GUI_WIDGET_TABLES_H

#include <cstdint>
#include <string>
#include <vector>

#include "gui/widgets/widgets.h"

constexpr int kTableCellText = 80;      // units a cell's buffer keeps
constexpr int kTableControlText = 256;  // units read from a control
// What a cell costs at least: its record, its text, its place in the cell
// list and its control in the toolkit (a display's toolkit needs more). A
// table whose cells would take more than the process can hold is refused.
constexpr uint64_t kTableCellBytes = 750;

inline TableRecord *vx_table_record(WidgetContext *ctx, int index)
{
    return static_cast<TableRecord *>(ctx->widget_entries[index].value.p);
}
// Whether the table has a header row (above the data) and a header
// column (left of it).
inline bool vx_table_header_row(const TableRecord *t) { return (t->header & 1) != 0; }
inline bool vx_table_header_column(const TableRecord *t) { return (t->header & 2) != 0; }

// A wide text as UTF-8 (null as "").
std::string vx_table_utf8(const char16_t *text);
// At most max units of text into dst (max + 1 units), never ending in the
// first half of a surrogate pair.
void vx_table_copy_units(char16_t *dst, const char16_t *src, int max);
// The text a cell's control shows, at most max units.
std::u16string vx_table_control_text(VxWidget *w, int max);
// The control of cell item of table index made anew with its present
// text (the toolkit changes a cell's editing and justification only so).
void vx_table_replace_cell(WidgetContext *ctx, int index, TableCell *cell, int item);

// Moves the cells of table index to the scroll position of its record and
// gives the toolkit the grid as scrolled.
void qqScrollTable(WidgetContext *ctx, int index);
// The grid lines of a table scrolled by ox and oy: x0, y0, x1, y1 for each
// line, both ends drawn.
std::vector<int32_t> vx_table_grid_lines(const TableRecord *t, int64_t ox, int64_t oy);
// The pixel width a table's scroll bar takes from its window.
constexpr int32_t kTableScrollBarWidth = 16;

#endif
