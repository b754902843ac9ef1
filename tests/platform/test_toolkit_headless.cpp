// The headless toolkit: its notifications and their order, the input
// script's widget steps, the message-box log with its answers, strict
// mode, and the toolkit thread.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/toolkit.h"
#include "platform/toolkit_headless.h"
#include "platform/toolkit_plugin.h"
#include "platform/toolkit_thread.h"
#include "platform/window_headless.h"
#include "platform/window_system.h"
#include "support/capture.h"
#include "support/heap_watch.h"
#include "support/screen_input.h"
#include "support/toolkit_input.h"

namespace {

// A dialog whose window records what reaches it.
struct Recorder {
    // Notes in the handler's text form, in order of arrival; pump() empties it before it
    // dispatches.
    std::vector<std::string> seen;
    bool quiet = false;  // only counted
    int count = 0;
    VxWindow *window = nullptr;
    VxWidget *dialog = nullptr;

    // Static because the window spec takes a plain function; the Recorder comes back through
    // param, which the constructor sets to this. A Recorder must therefore stay at its address
    // while its window is open.
    static long handler(VxWindow *, const VxEvent &e, void *param)
    {
        auto *r = static_cast<Recorder *>(param);
        std::string s;
        switch (e.kind) {
        case VxEventKind::Widget:
            // For a widget event a is the widget's id, b the note code with its flag bits, and c a
            // value. The mask takes the flags out of the number and they follow as letters, so
            // change note 3 made by the program on widget 2 with value 0 reads "2:3p=0".
            s = std::to_string(e.a) + ":" + std::to_string(e.b & VX_NOTE_MASK) +
                ((e.b & VX_NOTE_BY_PROGRAM) ? "p" : "") + ((e.b & VX_NOTE_SHIFT) ? "s" : "") + "=" + std::to_string(e.c);
            break;
        case VxEventKind::Close: s = "close"; break;
        case VxEventKind::Size: s = "size " + std::to_string(e.a) + "x" + std::to_string(e.b); break;
        case VxEventKind::ExitSizeMove: s = "sized"; break;
        // Other events are dropped unrecorded, so the tests can compare whole lists exactly.
        default: return 0;
        }
        if (r->quiet) ++r->count;
        else r->seen.push_back(s);
        return 0;
    }
    // The window comes first because the dialog's spec refers to it. The dialog gets id 1, which
    // the script step "widget 1 close" relies on.
    explicit Recorder(const VxToolkit *tk = vx_tk()) : tk_(tk)
    {
        window = vx_ws_open(VxWindowSpec{0, 0, 100, 100, "recorder", false, false, handler, this}, 4);
        VxWidgetSpec spec{VxWidgetType::Dialog, nullptr, 0, 0, 100, 100, "dialog", 0, 1, 0, window};
        dialog = tk_->create(&spec);
    }
    // The dialog goes before the window it reports to, and takes the widgets made by add() with
    // it.
    ~Recorder()
    {
        tk_->destroy(dialog);
        vx_ws_close_window(window);
    }
    // Makes a child of the dialog, so the spec names a parent and no window. The dialog keeps the
    // widget; callers need not destroy it.
    VxWidget *add(VxWidgetType type, int id, const char *text = nullptr, int item = 0)
    {
        VxWidgetSpec spec{type, dialog, 0, 0, 40, 16, text, 0, id, item, nullptr};
        return tk_->create(&spec);
    }
    // Input and program changes queue their notes, and nothing reaches the handler until this
    // dispatches them. Clearing first means the result holds just what arrived since the previous
    // pump.
    std::vector<std::string> pump()
    {
        seen.clear();
        vx_ws_dispatch_pending();
        return seen;
    }
    // Not owned. Creation and destruction go through the same table, which matters when a test
    // passes the hopping one.
    const VxToolkit *tk_;
};

using Seen = std::vector<std::string>;

} // namespace

TEST(HeadlessToolkit, TextUpdatesComeBeforeTheirChangesAndSelectionsBySetAreSilent)
{
    Recorder r;
    VxWidget *text = r.add(VxWidgetType::TextField, 2);
    VxWidget *list = r.add(VxWidgetType::List, 3);
    VxWidget *button = r.add(VxWidgetType::PushButton, 4, "OK");
    const char *items[] = {"a", "b"};
    vx_tk()->set_items(list, items, 2);
    const int U = VX_NOTE_UPDATE, C = VX_NOTE_CHANGE;
    // Builds the expected string in the handler's format: note(2, C, "p", 0) gives "2:3p=0".
    const auto note = [](int id, int n, const char *bits, int c) {
        return std::to_string(id) + ":" + std::to_string(n) + bits + "=" + std::to_string(c);
    };
    ASSERT_TRUE(vx_tkh_type(text, "h\xC3\xA9"));
    // The accented letter is two bytes but one character, so this typing makes two pairs of notes
    // and not three.
    EXPECT_EQ(r.pump(), (Seen{note(2, U, "", 0), note(2, C, "", 0), note(2, U, "", 0), note(2, C, "", 0)}));
    char buf[16];
    // The length is in bytes: one for h and two for the accented letter.
    EXPECT_EQ(vx_tk()->get_text(text, buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "h\xC3\xA9");
    // A buffer too small is cut before a whole character.
    EXPECT_EQ(vx_tk()->get_text(text, buf, 3), 3);
    // Three bytes hold two and the terminator. The second would be half of the accented letter, so
    // it is left out, while the length returned above is still that of the full text.
    EXPECT_STREQ(buf, "h");
    vx_tk()->set_text(text, "12.5");
    // A text set by the program gives one pair for the whole text, marked "p", however many
    // characters it has.
    EXPECT_EQ(r.pump(), (Seen{note(2, U, "p", 0), note(2, C, "p", 0)}));
    vx_tk()->set_selection(list, 1);
    EXPECT_EQ(r.pump(), Seen{});
    EXPECT_EQ(vx_tk()->get_selection(list), 1);
    ASSERT_TRUE(vx_tkh_select(list, 0));
    // The list has items 0 and 1. The refused index queues nothing, so the list expected below has
    // a single select note.
    ASSERT_FALSE(vx_tkh_select(list, 2));
    ASSERT_TRUE(vx_tkh_key(text, VX_KEY_RETURN, true));
    ASSERT_TRUE(vx_tkh_key(button, 'x', false));
    ASSERT_TRUE(vx_tkh_click(button));
    // Resizing and closing through the button act on its dialog: the events arrive at the dialog's
    // window, the size followed by the end of the sizing.
    ASSERT_TRUE(vx_tkh_resize(button, 320, 200));
    ASSERT_TRUE(vx_tkh_close(button));
    EXPECT_EQ(r.pump(), (Seen{note(3, VX_NOTE_SELECT, "", 0), note(2, VX_NOTE_RETURN, "s", VX_KEY_RETURN),
                              note(4, VX_NOTE_KEY, "", 'x'), note(4, VX_NOTE_CLICK, "", 1), "size 320x200", "sized",
                              "close"}));
    // What the user cannot reach takes no input.
    vx_tk()->set_enabled(button, false);
    EXPECT_FALSE(vx_tkh_click(button));
    vx_tk()->set_enabled(button, true);
    vx_tk()->set_visible(button, false);
    EXPECT_FALSE(vx_tkh_click(button));
    EXPECT_FALSE(vx_tkh_type(button, "x"));
    // Refused input leaves no notes behind, and neither does enabling or hiding a widget.
    EXPECT_EQ(r.pump(), Seen{});
}

// A dialog gets its size when it is first shown, as a window on a display
// does: once, with the client area last set, and nothing for other widgets.
// The keystrokes of a typing keep their place before input that came
// after it, and a typing holds its text about once, however long it is.
TEST(HeadlessToolkit, KeystrokesComeBeforeLaterInputAndHoldTheirTextOnce)
{
    {
        Recorder r;
        VxWidget *text = r.add(VxWidgetType::TextField, 2);
        VxWidget *button = r.add(VxWidgetType::PushButton, 3, "b");
        ASSERT_TRUE(vx_tkh_type(text, "ab"));
        ASSERT_TRUE(vx_tkh_click(button));
        ASSERT_TRUE(vx_tkh_type(text, "c"));
        // Two pairs for "ab", then the click, then one pair for "c": the click has not overtaken
        // the keystrokes queued before it.
        EXPECT_EQ(r.pump(), (Seen{"2:2=0", "2:3=0", "2:2=0", "2:3=0", "3:1=1", "2:2=0", "2:3=0"}));
        char buf[8];
        vx_tk()->get_text(text, buf, sizeof buf);
        // A new typing replaces the text of the one before; it does not append to it.
        EXPECT_STREQ(buf, "c");
    }
    // The skip leaves the test here, so the order checks above run in builds without the hooks
    // too.
    if (!heap_watch_available()) GTEST_SKIP() << "no allocation hooks in this build";
    const std::string typed(100000, 'k');
    const HeapUse use = watch_heap([&] {
        Recorder r;
        // Keeping 200000 strings in seen would break the limit below by itself: at 24 bytes for
        // each string object that is 4.8 MB.
        r.quiet = true;
        VxWidget *text = r.add(VxWidgetType::TextField, 2);
        vx_tkh_type(text, typed.c_str());
        r.pump();
        char buf[8];
        // The returned length is that of the whole text although buf holds 8 bytes. The printed
        // line is checked through use.out.
        std::printf("%d notes, %d bytes", r.count, vx_tk()->get_text(text, buf, sizeof buf));
    });
    ASSERT_TRUE(use.watched) << use.out;
    EXPECT_EQ(use.out, "200000 notes, 100000 bytes");
    // The limit is 800000 bytes. If each keystroke held its own copy of the text so far, the queue
    // would need about 100000 times 50000 bytes, or 5 GB.
    EXPECT_LT(use.peak, 8 * static_cast<int64_t>(typed.size()));
}

TEST(HeadlessToolkit, ADialogIsSizedWhenFirstShown)
{
    Recorder r;
    VxWidget *button = r.add(VxWidgetType::PushButton, 2, "b");
    vx_tk()->set_rect(r.dialog, 10, 20, 300, 200);
    vx_tk()->set_visible(button, true);
    // Neither placing the hidden dialog nor showing a child sends a size.
    EXPECT_EQ(r.pump(), Seen{});
    vx_tk()->set_visible(r.dialog, true);
    EXPECT_EQ(r.pump(), (Seen{"size 300x200", "sized"}));
    vx_tk()->set_visible(r.dialog, false);
    vx_tk()->set_visible(r.dialog, true);
    // Hiding and showing again must add nothing, so the next pump sees this resize alone.
    ASSERT_TRUE(vx_tkh_resize(button, 320, 210));
    EXPECT_EQ(r.pump(), (Seen{"size 320x210", "sized"}));
}

TEST(HeadlessToolkit, WidgetsGoWithTheirDialogAndFindByIdInTheNewestDialog)
{
    // The count covers the whole process, so the checks compare with its value at the start.
    const int before = vx_tkh_count();
    {
        Recorder outer;
        VxWidget *a = outer.add(VxWidgetType::PushButton, 2);
        Recorder inner;
        VxWidget *b = inner.add(VxWidgetType::PushButton, 2);
        // Both buttons have id 2; the search takes the one in the dialog created last.
        EXPECT_EQ(vx_tkh_find(2), b);
        EXPECT_EQ(vx_tkh_newest_dialog(), inner.dialog);
        inner.tk_->destroy(b);
        EXPECT_EQ(vx_tkh_find(2), a);
        // Three remain: the two dialogs and the outer button.
        EXPECT_EQ(vx_tkh_count(), before + 3);
        // A failed creation gives null and no widget.
        vx_tkh_fail_creations(1);
        EXPECT_EQ(outer.add(VxWidgetType::Label, 5), nullptr);
        // The failure asked for was used up by the creation before, so this one succeeds.
        EXPECT_NE(outer.add(VxWidgetType::Label, 5), nullptr);
    }
    // Both dialogs are gone at the end of the block, and the button and label still in the outer
    // one went with it.
    EXPECT_EQ(vx_tkh_count(), before);
    EXPECT_FALSE(vx_tkh_click(nullptr));
    vx_tk()->set_text(nullptr, "x");  // harmless
}

TEST(HeadlessToolkit, MessageBoxesAreLoggedWithTheirAnswers)
{
    toolkit_input::clear_boxes();
    toolkit_input::answer(VX_ANSWER_NO);
    EXPECT_EQ(vx_tk()->message_box("Save?", "dwgbut", VX_BOX_YES_NO), VX_ANSWER_NO);
    // The scripted NO served the first box alone; a yes/no box without an answer gets YES.
    EXPECT_EQ(vx_tk()->message_box("Save?", "dwgbut", VX_BOX_YES_NO), VX_ANSWER_YES);
    EXPECT_EQ(vx_tk()->message_box("Done", "dwgmsg", VX_BOX_OK), VX_ANSWER_OK);
    const std::vector<VxBoxRecord> boxes = toolkit_input::boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].answer, VX_ANSWER_NO);
    EXPECT_EQ(boxes[1].answer, VX_ANSWER_YES);
    EXPECT_EQ(boxes[2].caption, "dwgmsg");
    EXPECT_EQ(boxes[2].text, "Done");
    // Strict mode: a box with a choice and no answer is a wait without input.
    {
        // Strict mode lasts as long as this object. The box with a choice is reported once and
        // still answers YES; the OK box has nothing to wait for and is not reported.
        const screen_input::Strict strict;
        EXPECT_EQ(vx_tk()->message_box("Quit?", "dwgbut", VX_BOX_YES_NO), VX_ANSWER_YES);
        EXPECT_EQ(vx_tk()->message_box(">>>> Not allowed ID!", "swgval", VX_BOX_OK), VX_ANSWER_OK);
        EXPECT_EQ(screen_input::Strict::unscripted(), "a message box;");
    }
    int32_t a = 0;
    const struct {
        const char *word;
        int32_t answer;
    } words[] = {{"yes", VX_ANSWER_YES}, {"NO", VX_ANSWER_NO}, {"Ok", VX_ANSWER_OK}, {"cancel", VX_ANSWER_CANCEL}};
    for (const auto &w : words) {
        // Case does not matter, as "NO" and "Ok" show.
        EXPECT_TRUE(vx_tkh_parse_answer(w.word, &a));
        EXPECT_EQ(a, w.answer);
    }
    EXPECT_FALSE(vx_tkh_parse_answer("maybe", &a));
    toolkit_input::clear_boxes();
}

// Every route of a box writes one line on standard error: the caption
// before the text, but nothing before it when the box has no title.
TEST(HeadlessToolkit, ABoxWithoutATitleWritesItsTextAlone)
{
    using Show = void (*)(const char *text, const char *caption);
    const struct {
        const char *route;
        Show show;
    } routes[] = {
        {"toolkit", [](const char *t, const char *c) { vx_tk()->message_box(t, c, VX_BOX_OK); }},
        {"widget routines", [](const char *t, const char *c) { vx_tk_message_box(t, c, VX_BOX_OK); }},
        {"window system", [](const char *t, const char *c) { vx_ws_message_box(t, c); }},
    };
    const struct {
        const char *caption;
        const char *line;
    } cases[] = {
        {"dwgmsg", "dwgmsg: one\ntwo\n"},
        {"", "one\ntwo\n"},
        {nullptr, "one\ntwo\n"},
    };
    for (const auto &r : routes)
        for (const auto &c : cases) {
            // Capturing around a single call keeps the lines of different routes apart. The line
            // break inside the text stays, and one more ends the line.
            testing::internal::CaptureStderr();
            r.show("one\ntwo", c.caption);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line)
                << r.route << ", caption " << (c.caption != nullptr ? c.caption : "null");
        }
    toolkit_input::clear_boxes();
    vx_ws_clear_last_message();
}

TEST(HeadlessToolkit, ScriptLinesParseAsWidgetSteps)
{
    // The rows mark the edges of the grammar: widget ids and list items count from 1, typed text
    // and menu labels need quotes, a size must be positive, extra words are refused, and so is an
    // id too large for 32 bits.
    const struct {
        const char *line;
        bool ok;
    } cases[] = {
        {"widget 3 click", true},           {"widget 4 type \"12.5\"", true}, {"widget 4 type \"a \\\" b\"", true},
        {"widget 6 select 2", true},        {"menu \"&OK\"", true},           {"widget 2 key RETURN shift", true},
        {"widget 2 key x", true},           {"widget 7 scroll 40", true},     {"widget 8 wheel -1", true},
        {"widget 1 close", true},           {"widget 1 resize 300 200", true},
        {"widget 0 click", false},          {"widget -3 click", false},       {"widget 3", false},
        {"widget 3 press", false},          {"widget 4 type 12.5", false},    {"widget 4 type \"open", false},
        {"widget 6 select 0", false},       {"widget 8 wheel 2", false},      {"widget 3 click now", false},
        {"menu OK", false},                 {"widget 2 key PAGEUP", false},   {"widget 1 resize 0 5", false},
        {"widget 99999999999 click", false},
    };
    for (const auto &c : cases) EXPECT_EQ(vx_tkh_parse_step(c.line), c.ok) << c.line;
}

// Widget steps of VEXLAR_INPUT are taken by the waits of the thread that
// owns the dialog, in order with the other steps; answers go to the boxes.
TEST(HeadlessToolkit, TheInputScriptDrivesWidgetsMenusAndBoxes)
{
    // The environment, the script and the redirected standard error belong to the child. Its exit
    // code tells which check failed: 10 for the redirection, 1 for the box's answer, 2 for the
    // notes, 3 for the widgets' state, 4 for the messages.
    const ChildResult child = run_in_tempdir_child([] {
        {
            // The inner block closes the file, so its text is on disk before the script is loaded.
            std::ofstream script("input.txt");
            script << "widget 2 type \"12.5\"\n"
                      "widget 3 select 2\n"
                      "widget 9 click\n"
                      "widget 3 select nine\n"
                      "menu \"&OK\"\n"
                      "answer NO\n"
                      "widget 1 close\n";
        }
        if (std::freopen("err.txt", "w", stderr) == nullptr) return 10;
        setenv("VEXLAR_INPUT", "input.txt", 1);
        vx_headless_reload_script();
        Recorder r;
        VxWidget *text = r.add(VxWidgetType::TextField, 2);
        VxWidget *list = r.add(VxWidgetType::List, 3);
        VxWidget *menu = r.add(VxWidgetType::Menu, 4, "&Exit");
        // The item's parent is the menu and not the dialog, so add() cannot make it. The script
        // reaches it by its label.
        VxWidgetSpec ok{VxWidgetType::MenuItem, menu, 0, 0, 0, 0, "&OK", 0, 5, 0, nullptr};
        vx_tk()->create(&ok);
        const char *items[] = {"a", "b", "c"};
        vx_tk()->set_items(list, items, 3);
        std::vector<std::string> all;
        VxEvent e;
        int steps = 0;
        // The bound of 20 events ends the loop if the close does not come; the comparison below
        // then fails.
        while (vx_ws_get_event(&e, "the dialog loop") == 1 && steps++ < 20) {
            vx_ws_dispatch(e);
            // "5:1=1" is the click on the OK item. The box opens while the script stands at
            // "answer NO"; without that answer it would return YES.
            if (!r.seen.empty() && r.seen.back() == "5:1=1")
                if (vx_tk()->message_box("Really?", "wgfin", VX_BOX_YES_NO) != VX_ANSWER_NO) return 1;
            all.insert(all.end(), r.seen.begin(), r.seen.end());
            // Emptied after each event, or the click would still be last in seen at the next event
            // and open the box again.
            r.seen.clear();
            if (!all.empty() && all.back() == "close") break;
        }
        // The four characters of "12.5" give four pairs. "select 2" counts from 1 and so reports
        // index 1, and the two faulty lines leave no note.
        const std::vector<std::string> want = {"2:2=0", "2:3=0", "2:2=0", "2:3=0", "2:2=0", "2:3=0", "2:2=0",
                                               "2:3=0", "3:5=1", "5:1=1", "close"};
        if (all != want) {
            for (const auto &s : all) std::printf("%s\n", s.c_str());
            return 2;
        }
        char buf[16];
        vx_tk()->get_text(text, buf, sizeof buf);
        if (std::string(buf) != "12.5" || vx_tk()->get_selection(list) != 1) return 3;
        std::fflush(stderr);
        const std::string err = read_file("err.txt");
        const std::string want_err =
            "vexlar: VEXLAR_INPUT line 4 is not understood and is skipped: widget 3 select nine\n"
            "vexlar: VEXLAR_INPUT line 3 names no widget of an open dialog and is skipped\n"
            "wgfin: Really?\n";
        if (err != want_err) {
            std::printf("%s", err.c_str());
            return 4;
        }
        unsetenv("VEXLAR_INPUT");
        vx_headless_reload_script();
        return 0;
    });
    EXPECT_EQ(child.exit_code, 0) << child.out;
}

TEST(ToolkitThread, CallsRunThereAndTheHoppingTableServesAsTheToolkit)
{
    EXPECT_FALSE(vx_tk_thread_is_current());
    bool there = false;
    // The call waits for the function to finish, so the local variable can be captured by
    // reference and read straight after.
    vx_tk_thread_run([&] { there = vx_tk_thread_is_current(); });
    EXPECT_TRUE(there);
    EXPECT_EQ(vx_tk_thread_run([] { return 41 + 1; }), 42);
    // A call made on the toolkit thread runs at once, without a hop.
    EXPECT_EQ(vx_tk_thread_run([] { return vx_tk_thread_run([] { return 7; }); }), 7);

    const VxToolkit *hop = vx_tk_on_thread(vx_tk_headless());
    ASSERT_NE(hop, nullptr);
    // Asking again for the same toolkit gives the same table, not a second one.
    EXPECT_EQ(vx_tk_on_thread(vx_tk_headless()), hop);
    {
        Recorder r(hop);
        VxWidget *text = r.add(VxWidgetType::TextField, 2);
        hop->set_text(text, "on the toolkit thread");
        char buf[64];
        EXPECT_EQ(hop->get_text(text, buf, sizeof buf), 21);
        EXPECT_STREQ(buf, "on the toolkit thread");
        int32_t cw = 0, lh = 0;
        hop->metrics(&cw, &lh);
        EXPECT_EQ(cw, 8);
        EXPECT_EQ(lh, 16);
        // Input made on the toolkit thread reaches this thread's queue.
        vx_tk_thread_run([&] { vx_tkh_type(text, "x"); });
        // The pair marked "p" is from set_text above, which had not been pumped yet; the other is
        // the typed x.
        EXPECT_EQ(r.pump(), (Seen{"2:2p=0", "2:3p=0", "2:2=0", "2:3=0"}));
        // Backdrops, the beep and content sizes hop too; a dialog that
        // does not scroll takes no content size.
        const uint8_t px[4] = {1, 2, 3, 255};
        hop->set_backdrop(r.dialog, px, 1, 1);
        std::vector<uint8_t> got;
        int32_t w = 0, h = 0;
        ASSERT_TRUE(vx_tkh_picture(r.dialog, &got, &w, &h));
        EXPECT_EQ(got, std::vector<uint8_t>(px, px + 4));
        const int beeps = vx_tkh_beeps();
        hop->beep(text);
        EXPECT_EQ(vx_tkh_beeps(), beeps + 1);
        // A second dialog on the recorder's window, 100 by 50 with the scroll style; r.dialog
        // lacks the style and serves as the contrast.
        VxWidgetSpec spec{VxWidgetType::Dialog, nullptr, 0, 0, 100, 50, "scrolling", VX_STYLE_SCROLL, 9, 0, r.window};
        VxWidget *scrolling = hop->create(&spec);
        hop->set_content_size(scrolling, 300, 80);
        hop->set_content_size(r.dialog, 300, 80);
        VxDialogScroll sc{};
        ASSERT_TRUE(vx_tkh_dialog_scroll(scrolling, &sc));
        EXPECT_TRUE(sc.scrolls);
        EXPECT_EQ(sc.content_width, 300);
        EXPECT_EQ(sc.content_height, 80);
        ASSERT_TRUE(vx_tkh_scroll_dialog(scrolling, 100, 50));
        ASSERT_TRUE(vx_tkh_dialog_scroll(scrolling, &sc));
        // The scroll position is given in percent of the way. Content 300 wide in a view of 100
        // leaves 200, and 100 percent of it is 200; 80 high in 50 leaves 30, and half of that is
        // 15.
        EXPECT_EQ(sc.offset_x, 200);
        EXPECT_EQ(sc.offset_y, 15);
        ASSERT_TRUE(vx_tkh_dialog_scroll(r.dialog, &sc));
        EXPECT_FALSE(sc.scrolls);
        EXPECT_EQ(sc.content_width, 0);
        hop->destroy(scrolling);
    }
    // Stopped after the block, because the Recorder's destructor still calls through the hopping
    // table.
    vx_tk_thread_stop();
    // The next call starts the thread again.
    EXPECT_EQ(vx_tk_thread_run([] { return vx_tk_thread_is_current(); }), true);
    vx_tk_thread_stop();
}

TEST(ToolkitTable, TheBackEndsSetEveryMemberAndTheCheckNamesEachOneMissing)
{
    const VxToolkit *hop = vx_tk_on_thread(vx_tk_headless());
    ASSERT_NE(hop, nullptr);
    for (const VxToolkit *tk : {vx_tk_headless(), hop}) {
        SCOPED_TRACE(tk->name);
        EXPECT_EQ(vx_tk_unset_member(*tk), nullptr);
        VxToolkit without = *tk;
        without.name = nullptr;
        EXPECT_STREQ(vx_tk_unset_member(without), "name");
// Expanded once for each member listed in the included file. Inside the macro without.name is the
// listed member, not the field called name cleared above. The fresh copy from *tk restores the
// member cleared before, so one at a time is missing and the check must return exactly its name.
#define VX_TK_MEMBER(result, name, parameters)                                                                    \
    without = *tk;                                                                                               \
    without.name = nullptr;                                                                                      \
    EXPECT_STREQ(vx_tk_unset_member(without), #name);
#include "platform/toolkit_members.def"
#undef VX_TK_MEMBER
    }
    EXPECT_STREQ(vx_tk_unset_member(VxToolkit{}), "name") << "the first member is named";
    vx_tk_thread_stop();
}
