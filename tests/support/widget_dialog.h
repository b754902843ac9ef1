// A dialog for the widget tests, built by hand where the widget creators
// would build it: entries of the thread's WidgetContext, each with a
// widget of the headless toolkit, and a window whose handler turns the
// toolkit's input into widget notes as the dialog procedure does.
#ifndef VEXLAR_TESTS_SUPPORT_WIDGET_DIALOG_H
#define VEXLAR_TESTS_SUPPORT_WIDGET_DIALOG_H

#include <string>
#include <vector>

#include "gui/widgets/widgets.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"

class WidgetDialog {
public:
    // A fresh state with an open dialog (level 1) and its main widget (id 1).
    WidgetDialog();
    ~WidgetDialog();
    WidgetDialog(const WidgetDialog &) = delete;
    WidgetDialog &operator=(const WidgetDialog &) = delete;

    WidgetContext *ctx() const { return ctx_; }
    // Adds an entry of kind under parent (an index) with a toolkit widget
    // of type; its index.
    int add(int kind, VxWidgetType type, int parent = 0, const char *text = nullptr);
    // A text field (kind 10) with its 256-unit buffer.
    int add_text(int kind = kWidgetText, int parent = 0);
    // A table of rows x columns data cells with header option 0..3, its
    // cells as toolkit widgets; editable or not.
    int add_table(int rows, int columns, int header, bool editable);
    TableRecord *table(int index) const { return static_cast<TableRecord *>(ctx_->widget_entries[index].value.p); }
    VxWidget *widget(int index) const { return ctx_->widget_windows[index]; }
    // Runs what the toolkit posted.
    void pump();
    // Close events that reached the dialog's window.
    int closes() const { return closes_; }

private:
    static long handler(VxWindow *w, const VxEvent &e, void *param);
    WidgetContext *ctx_ = nullptr;
    VxWindow *window_ = nullptr;
    int closes_ = 0;
};

#endif
