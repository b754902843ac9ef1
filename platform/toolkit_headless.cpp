// The headless toolkit: an in-memory widget tree. Any thread may create
// widgets (the toolkit thread among them) and any thread may inject input;
// one lock guards the tree, and input reaches the owning thread through
// its event queue.
#include "platform/toolkit_headless.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <sstream>
#include <unordered_set>

#include "platform/toolkit_record.h"
#include "platform/window_headless.h"
#include "platform/window_system.h"

// The common record and what this toolkit keeps besides.
struct VxWidget : VxWidgetRecord {
    bool enabled = true, visible = true;
    int32_t background = 0, text_colour = 0;
    uint8_t colour_flags = 0;
    std::string font;
    int32_t font_height = 0;
    bool font_bold = false, font_italic = false;
    bool sized = false;  // a dialog's first size was posted when shown
    std::vector<uint8_t> picture;
    int32_t picture_width = 0, picture_height = 0;
    // Scrolling dialogs: the content's size (0 x 0: not given) and the
    // offset of the content shown at the client's top left; draw widgets:
    // their bars' positions.
    int32_t content_width = 0, content_height = 0;
    int32_t scroll_x = 0, scroll_y = 0;
    int32_t drop_width = 0;  // a drop-down list's opened width
    // Tables: the grid lines (the grid's size in content_width and
    // content_height).
    std::vector<int32_t> grid;
    // Dialogs: the buttons their frame shows (VxFrameButton bits).
    int32_t frame_buttons = VX_FRAME_MENU | VX_FRAME_MINIMIZE | VX_FRAME_MAXIMIZE;
};

namespace {

std::recursive_mutex g_lock;
// Alive: a set, so that a table's thousands of cells are each found at once.
std::unordered_set<const VxWidget *> g_widgets;
std::vector<VxWidget *> g_dialogs;  // open dialogs, oldest first
VxWidget *g_focus = nullptr;
int g_failing = 0;
std::deque<int32_t> g_answers;
std::vector<VxBoxRecord> g_boxes;
std::atomic<const VxToolkit *> g_toolkit{nullptr};
// Keystrokes typed and not yet taken, by their number: the widget, the
// character, and whether it replaces the whole text (the first of a
// typing).
struct Keystroke {
    VxWidget *widget;
    std::string text;
    bool first;
};
std::map<int32_t, Keystroke> g_typed;
int32_t g_typed_next = 0;

bool alive(const VxWidget *w) { return w != nullptr && g_widgets.count(w) != 0; }

void post_note(const VxWidget *w, int32_t note, int32_t c)
{
    const VxWidget *d = w->dialog;
    if (d == nullptr || d->events == nullptr) return;
    vx_headless_post(VxEvent{d->events, VxEventKind::Widget, w->id, note, c});
}

// A text's change: the update before the change.
void notify_text(const VxWidget *w, int32_t by)
{
    const int32_t c = w->type == VxWidgetType::Cell ? w->item : 0;
    post_note(w, VX_NOTE_UPDATE | by, c);
    post_note(w, VX_NOTE_CHANGE | by, c);
}

bool takes_text(VxWidgetType t)
{
    return t == VxWidgetType::TextField || t == VxWidgetType::TextArea || t == VxWidgetType::Cell;
}

void tk_metrics(int32_t *char_width, int32_t *line_height)
{
    if (char_width != nullptr) *char_width = kHeadlessCharWidth;
    if (line_height != nullptr) *line_height = kHeadlessLineHeight;
}

VxWidget *tk_create(const VxWidgetSpec *spec)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (g_failing > 0) {
        --g_failing;
        return nullptr;
    }
    const bool dialog = spec->type == VxWidgetType::Dialog;
    if (!dialog && !alive(spec->parent)) return nullptr;
    auto *w = new VxWidget{};
    vx_widget_record_fill(w, spec);
    if (w->parent != nullptr) {
        auto &sib = w->parent->children;
        const auto at = std::find(sib.begin(), sib.end(), spec->before);
        sib.insert(spec->before != nullptr ? at : sib.end(), w);
    }
    g_widgets.insert(w);
    if (dialog) g_dialogs.push_back(w);
    return w;
}

// Children going with their parent need not leave its list one by one.
void destroy_locked(VxWidget *w, bool detach = true)
{
    for (VxWidget *c : w->children) destroy_locked(c, false);
    w->children.clear();
    if (detach && w->parent != nullptr) {
        auto &sib = w->parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
    }
    g_widgets.erase(w);
    g_dialogs.erase(std::remove(g_dialogs.begin(), g_dialogs.end(), w), g_dialogs.end());
    if (g_focus == w) g_focus = nullptr;
    for (auto it = g_typed.begin(); it != g_typed.end();)
        it = it->second.widget == w ? g_typed.erase(it) : std::next(it);
    delete w;
}

void tk_destroy(VxWidget *w)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (alive(w)) destroy_locked(w);
}

void tk_set_text(VxWidget *w, const char *utf8)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!alive(w)) return;
    w->text = utf8 != nullptr ? utf8 : "";
    if (takes_text(w->type)) notify_text(w, VX_NOTE_BY_PROGRAM);
}

int32_t tk_get_text(VxWidget *w, char *buf, int32_t size)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!alive(w)) return vx_widget_copy_text(std::string(), buf, size);
    return vx_widget_copy_text(w->text, buf, size);
}

void tk_set_value(VxWidget *w, int32_t value)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (alive(w)) w->value = value;
}

int32_t tk_get_value(VxWidget *w)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    return alive(w) ? w->value : 0;
}

void tk_set_items(VxWidget *w, const char *const *items, int32_t count)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (alive(w)) vx_widget_record_items(w, items, count);
}

void tk_set_selection(VxWidget *w, int32_t index)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (alive(w)) w->selection = index;
}

int32_t tk_get_selection(VxWidget *w)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    return alive(w) ? w->selection : -1;
}

void tk_set_enabled(VxWidget *w, bool enabled)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (alive(w)) w->enabled = enabled;
}

void tk_set_visible(VxWidget *w, bool visible)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!alive(w)) return;
    w->visible = visible;
    // A shown dialog gets its first size, as a window on a display gets it
    // from the system: a later resize is then a change.
    if (visible && w->type == VxWidgetType::Dialog && !w->sized && w->events != nullptr && w->width > 0 &&
        w->height > 0) {
        w->sized = true;
        vx_headless_post(VxEvent{w->events, VxEventKind::Size, w->width, w->height, 0});
        vx_headless_post(VxEvent{w->events, VxEventKind::ExitSizeMove, 0, 0, 0});
    }
}

void tk_set_rect(VxWidget *w, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!alive(w)) return;
    w->x = x;
    w->y = y;
    w->width = width;
    w->height = height;
}

void tk_set_colours(VxWidget *w, int32_t background, int32_t text, uint8_t flags)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!alive(w)) return;
    w->background = background;
    w->text_colour = text;
    w->colour_flags = flags;
}

void tk_set_font(VxWidget *w, const VxFontSpec *font)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!alive(w) || font == nullptr) return;
    w->font = font->face != nullptr ? font->face : "";
    w->font_height = font->height;
    w->font_bold = font->bold;
    w->font_italic = font->italic;
}

// Every face is served, by one font of fixed shape: a character is half
// as wide as the line is high (8 x 16 at the own height).
bool tk_font_measure(const VxFontSpec *font, int32_t *char_width, int32_t *line_height)
{
    const int32_t h = font != nullptr && font->height != 0 ? std::abs(font->height) : kHeadlessLineHeight;
    if (char_width != nullptr) *char_width = std::max<int32_t>(1, h / 2);
    if (line_height != nullptr) *line_height = h;
    return true;
}

void tk_focus(VxWidget *w)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (alive(w)) g_focus = w;
}

int32_t tk_message_box(const char *text, const char *caption, int32_t buttons)
{
    const int32_t flags = buttons & ~VX_BOX_BUTTONS_MASK;
    buttons &= VX_BOX_BUTTONS_MASK;
    int32_t answer = 0;
    bool scripted = false;
    {
        const std::lock_guard<std::recursive_mutex> hold(g_lock);
        if (!g_answers.empty()) {
            answer = g_answers.front();
            g_answers.pop_front();
            scripted = true;
        }
    }
    if (!scripted) scripted = vx_headless_script_answer(&answer);
    if (!scripted) {
        // A box with a choice is a wait for the user; one OK button is not.
        if (buttons != VX_BOX_OK) vx_headless_unscripted("a message box");
        answer = buttons == VX_BOX_YES_NO || buttons == VX_BOX_YES_NO_CANCEL ? VX_ANSWER_YES : VX_ANSWER_OK;
        // The second button as the default: No, or Cancel of OK and Cancel.
        if ((flags & VX_BOX_DEFAULT_SECOND) != 0)
            answer = buttons == VX_BOX_OK_CANCEL ? VX_ANSWER_CANCEL : buttons == VX_BOX_OK ? answer : VX_ANSWER_NO;
    }
    std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "", text != nullptr ? text : "");
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    g_boxes.push_back(VxBoxRecord{text != nullptr ? text : "", caption != nullptr ? caption : "", buttons, answer});
    return answer;
}

void trace_picture(const VxWidget *w);

void tk_set_picture(VxWidget *w, const uint8_t *rgba, int32_t width, int32_t height)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!alive(w)) return;
    if (rgba == nullptr || width < 1 || height < 1) {
        w->picture.clear();
        w->picture_width = w->picture_height = 0;
        return;
    }
    w->picture.assign(rgba, rgba + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    w->picture_width = width;
    w->picture_height = height;
    trace_picture(w);
}

void tk_set_range(VxWidget *w, int32_t minimum, int32_t maximum)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!alive(w)) return;
    w->range_min = minimum;
    w->range_max = maximum;
}

void tk_get_range(VxWidget *w, int32_t *minimum, int32_t *maximum)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    const bool ok = alive(w);
    if (minimum != nullptr) *minimum = ok ? w->range_min : 0;
    if (maximum != nullptr) *maximum = ok ? w->range_max : 0;
}

void tk_set_tooltip(VxWidget *w, const char *utf8)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (alive(w)) w->tooltip = utf8 != nullptr ? utf8 : "";
}

int32_t tk_get_tooltip(VxWidget *w, char *buf, int32_t size)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!alive(w)) return vx_widget_copy_text(std::string(), buf, size);
    return vx_widget_copy_text(w->tooltip, buf, size);
}

std::vector<VxFileRequestRecord> g_file_requests;
std::deque<std::pair<bool, std::string>> g_file_answers;

std::string g_file_title;

// The request is recorded; a title, when there is one, is kept.
int32_t tk_file_dialog(VxWidget *, const char *filters, const char *folder, char *name, int32_t size, int32_t save,
                       const char *title)
{
    VxFileRequestRecord rec;
    for (const char *p = filters; p != nullptr && *p != '\0';) {
        const std::string description = p;
        p += description.size() + 1;
        const std::string pattern = p;
        p += pattern.size() + 1;
        rec.filters.emplace_back(description, pattern);
        if (pattern.empty()) break;
    }
    rec.folder = folder != nullptr ? folder : "";
    rec.name = name != nullptr ? name : "";
    rec.save = save;
    bool chosen = false;
    std::string path;
    bool scripted = false;
    {
        const std::lock_guard<std::recursive_mutex> hold(g_lock);
        if (title != nullptr) g_file_title = title;
        if (!g_file_answers.empty()) {
            chosen = g_file_answers.front().first;
            path = g_file_answers.front().second;
            g_file_answers.pop_front();
            scripted = true;
        }
        g_file_requests.push_back(rec);
    }
    // Unscripted, the user cancels.
    if (!scripted) vx_headless_unscripted("a file dialog");
    if (!chosen || name == nullptr || size < 1) return 0;
    std::size_t n = std::min(path.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(name, path.data(), n);
    name[n] = '\0';
    return 1;
}

// ---- Scrolling dialogs, backdrops and the beep ----------------------------------

std::atomic<int> g_beeps{0};

void tk_set_content_size(VxWidget *w, int32_t width, int32_t height)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!alive(w) || w->type != VxWidgetType::Dialog || (w->style & VX_STYLE_SCROLL) == 0) return;
    w->content_width = std::max(width, 0);
    w->content_height = std::max(height, 0);
    w->scroll_x = w->scroll_y = 0;
}

// The backdrop is the dialog's picture.
void tk_set_backdrop(VxWidget *w, const uint8_t *rgba, int32_t width, int32_t height)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (alive(w) && w->type == VxWidgetType::Dialog) tk_set_picture(w, rgba, width, height);
}

void tk_beep(VxWidget *) { g_beeps.fetch_add(1, std::memory_order_relaxed); }

void tk_set_drop_width(VxWidget *w, int32_t width)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (alive(w)) w->drop_width = width;
}

int32_t tk_item_count(VxWidget *w)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    return alive(w) ? static_cast<int32_t>(w->items.size()) : 0;
}

// ---- The frames of dialogs ----------------------------------------------------------

std::vector<uint8_t> g_dialog_icon;
int32_t g_dialog_icon_width = 0, g_dialog_icon_height = 0;

void tk_set_frame_button(VxWidget *w, int32_t button, bool shown)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!alive(w) || w->type != VxWidgetType::Dialog) return;
    if (shown) w->frame_buttons |= button;
    else w->frame_buttons &= ~button;
}

void tk_set_dialog_icon(const uint8_t *rgba, int32_t width, int32_t height)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    const bool some = rgba != nullptr && width > 0 && height > 0;
    g_dialog_icon.assign(rgba, rgba + (some ? static_cast<std::size_t>(width) * height * 4 : 0));
    g_dialog_icon_width = some ? width : 0;
    g_dialog_icon_height = some ? height : 0;
}

void tk_set_grid(VxWidget *w, const int32_t *lines, int32_t count, int32_t content_width, int32_t content_height)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!alive(w)) return;
    w->grid.assign(lines, lines + (lines != nullptr && count > 0 ? 4 * static_cast<std::size_t>(count) : 0));
    w->content_width = content_width;
    w->content_height = content_height;
}

// A draw widget's bars keep their positions where a dialog keeps its scroll
// offset.
void tk_set_bars(VxWidget *w, int32_t horizontal, int32_t vertical)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!alive(w) || w->type != VxWidgetType::Draw) return;
    w->scroll_x = horizontal;
    w->scroll_y = vertical;
}

constexpr VxToolkit kHeadlessToolkit = {
    .name = "headless",
    .metrics = tk_metrics,
    .font_measure = tk_font_measure,
    .create = tk_create,
    .destroy = tk_destroy,
    .set_rect = tk_set_rect,
    .set_visible = tk_set_visible,
    .set_enabled = tk_set_enabled,
    .focus = tk_focus,
    .set_colours = tk_set_colours,
    .set_font = tk_set_font,
    .set_picture = tk_set_picture,
    .set_tooltip = tk_set_tooltip,
    .get_tooltip = tk_get_tooltip,
    .set_text = tk_set_text,
    .get_text = tk_get_text,
    .set_value = tk_set_value,
    .get_value = tk_get_value,
    .set_items = tk_set_items,
    .item_count = tk_item_count,
    .set_selection = tk_set_selection,
    .get_selection = tk_get_selection,
    .set_drop_width = tk_set_drop_width,
    .set_range = tk_set_range,
    .get_range = tk_get_range,
    .set_bars = tk_set_bars,
    .set_grid = tk_set_grid,
    .set_content_size = tk_set_content_size,
    .set_backdrop = tk_set_backdrop,
    .set_frame_button = tk_set_frame_button,
    .set_dialog_icon = tk_set_dialog_icon,
    .beep = tk_beep,
    .message_box = tk_message_box,
    .file_dialog = tk_file_dialog,
};
static_assert(vx_tk_complete(kHeadlessToolkit));

// The user can reach only what is shown and enabled.
bool usable(const VxWidget *w) { return alive(w) && w->enabled && w->visible; }

VxWidget *newest_dialog_locked()
{
    VxEventQueue *own = vx_headless_queue();
    for (auto it = g_dialogs.rbegin(); it != g_dialogs.rend(); ++it)
        if ((*it)->events != nullptr && (*it)->events->queue == own) return *it;
    return nullptr;
}

VxWidget *find_in(VxWidget *w, int32_t id)
{
    if (w->id == id && w->type != VxWidgetType::Cell) return w;
    for (VxWidget *c : w->children)
        if (VxWidget *f = find_in(c, id)) return f;
    return nullptr;
}

VxWidget *find_text(VxWidget *w, const std::string &text, bool menu)
{
    const bool is_menu = w->type == VxWidgetType::MenuItem || w->type == VxWidgetType::Menu;
    if (is_menu == menu && w->text == text) return w;
    for (VxWidget *c : w->children)
        if (VxWidget *f = find_text(c, text, menu)) return f;
    return nullptr;
}

// A quoted text of a script line: "..." with \" and \\ inside.
bool read_quoted(std::istringstream &in, std::string *out)
{
    in >> std::ws;
    if (in.get() != '"') return false;
    out->clear();
    for (int c; (c = in.get()) != EOF;) {
        if (c == '"') return true;
        if (c == '\\') {
            c = in.get();
            if (c == EOF) return false;
        }
        out->push_back(static_cast<char>(c));
    }
    return false;
}

bool rest_empty(std::istringstream &in)
{
    std::string rest;
    return !(in >> rest);
}

bool parse_key(const std::string &name, int32_t *code)
{
    static const struct {
        const char *name;
        int32_t code;
    } keys[] = {{"RETURN", VX_KEY_RETURN}, {"ESCAPE", VX_KEY_ESCAPE}, {"LEFT", VX_KEY_LEFT},
                {"UP", VX_KEY_UP},         {"RIGHT", VX_KEY_RIGHT},   {"DOWN", VX_KEY_DOWN},
                {"TAB", 9}};
    for (const auto &k : keys)
        if (name == k.name) {
            *code = k.code;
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
    std::istringstream in(line != nullptr ? line : "");
    std::string verb;
    in >> verb;
    if (verb == "menu") {
        std::string text;
        if (!read_quoted(in, &text) || !rest_empty(in)) return false;
        return !run || vx_tkh_menu(text.c_str());
    }
    if (verb != "widget") return false;
    long long id;
    std::string action;
    if (!(in >> id) || id < 1 || id > INT32_MAX || !(in >> action)) return false;
    VxWidget *w = run ? vx_tkh_find(static_cast<int32_t>(id)) : nullptr;
    if (action == "cell") {
        // A table's cell by its place in the cell list, from 1.
        long long n;
        if (!(in >> n) || n < 1 || n > INT32_MAX || !(in >> action)) return false;
        if (action != "click" && action != "type" && action != "key") return false;
        if (run) w = vx_tkh_cell(w, static_cast<int32_t>(n - 1));
    }
    if (action == "click" || action == "close") {
        if (!rest_empty(in)) return false;
        if (!run) return true;
        return action == "click" ? vx_tkh_click(w) : vx_tkh_close(w);
    }
    if (action == "type") {
        std::string text;
        if (!read_quoted(in, &text) || !rest_empty(in)) return false;
        return !run || vx_tkh_type(w, text.c_str());
    }
    if (action == "key") {
        std::string name, shift;
        int32_t code;
        if (!(in >> name) || !parse_key(name, &code)) return false;
        const bool with_shift = static_cast<bool>(in >> shift);
        if ((with_shift && shift != "shift") || !rest_empty(in)) return false;
        return !run || vx_tkh_key(w, code, with_shift);
    }
    long long a, b;
    if (action == "select" || action == "scroll" || action == "wheel") {
        if (!(in >> a) || !rest_empty(in) || a < INT32_MIN || a > INT32_MAX) return false;
        if (action == "select" && a < 1) return false;
        if (action == "wheel" && a != 1 && a != -1) return false;
        if (!run) return true;
        if (action == "select") return vx_tkh_select(w, static_cast<int32_t>(a - 1));
        if (action == "scroll") return vx_tkh_scroll(w, VX_SCROLL_THUMB_POSITION, static_cast<int32_t>(a));
        return vx_tkh_wheel(w, static_cast<int32_t>(a));
    }
    if (action == "hscroll" || action == "vscroll") {
        // A draw widget's bar: its thumb moved there.
        if (!(in >> a) || !rest_empty(in) || a < 0 || a > INT32_MAX / (1 << VX_SCROLL_THUMB_SHIFT)) return false;
        return !run || vx_tkh_scroll_draw(w, action == "vscroll", VX_SCROLL_THUMB_POSITION, static_cast<int32_t>(a));
    }
    if (action == "resize") {
        if (!(in >> a >> b) || !rest_empty(in) || a < 1 || b < 1 || a > INT32_MAX || b > INT32_MAX) return false;
        return !run || vx_tkh_resize(w, static_cast<int32_t>(a), static_cast<int32_t>(b));
    }
    return false;
}

} // namespace

const VxToolkit *vx_tk_headless() { return &kHeadlessToolkit; }

const VxToolkit *vx_tk()
{
    const VxToolkit *t = g_toolkit.load(std::memory_order_acquire);
    return t != nullptr ? t : &kHeadlessToolkit;
}

void vx_tk_set(const VxToolkit *toolkit) { g_toolkit.store(toolkit, std::memory_order_release); }

VxWidget *vx_tkh_newest_dialog()
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    return newest_dialog_locked();
}

VxWidget *vx_tkh_find(int32_t id)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (VxWidget *d = newest_dialog_locked())
        if (VxWidget *w = find_in(d, id)) return w;
    for (auto it = g_dialogs.rbegin(); it != g_dialogs.rend(); ++it)
        if (VxWidget *w = find_in(*it, id)) return w;
    return nullptr;
}

bool vx_tkh_view(const VxWidget *w, VxWidgetView *out)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!alive(w)) return false;
    *out = VxWidgetView{w->type,   w->id,         w->item,       w->x,          w->y,
                        w->width,  w->height,     w->text,       w->style,      w->value,
                        w->selection, w->items,   w->enabled,    w->visible,    g_focus == w,
                        w->background, w->text_colour, w->colour_flags, w->font, w->font_height,
                        w->font_bold, w->font_italic};
    return true;
}

int vx_tkh_count()
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    return static_cast<int>(g_widgets.size());
}

bool vx_tkh_click(VxWidget *w)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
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
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!usable(w) || !takes_text(w->type) || (w->style & VX_STYLE_READ_ONLY) != 0) return false;
    VxWindow *events = w->dialog->events;
    if (events == nullptr) return false;
    const std::string text = utf8 != nullptr ? utf8 : "";
    // The first keystroke replaces the selected text, each later one is
    // added; an empty typing is one keystroke that empties it.
    const auto queue = [&](std::string piece, bool first) {
        const int32_t n = g_typed_next;
        g_typed_next = g_typed_next == INT32_MAX ? 0 : g_typed_next + 1;
        g_typed[n] = Keystroke{w, std::move(piece), first};
        vx_headless_post(VxEvent{events, VxEventKind::Typed, n, 0, 0});
    };
    if (text.empty()) queue(std::string(), true);
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        queue(text.substr(i, n), i == 0);
        i += n;
    }
    return true;
}

long vx_tkh_take_typed(const VxEvent &e)
{
    VxEvent update{}, change{};
    {
        const std::lock_guard<std::recursive_mutex> hold(g_lock);
        const auto it = g_typed.find(e.a);
        if (it == g_typed.end()) return 0;
        const Keystroke k = it->second;
        g_typed.erase(it);
        VxWidget *w = k.widget;
        if (!usable(w) || (w->style & VX_STYLE_READ_ONLY) != 0 || w->dialog->events == nullptr) return 0;
        if (k.first) w->text.clear();
        w->text += k.text;
        const int32_t c = w->type == VxWidgetType::Cell ? w->item : 0;
        update = VxEvent{w->dialog->events, VxEventKind::Widget, w->id, VX_NOTE_UPDATE, c};
        change = VxEvent{w->dialog->events, VxEventKind::Widget, w->id, VX_NOTE_CHANGE, c};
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
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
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
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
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
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!usable(w) || w->type != VxWidgetType::Scale) return false;
    w->value = value;
    post_note(w, VX_NOTE_SCROLL, code);
    return true;
}

bool vx_tkh_wheel(VxWidget *w, int32_t delta)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!usable(w)) return false;
    post_note(w, VX_NOTE_WHEEL, delta > 0 ? 1 : -1);
    return true;
}

bool vx_tkh_close(VxWidget *w)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!alive(w) || w->dialog->events == nullptr) return false;
    vx_headless_post(VxEvent{w->dialog->events, VxEventKind::Close, 0, 0, 0});
    return true;
}

bool vx_tkh_resize(VxWidget *w, int32_t width, int32_t height)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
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
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    VxWidget *d = newest_dialog_locked();
    if (d == nullptr && !g_dialogs.empty()) d = g_dialogs.back();
    if (d == nullptr || text == nullptr) return false;
    VxWidget *w = find_text(d, text, true);
    return w != nullptr && vx_tkh_click(w);
}

std::vector<VxBoxRecord> vx_tkh_boxes()
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    return g_boxes;
}

void vx_tkh_clear_boxes()
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    g_boxes.clear();
    g_answers.clear();
}

void vx_tkh_answer(int32_t answer)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    g_answers.push_back(answer);
}

bool vx_tkh_parse_answer(const char *word, int32_t *answer)
{
    std::string w = word != nullptr ? word : "";
    for (char &c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static const struct {
        const char *name;
        int32_t answer;
    } answers[] = {{"OK", VX_ANSWER_OK}, {"CANCEL", VX_ANSWER_CANCEL}, {"YES", VX_ANSWER_YES}, {"NO", VX_ANSWER_NO}};
    for (const auto &a : answers)
        if (w == a.name) {
            *answer = a.answer;
            return true;
        }
    return false;
}

bool vx_tkh_parse_step(const char *line) { return step(line, false); }
bool vx_tkh_run_step(const char *line) { return step(line, true); }

void vx_tkh_fail_creations(int count)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    g_failing = count;
}

bool vx_tkh_picture(const VxWidget *w, std::vector<uint8_t> *rgba, int32_t *width, int32_t *height)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!alive(w) || w->picture.empty()) return false;
    *rgba = w->picture;
    *width = w->picture_width;
    *height = w->picture_height;
    return true;
}

bool vx_tkh_range(const VxWidget *w, int32_t *minimum, int32_t *maximum)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!alive(w)) return false;
    *minimum = w->range_min;
    *maximum = w->range_max;
    return true;
}

std::vector<std::string> vx_tkh_child_texts(const VxWidget *w)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    std::vector<std::string> out;
    if (!alive(w)) return out;
    for (const VxWidget *c : w->children) {
        if (c->type == VxWidgetType::MenuSeparator) out.emplace_back("-");
        else if (c->type == VxWidgetType::Menu || c->type == VxWidgetType::MenuItem) out.push_back(c->text);
    }
    return out;
}

VxWidget *vx_tkh_menu_item(const char *text)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    VxWidget *d = newest_dialog_locked();
    if (d == nullptr && !g_dialogs.empty()) d = g_dialogs.back();
    if (d == nullptr || text == nullptr) return nullptr;
    return find_text(d, text, true);
}

bool vx_tkh_scroll_by(VxWidget *w, int32_t code)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!usable(w) || w->type != VxWidgetType::Scale) return false;
    post_note(w, VX_NOTE_SCROLL, code);
    return true;
}

void vx_tkh_file_answer(const char *path)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    g_file_answers.emplace_back(path != nullptr, path != nullptr ? path : "");
}

std::vector<VxFileRequestRecord> vx_tkh_file_requests()
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    return g_file_requests;
}

void vx_tkh_clear_file_requests()
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    g_file_requests.clear();
    g_file_answers.clear();
}

// ---- Scrolling dialogs and the beep -------------------------------------------------

// Positions 0..100 of each bar: the content moves by p x (content - client)
// / 100 pixels, never by less than 0 (content smaller than the client).
bool vx_tkh_scroll_dialog(VxWidget *w, int32_t x_position, int32_t y_position)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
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

bool vx_tkh_dialog_scroll(const VxWidget *w, VxDialogScroll *out)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!alive(w) || w->type != VxWidgetType::Dialog) return false;
    *out = VxDialogScroll{(w->style & VX_STYLE_SCROLL) != 0, w->width, w->height, w->content_width,
                          w->content_height, w->scroll_x, w->scroll_y};
    return true;
}

int vx_tkh_beeps() { return g_beeps.load(std::memory_order_relaxed); }

int32_t vx_tkh_drop_width(const VxWidget *w)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    return alive(w) ? w->drop_width : -1;
}

VxWidget *vx_tkh_cell(const VxWidget *table, int32_t item)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!alive(table)) return nullptr;
    for (VxWidget *c : table->children)
        if (c->type == VxWidgetType::Cell && c->item == item) return c;
    return nullptr;
}

bool vx_tkh_grid(const VxWidget *table, std::vector<int32_t> *lines, int32_t *content_width, int32_t *content_height)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!alive(table)) return false;
    if (lines != nullptr) *lines = table->grid;
    if (content_width != nullptr) *content_width = table->content_width;
    if (content_height != nullptr) *content_height = table->content_height;
    return true;
}

bool vx_tkh_scroll_table(VxWidget *table, bool vertical, int32_t code, int32_t position)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!usable(table) || table->type != VxWidgetType::Table) return false;
    if ((table->style & (vertical ? VX_STYLE_SCROLL : VX_STYLE_HSCROLL)) == 0) return false;
    table->value = position;
    post_note(table, VX_NOTE_SCROLL, code | (vertical ? VX_SCROLL_VERTICAL_BAR : 0));
    return true;
}

bool vx_tkh_scroll_draw(VxWidget *w, bool vertical, int32_t code, int32_t position)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!usable(w) || w->type != VxWidgetType::Draw) return false;
    if ((w->style & (vertical ? VX_STYLE_SCROLL : VX_STYLE_HSCROLL)) == 0) return false;
    if (position < 0 || position > INT32_MAX / (1 << VX_SCROLL_THUMB_SHIFT)) return false;
    post_note(w, VX_NOTE_SCROLL,
              code | (vertical ? VX_SCROLL_VERTICAL_BAR : 0) | position << VX_SCROLL_THUMB_SHIFT);
    return true;
}

bool vx_tkh_draw_bars(const VxWidget *w, int32_t *horizontal, int32_t *vertical)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!alive(w) || w->type != VxWidgetType::Draw) return false;
    *horizontal = w->scroll_x;
    *vertical = w->scroll_y;
    return true;
}

// ---- The picture trace ----------------------------------------------------------------
// Scripts cannot reach this toolkit's views, so the test trace file
// (VEXLAR_UI_TRACE, as on a display) receives a line for each picture a
// widget is given: "<id> picture <width> <height> <RGBA bytes in hex>".
// Pictures above 64 x 64 pixels (draw widgets) get their size only.
namespace {

void trace_picture(const VxWidget *w)
{
    const char *path = std::getenv("VEXLAR_UI_TRACE");
    if (path == nullptr || *path == '\0') return;
    std::FILE *f = std::fopen(path, "a");
    if (f == nullptr) return;
    std::fprintf(f, "%d picture %d %d", static_cast<int>(w->id), static_cast<int>(w->picture_width),
                 static_cast<int>(w->picture_height));
    if (w->picture_width <= 64 && w->picture_height <= 64) {
        std::fputc(' ', f);
        for (const uint8_t b : w->picture) std::fprintf(f, "%02x", b);
    }
    std::fputc('\n', f);
    std::fclose(f);
}

} // namespace

std::string vx_tkh_file_title()
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    return g_file_title;
}

int32_t vx_tkh_frame_buttons(const VxWidget *w)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    return alive(w) && w->type == VxWidgetType::Dialog ? w->frame_buttons : -1;
}

bool vx_tkh_dialog_icon(std::vector<uint8_t> *rgba, int32_t *width, int32_t *height)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (rgba != nullptr) *rgba = g_dialog_icon;
    if (width != nullptr) *width = g_dialog_icon_width;
    if (height != nullptr) *height = g_dialog_icon_height;
    return !g_dialog_icon.empty();
}
