// A recording stand-in for the OpenGL calls (platform/gl_facade.h): while
// a GlRecorder lives, every call of the calling thread is appended to its
// log as one line of text, numbers printed with %g:
//   "depth_test 1", "depth_func LEQUAL", "clear DEPTH", "clear COLOUR",
//   "begin LINE_STRIP|TRIANGLES|POINTS|QUADS|POLYGON", "colour r g b a",
//   "vertex x y z", "end", "array LINES|QUADS|... n x1 y1 x2 y2 ...", "line_width w",
//   "enable LINE_SMOOTH|BLEND|SCISSOR 0|1", "scissor x y w h",
//   "view w h", "clear_colour r g b a", "buffers BACK|FRONT",
//   "raster_pos x y", "draw_pixels w h r g b a ..." (every pixel),
//   "read_pixels x y w h RGBA|RGB", "flush", "finish", "copy_to_front w h",
//   "gen_lists count first", "delete_lists first count",
//   "outline_list list contours points x0 y0 x1 y1" (the bounds of the
//   points, %.3f), "call_list list x y scale degrees".
// Pixel reads answer from a picture the test may set (zeros elsewhere).
#ifndef VEXLAR_TESTS_SUPPORT_GL_RECORDER_H
#define VEXLAR_TESTS_SUPPORT_GL_RECORDER_H

#include <cstdint>
#include <string>
#include <vector>

struct VxGlCalls;

class GlRecorder {
public:
    GlRecorder();
    ~GlRecorder();
    GlRecorder(const GlRecorder &) = delete;
    GlRecorder &operator=(const GlRecorder &) = delete;
    const std::vector<std::string> &log() const;
    void clear();
    // The recording table itself (for a back end that hands it out).
    static const VxGlCalls *calls();
    // What read_pixels answers: a width x height picture of R, G, B, A rows,
    // bottom row first (as OpenGL counts them).
    static void set_picture(int32_t width, int32_t height, std::vector<uint8_t> rgba);

private:
    const VxGlCalls *previous_;
};

#endif
