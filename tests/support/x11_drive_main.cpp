// x11_drive: the window driver of tests/support/x11_drive.h on the command
// line, for scripts run under tests/support/with_xvfb.sh.
//   x11_drive wait TITLE               the window appears (exit 1 after a minute)
//   x11_drive settle                    the toolkit's windows have taken the
//                                       input sent before
//   x11_drive input TITLE STEP...       input-script steps, one argument each
//   x11_drive widgets STEP...           dialog steps ("widget N ..."), by the
//                                       GTK plug-in's trace, in any window
//   x11_drive close TITLE               WM_DELETE_WINDOW
//   x11_drive resize TITLE W H
//   x11_drive geometry TITLE            prints "X Y WIDTH HEIGHT"
//   x11_drive title TITLE               prints _NET_WM_NAME
//   x11_drive grab TITLE FILE.ppm
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/x11_drive.h"

int main(int argc, char **argv)
{
    if (argc < 3 && !(argc == 2 && std::string(argv[1]) == "settle")) {
        std::fprintf(stderr, "usage: x11_drive settle | wait|input|close|resize|geometry|title|grab TITLE ...\n");
        return 2;
    }
    x11_drive::Driver d;
    if (!d.ok()) {
        std::fprintf(stderr, "x11_drive: no display\n");
        return 2;
    }
    if (std::string(argv[1]) == "settle") return d.settle() ? 0 : 1;
    const std::string verb = argv[1];
    if (verb == "widgets") {
        for (int i = 2; i < argc; ++i)
            if (!d.step(DefaultRootWindow(d.display()), argv[i])) {
                std::fprintf(stderr, "x11_drive: step not understood or its widget not shown: %s\n", argv[i]);
                return 2;
            }
        return 0;
    }
    const Window w = d.find(argv[2]);
    if (w == 0) {
        std::fprintf(stderr, "x11_drive: no window \"%s\"\n", argv[2]);
        return 1;
    }
    if (verb == "wait") return 0;
    if (verb == "input") {
        for (int i = 3; i < argc; ++i)
            if (!d.step(w, argv[i])) {
                std::fprintf(stderr, "x11_drive: step not understood: %s\n", argv[i]);
                return 2;
            }
        return 0;
    }
    if (verb == "close") {
        d.close(w);
        return 0;
    }
    if (verb == "resize" && argc == 5) {
        d.resize(w, std::atoi(argv[3]), std::atoi(argv[4]));
        return 0;
    }
    if (verb == "geometry") {
        int x, y, width, height;
        if (!d.geometry(w, &x, &y, &width, &height)) return 1;
        std::printf("%d %d %d %d\n", x, y, width, height);
        return 0;
    }
    if (verb == "title") {
        std::printf("%s\n", d.net_title(w).c_str());
        return 0;
    }
    if (verb == "grab" && argc == 4) return x11_drive::write_ppm(d.grab(w), argv[3]) ? 0 : 1;
    std::fprintf(stderr, "x11_drive: unknown command %s\n", argv[1]);
    return 2;
}
