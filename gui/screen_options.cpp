// The screen windows' options: where the next window goes and how large it
// is (window, winsiz, winjus), its kind (wintyp), its buffering (x11mod),
// the background of screen plots (scrmod) and smoothed lines (linmod).
// They are stored in the thread's state; vxlini and the screen driver read
// them.
#include <algorithm>

#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/plot_life.h"
#include "kernel/state.h"
#include "kernel/window_record.h"

extern "C" {

VXL_API void window(int x, int y, int width, int height)
{
    PlotState *s = jqqlev(0, 3, "window");
    if (s == nullptr) return;
    if (x < 0 || y < 0) {
        warni1(s, Warning::BadParameter, std::min(x, y));
        return;
    }
    if (width < 1 || height < 1) {
        warni1(s, Warning::BadParameter, std::min(width, height));
        return;
    }
    s->win_place_mode = 1;
    s->win_justification = 0;
    s->win_user_pos_x = x;
    s->win_user_pos_y = y;
    s->win_user_width = width;
    s->win_user_height = height;
}

VXL_API void winsiz(int width, int height)
{
    PlotState *s = jqqlev(0, 3, "winsiz");
    if (s == nullptr) return;
    if (width < 1 || height < 1) {
        warni1(s, Warning::BadParameter, std::min(width, height));
        return;
    }
    s->win_place_mode = 2;
    s->win_user_width = width;
    s->win_user_height = height;
}

VXL_API void winjus(const char *keyword)
{
    PlotState *s = jqqlev(0, 3, "winjus");
    if (s == nullptr) return;
    const int i = jqqind(s, "RBOT+RTOP+LTOP+LBOT+CENT", 5, keyword);
    if (i == 0) return;
    s->win_justification = static_cast<uint8_t>(i);
    // A position given by window gives way to the justification.
    if (s->win_place_mode == 1) s->win_place_mode = 0;
}

VXL_API void wintyp(const char *keyword)
{
    PlotState *s = jqqlev(0, 0, "wintyp");
    if (s == nullptr) return;
    const int i = jqqind(s, "STAN+POPU", 2, keyword);
    if (i > 0) s->win_type = static_cast<uint8_t>(i - 1);
}

VXL_API void x11mod(const char *keyword)
{
    PlotState *s = jqqlev(0, 0, "x11mod");
    if (s == nullptr) return;
    const int i = jqqind(s, "STOR+NOST+AUTO+PIXM", 4, keyword);
    if (i > 0) s->win_x11_mode = i - 1;
}

VXL_API void scrmod(const char *keyword)
{
    PlotState *s = jqqlev(0, 0, "scrmod");
    if (s == nullptr) return;
    // NORE is ERAS again.
    static constexpr uint8_t kModes[5] = {0, 1, 2, 0, 4};
    const int i = jqqind(s, "ERAS+NOER+REVE+NORE+AUTO", 5, keyword);
    if (i > 0) s->screen_mode_request = kModes[i - 1];
}

VXL_API void linmod(const char *keyword, const char *option)
{
    PlotState *s = jqqlev(1, 3, "linmod");
    if (s == nullptr) return;
    const int i = jqqind(s, "OFF +ON  ", 2, keyword);
    if (i == 0) return;
    if (!vx_option_key(s, option, "SMOO")) return;
    qqwext(s, WIN_ATTR_LINE_SMOOTH, i);
}

} // extern "C"
