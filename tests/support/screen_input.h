// Input for the windows of the headless screen: what a user would do,
// posted to the queue of the thread that owns the window, and strict mode,
// in which a wait left without input fails the test.
#ifndef VEXLAR_TESTS_SUPPORT_SCREEN_INPUT_H
#define VEXLAR_TESTS_SUPPORT_SCREEN_INPUT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/window_headless.h"
#include "platform/window_system.h"

namespace screen_input {

inline void post(VxWindow *w, VxEventKind kind, int a = 0, int b = 0, int c = 0)
{
    vx_headless_post(VxEvent{w, kind, a, b, c});
}

// A click is the press and the release; the right button reports its
// release only.
inline void click_right(VxWindow *w, int x = 0, int y = 0) { post(w, VxEventKind::RButtonUp, x, y); }
inline void click_left(VxWindow *w, int x = 0, int y = 0)
{
    post(w, VxEventKind::LButtonDown, x, y);
    post(w, VxEventKind::LButtonUp, x, y);
}
inline void move(VxWindow *w, int x, int y) { post(w, VxEventKind::MouseMove, x, y); }
// The left button held down and let go (a drag: press, moves, release).
inline void press_left(VxWindow *w, int x, int y) { post(w, VxEventKind::LButtonDown, x, y); }
inline void release_left(VxWindow *w, int x, int y) { post(w, VxEventKind::LButtonUp, x, y); }
inline void key(VxWindow *w, int code) { post(w, VxEventKind::KeyDown, code); }
inline void character(VxWindow *w, char c) { post(w, VxEventKind::Char, static_cast<unsigned char>(c)); }
inline void close(VxWindow *w) { post(w, VxEventKind::Close); }
// The user drags the frame to a client size of width x height and lets go.
inline void resize(VxWindow *w, int width, int height)
{
    post(w, VxEventKind::Size, width, height, 0);
    post(w, VxEventKind::ExitSizeMove);
}
inline void minimise(VxWindow *w) { post(w, VxEventKind::Size, 0, 0, 1); }
inline void scroll_v(VxWindow *w, int code, int pos = 0) { post(w, VxEventKind::VScroll, code, pos); }

// Strict mode for the scope: every wait that runs out of input adds a
// test failure naming the wait, or, with expect_unscripted, is counted.
class Strict {
public:
    Strict()
    {
        unscripted().clear();
        vx_headless_set_strict(true, [](const char *wait) { unscripted() += std::string(wait) + ";"; });
    }
    ~Strict() { vx_headless_set_strict(false, nullptr); }
    Strict(const Strict &) = delete;
    Strict &operator=(const Strict &) = delete;
    // The waits that ran out of input so far, each followed by ";".
    static std::string &unscripted()
    {
        static std::string names;
        return names;
    }
};

// VEXLAR_INPUT names path for the scope, read afresh at the next wait; at
// the end of the scope the run has no input script again.
class NamedScript {
public:
    explicit NamedScript(const char *path)
    {
        setenv("VEXLAR_INPUT", path, 1);
        vx_headless_reload_script();
    }
    ~NamedScript()
    {
        unsetenv("VEXLAR_INPUT");
        vx_headless_reload_script();
    }
    NamedScript(const NamedScript &) = delete;
    NamedScript &operator=(const NamedScript &) = delete;
};

// The same for a script of these bytes, written to input.txt in the
// working folder.
class InputScript : public NamedScript {
public:
    explicit InputScript(const std::string &bytes) : NamedScript(written(bytes)) {}

private:
    static const char *written(const std::string &bytes)
    {
        std::FILE *f = std::fopen("input.txt", "wb");
        EXPECT_NE(f, nullptr);
        if (f != nullptr) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return "input.txt";
    }
};

} // namespace screen_input

#endif
