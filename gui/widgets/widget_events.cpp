// Command buttons (wgcmd, and the program a press starts), what the
// dialog procedure does for scales and file widgets (and the notes of the
// command buttons' and the "File" entries' kinds), the file dialog itself
// and tooltips.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/numfmt.h"
#include "gui/screen/screen.h"
#include "gui/widgets/widget_build.h"
#include "gui/widgets/widget_events.h"
#include "gui/widgets/widget_kinds.h"
#include "gui/widgets/widgets.h"
#include "platform/spawn.h"
#include "platform/toolkit.h"
#include "platform/toolkit_plugin.h"
#include "platform/window_system.h"

namespace {

constexpr int kScaleButton = 0, kScaleTrack = 1, kScaleEnd = 2;  // SCRO BUTT, TRAC, END
constexpr int kMaskUser = 1;                                       // MASK USER

// The converted text is allocated with malloc, so it is copied into a string and freed here. A
// null text and a failed conversion both come out as the empty string.
std::string utf8_of(const char16_t *text)
{
    char *u = vx_widget_utf8(text != nullptr ? text : u"");
    std::string out = u != nullptr ? u : "";
    std::free(u);
    return out;
}

} // namespace

// The scale must have an entry after it, because its range and its shown value live in the value
// label that follows. An index that is the last entry is therefore refused like one out of range.
void vx_widget_scale_scroll(WidgetContext *ctx, int index, int code)
{
    if (index < 0 || index + 1 >= ctx->widget_count) return;
    WidgetEntry &e = ctx->widget_entries[index];
    if (e.kind != kWidgetScaleH && e.kind != kWidgetScaleV) return;
    VxWidget *bar = ctx->widget_windows[index];
    // The end of a movement changes no value, since the steps before it have stored it already. It
    // matters only to the END option, which runs its callbacks here and nowhere else.
    if (code == VX_SCROLL_DONE) {
        if (ctx->widget_scale_callback == kScaleEnd) qqExecCB(ctx, index);
        return;
    }
    if (code < VX_SCROLL_LINE_BACK || code > VX_SCROLL_DONE) return;
    int32_t lo = 0, top = 0;
    vx_tk()->get_range(bar, &lo, &top);
    const int32_t p = vx_tk()->get_value(bar);
    int64_t n = p;  // the thumb: the toolkit has put it where it is
    vx_scroll_step(code, p, top, &n);
    // The new position is kept in 64 bits until it is limited to the range. The upper bound is
    // raised to at least 0 because std::clamp is undefined when its bounds are reversed.
    n = code == VX_SCROLL_THUMB_TRACK ? std::min<int64_t>(n, top) : std::clamp<int64_t>(n, 0, std::max(top, 0));
    // The range is held by the value label that follows the scale.
    const WidgetEntry &label = ctx->widget_entries[index + 1];
    const bool has_label = label.kind == kWidgetLabel;
    // Without a value label the range is 0 to top, so a horizontal scale's value is simply its
    // position.
    const float mn = has_label ? label.value.f : 0.0f, mx = has_label ? label.value2.f : static_cast<float>(top);
    float value;
    // An empty range would divide by zero, so it gives the value of position 0: the minimum when
    // horizontal, the maximum when vertical. Otherwise the value is interpolated, and a vertical
    // scale counts down from its maximum. With a range of 2 to 4, top 100 and n 25, the horizontal
    // value is 2.5 and the vertical one 3.5.
    if (top <= 0) value = e.kind == kWidgetScaleH ? mn : mx;
    else if (e.kind == kWidgetScaleH) value = mn + static_cast<float>(n) * (mx - mn) / static_cast<float>(top);
    else value = mx + static_cast<float>(n) * (mn - mx) / static_cast<float>(top);
    e.value.f = value;
    vx_tk()->set_value(bar, static_cast<int32_t>(n));
    if (has_label && label.status != 2) {
        char text[41];
        qqfcha(value, e.value2.i, text, static_cast<int>(sizeof text), 0);
        vx_tk()->set_text(ctx->widget_windows[index + 1], text);
    }
    const int option = ctx->widget_scale_callback;
    // BUTT leaves out the drag of the thumb, while TRAC takes every step including the drag. This
    // call stays last because a callback may create widgets and move the table, which would leave
    // e and label dangling.
    if ((option == kScaleButton && code != VX_SCROLL_THUMB_TRACK) || option == kScaleTrack) qqExecCB(ctx, index);
}

void vx_widget_command(WidgetContext *ctx, int index)
{
    const auto *line = static_cast<const char16_t *>(ctx->widget_entries[index].value.p);
    if (!vx_spawn_detached(utf8_of(line))) {
        // "Command <line> failed", at most 80 characters.
        char16_t box[81] = {0};
        qqCopyUnicode(box, u"Command ", 80);
        qqCatUnicode(box, line != nullptr ? line : u"", 80);
        qqCatUnicode(box, u" failed", 80);
        vx_tk_message_box(utf8_of(box).c_str(), "wgcmd", VX_BOX_OK);
    }
    // The callbacks run whether or not the program could be started.
    qqExecCB(ctx, index);
}

std::vector<char> vx_widget_file_filter(const char16_t *mask, int mask_option)
{
    const std::string m = utf8_of(mask);
    // A user mask already holds its own pairs of description and pattern joined by plus signs. Any
    // other mask is made into two pairs: "*.dat" gives "Mask (*.dat)", "*.dat", "All Files (*.*)"
    // and "*.*".
    std::string text = mask_option == kMaskUser ? m : "Mask (" + m + ")+" + m + "+All Files (*.*)+*.*";
    std::vector<char> list(text.begin(), text.end());
    std::replace(list.begin(), list.end(), '+', '\0');
    // The first zero ends the last pattern, the second one ends the list.
    list.push_back('\0');
    list.push_back('\0');
    return list;
}

int qqGetFile(WidgetContext *ctx, VxWidget *owner, char16_t *path, const char *filters, const char *title)
{
    if (path == nullptr) return 0;
    // A path that ends in a folder separator names the folder to start in;
    // the chosen name still comes back in path.
    const int len = qqLengthUnicode(path);
    const bool folder = len > 0 && (path[len - 1] == u'\\' || path[len - 1] == u'/');
    const std::string start = utf8_of(path);
    std::string name = folder ? std::string() : start;
    // The buffer has room for 256 wide units at up to 4 bytes each, and a zero. The copy below
    // stops one byte short, so the name stays terminated even when it is cut.
    std::vector<char> buf(4 * 256 + 1, '\0');
    std::copy(name.begin(), name.begin() + std::min(name.size(), buf.size() - 1), buf.begin());
    // The dialog may change the working folder: it is put back.
    char cwd[4096];
    const bool have_cwd = ::getcwd(cwd, sizeof cwd) != nullptr;
    const int32_t save = ctx->widget_file_save != 0 ? 1 : 0;
    // This points into start, which has to live until the dialog returns.
    const char *from = folder ? start.c_str() : nullptr;
    const auto size = static_cast<int32_t>(buf.size());
    const int chosen = vx_tk()->file_dialog(owner, filters, from, buf.data(), size, save, title);
    if (have_cwd && ::chdir(cwd) != 0) {
        // The folder is gone: nothing better to go back to.
    }
    // Up to here path is untouched, so a cancelled dialog or a failed conversion keeps the old
    // name.
    if (chosen == 0) return 0;
    char16_t *wide = vx_widget_from_utf8(buf.data());
    if (wide == nullptr) return 0;
    path[0] = 0;
    qqCopyUnicode(path, wide, 256);
    std::free(wide);
    return 1;
}

void vx_widget_file_menu(WidgetContext *ctx, int index)
{
    const int field = index + 1;
    if (field >= ctx->widget_count || ctx->widget_entries[field].kind != kWidgetFileName) return;
    WidgetEntry &e = ctx->widget_entries[field];
    auto *name = static_cast<char16_t *>(e.value.p);
    const std::vector<char> filters =
        vx_widget_file_filter(static_cast<const char16_t *>(e.value2.p), ctx->widget_mask_option);
    // The name buffer belongs to the entry and is written in place, so the new name is stored
    // before the callbacks run.
    if (qqGetFile(ctx, ctx->widget_dialog_window, name, filters.data()) == 0) return;
    if (ctx->widget_windows[field] != nullptr) {
        // The guard is up only while the program itself sets the field's text, and is down again
        // before the callbacks.
        ctx->widget_text_guard = 1;
        vx_tk()->set_text(ctx->widget_windows[field], utf8_of(name).c_str());
        ctx->widget_text_guard = 0;
    }
    qqExecCB(ctx, field);
}

// A push button that starts a program (its command line, value) when
// pressed.
int wgcmd(int ip, const char *text, const char *command)
{
    WidgetContext *ctx = vx_build::begin("wgcmd", ip, 1);
    if (ctx == nullptr) return -1;
    std::string t;
    if (!vx_build::utf8_text(ctx, text, &t)) return -1;
    char16_t *line = qqGetUnicode(ctx, command != nullptr ? command : "", ctx->widget_coding);
    if (line == nullptr) return -1;
    const int before = ctx->widget_count;
    const int i = vx_build::take(ctx, vx_widget_index(ip), kWidgetCommand);
    // The default height is one and a half character heights, so 20 gives 30.
    int x = 0, y = 0, w = 0, h = ctx->widget_char_height * 3 / 2;
    vx_build::place(ctx, vx_widget_index(ip), &x, &y, &w, &h);
    if (vx_build::make(ctx, VxWidgetType::PushButton, i, x, y, w, h, t.c_str(), 0) == nullptr) {
        // The entry takes over the command line only after the control exists, so on this path it
        // must be freed here. Later the kind's free slot releases it.
        std::free(line);
        return vx_build::give_back(ctx, before);
    }
    WidgetEntry &e = ctx->widget_entries[i];
    e.value.p = line;
    e.cb_user_data = nullptr;
    qqSetFont(ctx);
    return i + 1;
}

// The result is false because vx_widget_command runs the callbacks itself; with true,
// vx_widget_note would run them a second time.
bool vx_widget_note_command(WidgetContext *ctx, int index, int what, int)
{
    if (what == VX_NOTE_CLICK) vx_widget_command(ctx, index);
    return false;
}

// The result is false here too: the callbacks to run are those of the name field, the next entry,
// and vx_widget_file_menu has called them.
bool vx_widget_note_file_menu(WidgetContext *ctx, int index, int what, int)
{
    if (what == VX_NOTE_CLICK) vx_widget_file_menu(ctx, index);
    return false;
}

void qqQuickInfo(VxWidget *window, const char16_t *text)
{
    if (window == nullptr) return;
    vx_tk()->set_tooltip(window, utf8_of(text).c_str());
}
