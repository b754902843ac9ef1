// The view and projection settings: what each stores, what it refuses,
// the warnings at level 0 (where the lenient ones still store) and the
// reset at vxlini.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "charts/axis_test_support.h"
#include "kernel/state.h"
#include "vexlar.h"

namespace {

// Prints the settings as one line that the tests compare as text. The number after each slash is
// the mode of that point: 0 unset, 1 ABS, 2 USER, 3 ANGL.
void show(const PlotState *s)
{
    // Nine decimals for the angles make the degree factor visible: 90 degrees print as
    // 1.570796350, while pi/2 would give 1.570796327.
    std::printf("eye %g %g %g/%d focus %g %g %g/%d up %.9f half %.9f clip %g %g ortho %d %g\n", s->view3d_eye[0],
                s->view3d_eye[1], s->view3d_eye[2], s->view3d_eye_mode, s->view3d_focus_given[0],
                s->view3d_focus_given[1], s->view3d_focus_given[2], s->view3d_focus_mode, s->view3d_up_angle,
                s->view3d_half_angle, s->view3d_near_clip, s->view3d_far_clip, s->view3d_orthographic,
                s->view3d_orthographic_width);
}

// One row of the table: the calls to make and the whole output they must produce, so a setting
// that changes by mistake fails the row too.
struct Case {
    const char *what;
    std::function<void()> call;
    std::string out;  // warnings, then the settings
};

TEST(ViewSettings, WhatEachSettingStores)
{
    const std::string w2 = warning(2, "Incorrect parameter", "");
    // Refused keywords appear in the warning as its value; refused numbers leave it empty.
    auto w = [](const char *routine, const char *value = "") {
        return warning(2, "Incorrect parameter", routine, value);
    };
    // The settings with nothing stored. Rows that expect a warning followed by this text prove
    // that the refused call changed nothing.
    const std::string fresh = "eye 0 0 0/0 focus 0 0 0/0 up 0.000000000 half 0.244978696 clip 1 -1 ortho 0 1\n";
    // The two clip distances are judged separately, front first, and the back is compared with the
    // front then in force. After (2, 20), the call (3, 1) stores front 3, refuses back 1 and keeps
    // 20. A back of 0 or -1 is accepted without a warning and stored as -1, no back plane. vang3d
    // takes the full angle but half of it is stored: 179.9 gives 89.95 degrees, 1.569923685.
    const std::vector<Case> cases = {
        {"nothing", [] {}, fresh},
        {"view3d USER", [] { view3d(1, 2, 3, "user"); },
         "eye 1 2 3/2 focus 0 0 0/0 up 0.000000000 half 0.244978696 clip 1 -1 ortho 0 1\n"},
        {"view3d unknown", [] { view3d(1, 2, 3, "POLAR"); }, w("view3d", "POLAR") + fresh},
        {"view3d not finite", [] { view3d(1, INFINITY, 3, "ABS"); }, w("view3d") + fresh},
        {"vfoc3d ABS", [] { vfoc3d(-1, 0.5, 2, "ABS"); },
         "eye 0 0 0/0 focus -1 0.5 2/1 up 0.000000000 half 0.244978696 clip 1 -1 ortho 0 1\n"},
        {"vfoc3d ANGL is no focus form", [] { vfoc3d(1, 1, 1, "ANGL"); }, w("vfoc3d", "ANGL") + fresh},
        {"vup3d", [] { vup3d(90); },
         "eye 0 0 0/0 focus 0 0 0/0 up 1.570796350 half 0.244978696 clip 1 -1 ortho 0 1\n"},
        {"vup3d NaN", [] { vup3d(NAN); }, w("vup3d") + fresh},
        {"vang3d 179.9", [] { vang3d(179.9); },
         "eye 0 0 0/0 focus 0 0 0/0 up 0.000000000 half 1.569923685 clip 1 -1 ortho 0 1\n"},
        {"vang3d 0, 180, -10", [] { vang3d(0), vang3d(180), vang3d(-10); },
         w("vang3d") + w("vang3d") + w("vang3d") + fresh},
        {"vclp3d 2 20", [] { vclp3d(2, 20); },
         "eye 0 0 0/0 focus 0 0 0/0 up 0.000000000 half 0.244978696 clip 2 20 ortho 0 1\n"},
        {"vclp3d front refused, back kept", [] { vclp3d(0, 5); },
         w("vclp3d") + "eye 0 0 0/0 focus 0 0 0/0 up 0.000000000 half 0.244978696 clip 1 5 ortho 0 1\n"},
        {"vclp3d back before front", [] { vclp3d(2, 20), vclp3d(3, 1); },
         w("vclp3d") + "eye 0 0 0/0 focus 0 0 0/0 up 0.000000000 half 0.244978696 clip 3 20 ortho 0 1\n"},
        {"vclp3d back equal to front", [] { vclp3d(2, 2); },
         w("vclp3d") + "eye 0 0 0/0 focus 0 0 0/0 up 0.000000000 half 0.244978696 clip 2 -1 ortho 0 1\n"},
        {"vclp3d back before the front in force", [] { vclp3d(4, -1), vclp3d(-1, 3); },
         w("vclp3d") + w("vclp3d") +
             "eye 0 0 0/0 focus 0 0 0/0 up 0.000000000 half 0.244978696 clip 4 -1 ortho 0 1\n"},
        {"vclp3d no back plane", [] { vclp3d(2, 20), vclp3d(2, 0); },
         "eye 0 0 0/0 focus 0 0 0/0 up 0.000000000 half 0.244978696 clip 2 -1 ortho 0 1\n"},
        {"vclp3d NaN back", [] { vclp3d(2, NAN); },
         w("vclp3d") + "eye 0 0 0/0 focus 0 0 0/0 up 0.000000000 half 0.244978696 clip 2 -1 ortho 0 1\n"},
        {"vscl3d", [] { vscl3d(2.5), vscl3d(0), vscl3d(NAN); },
         w("vscl3d") + w("vscl3d") + "eye 0 0 0/0 focus 0 0 0/0 up 0.000000000 half 0.244978696 clip 1 -1 ortho 0 2.5\n"},
        {"proj3d", [] { proj3d("orth"), proj3d("PARA"); },
         w("proj3d", "PARA") + "eye 0 0 0/0 focus 0 0 0/0 up 0.000000000 half 0.244978696 clip 1 -1 ortho 1 1\n"},
    };
    for (const Case &c : cases) {
        // Every row needs its own run, since its expected text assumes the initial settings.
        const PlotRun r = run_plot([&](PlotState *s) {
            c.call();
            // Called after the setting, so that warnings come before the settings line in the
            // output.
            show(s);
            return 0;
        });
        EXPECT_EQ(r.out, c.out) << c.what;
    }
}

// The lenient settings warn at level 0 and still store; vscl3d and proj3d
// store nothing; vxlini resets the modes but not the points.
TEST(ViewSettings, LevelZeroAndTheResetAtVxlini)
{
    const PlotRun r = run_plot([](PlotState *s) {
        // Ends the plot first, so that the settings below are called at level 0; s is still read
        // afterwards.
        vxlfin();
        view3d(45, 30, 10, "ANGL");
        vfoc3d(1, 1, 1, "USER");
        vup3d(10);
        vang3d(40);
        vclp3d(2, 5);
        vscl3d(3);
        proj3d("ORTH");
        rot3d(10, 0, 0);
        show(s);
        std::printf("rot %d\n", s->view3d_rotation_on[0]);
        // Besides the modes, this restores the up angle, the half angle and the clip distances.
        // The x rotation is switched off, but its angle of 10 stays stored.
        vxlini();
        errmod("PROT", "OFF");
        show(s);
        std::printf("rot %d %g\n", s->view3d_rotation_on[0], s->view3d_rotation_angle[0]);
        return 0;
    });
    std::string want;
    // The order must match the calls above, one warning for each.
    for (const char *routine : {"view3d", "vfoc3d", "vup3d", "vang3d", "vclp3d", "vscl3d", "proj3d", "rot3d"})
        want += warning(3, "Incorrect level", routine, " 0");
    // vang3d(40) is stored as 20 degrees, 0.349065856. Ortho stays at 0 1 because the values of
    // vscl3d and proj3d were dropped.
    want += "eye 45 30 10/3 focus 1 1 1/2 up 0.174532928 half 0.349065856 clip 2 5 ortho 0 1\nrot 1\n"
            "eye 45 30 10/0 focus 1 1 1/0 up 0.000000000 half 0.244978696 clip 1 -1 ortho 0 1\nrot 0 10\n";
    EXPECT_EQ(r.out, want);
}

TEST(ViewSettings, ObjectRotation)
{
    const PlotRun r = run_plot([](PlotState *s) {
        rot3d(20, 40, 60);
        // Angles as small as 0.0005 and -0.001 switch their turn off, though the angle itself is
        // stored. The sines 0.342020 and 0.866025 are still those of 20 and 60 degrees; only y is
        // recomputed, to 0.5 for 30.
        rot3d(0.0005, 30, -0.001);
        for (int i = 0; i < 3; ++i)
            std::printf("%d %.6f %.6f %g\n", s->view3d_rotation_on[i], s->view3d_rotation_sine[i],
                        s->view3d_rotation_cosine[i], s->view3d_rotation_angle[i]);
        rot3d(NAN, 0, 0);
        // Still 1 although the refused call passed 0 for y: one NaN rejects all three angles.
        std::printf("%d\n", s->view3d_rotation_on[1]);
        return 0;
    });
    // Switched-off turns keep their old sine and cosine.
    EXPECT_EQ(r.out, "0 0.342020 0.939693 0.0005\n1 0.500000 0.866025 30\n0 0.866025 0.500000 -0.001\n" +
                         warning(2, "Incorrect parameter", "rot3d") + "1\n");
}

} // namespace
