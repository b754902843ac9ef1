// PLY output: the collected mesh read back by meshio and by a parser of the
// reference script's own, shared and doubled vertices, faces of more than
// three vertices, clipped and hidden polygons, colour bytes and number
// texts, the exact empty file, and the messages.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kernel/state.h"
#include "kernel/threads.h"
#include "output/png_test_support.h"
#include "plot3d/zbuffer.h"
#include "support/capture.h"
#include "support/open_plot.h"
#include "vexlar.h"

namespace {

constexpr int kGrey = 0x01808080;  // 0.5 of every component: 128

struct PlyRun {
    std::string text;   // the file
    std::string read;   // what the reference read, or why it failed
    int rc = -1;
};

// A plot on VIRT with the 3D axis system -1..1, collecting from plyini on;
// body draws, then plyfin writes mesh.ply with the object "obj".
PlyRun ply_run(const std::function<void(PlotState *)> &body)
{
    const std::string dir = make_temp_dir();
    open_unit_box3d();
    plyini("STAN");
    body(qqgglb());
    const std::string path = dir + "/mesh.ply";
    plyfin(path.c_str(), "obj");
    capture_stdout([] { vxlfin(); });
    PlyRun r;
    r.text = read_file(path);
    r.read = run_command(std::string("/usr/bin/python3 ") + VEXLAR_SOURCE_DIR + "/tests/plot3d/ply_reference.py " +
                             path,
                         &r.rc);
    return r;
}

void tri(const double x[3], const double y[3], const double z[3], int c0, int c1, int c2)
{
    const int c[3] = {c0, c1, c2};
    zbftri(x, y, z, c);
}

const double kX0[3] = {0, 0.5, 0.5}, kY0[3] = {0, 0, 0.5};   // square 0, 1, 2
const double kX1[3] = {0, 0.5, 0}, kY1[3] = {0, 0.5, 0.5};   // square 0, 2, 3
const double kZ[3] = {0.1, 0.1, 0.1};

const char *const kHeaderHead =
    "ply\nformat ascii 1.0\ncomment author: Vexlar\ncomment object: obj\n";
const char *const kHeaderVertex =
    "property float x\nproperty float y\nproperty float z\nproperty uchar red\nproperty uchar green\n"
    "property uchar blue\n";

TEST(PlyOutput, MeshesReadBackByMeshioAndAnOwnParser)
{
    struct Case {
        const char *what;
        std::function<void(PlotState *)> body;
        std::string read;  // what the reference prints
    };
    const std::vector<Case> cases = {
        {"two triangles sharing an edge share its vertices",
         [](PlotState *) {
             zbfini();
             tri(kX0, kY0, kZ, kGrey, kGrey, kGrey);
             tri(kX1, kY1, kZ, kGrey, kGrey, kGrey);
             zbffin();
         },
         "vertices 4\n0 0 0.1 128 128 128\n0.5 0 0.1 128 128 128\n0.5 0.5 0.1 128 128 128\n"
         "0 0.5 0.1 128 128 128\nfaces 2\n0 1 2\n0 2 3\n"},
        {"a corner of two colours is stored twice",
         [](PlotState *) {
             zbfini();
             tri(kX0, kY0, kZ, kGrey, kGrey, 0x01FFFFFF);
             tri(kX1, kY1, kZ, kGrey, 0x010000FF, kGrey);
             zbffin();
         },
         "vertices 5\n0 0 0.1 128 128 128\n0.5 0 0.1 128 128 128\n0.5 0.5 0.1 255 255 255\n"
         "0.5 0.5 0.1 255 0 0\n0 0.5 0.1 128 128 128\nfaces 2\n0 1 2\n0 3 4\n"},
        {"a quadrilateral is one face of four vertices, also on the direct path",
         [](PlotState *s) {
             double x[4] = {0, 1, 1, 0}, y[4] = {0, 0, 1, 1}, z[4] = {0, 0, 0, 0};
             double r[4] = {1, 1, 1, 1}, g[4] = {0, 0, 0, 0}, b[4] = {0.5, 0.5, 0.5, 0.5};
             qqds3d(s, x, y, z, r, g, b, 4, 0x01FF0000);
         },
         "vertices 4\n0 0 0 0 0 255\n1 0 0 0 0 255\n1 1 0 0 0 255\n0 1 0 0 0 255\nfaces 1\n0 1 2 3\n"},
        {"clipped and hidden polygons are in the file",
         [](PlotState *) {
             zbfini();
             const double far_z[3] = {-0.5, -0.5, -0.5}, out_x[3] = {3, 4, 3};
             tri(kX0, kY0, kZ, kGrey, kGrey, kGrey);
             tri(kX0, kY0, far_z, kGrey, kGrey, kGrey);
             tri(out_x, kY0, kZ, kGrey, kGrey, kGrey);
             zbffin();
         },
         "vertices 9\n0 0 0.1 128 128 128\n0.5 0 0.1 128 128 128\n0.5 0.5 0.1 128 128 128\n"
         "0 0 -0.5 128 128 128\n0.5 0 -0.5 128 128 128\n0.5 0.5 -0.5 128 128 128\n"
         "3 0 0.1 128 128 128\n4 0 0.1 128 128 128\n3 0.5 0.1 128 128 128\nfaces 3\n0 1 2\n3 4 5\n6 7 8\n"},
        {"no polygon: an empty mesh", [](PlotState *) {}, "vertices 0\nfaces 0\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const PlyRun r = ply_run(c.body);
        if (r.rc == 2) GTEST_SKIP() << "meshio is missing";
        EXPECT_EQ(r.rc, 0) << r.read;
        EXPECT_EQ(r.read, c.read) << r.text;
    }
}

TEST(PlyOutput, FileTextAndMessages)
{
    // The whole file of an empty mesh.
    PlyRun r = ply_run([](PlotState *) {});
    EXPECT_EQ(r.text, std::string(kHeaderHead) + "element vertex 0\n" + kHeaderVertex +
                          "element face 0\nproperty list uchar int vertex_indices\nend_header\n");
    // Six decimals, colour bytes of 1.0 and 0.5, the face line.
    r = ply_run([](PlotState *) {
        zbfini();
        const double x[3] = {0.1, 0.5, 0.5}, y[3] = {0, 0, 0.5};
        tri(x, y, kZ, 0x0100FF80, kGrey, kGrey);
        zbffin();
    });
    EXPECT_NE(r.text.find("end_header\n0.100000 0.000000 0.100000 128 255 0\n"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("\n3 0 1 2\n"), std::string::npos) << r.text;

    // plyfin without plyini, and plyini twice.
    metafl("VIRT");
    capture_stdout([] { vxlini(); });
    EXPECT_EQ(capture_stdout([] { plyfin("x.ply", "obj"); }),
              " <<<< Warning 191: Output to PLY format is not enabled in plyfin!\n");
    plyini("STAN");
    EXPECT_EQ(capture_stdout([] { plyini("STAN"); }),
              " <<<< Warning 190: Output to PLY format is already enabled in plyini!\n");

    // A refused name: its message, nothing written, the polygons dropped.
    nograf();
    graf3d(-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1);
    zbfini();
    tri(kX0, kY0, kZ, kGrey, kGrey, kGrey);
    zbffin();
    PlotState *s = qqgglb();
    ASSERT_NE(s->obj3d_ply_mesh, nullptr);
    const std::string dir = make_temp_dir();
    const std::string taken = dir + "/taken.ply";
    std::ofstream(taken) << "keep";
    filmod("BREA");
    const std::string out = capture_stdout([&] { plyfin(taken.c_str(), "obj"); });
    EXPECT_NE(out.find("Warning 169"), std::string::npos) << out;
    EXPECT_EQ(read_file(taken), "keep");
    EXPECT_EQ(s->obj3d_ply_mesh, nullptr);
    EXPECT_EQ(s->obj3d_ply_active, 0);
    filmod("DELE");

    // A file that cannot be created is reported.
    plyini("STAN");
    const std::string missing = dir + "/no/such/dir/m.ply";
    EXPECT_NE(capture_stdout([&] { plyfin(missing.c_str(), "obj"); }).find("Warning 36"), std::string::npos);

    // vxlfin drops a mesh still being collected.
    plyini("STAN");
    zbfini();
    tri(kX0, kY0, kZ, kGrey, kGrey, kGrey);
    EXPECT_NE(s->obj3d_ply_mesh, nullptr);
    capture_stdout([] { vxlfin(); });
    EXPECT_EQ(s->obj3d_ply_mesh, nullptr);
    EXPECT_EQ(s->obj3d_ply_active, 0);
    EXPECT_EQ(s->zbuf_active, 0);
}

} // namespace
