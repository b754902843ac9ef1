// The reader of the input script (VEXLAR_INPUT): its lines, the window
// steps' grammar, and the steps in the order the process takes them.
#include "platform/input_script.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

#include "platform/toolkit_headless.h"

namespace {

// ---- The steps of windows ------------------------------------------------------------

// The events of a window's step, false when the line is malformed.
bool window_step(const std::string &verb, VxScriptLine &in, std::vector<VxEvent> *out)
{
    const auto add = [out](VxEventKind k, int32_t a = 0, int32_t b = 0, int32_t c = 0) {
        out->push_back(VxEvent{nullptr, k, a, b, c});
    };
    int32_t x = 0, y = 0;
    if (verb == "click" || verb == "press" || verb == "release") {
        std::string button;
        if (!in.word(&button) || (button != "left" && button != "right")) return false;
        if (!in.number(&x) || !in.number(&y)) return false;
        const bool left = button == "left";
        if (verb == "press" && !left) return false;
        if (verb != "release" && left) add(VxEventKind::LButtonDown, x, y);
        if (verb != "press") add(left ? VxEventKind::LButtonUp : VxEventKind::RButtonUp, x, y);
    } else if (verb == "move") {
        if (!in.number(&x) || !in.number(&y)) return false;
        add(VxEventKind::MouseMove, x, y);
    } else if (verb == "key") {
        std::string name;
        int32_t code;
        if (!in.word(&name) || !vx_script_key(name, &code)) return false;
        add(VxEventKind::KeyDown, code);
    } else if (verb == "char") {
        std::string c;
        if (!in.word(&c) || c.size() != 1) return false;
        add(VxEventKind::KeyDown, static_cast<unsigned char>(c[0]));
        add(VxEventKind::Char, static_cast<unsigned char>(c[0]));
    } else if (verb == "close") {
        add(VxEventKind::Close);
    } else if (verb == "resize") {
        if (!in.number(&x) || !in.number(&y)) return false;
        add(VxEventKind::Size, x, y, 0);
        add(VxEventKind::ExitSizeMove);
    } else if (verb == "scroll") {
        std::string dir, how;
        if (!in.word(&dir) || !in.word(&how) || (dir != "v" && dir != "h")) return false;
        const VxEventKind k = dir == "v" ? VxEventKind::VScroll : VxEventKind::HScroll;
        if (how == "line-") add(k, VX_SCROLL_LINE_BACK);
        else if (how == "line+") add(k, VX_SCROLL_LINE_ON);
        else if (how == "page-") add(k, VX_SCROLL_PAGE_BACK);
        else if (how == "page+") add(k, VX_SCROLL_PAGE_ON);
        else if (how == "top") add(k, VX_SCROLL_START);
        else if (how == "bottom") add(k, VX_SCROLL_END);
        else {
            VxScriptLine n(how);
            if (!n.number(&x) || !n.done()) return false;
            add(k, VX_SCROLL_THUMB_POSITION, x);
        }
    } else {
        return false;
    }
    return in.done();
}

// ---- The script of the process -------------------------------------------------------
// Read at the first step asked for, and taken in order by the waits of
// every thread.

std::mutex g_lock;
std::vector<VxScriptStep> g_script;
std::size_t g_next = 0;
bool g_read = false;

void read_locked()
{
    g_read = true;
    const char *path = std::getenv("VEXLAR_INPUT");
    if (path == nullptr || *path == '\0') return;
    std::ifstream file(path);
    if (!file) {
        // The run goes on as an unscripted one, but its user asked for a
        // script: say which file could not be read and why.
        std::fprintf(stderr, "vexlar: VEXLAR_INPUT names %s, which cannot be read (%s): no step is scripted\n", path,
                     std::strerror(errno));
        return;
    }
    std::string line, target;
    for (int number = 1; std::getline(file, line); ++number) {
        VxScriptLine in(line);
        std::string verb;
        if (!in.word(&verb) || verb[0] == '#') continue;
        VxScriptStep step;
        step.line = number;
        step.target = target;
        bool ok;
        if (verb == "window") {
            // Aims the steps after it at the window of that title; a bare
            // "window" aims them at the current window again.
            const std::string rest = in.rest();
            const std::size_t a = rest.find('"'), b = rest.rfind('"');
            ok = rest.find_first_not_of(" \t") == std::string::npos || (a != std::string::npos && b > a);
            if (ok) {
                target = a == std::string::npos ? "" : rest.substr(a + 1, b - a - 1);
                continue;
            }
        } else if (verb == "widget" || verb == "menu") {
            step.widget_step = line;
            ok = vx_tkh_parse_step(line.c_str());
        } else if (verb == "answer") {
            std::string word;
            ok = in.word(&word) && in.done() && vx_tkh_parse_answer(word.c_str(), &step.answer);
        } else {
            ok = window_step(verb, in, &step.events);
        }
        if (ok) g_script.push_back(std::move(step));
        else std::fprintf(stderr, "vexlar: VEXLAR_INPUT line %d is not understood and is skipped: %s\n", number,
                          line.c_str());
    }
}

} // namespace

// ---- Reading a line -------------------------------------------------------------------

bool VxScriptLine::number(int64_t minimum, int64_t maximum, int64_t *out)
{
    long long x;
    if (!(in_ >> x) || x < minimum || x > maximum) return false;
    *out = x;
    return true;
}

bool VxScriptLine::number(int32_t *out)
{
    int64_t x;
    if (!number(INT32_MIN, INT32_MAX, &x)) return false;
    *out = static_cast<int32_t>(x);
    return true;
}

bool VxScriptLine::quoted(std::string *out)
{
    in_ >> std::ws;
    if (in_.get() != '"') return false;
    out->clear();
    for (int c; (c = in_.get()) != EOF;) {
        if (c == '"') return true;
        if (c == '\\') {
            c = in_.get();
            if (c == EOF) return false;
        }
        out->push_back(static_cast<char>(c));
    }
    return false;
}

std::string VxScriptLine::rest()
{
    std::string rest;
    std::getline(in_, rest);
    return rest;
}

bool VxScriptLine::done()
{
    std::string rest;
    return !(in_ >> rest);
}

bool vx_script_key(const std::string &name, int32_t *code)
{
    static const struct {
        const char *name;
        int32_t code;
    } keys[] = {{"RETURN", VX_KEY_RETURN}, {"ESCAPE", VX_KEY_ESCAPE}, {"LEFT", VX_KEY_LEFT},
                {"UP", VX_KEY_UP},         {"RIGHT", VX_KEY_RIGHT},   {"DOWN", VX_KEY_DOWN}};
    for (const auto &k : keys)
        if (name == k.name) {
            *code = k.code;
            return true;
        }
    return false;
}

// ---- The steps ------------------------------------------------------------------------

bool vx_script_next(VxScriptStep *step)
{
    const std::lock_guard<std::mutex> hold(g_lock);
    if (!g_read) read_locked();
    if (g_next >= g_script.size()) return false;
    *step = g_script[g_next++];
    return true;
}

void vx_headless_reload_script()
{
    const std::lock_guard<std::mutex> hold(g_lock);
    g_script.clear();
    g_next = 0;
    g_read = false;
}

bool vx_headless_script_answer(int32_t *answer)
{
    const std::lock_guard<std::mutex> hold(g_lock);
    if (!g_read) read_locked();
    if (g_next >= g_script.size() || g_script[g_next].answer == 0) return false;
    *answer = g_script[g_next++].answer;
    return true;
}

bool vx_headless_scripted()
{
    const char *path = std::getenv("VEXLAR_INPUT");
    return path != nullptr && *path != '\0';
}

bool vx_script_takes_box()
{
    int32_t answer = 0;
    return vx_headless_script_answer(&answer) || vx_headless_scripted();
}
