// Table widgets inside the dialog: their scrolling and grid lines
// (gui/widgets/widget_tables.cpp; their slots in gui/widgets/widget_kinds.h).
#ifndef VEXLAR_GUI_WIDGET_TABLES_H
#define VEXLAR_GUI_WIDGET_TABLES_H

#include <cstdint>
#include <vector>

#include "gui/widgets/widgets.h"

// Moves the cells of table index to the scroll position of its record and
// gives the toolkit the grid as scrolled.
void qqScrollTable(WidgetContext *ctx, int index);
// The grid lines of a table scrolled by ox and oy: x0, y0, x1, y1 for each
// line, both ends drawn.
std::vector<int32_t> vx_table_grid_lines(const TableRecord *t, int64_t ox, int64_t oy);
// The pixel width a table's scroll bar takes from its window.
constexpr int32_t kTableScrollBarWidth = 16;

#endif
