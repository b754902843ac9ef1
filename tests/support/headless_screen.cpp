/*
 * Swaps the headless platform's screen for the length of a scope and reads back what its windows
 * hold. The scope object saves the current screen before it sets the new one and restores it at
 * the end; listed_windows and surface_rgb copy window data into plain vectors that tests can
 * compare.
 */
#include "support/headless_screen.h"

#include <gtest/gtest.h>

#include "gui/screen/screen.h"
#include "kernel/window_record.h"

HeadlessScreenScope::HeadlessScreenScope(const VxHeadlessScreen &screen) : saved_(vx_headless_screen())
{
    EXPECT_TRUE(vx_headless_set_screen(screen));
}

HeadlessScreenScope::~HeadlessScreenScope() { vx_headless_set_screen(saved_); }

VxHeadlessScreen headless_screen(int width, int height, int bits, int frame_x, int frame_y, int caption)
{
    VxHeadlessScreen s;
    s.width = width;
    s.height = height;
    s.bits_per_pixel = bits;
    s.frame_x = frame_x;
    s.frame_y = frame_y;
    s.caption = caption;
    return s;
}

std::vector<ListedWindow> listed_windows()
{
    VxWindow *w[64];
    // The array holds 64 entries, so a larger count is cut to that.
    const int n = std::min(vx_headless_windows(w, 64), 64);
    std::vector<ListedWindow> out;
    for (int i = 0; i < n; ++i)
        out.push_back({w[i]->title, w[i]->x, w[i]->y, w[i]->width, w[i]->height, w[i]->shown != 0,
                       w[i]->popup != 0, w[i]});
    return out;
}

std::vector<uint8_t> surface_rgb(const WindowRecord *r, const VxSurface *surface)
{
    std::vector<uint8_t> rgb;
    // A surface without pixels gives an empty vector.
    if (surface == nullptr || surface->pixels == nullptr) return rgb;
    rgb.resize(static_cast<std::size_t>(surface->width) * surface->height * 3);
    for (int y = 0; y < surface->height; ++y)
        for (int x = 0; x < surface->width; ++x)
            vx_screen_pixel_rgb(r, surface, x, y, &rgb[(static_cast<std::size_t>(y) * surface->width + x) * 3]);
    return rgb;
}
