// The reader of the input script (VEXLAR_INPUT): its lines, the window
// steps' grammar, and the steps in the order the process takes them.
//
// The script is kept as the bytes of its file, with the place of the next
// line to take; a line is read into a step only when its turn comes. So a
// script costs about its own size however many steps it has and however
// long its lines are, and the title of a "window" line is kept once for
// all the steps it aims.
#include "platform/input_script.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

#include "base/utf8.h"
#include "platform/toolkit_headless.h"

namespace {

// ---- The steps of windows ------------------------------------------------------------

// The code a "char" step types: one character of Latin-1 (what a key of a
// window gives), written in UTF-8; false for anything else.
bool typed_char(const std::string &c, int32_t *code)
{
    char32_t v = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(c.data());
    if (c.empty() || vx_utf8_sequence(p, c.size(), &v) != static_cast<int>(c.size()) || v > 0xFF) return false;
    *code = static_cast<int32_t>(v);
    return true;
}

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
        int32_t code;
        if (!in.word(&c) || !typed_char(c, &code)) return false;
        add(VxEventKind::KeyDown, code);
        add(VxEventKind::Char, code);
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

// ---- One line ---------------------------------------------------------------------------

enum class LineKind : uint8_t { Blank, Window, Step, Bad };

// What a line is: blank (or a remark), a "window" line (its title into
// *title, empty for the current window), a step (read into *step when
// step is not null), or not understood.
LineKind read_line(std::string_view text, std::string *title, VxScriptStep *step)
{
    const std::string line(text);
    VxScriptLine in(line);
    std::string verb;
    if (!in.word(&verb) || verb[0] == '#') return LineKind::Blank;
    // A NUL can be in no word, title or text that a step passes on.
    if (line.find('\0') != std::string::npos) return LineKind::Bad;
    VxScriptStep scratch;
    VxScriptStep &out = step != nullptr ? *step : scratch;
    bool ok;
    if (verb == "window") {
        // A bare "window" aims the steps after it at the current window.
        VxScriptLine bare(line);
        title->clear();
        ok = (bare.word(&verb) && bare.done()) || (in.quoted(title) && in.done());
        return ok ? LineKind::Window : LineKind::Bad;
    }
    if (verb == "widget" || verb == "menu") {
        ok = vx_tkh_parse_step(line.c_str());
        if (ok && step != nullptr) step->widget_step = line;
    } else if (verb == "answer") {
        std::string word;
        ok = in.word(&word) && in.done() && vx_tkh_parse_answer(word.c_str(), &out.answer);
    } else {
        ok = window_step(verb, in, &out.events);
    }
    return ok ? LineKind::Step : LineKind::Bad;
}

// ---- The script of the process -------------------------------------------------------
// Read at the first step asked for, and taken in order by the waits of
// every thread: the lines from g_at on are still to come.

std::mutex g_lock;
std::string g_text;
std::size_t g_at = 0;
int g_lines_passed = 0;
// The window that the steps from g_at on aim at (null: the calling
// thread's current one).
std::shared_ptr<const std::string> g_target;
bool g_read = false;

// The whole file into text; false with errno's reason when it cannot be
// read (a folder among them, which a stream would take as empty).
bool read_file(const char *path, std::string *text, int *reason)
{
    FILE *file = std::fopen(path, "rb");
    if (file == nullptr) {
        *reason = errno;
        return false;
    }
    struct stat st{};
    if (fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(file);
        *reason = EISDIR;
        return false;
    }
    if (S_ISREG(st.st_mode) && st.st_size > 0) text->reserve(static_cast<std::size_t>(st.st_size));
    char block[1 << 16];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) text->append(block, n);
    *reason = std::ferror(file) ? errno : 0;
    std::fclose(file);
    return *reason == 0;
}

// The line that starts at at (without its newline).
std::string_view line_at(std::size_t at)
{
    const std::size_t end = g_text.find('\n', at);
    return std::string_view(g_text).substr(at, end == std::string::npos ? std::string::npos : end - at);
}

void read_locked()
{
    g_read = true;
    const char *path = std::getenv("VEXLAR_INPUT");
    if (path == nullptr || *path == '\0') return;
    int reason = 0;
    if (!read_file(path, &g_text, &reason)) {
        // The run goes on as an unscripted one, but its user asked for a
        // script: say which file could not be read and why.
        std::fprintf(stderr, "vexlar: VEXLAR_INPUT names %s, which cannot be read (%s): no step is scripted\n", path,
                     std::strerror(reason));
        g_text.clear();
        g_text.shrink_to_fit();
        return;
    }
    // A byte-order mark that an editor put first is no part of line 1.
    g_at = g_text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // The lines that are not understood are told at once.
    std::string title;
    int number = 1;
    for (std::size_t at = g_at; at < g_text.size(); ++number) {
        const std::string_view line = line_at(at);
        if (read_line(line, &title, nullptr) == LineKind::Bad)
            std::fprintf(stderr, "vexlar: VEXLAR_INPUT line %d is not understood and is skipped: %s\n", number,
                         vx_shown_line(line).c_str());
        at += line.size() + 1;
    }
}

// The next step into *step, the lines before it passed (a "window" line
// aims the steps after it); with take, its own line is passed too. False
// when no step is left.
bool next_locked(VxScriptStep *step, bool take)
{
    if (!g_read) read_locked();
    std::string title;
    while (g_at < g_text.size()) {
        const std::string_view line = line_at(g_at);
        *step = VxScriptStep{};
        const LineKind kind = read_line(line, &title, step);
        if (kind == LineKind::Step) {
            step->line = g_lines_passed + 1;
            step->target = g_target;
            if (!take) return true;
        }
        if (kind == LineKind::Window)
            g_target = title.empty() ? nullptr : std::make_shared<const std::string>(std::move(title));
        g_at += line.size() + 1;
        ++g_lines_passed;
        if (kind == LineKind::Step) return true;
    }
    return false;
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
    return next_locked(step, true);
}

void vx_headless_reload_script()
{
    const std::lock_guard<std::mutex> hold(g_lock);
    g_text.clear();
    g_text.shrink_to_fit();
    g_at = 0;
    g_lines_passed = 0;
    g_target = nullptr;
    g_read = false;
}

bool vx_headless_script_answer(int32_t *answer)
{
    const std::lock_guard<std::mutex> hold(g_lock);
    VxScriptStep step;
    if (!next_locked(&step, false) || step.answer == 0) return false;
    next_locked(&step, true);
    *answer = step.answer;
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
