// Dialogs ended, nested and interrupted from their own callbacks on the
// headless toolkit: a wgfin in a callback, sendok with a wgfin after it,
// nesting past the eighth level without looking at wgini's result, a
// nested dialog left without its wgfin, ready-made dialogs (also one whose
// wait holds a click that opens a nested dialog), and delglb. Each
// sequence must end with the documented outcome and without touching
// freed memory (the sanitizer build reports that).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gui/widgets/widgets.h"
#include "include/vexlar.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "platform/toolkit_headless.h"
#include "platform/window_headless.h"
#include "support/child.h"
#include "support/toolkit_input.h"

namespace {

namespace ti = toolkit_input;
using ti::context;

// What the callbacks of one sequence saw.
struct Seen {
    int calls = 0;
    std::vector<int> opened;        // wgini's results, outermost first
    std::vector<int> levels_after;  // the level after each nested wgfin
    std::string answer;             // a ready-made dialog's answer
    int cancelled = -2;
    int count_before = -1, count_after = -1;
    PlotState *record_before = nullptr, *record_after = nullptr;
};
Seen g_seen;

void inner_wgfin(int)
{
    ++g_seen.calls;
    wgfin();
}

void sendok_then_wgfin(int)
{
    ++g_seen.calls;
    sendok();
    wgfin();
}

void wgfin_twice(int)
{
    ++g_seen.calls;
    wgfin();
    wgfin();
}

// Opens a nested dialog with one button whose callback is given, clicks
// it and runs the dialog, as a script that never looks at wgini's result
// would.
void open_nested(WidgetCallback on_click)
{
    ++g_seen.calls;
    const int m = wgini("VERT");
    g_seen.opened.push_back(m);
    const int button = wgpbut(m, "button");
    swgcbk(button, on_click);
    ti::click(button);
    wgfin();
    g_seen.levels_after.push_back(context()->widget_level);
}

// One more level from its own button: past the eighth level every call
// after the refused wgini is refused as well.
void nest_deeper(int) { open_nested(nest_deeper); }

// A nested dialog ended by sendok from its own callback, then its wgfin
// returns and the outer dialog goes on.
void nested_sendok(int) { open_nested(sendok_then_wgfin); }

void nest_without_wgfin(int)
{
    ++g_seen.calls;
    const int m = wgini("VERT");
    g_seen.opened.push_back(m);
    wglab(m, "left open");
}

void ready_text(int)
{
    ++g_seen.calls;
    g_seen.count_before = context()->widget_count;
    char *text = dwgtxt("Name", "default");
    g_seen.answer = text != nullptr ? text : "(null)";
    std::free(text);
    g_seen.cancelled = dwgerr();
    g_seen.count_after = context()->widget_count;
}

void ready_list(int)
{
    ++g_seen.calls;
    g_seen.count_before = context()->widget_count;
    g_seen.answer = std::to_string(dwglis("Pick", "a|b|c", 2));
    g_seen.cancelled = dwgerr();
    g_seen.count_after = context()->widget_count;
}

void ready_boxes(int)
{
    ++g_seen.calls;
    msgbox("note");
    g_seen.answer = std::to_string(dwgbut("sure?", 1));
}

// The first click asks for a text and, while that waits, the button is
// clicked again: the second call opens and ends a nested dialog. The
// ready-made dialog's entries must outlive it.
void ready_then_nested(int id)
{
    ++g_seen.calls;
    if (g_seen.calls == 1) {
        ti::click(id);
        char *text = dwgtxt("Name", "default");
        g_seen.answer = text != nullptr ? text : "(null)";
        std::free(text);
        return;
    }
    const int m = wgini("VERT");
    g_seen.opened.push_back(m);
    wglab(m, "nested");
    wgfin();
    g_seen.levels_after.push_back(context()->widget_level);
}

void delete_record(int)
{
    ++g_seen.calls;
    g_seen.record_before = qqgglb();
    delglb();
    g_seen.record_after = qqgglb();
}

class DialogReentry : public ti::DialogFixture {};

} // namespace

// delglb outside any dialog loop ends the dialogs left open, whether
// never run or shown by reawgt, at any depth: their windows go with the
// record (and the sanitizer build finds nothing of theirs left over).
TEST_F(DialogReentry, DelglbEndsTheDialogsThatNoLoopRuns)
{
    for (const int depth : {1, 3, 8}) {
        for (const bool shown : {false, true}) {
            SCOPED_TRACE(std::to_string(depth) + (shown ? " shown" : ""));
            for (int level = 1; level <= depth; ++level) {
                const int m = wgini("VERT");
                ASSERT_GT(m, 0);
                wgtxt(m, "text");
                wgdraw(m);
                if (shown) reawgt();
            }
            ASSERT_GT(vx_tkh_count(), 0);
            delglb();
            EXPECT_EQ(qqgglb(), nullptr);
            EXPECT_EQ(vx_tkh_count(), 0);
            VxWindow *windows[4];
            EXPECT_EQ(vx_headless_windows(windows, 4), 0);
        }
    }
}

TEST_F(DialogReentry, CallbacksThatEndNestOrLeaveTheirDialog)
{
    const std::string no_wgini = "wgfin: >>>> No call to wgini before!";
    const struct Case {
        const char *name;
        WidgetCallback callback;
        std::vector<std::string> boxes;  // "caption: text", in order
        const char *warning;             // in the output, or null
        std::function<void(const Seen &)> check;
    } cases[] = {
        {"wgfin in a callback is refused, the outer wgfin ends the dialog once", inner_wgfin, {no_wgini}, nullptr,
         [](const Seen &s) { EXPECT_EQ(s.calls, 1); }},
        {"sendok ends the dialog and the wgfin after it is refused", sendok_then_wgfin, {no_wgini}, nullptr,
         [](const Seen &s) { EXPECT_EQ(s.calls, 1); }},
        {"two wgfin in a callback: both refused", wgfin_twice, {no_wgini, no_wgini}, nullptr,
         [](const Seen &s) { EXPECT_EQ(s.calls, 1); }},
        {"nine nested wgini with their wgfin: the ninth and its wgfin refused", nest_deeper,
         {"wgini: >>>> Too many nested widgets!", "wgpbut: >>>> Not allowed parent ID!",
          "swgcbk: >>>> Not allowed widget ID!", no_wgini},
         nullptr,
         [](const Seen &s) {
             // Levels 2 to 8 open (ids after the outer dialog's four
             // entries, two a level), the ninth is refused.
             const std::vector<int> opened = {5, 7, 9, 11, 13, 15, 17, -1};
             EXPECT_EQ(s.opened, opened);
             const std::vector<int> after = {8, 7, 6, 5, 4, 3, 2, 1};
             EXPECT_EQ(s.levels_after, after);
         }},
        {"a nested dialog left without its wgfin ends with the dialog that opened it", nest_without_wgfin, {}, nullptr,
         [](const Seen &s) { EXPECT_EQ(s.opened, std::vector<int>{5}); }},
        {"sendok and wgfin in a nested dialog's callback end only that dialog", nested_sendok, {no_wgini}, nullptr,
         [](const Seen &s) {
             EXPECT_EQ(s.opened, std::vector<int>{5});
             EXPECT_EQ(s.levels_after, std::vector<int>{1});
             EXPECT_EQ(s.calls, 2);
         }},
        {"dwgtxt from a callback", ready_text, {}, nullptr,
         [](const Seen &s) {
             EXPECT_EQ(s.answer, "default");
             EXPECT_EQ(s.cancelled, 0);
             EXPECT_EQ(s.count_after, s.count_before);
         }},
        {"dwglis from a callback", ready_list, {}, nullptr,
         [](const Seen &s) {
             EXPECT_EQ(s.answer, "2");
             EXPECT_EQ(s.cancelled, 0);
             EXPECT_EQ(s.count_after, s.count_before);
         }},
        {"message boxes from a callback", ready_boxes, {": note", ": sure?"}, nullptr,
         [](const Seen &s) { EXPECT_EQ(s.answer, "1"); }},
        {"a click held while dwgtxt waits opens its nested dialog after it", ready_then_nested, {}, nullptr,
         [](const Seen &s) {
             EXPECT_EQ(s.calls, 2);
             EXPECT_EQ(s.answer, "default");
             EXPECT_EQ(s.opened, std::vector<int>{5});
             EXPECT_EQ(s.levels_after, std::vector<int>{1});
         }},
        {"delglb from a callback is refused", delete_record, {},
         " <<<< Warning 106: Not allowed while a callback runs in delglb!",
         [](const Seen &s) {
             EXPECT_NE(s.record_before, nullptr);
             EXPECT_EQ(s.record_after, s.record_before);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_seen = Seen{};
        ti::clear_boxes();
        WidgetContext *ctx = nullptr;
        int text = 0, main = 0;
        const ChildResult r = run_in_process([&] {
            main = wgini("VERT");
            text = wgtxt(main, "old");
            wglab(main, "label");
            const int push = wgpbut(main, "go");
            swgcbk(push, c.callback);
            ti::type(text, "typed");
            ti::click(push);
            wgfin();
            ctx = context();
            if (ctx == nullptr) return 1;
            // The outer dialog ended once, with the values it showed.
            EXPECT_EQ(ctx->widget_level, 0);
            EXPECT_EQ(ctx->widget_dialog_closed, 1);
            EXPECT_EQ(ctx->widget_exit_on_close, 1);
            EXPECT_EQ(ctx->widget_dialog_window, nullptr);
            EXPECT_EQ(std::u16string(static_cast<const char16_t *>(ctx->widget_entries[text - 1].value.p)), u"typed");
            // No dialog, control or events window is left behind.
            EXPECT_EQ(vx_tkh_count(), 0);
            VxWindow *windows[4];
            EXPECT_EQ(vx_headless_windows(windows, 4), 0);
            // A wgfin now has no wgini of its own.
            wgfin();
            return 0;
        });
        EXPECT_EQ(r.exit_code, 0) << r.out;
        std::vector<std::string> boxes;
        for (const VxBoxRecord &b : ti::boxes()) boxes.push_back(b.caption + ": " + b.text);
        std::vector<std::string> expected = c.boxes;
        expected.push_back(no_wgini);
        EXPECT_EQ(boxes, expected);
        if (c.warning != nullptr) EXPECT_NE(r.out.find(c.warning), std::string::npos) << r.out;
        c.check(g_seen);
    }
}
