// The input script (VEXLAR_INPUT): what a person would do in a run,
// written down in advance, one step a line. The headless back end's waits
// take its steps when their queues are empty, in order for the whole
// process: the window system's (platform/window_headless.cpp) a window's
// steps and the boxes' answers, the headless toolkit's
// (platform/toolkit_headless_input.cpp) the steps of dialog widgets. Both
// read their lines with the reader below.
//
//   # a remark                     empty lines and remarks are skipped
//   window "<title>" | window      aims the window steps after it at the
//                                  window whose whole title that is, or at
//                                  the calling thread's current window again
//   click left|right <x> <y> | press left <x> <y> | release left|right <x> <y>
//   move <x> <y> | key RETURN|ESCAPE|LEFT|UP|RIGHT|DOWN | close
//   char <c>                       c: one character of Latin-1, in UTF-8
//   resize <width> <height>
//   scroll v|h line-|line+|page-|page+|top|bottom|<position>
//   widget ... | menu "<text>"     dialog widgets (platform/toolkit_headless.h)
//   answer OK|CANCEL|YES|NO        the next message box
//
// The file is UTF-8; a byte-order mark before line 1 is skipped. A line
// that is not understood is skipped with a note on standard error, which
// shows at most its first 200 characters.
#ifndef VEXLAR_PLATFORM_INPUT_SCRIPT_H
#define VEXLAR_PLATFORM_INPUT_SCRIPT_H

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/window_system.h"

// ---- Reading a line ---------------------------------------------------------------
// The words of one line, read from the front; each reader is false, and
// may have taken some of the line, when what comes next is not of its kind.
class VxScriptLine {
public:
    explicit VxScriptLine(const std::string &line) : in_(line) {}
    bool word(std::string *out) { return static_cast<bool>(in_ >> *out); }
    // A whole number from minimum to maximum.
    bool number(int64_t minimum, int64_t maximum, int64_t *out);
    bool number(int32_t *out);
    // A quoted text: "..." with \" and \\ inside.
    bool quoted(std::string *out);
    // Whether nothing but blanks is left.
    bool done();

private:
    std::istringstream in_;
};

// The code of a named key (RETURN, ESCAPE, LEFT, UP, RIGHT, DOWN: a VxKey);
// false for any other name.
bool vx_script_key(const std::string &name, int32_t *code);

// ---- The steps ----------------------------------------------------------------------
struct VxScriptStep {
    int line = 0;
    // A window's step: the title of the window aimed at (null: the calling
    // thread's current window), shared by the steps that aim at it, and
    // its events, whose window is filled in when the step is taken.
    std::shared_ptr<const std::string> target;
    std::vector<VxEvent> events;
    // A step of the dialog widgets, as written, run by the toolkit.
    std::string widget_step;
    // An answer to the next message box (a VxBoxAnswer), 0 for none.
    int32_t answer = 0;
};

// The next step of the script, read at the first call of the process;
// false once every step has been taken.
bool vx_script_next(VxScriptStep *step);
// VEXLAR_INPUT is read again at the next wait that finds no input (the
// script is otherwise read once per process).
void vx_headless_reload_script();
// When the next step of the input script is an answer to a message box,
// takes it: true with the answer (a VxBoxAnswer).
bool vx_headless_script_answer(int32_t *answer);
// Whether VEXLAR_INPUT names an input script (set and not empty): a
// scripted run, whose waits, dialogs and boxes all take their input from
// the script and never from a person.
bool vx_headless_scripted();
// Whether the script stands in for the person a message box would wait
// for: its next step answers a box (the step is taken), or the run is
// scripted (a box then takes its default at once). Asked at each box, so
// that a script named after the back end was chosen counts too.
bool vx_script_takes_box();

#endif
