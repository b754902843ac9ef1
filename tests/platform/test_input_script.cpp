// The reader of the input script: the steps it keeps from a file and the
// notes on the lines it skips, a file that cannot be read, and what a
// script costs to hold.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/input_script.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"
#include "support/capture.h"
#include "support/heap_watch.h"
#include "support/screen_input.h"

namespace {

// A step as one line of text: its line number, the title it aims at ("-"
// for the current window) and its events, widget step or answer.
std::string describe(const VxScriptStep &s)
{
    std::string out = std::to_string(s.line) + " " + (s.target == nullptr ? "-" : "\"" + *s.target + "\"");
    for (const VxEvent &e : s.events)
        out += " " + std::to_string(static_cast<int>(e.kind)) + ":" + std::to_string(e.a) + "," + std::to_string(e.b);
    if (!s.widget_step.empty()) out += " [" + s.widget_step + "]";
    if (s.answer != 0) out += " answer " + std::to_string(s.answer);
    return out;
}

struct Read {
    std::vector<std::string> steps;
    std::string notes;  // what the reader wrote on standard error
};

// The steps of the script, taken one after the other.
Read take_steps()
{
    Read r;
    r.notes = capture_stderr([&] {
        VxScriptStep step;
        while (vx_script_next(&step)) r.steps.push_back(describe(step));
    });
    return r;
}

std::string event(VxEventKind kind, int a, int b = 0)
{
    return " " + std::to_string(static_cast<int>(kind)) + ":" + std::to_string(a) + "," + std::to_string(b);
}

const std::string kNote = "vexlar: VEXLAR_INPUT line ";

} // namespace

// Each line is kept as a step or skipped with a note that shows it; the
// note shows what would not print as \xHH and cuts a long line after 200
// characters, with its length.
TEST(InputScript, KeptStepsAndTheNotesOnSkippedLines)
{
    const std::string long_line = "widget 3 type \"" + std::string(70000, 'x');
    const struct Line {
        std::string text;
        std::string kept;  // the step described, or "" when skipped
        std::string note;  // what the note shows of the line
    } lines[] = {
        // A byte-order mark before line 1 is no part of it.
        {"\xEF\xBB\xBFkey RETURN", "1 -" + event(VxEventKind::KeyDown, VX_KEY_RETURN), ""},
        {"# a remark \x01", "", ""},
        {"char a", "3 -" + event(VxEventKind::KeyDown, 'a') + event(VxEventKind::Char, 'a'), ""},
        // A character of Latin-1 written in UTF-8 types its code.
        {"char \xC3\xA9", "4 -" + event(VxEventKind::KeyDown, 0xE9) + event(VxEventKind::Char, 0xE9), ""},
        {"char \xE9", "", "char \\xE9"},
        {"char \xE2\x82\xAC", "", "char \xE2\x82\xAC"},
        {"char ab", "", "char ab"},
        {"window \"x\" junk \"y\"", "", "window \"x\" junk \"y\""},
        {"window \"plot \\\"one\\\"\"", "", ""},
        {"close", "10 \"plot \"one\"\"" + event(VxEventKind::Close, 0), ""},
        {"window x", "", "window x"},
        {"close", "12 \"plot \"one\"\"" + event(VxEventKind::Close, 0), ""},
        {"window", "", ""},
        {std::string("click left 1 2\0 3", 17), "", "click left 1 2\\x00 3"},
        {std::string("widget 3 click\0", 15), "", "widget 3 click\\x00"},
        {"close\r", "16 -" + event(VxEventKind::Close, 0), ""},
        {long_line, "", long_line.substr(0, 200) + "... (a line of 70015 bytes)"},
        {"answer YES", "18 - answer " + std::to_string(VX_ANSWER_YES), ""},
    };
    std::string script, notes;
    std::vector<std::string> kept;
    int number = 0;
    for (const Line &l : lines) {
        script += l.text + "\n";
        ++number;
        if (!l.kept.empty()) kept.push_back(l.kept);
        if (!l.note.empty())
            notes += kNote + std::to_string(number) + " is not understood and is skipped: " + l.note + "\n";
    }
    Read r;
    const ChildResult child = run_in_tempdir_child([&] {
        const screen_input::InputScript file(script);
        r = take_steps();
        return 0;
    });
    EXPECT_EQ(child.exit_code, 0) << child.out;
    EXPECT_EQ(r.steps, kept);
    EXPECT_EQ(r.notes, notes);
}

// A script that cannot be read is named with the reason, a folder as well
// as a file that is missing; the run then has no step.
TEST(InputScript, AScriptThatCannotBeReadIsNamedWithTheReason)
{
    const struct {
        const char *path, *reason;
    } cases[] = {{"missing.txt", "No such file or directory"}, {"folder", "Is a directory"}};
    std::vector<Read> read;
    const ChildResult child = run_in_tempdir_child([&] {
        if (mkdir("folder", 0700) != 0) return 10;
        for (const auto &c : cases) {
            const screen_input::NamedScript named(c.path);
            read.push_back(take_steps());
        }
        return 0;
    });
    ASSERT_EQ(child.exit_code, 0) << child.out;
    for (std::size_t k = 0; k < read.size(); ++k) {
        EXPECT_TRUE(read[k].steps.empty()) << cases[k].path;
        EXPECT_EQ(read[k].notes, std::string("vexlar: VEXLAR_INPUT names ") + cases[k].path +
                                     ", which cannot be read (" + cases[k].reason + "): no step is scripted\n");
    }
}

// A script costs about its own size: the title of a "window" line is held
// once, not by each of the steps after it.
TEST(InputScript, ALongTitleIsHeldOnceForAllItsSteps)
{
    if (!heap_watch_available()) GTEST_SKIP() << "no allocation hooks in this build";
    const std::string title(20000, 't');
    std::string script = "window \"" + title + "\"\n";
    for (int i = 0; i < 10000; ++i) script += "click left 100 200\n";
    HeapUse use;
    const ChildResult child = run_in_tempdir_child([&] {
        const screen_input::InputScript file(script);
        use = watch_heap([] {
            VxScriptStep step;
            int taken = 0;
            bool aimed = true;
            while (vx_script_next(&step)) {
                ++taken;
                aimed = aimed && step.target != nullptr && step.target->size() == 20000;
            }
            std::printf("%d steps, aimed %d", taken, aimed);
        });
        return 0;
    });
    ASSERT_EQ(child.exit_code, 0) << child.out;
    ASSERT_TRUE(use.watched) << use.out;
    EXPECT_EQ(use.out, "10000 steps, aimed 1");
    EXPECT_LT(use.peak, 4 * static_cast<int64_t>(script.size())) << "script of " << script.size() << " bytes";
}
