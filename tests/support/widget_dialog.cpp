/*
 * Builds a dialog straight in the thread's widget context: the constructor opens a window and
 * makes entry 0 the main widget, and the add methods append entries with a toolkit widget each.
 * Entries and widget_windows run in step, and a widget's id is its index plus one. Input posted by
 * the toolkit is delivered by pump() to handler, which finds the object again through the window's
 * parameter.
 */
#include "support/widget_dialog.h"

#include <cstdlib>

#include "include/vexlar.h"

WidgetDialog::WidgetDialog()
{
    delglb();
    ctx_ = qqInitWidgets("wgtest");
    // Without a context the object stays empty: no window is opened, and the destructor has only
    // the record to drop.
    if (ctx_ == nullptr) return;
    ctx_->widget_dialog_open = 1;
    ctx_->widget_level = 1;
    // The window keeps this as its parameter, so the object must stay where it is; copying is
    // deleted.
    VxWindowSpec spec{0, 0, 200, 100, "widget dialog", false, false, handler, this};
    window_ = vx_ws_open(spec, 4);
    qqSetWidget(ctx_, 0, kWidgetMain);
    ctx_->widget_entries[0].value.p = std::calloc(1, sizeof(LayoutFrame));
    VxWidgetSpec w{VxWidgetType::Dialog, nullptr, 0, 0, 200, 100, "dialog", 0, 1, 0, window_};
    ctx_->widget_windows[0] = vx_tk()->create(&w);
    ctx_->widget_count = 1;
}

WidgetDialog::~WidgetDialog()
{
    if (ctx_ != nullptr) {
        // The main widget goes before the window it was created on, and both before the record
        // that holds the context.
        vx_tk()->destroy(ctx_->widget_windows[0]);
        ctx_->widget_level = 0;
    }
    if (window_ != nullptr) vx_ws_close_window(window_);
    delglb();
}

int WidgetDialog::add(int kind, VxWidgetType type, int parent, const char *text)
{
    if (qqCheckSpace(ctx_, 1) != 0) return -1;
    const int i = ctx_->widget_count;
    qqSetWidget(ctx_, parent, kind);
    // The parent's widget is looked up by index, so a parent must be added before its children.
    VxWidgetSpec spec{type, ctx_->widget_windows[parent], 0, 0, 80, 16, text, 0, i + 1, 0, nullptr};
    ctx_->widget_windows[i] = vx_tk()->create(&spec);
    ctx_->widget_count = i + 1;
    return i;
}

int WidgetDialog::add_text(int kind, int parent)
{
    const int i = add(kind, VxWidgetType::TextField, parent);
    // 256 units and a terminating zero.
    ctx_->widget_entries[i].value.p = std::calloc(257, sizeof(char16_t));
    ctx_->widget_entries[i].value2.i = 0;
    return i;
}

int WidgetDialog::add_table(int rows, int columns, int header, bool editable)
{
    const int i = add(kWidgetTable, VxWidgetType::Table, 0);
    auto *t = static_cast<TableRecord *>(std::calloc(1, sizeof(TableRecord)));
    t->rows = rows;
    t->columns = columns;
    t->header = static_cast<uint8_t>(header);
    const int header_row = header == 1 || header == 3 ? 1 : 0;
    const int header_column = header == 2 || header == 3 ? 1 : 0;
    // Header cells count too: 2 x 3 with header 3 gives 3 * 4 = 12 cells, and with header 0 just
    // 6.
    t->cell_count = (rows + header_row) * (columns + header_column);
    t->cells = static_cast<TableCell **>(std::calloc(static_cast<std::size_t>(t->cell_count), sizeof(TableCell *)));
    int k = 0;
    // Header row and column have number 0, data cells count from 1; k runs through the cells row
    // by row.
    for (int r = 1 - header_row; r <= rows; ++r)
        for (int c = 1 - header_column; c <= columns; ++c, ++k) {
            auto *cell = static_cast<TableCell *>(std::calloc(1, sizeof(TableCell)));
            cell->row = r;
            cell->column = c;
            cell->text = static_cast<char16_t *>(std::calloc(81, sizeof(char16_t)));
            cell->editable = editable ? 1 : 0;
            // Every cell carries the id of its table and its own k, so a cell's input is noted for
            // the table's entry.
            VxWidgetSpec spec{VxWidgetType::Cell, widget(i), 0, 0, 40, 16, "", 0, i + 1, k, nullptr};
            cell->window = vx_tk()->create(&spec);
            t->cells[k] = cell;
        }
    ctx_->widget_entries[i].value.p = t;
    return i;
}

void WidgetDialog::pump() { vx_ws_dispatch_pending(); }

long WidgetDialog::handler(VxWindow *, const VxEvent &e, void *param)
{
    auto *d = static_cast<WidgetDialog *>(param);
    if (d == nullptr || d->ctx_ == nullptr) return 0;
    switch (e.kind) {
    case VxEventKind::Widget:
        // Ids start at 1 and entries at 0.
        vx_widget_note(d->ctx_, e.a - 1, e.b, e.c);
        break;
    case VxEventKind::Size:
        vx_widget_call_resize(d->ctx_, 0, e.a, e.b);
        break;
    case VxEventKind::Close:
        // The window stays open; a close is merely counted.
        ++d->closes_;
        break;
    default:
        break;
    }
    return 0;
}
