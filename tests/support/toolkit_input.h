// Input for the dialog widgets of the headless toolkit: what a user would
// do to the widget of a library id in the calling thread's newest dialog,
// posted to the queue of the thread that owns the dialog; and the log of
// message boxes with scripted answers.
#ifndef VEXLAR_TESTS_SUPPORT_TOOLKIT_INPUT_H
#define VEXLAR_TESTS_SUPPORT_TOOLKIT_INPUT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/widgets/widgets.h"
#include "include/vexlar.h"
#include "kernel/state.h"
#include "platform/toolkit_headless.h"
#include "platform/window_system.h"

namespace toolkit_input {

// The calling thread's dialog context; null before its first dialog.
inline WidgetContext *context()
{
    PlotState *s = qqgglb();
    return s != nullptr ? s->widget_context : nullptr;
}

// What the headless toolkit shows of the widget of a library id.
inline VxWidgetView view_of(int id)
{
    VxWidgetView v{};
    EXPECT_TRUE(vx_tkh_view(vx_tkh_find(id), &v)) << "widget " << id;
    return v;
}

inline bool click(int id) { return vx_tkh_click(vx_tkh_find(id)); }
inline bool type(int id, const std::string &utf8) { return vx_tkh_type(vx_tkh_find(id), utf8.c_str()); }
inline bool key(int id, int code, bool shift = false) { return vx_tkh_key(vx_tkh_find(id), code, shift); }
// Item n from 1, as the script counts.
inline bool select(int id, int n) { return vx_tkh_select(vx_tkh_find(id), n - 1); }
inline bool scroll(int id, int value, int code = VX_SCROLL_THUMB_POSITION)
{
    return vx_tkh_scroll(vx_tkh_find(id), code, value);
}
inline bool wheel(int id, int delta) { return vx_tkh_wheel(vx_tkh_find(id), delta); }
inline bool close(int id = 1) { return vx_tkh_close(vx_tkh_find(id)); }
inline bool resize(int id, int width, int height) { return vx_tkh_resize(vx_tkh_find(id), width, height); }
inline bool menu(const std::string &text) { return vx_tkh_menu(text.c_str()); }

inline void answer(int32_t a) { vx_tkh_answer(a); }
inline std::vector<VxBoxRecord> boxes() { return vx_tkh_boxes(); }
inline void clear_boxes() { vx_tkh_clear_boxes(); }
// The newest box's text and caption as "caption: text" ("" when none).
inline std::string last_box()
{
    const std::vector<VxBoxRecord> b = vx_tkh_boxes();
    return b.empty() ? std::string() : b.back().caption + ": " + b.back().text;
}

// A fixture for dialog tests: a fresh record and an empty log of boxes
// before each test; afterwards the dialogs a test left open end as OK, one
// level after the other, and the record goes.
class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        delglb();
        clear_boxes();
    }
    void TearDown() override
    {
        for (int i = 0; i < 9 && context() != nullptr && context()->widget_level > 0; ++i) wgfin();
        delglb();
        clear_boxes();
    }
};

} // namespace toolkit_input

#endif
