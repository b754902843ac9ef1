// Table widgets inside the dialog: what the dialog's handler passes to a
// table, its scrolling and its grid lines (gui/widgets/widget_tables.cpp).
#ifndef VEXLAR_GUI_WIDGET_TABLES_H
#define VEXLAR_GUI_WIDGET_TABLES_H

#include <cstdint>
#include <vector>

#include "gui/widgets/widgets.h"

// What the user did in a cell of table index, or to the table's scroll
// bars: a note of the toolkit with its bits and its value.
void vx_widget_table_event(WidgetContext *ctx, int index, int note, int value);
// Moves the cells of table index to the scroll position of its record and
// gives the toolkit the grid as scrolled.
void qqScrollTable(WidgetContext *ctx, int index);
// The grid lines of a table scrolled by ox and oy: x0, y0, x1, y1 for each
// line, both ends drawn.
std::vector<int32_t> vx_table_grid_lines(const TableRecord *t, int64_t ox, int64_t oy);
// The pixel width a table's scroll bar takes from its window.
constexpr int32_t kTableScrollBarWidth = 16;

#endif
