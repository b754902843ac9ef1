// The headless toolkit: an in-memory widget tree. Any thread may create
// widgets (the toolkit thread among them) and any thread may inject input
// (platform/toolkit_headless_input.cpp); one lock guards the tree, and input
// reaches the owning thread through its event queue. This file holds the
// table's members, the message boxes and file dialogs with their scripted
// answers, and the views of the tree for tests.
#include "platform/toolkit_headless.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_set>

#include "platform/toolkit_headless_tree.h"
#include "platform/toolkit_record.h"
#include "platform/window_headless.h"
#include "platform/window_system.h"

namespace vx_headless_tree {

// Recursive, because a member may call another while it holds the lock: tk_set_backdrop takes it
// and then calls tk_set_picture, which takes it again. A plain mutex would hang there. Functions
// named with _locked expect the caller to hold it already.
std::recursive_mutex g_lock;
// The dialogs of every thread in the order of their creation, newest last. tk_create appends and
// destroy_locked removes, so a walk from the back meets the newest first.
std::vector<VxWidget *> g_dialogs;

namespace {
// Alive: a set, so that a table's thousands of cells are each found at once.
std::unordered_set<const VxWidget *> g_widgets;
} // namespace

// Looks up the address alone and never reads through the pointer, so a widget already destroyed,
// or null, can be asked about. The members test this before they touch a field. The caller holds
// g_lock.
bool alive(const VxWidget *w) { return w != nullptr && g_widgets.count(w) != 0; }

// Only the widget's own flags count here; those of its parents are not looked at.
bool usable(const VxWidget *w) { return alive(w) && w->enabled && w->visible; }

// Matches dialogs by event queue rather than by thread id. A dialog counts from its creation,
// whether or not it has been shown, and one without an event target is passed over. The caller
// holds g_lock.
VxWidget *newest_dialog_locked()
{
    VxEventQueue *own = vx_headless_queue();
    for (auto it = g_dialogs.rbegin(); it != g_dialogs.rend(); ++it)
        if ((*it)->events != nullptr && (*it)->events->queue == own) return *it;
    return nullptr;
}

// The event goes to the target of the dialog that holds the widget, with the widget's id as its
// first value, so the handler can tell the widgets of one dialog apart. Without a dialog or a
// target the note is dropped. w must be alive.
void post_note(const VxWidget *w, int32_t note, int32_t c)
{
    const VxWidget *d = w->dialog;
    if (d == nullptr || d->events == nullptr) return;
    vx_headless_post(VxEvent{d->events, VxEventKind::Widget, w->id, note, c});
}

// Decides which widgets report a text set by the program: tk_set_text sends notes for these types
// and changes the others silently.
bool takes_text(VxWidgetType t)
{
    return t == VxWidgetType::TextField || t == VxWidgetType::TextArea || t == VxWidgetType::Cell;
}

} // namespace vx_headless_tree

using namespace vx_headless_tree;

namespace {

// Holds no ownership. destroy_locked sets it back to null when the focused widget goes, so that it
// does not dangle.
VxWidget *g_focus = nullptr;
// Creations still to be refused; vx_tkh_fail_creations sets it and tk_create counts it down.
int g_failing = 0;
int64_t g_sibling_steps = 0;
std::deque<int32_t> g_answers;
std::deque<VxBoxRecord> g_boxes;
// Null stands for the headless toolkit itself, so vx_tk has a table to return before any
// vx_tk_set.
std::atomic<const VxToolkit *> g_toolkit{nullptr};

// A record for tests joins the newest ones kept; the oldest goes.
template <typename Record> void keep_newest(std::deque<Record> *kept, Record record)
{
    // Room is made before the push, so the deque never grows past the limit: with 64 records kept,
    // one goes, 63 remain and the new one makes 64 again.
    if (kept->size() >= kVxBoxesKept) kept->pop_front();
    kept->push_back(std::move(record));
}

// The start of a box's text that is kept: at most kVxBoxTextKept bytes,
// not cutting a UTF-8 character.
std::string kept_text(const char *text)
{
    std::size_t n = std::strlen(text);
    if (n > kVxBoxTextKept) {
        // The loop steps back while the first byte to be dropped is a continuation byte. If a
        // three-byte character starts at byte 4095, byte 4096 is its second byte, so n becomes
        // 4095; the byte there is a lead byte, the loop stops and the whole character is left out.
        // Reading text[n] is in range because the text is longer than n.
        n = kVxBoxTextKept;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    return std::string(text, n);
}

// A text's change: the update before the change.
void notify_text(const VxWidget *w, int32_t by)
{
    // For a cell the event's last value carries its item, which tells the dialog which cell
    // changed; for other widgets it is 0.
    const int32_t c = w->type == VxWidgetType::Cell ? w->item : 0;
    post_note(w, VX_NOTE_UPDATE | by, c);
    post_note(w, VX_NOTE_CHANGE | by, c);
}

void tk_metrics(int32_t *char_width, int32_t *line_height)
{
    if (char_width != nullptr) *char_width = kHeadlessCharWidth;
    if (line_height != nullptr) *line_height = kHeadlessLineHeight;
}

VxWidget *tk_create(const VxWidgetSpec *spec)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    // Tested ahead of the parent, so a creation that would have failed for lack of a living parent
    // uses up one of the injected failures too.
    if (g_failing > 0) {
        --g_failing;
        return nullptr;
    }
    const bool dialog = spec->type == VxWidgetType::Dialog;
    // Only a dialog may be made without a living parent. Any other widget would hang in no tree,
    // and nothing would destroy it along with its dialog.
    if (!dialog && !alive(spec->parent)) return nullptr;
    auto *w = new VxWidget{};
    vx_widget_record_fill(w, spec);
    if (w->parent != nullptr) {
        // Only a named sibling is looked for: a table's cells, one after
        // another, each go to the end at once.
        auto &sib = w->parent->children;
        auto at = sib.end();
        if (spec->before != nullptr) {
            at = std::find(sib.begin(), sib.end(), spec->before);
            // Counts the comparisons std::find made. A sibling found at index 2 cost 3 (2 passed
            // over and the match itself); one not found among 5 cost 5, and the new widget then
            // goes to the end, since find returned end().
            g_sibling_steps += at - sib.begin() + (at != sib.end() ? 1 : 0);
        }
        sib.insert(at, w);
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
    forget_typed_locked(w);
    delete w;
}

void tk_destroy(VxWidget *w)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    // The subtree goes with the widget, so a later call for one of its children finds it no longer
    // alive and does nothing.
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
    // A widget that is gone reads as an empty text through the same copy routine, so the buffer
    // and the result follow the same rules in both cases.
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
    // The index is stored as given, without a check against the items, and no event is posted: a
    // program's selection is silent.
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
        // Marks the first size as delivered, so hiding and showing the dialog again does not
        // repeat it. A dialog shown while its width or height is still 0, or without an event
        // target, keeps the mark unset and gets its size at a later showing.
        w->sized = true;
        vx_headless_post(VxEvent{w->events, VxEventKind::Size, w->width, w->height, 0});
        vx_headless_post(VxEvent{w->events, VxEventKind::ExitSizeMove, 0, 0, 0});
    }
}

void tk_set_rect(VxWidget *w, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    // Only stores the rectangle: no Size event is posted, even for a dialog. The first size is
    // reported by tk_set_visible, which reads width and height from here, so the rectangle must be
    // set before the dialog is shown.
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
    // A height may be negative, and only its magnitude counts: -20 gives a line of 20 and a
    // character width of 10. Height 0 or no font gives the own 16 and 8. The width is at least 1,
    // which matters for a height of 1, where the half rounds to 0.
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

// Its windows are in memory, whatever the window system shows.
bool tk_on_no_display() { return false; }

int32_t tk_message_box(const char *text, const char *caption, int32_t buttons)
{
    // The argument packs the button set and the option flags into one number. They are split
    // first, so that the comparisons below and the kept record see the button set alone.
    const int32_t flags = buttons & ~VX_BOX_BUTTONS_MASK;
    buttons &= VX_BOX_BUTTONS_MASK;
    int32_t answer = 0;
    bool scripted = false;
    {
        // The lock covers only the look at the queue and is released before the script is asked
        // and the box is logged, so other threads can use the tree meanwhile. Answers queued by
        // vx_tkh_answer come before those of the input script.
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
        // The first button is the default: Yes where there is one, else OK. With the second-button
        // flag, OK and Cancel gives Cancel, both Yes/No sets give No, and a lone OK stays OK,
        // having no second button.
        answer = buttons == VX_BOX_YES_NO || buttons == VX_BOX_YES_NO_CANCEL ? VX_ANSWER_YES : VX_ANSWER_OK;
        // The second button as the default: No, or Cancel of OK and Cancel.
        if ((flags & VX_BOX_DEFAULT_SECOND) != 0)
            answer = buttons == VX_BOX_OK_CANCEL ? VX_ANSWER_CANCEL : buttons == VX_BOX_OK ? answer : VX_ANSWER_NO;
    }
    // Null is replaced before the texts are used, since kept_text measures them with strlen.
    if (text == nullptr) text = "";
    if (caption == nullptr) caption = "";
    vx_log_box(text, caption);
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    keep_newest(&g_boxes, VxBoxRecord{kept_text(text), kept_text(caption), buttons, answer});
    return answer;
}

// Declared here because tk_set_picture calls it, while its definition stands near the end of the
// file in the same unnamed namespace.
void trace_picture(const VxWidget *w);

void tk_set_picture(VxWidget *w, const uint8_t *rgba, int32_t width, int32_t height)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!alive(w)) return;
    // No pixels or an empty size removes the picture. An empty vector is what vx_tkh_picture takes
    // as "none", so the sizes are zeroed along with it.
    if (rgba == nullptr || width < 1 || height < 1) {
        w->picture.clear();
        w->picture_width = w->picture_height = 0;
        return;
    }
    // Copies the pixels, four bytes each, so the caller's buffer may go afterwards: 16 x 16 takes
    // 1024 bytes. The factors are widened before they are multiplied, because a large picture's
    // byte count can exceed 32 bits.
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

std::deque<VxFileRequestRecord> g_file_requests;
std::deque<std::pair<bool, std::string>> g_file_answers;

// Outlives the request it came with: an untitled dialog leaves it as it was, and
// vx_tkh_clear_file_requests does not reset it.
std::string g_file_title;

// The request is recorded; a title, when there is one, is kept.
int32_t tk_file_dialog(VxWidget *, const char *filters, const char *folder, char *name, int32_t size, int32_t save,
                       const char *title)
{
    VxFileRequestRecord rec;
    // The filters are pairs of strings laid end to end, each closed by a NUL, with an empty string
    // closing the list: "Text", "*.txt", "" gives one pair. Each step moves past a string and its
    // NUL. An empty pattern ends the walk, because its NUL may be the list's last byte and nothing
    // after it may be read.
    for (const char *p = filters; p != nullptr && *p != '\0';) {
        const std::string description = p;
        p += description.size() + 1;
        const std::string pattern = p;
        p += pattern.size() + 1;
        rec.filters.emplace_back(description, pattern);
        if (pattern.empty()) break;
    }
    rec.folder = folder != nullptr ? folder : "";
    // The proposed name must be recorded now: the same buffer receives the chosen path at the end.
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
        keep_newest(&g_file_requests, std::move(rec));
    }
    // Unscripted, the user cancels.
    if (!scripted) vx_headless_unscripted("a file dialog");
    // A scripted path is used up even when there is no buffer to put it in; the dialog then counts
    // as cancelled and name stays unchanged.
    if (!chosen || name == nullptr || size < 1) return 0;
    // One byte is kept back for the closing NUL: with a size of 10, a path of 12 bytes is cut to
    // 9.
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
    // Only a dialog created with the scroll style has content to scroll over; for others the call
    // does nothing.
    if (!alive(w) || w->type != VxWidgetType::Dialog || (w->style & VX_STYLE_SCROLL) == 0) return;
    w->content_width = std::max(width, 0);
    w->content_height = std::max(height, 0);
    // A new content size starts again at the top left, so an offset from the old content cannot
    // point beyond the new one.
    w->scroll_x = w->scroll_y = 0;
}

// The backdrop is the dialog's picture.
void tk_set_backdrop(VxWidget *w, const uint8_t *rgba, int32_t width, int32_t height)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (alive(w) && w->type == VxWidgetType::Dialog) tk_set_picture(w, rgba, width, height);
}

// A bare counter that publishes no other data, so relaxed order is enough and the tree's lock is
// not needed.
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
    // An unusable picture empties the icon: the range then has length 0, and vx_tkh_dialog_icon
    // reports that there is none.
    g_dialog_icon.assign(rgba, rgba + (some ? static_cast<std::size_t>(width) * height * 4 : 0));
    g_dialog_icon_width = some ? width : 0;
    g_dialog_icon_height = some ? height : 0;
}

void tk_set_grid(VxWidget *w, const int32_t *lines, int32_t count, int32_t content_width, int32_t content_height)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (!alive(w)) return;
    // Four values describe a line, so a count of 3 copies 12 numbers. Null or a count below 1
    // clears the lines, but the content size is stored either way.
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
    .on_display = tk_on_no_display,
    .message_box = tk_message_box,
    .file_dialog = tk_file_dialog,
};
// A member left out of the initialiser above would compile without an error of its own; the build
// goes through only when this check yields null.
static_assert(vx_tk_unset_member(kHeadlessToolkit) == nullptr);

// Searches depth first, a parent before its children and earlier siblings before later ones, so
// with a duplicate id the first in that order wins. Cells are never matched by id; vx_tkh_cell
// finds them by their item.
VxWidget *find_in(VxWidget *w, int32_t id)
{
    if (w->id == id && w->type != VxWidgetType::Cell) return w;
    for (VxWidget *c : w->children)
        if (VxWidget *f = find_in(c, id)) return f;
    return nullptr;
}

} // namespace

const VxToolkit *vx_tk_headless() { return &kHeadlessToolkit; }

const VxToolkit *vx_tk()
{
    const VxToolkit *t = g_toolkit.load(std::memory_order_acquire);
    return t != nullptr ? t : &kHeadlessToolkit;
}

// Keeps the pointer, not a copy, so the table must stay valid while it is set. Null brings back
// the headless toolkit. The release store pairs with the acquire load in vx_tk, so a thread that
// sees the pointer also sees the table filled in.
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
    // The second pass takes the dialogs of all threads, newest first, so a test can reach a dialog
    // that another thread owns.
    for (auto it = g_dialogs.rbegin(); it != g_dialogs.rend(); ++it)
        if (VxWidget *w = find_in(*it, id)) return w;
    return nullptr;
}

// Fills a copy, so the view stays valid after the widget changes or goes. The values are matched
// to the fields of VxWidgetView by position, so a field added or moved there must be added or
// moved here too. When the widget is not alive, out is left unchanged.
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

std::vector<VxBoxRecord> vx_tkh_boxes()
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    return {g_boxes.begin(), g_boxes.end()};
}

void vx_tkh_clear_boxes()
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    g_boxes.clear();
    // Answers still waiting go too, so one test's leftovers do not answer the next test's box.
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
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a byte above 127 can be as a plain char. Null becomes an empty word, which matches no name,
    // and *answer is then left alone.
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

int64_t vx_tkh_sibling_steps()
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    return g_sibling_steps;
}

void vx_tkh_fail_creations(int count)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    // Replaces what was left of an earlier count rather than adding to it; 0 ends the failures.
    g_failing = count;
}

bool vx_tkh_picture(const VxWidget *w, std::vector<uint8_t> *rgba, int32_t *width, int32_t *height)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    // All three outputs are written without a null test, so the caller must pass them all; on
    // false none is touched.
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
        // Children of other types are skipped, so a position in the result is not always an index
        // into children.
        if (c->type == VxWidgetType::MenuSeparator) out.emplace_back("-");
        else if (c->type == VxWidgetType::Menu || c->type == VxWidgetType::MenuItem) out.push_back(c->text);
    }
    return out;
}

void vx_tkh_file_answer(const char *path)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    // The flag tells a cancel (null) from a chosen path; tk_file_dialog takes one such entry for
    // each dialog, oldest first.
    g_file_answers.emplace_back(path != nullptr, path != nullptr ? path : "");
}

std::vector<VxFileRequestRecord> vx_tkh_file_requests()
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    return {g_file_requests.begin(), g_file_requests.end()};
}

void vx_tkh_clear_file_requests()
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    g_file_requests.clear();
    g_file_answers.clear();
}

// ---- Scrolling dialogs and the beep -------------------------------------------------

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
    // -1 keeps a missing widget apart from 0, which is a width a list can really have.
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

// Runs under g_lock, held by tk_set_picture, so lines from several threads do not mix. The file is
// opened for appending and closed again for each picture, so a reader finds every finished line at
// once. Without the variable, or when the file cannot be opened, the picture is simply not traced.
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
        // Two digits a byte and four bytes a pixel: a 2 x 1 picture gives 16 digits, and one of 64
        // x 64, the largest written out, gives 32768.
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
    // -1 cannot be taken for "no buttons", which is 0.
    return alive(w) && w->type == VxWidgetType::Dialog ? w->frame_buttons : -1;
}

bool vx_tkh_dialog_icon(std::vector<uint8_t> *rgba, int32_t *width, int32_t *height)
{
    const std::lock_guard<std::recursive_mutex> hold(g_lock);
    // Each output may be null when the caller does not want it; the result still tells whether
    // there is an icon.
    if (rgba != nullptr) *rgba = g_dialog_icon;
    if (width != nullptr) *width = g_dialog_icon_width;
    if (height != nullptr) *height = g_dialog_icon_height;
    return !g_dialog_icon.empty();
}
