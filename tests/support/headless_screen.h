// The headless screen of a test: another size, depth or frame metrics for
// the scope of one test, the windows it holds, and their pictures.
#ifndef VEXLAR_TESTS_SUPPORT_HEADLESS_SCREEN_H
#define VEXLAR_TESTS_SUPPORT_HEADLESS_SCREEN_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window_headless.h"

struct WindowRecord;

// Sets the screen for its lifetime and puts the one before back after.
class HeadlessScreenScope {
public:
    explicit HeadlessScreenScope(const VxHeadlessScreen &screen);
    ~HeadlessScreenScope();
    HeadlessScreenScope(const HeadlessScreenScope &) = delete;
    HeadlessScreenScope &operator=(const HeadlessScreenScope &) = delete;

private:
    VxHeadlessScreen saved_;
};

// A screen of width x height x bits with the given frame metrics.
VxHeadlessScreen headless_screen(int width, int height, int bits, int frame_x = 0, int frame_y = 0, int caption = 0);

// What a test sees of an open window.
struct ListedWindow {
    std::string title;
    int x, y, width, height;
    bool shown, popup;
    VxWindow *window;
};

// The open windows, oldest first.
std::vector<ListedWindow> listed_windows();

// The picture of a window as R, G, B rows top first; palette slots are
// resolved through the record's palette.
std::vector<uint8_t> surface_rgb(const WindowRecord *r, const VxSurface *surface);

#endif
