// The headless toolkit's input: what a user does with the widgets (the
// calls of platform/toolkit_headless.h, for tests), and the input script's
// "widget" and "menu" steps that scripts and examples drive it with, read
// by the script's reader (platform/input_script.h). Each input is posted
// to the queue of the thread that owns the dialog, as a display's toolkit
// would post it.
#include <climits>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "platform/input_script.h"
#include "platform/toolkit_headless.h"
#include "platform/toolkit_headless_tree.h"
#include "platform/window_headless.h"
#include "platform/window_system.h"

using namespace vx_headless_tree;

namespace {

using Hold = std::lock_guard<std::recursive_mutex>;

// Typings not yet all taken, by their number: the widget, the text, and
// where the next keystroke starts in it (at 0 the first, which replaces
// the widget's text). One event in the queue stands for the keystrokes
// left of a typing: each keystroke taken puts it back at the queue's front
// for the next, so they keep their place before later input while a
// typing costs its text once.
struct Typing {
    VxWidget *widget;
    std::string text;
    std::size_t next;
};
std::map<int32_t, Typing> g_typed;
int32_t g_typed_next = 0;

// The bytes of the keystroke at i: one UTF-8 character (none for an empty
// typing).
std::size_t keystroke_length(const std::string &text, std::size_t i)
{
    if (i >= text.size()) return 0;
    std::size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    return n;
}

VxWidget *find_text(VxWidget *w, const std::string &text, bool menu)
{
    const bool is_menu = w->type == VxWidgetType::MenuItem || w->type == VxWidgetType::Menu;
    if (is_menu == menu && w->text == text) return w;
    for (VxWidget *c : w->children)
        if (VxWidget *f = find_text(c, text, menu)) return f;
    return nullptr;
}

// The dialog whose menus the script's "menu" step reaches: the newest of
// the calling thread, else the newest of all.
VxWidget *menu_dialog_locked()
{
    VxWidget *d = newest_dialog_locked();
    if (d == nullptr && !g_dialogs.empty()) d = g_dialogs.back();
    return d;
}

// ---- The input script ----------------------------------------------------------------

// A key of a widget's step: a named key, TAB, or one character.
bool widget_key(const std::string &name, int32_t *code)
{
    if (vx_script_key(name, code)) return true;
    if (name == "TAB") {
        *code = '\t';
        return true;
    }
    if (name.size() == 1) {
        *code = static_cast<unsigned char>(name[0]);
        return true;
    }
    return false;
}

// Parses a step; with run, also takes it.
bool step(const char *line, bool run)
{
    VxScriptLine in(line != nullptr ? line : "");
    std::string verb;
    in.word(&verb);
    if (verb == "menu") {
        std::string text;
        if (!in.quoted(&text) || !in.done()) return false;
        return !run || vx_tkh_menu(text.c_str());
    }
    if (verb != "widget") return false;
    int64_t id;
    std::string action;
    if (!in.number(1, INT32_MAX, &id) || !in.word(&action)) return false;
    VxWidget *w = run ? vx_tkh_find(static_cast<int32_t>(id)) : nullptr;
    if (action == "cell") {
        // A table's cell by its place in the cell list, from 1.
        int64_t n;
        if (!in.number(1, INT32_MAX, &n) || !in.word(&action)) return false;
        if (action != "click" && action != "type" && action != "key") return false;
        if (run) w = vx_tkh_cell(w, static_cast<int32_t>(n - 1));
    }
    if (action == "click" || action == "close") {
        if (!in.done()) return false;
        if (!run) return true;
        return action == "click" ? vx_tkh_click(w) : vx_tkh_close(w);
    }
    if (action == "type") {
        std::string text;
        if (!in.quoted(&text) || !in.done()) return false;
        return !run || vx_tkh_type(w, text.c_str());
    }
    if (action == "key") {
        std::string name, shift;
        int32_t code;
        if (!in.word(&name) || !widget_key(name, &code)) return false;
        const bool with_shift = in.word(&shift);
        if ((with_shift && shift != "shift") || !in.done()) return false;
        return !run || vx_tkh_key(w, code, with_shift);
    }
    int64_t a, b;
    if (action == "select" || action == "scroll" || action == "wheel") {
        if (!in.number(INT32_MIN, INT32_MAX, &a) || !in.done()) return false;
        if (action == "select" && a < 1) return false;
        if (action == "wheel" && a != 1 && a != -1) return false;
        if (!run) return true;
        if (action == "select") return vx_tkh_select(w, static_cast<int32_t>(a - 1));
        if (action == "scroll") return vx_tkh_scroll(w, VX_SCROLL_THUMB_POSITION, static_cast<int32_t>(a));
        return vx_tkh_wheel(w, static_cast<int32_t>(a));
    }
    if (action == "hscroll" || action == "vscroll") {
        // A draw widget's bar: its thumb moved there.
        if (!in.number(0, INT32_MAX / (1 << VX_SCROLL_THUMB_SHIFT), &a) || !in.done()) return false;
        return !run || vx_tkh_scroll_draw(w, action == "vscroll", VX_SCROLL_THUMB_POSITION, static_cast<int32_t>(a));
    }
    if (action == "resize") {
        if (!in.number(1, INT32_MAX, &a) || !in.number(1, INT32_MAX, &b) || !in.done()) return false;
        return !run || vx_tkh_resize(w, static_cast<int32_t>(a), static_cast<int32_t>(b));
    }
    return false;
}

} // namespace

void vx_headless_tree::forget_typed_locked(const VxWidget *w)
{
    for (auto it = g_typed.begin(); it != g_typed.end();)
        it = it->second.widget == w ? g_typed.erase(it) : std::next(it);
}

bool vx_tkh_parse_step(const char *line) { return step(line, false); }
bool vx_tkh_run_step(const char *line) { return step(line, true); }

// ---- What the user does ---------------------------------------------------------------

bool vx_tkh_click(VxWidget *w)
{
    const Hold hold(g_lock);
    if (!usable(w)) return false;
    switch (w->type) {
    case VxWidgetType::CheckButton:
        w->value = w->value != 0 ? 0 : 1;
        break;
    case VxWidgetType::RadioButton:
        // The user checks the button; the library sets the box's others.
        w->value = 1;
        break;
    case VxWidgetType::Dialog:
    case VxWidgetType::Container:
    case VxWidgetType::Separator:
        return false;
    default:
        break;
    }
    post_note(w, VX_NOTE_CLICK, w->type == VxWidgetType::Cell || w->type == VxWidgetType::RadioButton ? w->item : 1);
    return true;
}

bool vx_tkh_type(VxWidget *w, const char *utf8)
{
    const Hold hold(g_lock);
    if (!usable(w) || !takes_text(w->type) || (w->style & VX_STYLE_READ_ONLY) != 0) return false;
    VxWindow *events = w->dialog->events;
    if (events == nullptr) return false;
    // The first keystroke replaces the selected text, each later one is
    // added; an empty typing is one keystroke that empties it.
    const int32_t n = g_typed_next;
    g_typed_next = g_typed_next == INT32_MAX ? 0 : g_typed_next + 1;
    g_typed[n] = Typing{w, utf8 != nullptr ? utf8 : "", 0};
    vx_headless_post(VxEvent{events, VxEventKind::Typed, n, 0, 0});
    return true;
}

long vx_tkh_take_typed(const VxEvent &e)
{
    VxEvent update{}, change{};
    {
        const Hold hold(g_lock);
        const auto it = g_typed.find(e.a);
        if (it == g_typed.end()) return 0;
        Typing &t = it->second;
        VxWidget *w = t.widget;
        const bool first = t.next == 0;
        const std::string piece = t.text.substr(t.next, keystroke_length(t.text, t.next));
        t.next += piece.size();
        VxWindow *events = w->dialog->events;
        if (t.next < t.text.size() && events != nullptr)
            vx_headless_post_first(VxEvent{events, VxEventKind::Typed, e.a, 0, 0});
        else
            g_typed.erase(it);
        if (!usable(w) || (w->style & VX_STYLE_READ_ONLY) != 0 || events == nullptr) return 0;
        if (first) w->text.clear();
        w->text += piece;
        const int32_t c = w->type == VxWidgetType::Cell ? w->item : 0;
        update = VxEvent{events, VxEventKind::Widget, w->id, VX_NOTE_UPDATE, c};
        change = VxEvent{events, VxEventKind::Widget, w->id, VX_NOTE_CHANGE, c};
    }
    // Handled at once, as a control tells its dialog of its own change:
    // the dialog sees the text of this keystroke, and what it puts back
    // is what the next keystroke adds to.
    vx_ws_dispatch(update);
    vx_ws_dispatch(change);
    return 0;
}

bool vx_tkh_key(VxWidget *w, int32_t key, bool shift)
{
    const Hold hold(g_lock);
    if (!usable(w)) return false;
    const int32_t bits = shift ? VX_NOTE_SHIFT : 0;
    const int32_t c = w->type == VxWidgetType::Cell ? w->item : key;
    if (key == '\t' && w->type == VxWidgetType::Cell) post_note(w, VX_NOTE_CELL_TAB | bits, c);
    else if (key == VX_KEY_RETURN && takes_text(w->type)) post_note(w, VX_NOTE_RETURN | bits, c);
    else post_note(w, VX_NOTE_KEY | bits, key);
    return true;
}

bool vx_tkh_select(VxWidget *w, int32_t index)
{
    const Hold hold(g_lock);
    if (!usable(w)) return false;
    if (w->type == VxWidgetType::RadioButton) return vx_tkh_click(w);
    if (w->type != VxWidgetType::List && w->type != VxWidgetType::DropList) return false;
    if (index < 0 || index >= static_cast<int32_t>(w->items.size())) return false;
    w->selection = index;
    post_note(w, VX_NOTE_SELECT, index);
    return true;
}

bool vx_tkh_scroll(VxWidget *w, int32_t code, int32_t value)
{
    const Hold hold(g_lock);
    if (!usable(w) || w->type != VxWidgetType::Scale) return false;
    w->value = value;
    post_note(w, VX_NOTE_SCROLL, code);
    return true;
}

bool vx_tkh_scroll_by(VxWidget *w, int32_t code)
{
    const Hold hold(g_lock);
    if (!usable(w) || w->type != VxWidgetType::Scale) return false;
    post_note(w, VX_NOTE_SCROLL, code);
    return true;
}

bool vx_tkh_wheel(VxWidget *w, int32_t delta)
{
    const Hold hold(g_lock);
    if (!usable(w)) return false;
    post_note(w, VX_NOTE_WHEEL, delta > 0 ? 1 : -1);
    return true;
}

bool vx_tkh_close(VxWidget *w)
{
    const Hold hold(g_lock);
    if (!alive(w) || w->dialog->events == nullptr) return false;
    vx_headless_post(VxEvent{w->dialog->events, VxEventKind::Close, 0, 0, 0});
    return true;
}

bool vx_tkh_resize(VxWidget *w, int32_t width, int32_t height)
{
    const Hold hold(g_lock);
    if (!alive(w) || w->dialog->events == nullptr || width < 1 || height < 1) return false;
    VxWidget *d = w->dialog;
    d->width = width;
    d->height = height;
    vx_headless_post(VxEvent{d->events, VxEventKind::Size, width, height, 0});
    vx_headless_post(VxEvent{d->events, VxEventKind::ExitSizeMove, 0, 0, 0});
    return true;
}

bool vx_tkh_menu(const char *text)
{
    const Hold hold(g_lock);
    VxWidget *d = menu_dialog_locked();
    if (d == nullptr || text == nullptr) return false;
    VxWidget *w = find_text(d, text, true);
    return w != nullptr && vx_tkh_click(w);
}

VxWidget *vx_tkh_menu_item(const char *text)
{
    const Hold hold(g_lock);
    VxWidget *d = menu_dialog_locked();
    if (d == nullptr || text == nullptr) return nullptr;
    return find_text(d, text, true);
}

// Positions 0..100 of each bar: the content moves by p x (content - client)
// / 100 pixels, never by less than 0 (content smaller than the client).
bool vx_tkh_scroll_dialog(VxWidget *w, int32_t x_position, int32_t y_position)
{
    const Hold hold(g_lock);
    if (!alive(w) || w->dialog == nullptr) return false;
    VxWidget *d = w->dialog;
    if ((d->style & VX_STYLE_SCROLL) == 0) return false;
    const auto offset = [](int32_t p, int32_t content, int32_t client) {
        const int64_t o = int64_t{std::clamp(p, 0, 100)} * (int64_t{content} - client) / 100;
        return static_cast<int32_t>(std::max<int64_t>(o, 0));
    };
    d->scroll_x = offset(x_position, d->content_width, d->width);
    d->scroll_y = offset(y_position, d->content_height, d->height);
    return true;
}

bool vx_tkh_scroll_table(VxWidget *table, bool vertical, int32_t code, int32_t position)
{
    const Hold hold(g_lock);
    if (!usable(table) || table->type != VxWidgetType::Table) return false;
    if ((table->style & (vertical ? VX_STYLE_SCROLL : VX_STYLE_HSCROLL)) == 0) return false;
    table->value = position;
    post_note(table, VX_NOTE_SCROLL, code | (vertical ? VX_SCROLL_VERTICAL_BAR : 0));
    return true;
}

bool vx_tkh_scroll_draw(VxWidget *w, bool vertical, int32_t code, int32_t position)
{
    const Hold hold(g_lock);
    if (!usable(w) || w->type != VxWidgetType::Draw) return false;
    if ((w->style & (vertical ? VX_STYLE_SCROLL : VX_STYLE_HSCROLL)) == 0) return false;
    if (position < 0 || position > INT32_MAX / (1 << VX_SCROLL_THUMB_SHIFT)) return false;
    post_note(w, VX_NOTE_SCROLL,
              code | (vertical ? VX_SCROLL_VERTICAL_BAR : 0) | position << VX_SCROLL_THUMB_SHIFT);
    return true;
}
