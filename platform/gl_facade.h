// The OpenGL calls of the screen windows, behind a narrow table of our own.
//
// The OpenGL window (device 81) draws everything through these calls: its
// lines, points and fills, its pixel rows, its depth-tested lines and
// triangles, and the presentation of its back buffer. A back end that has a
// GL context registers its table on the thread whose context is current;
// without one the calls are skipped, so the callers need no check of their
// own beyond vx_gl() being null. Tests register a recording table
// (tests/support/gl_recorder.h) and read the stream back.
#ifndef VEXLAR_PLATFORM_GL_FACADE_H
#define VEXLAR_PLATFORM_GL_FACADE_H

#include <cstdint>

// Primitives of begin().
enum class VxGlPrimitive { LineStrip, Triangles, Points, Quads, Polygon, Lines };
// Buffers of clear().
enum class VxGlBuffer { Depth, Colour };
// Depth comparisons of depth_func(): only less-or-equal is asked for.
enum class VxGlDepthFunc { LessEqual };
// Switches of enable().
enum class VxGlSwitch { LineSmooth, Blend, Scissor };

struct VxGlCalls {
    // Switch the depth test on or off.
    void (*depth_test)(bool on);
    void (*depth_func)(VxGlDepthFunc func);
    void (*clear)(VxGlBuffer buffer);
    void (*begin)(VxGlPrimitive primitive);
    // The colour of the vertices that follow, each component 0..1.
    void (*colour)(float r, float g, float b, float a);
    // A vertex in window pixels, y upwards from the bottom row, and depth.
    void (*vertex)(float x, float y, float z);
    void (*end)();

    // ---- The 2D drawing of the OpenGL window --------------------------------
    // Primitives from an array of count vertices, x, y pairs (depth 0).
    void (*draw_array)(VxGlPrimitive primitive, const float *xy, int32_t count);
    void (*line_width)(float width);
    // Blending, when on, mixes by the source's alpha.
    void (*enable)(VxGlSwitch what, bool on);
    void (*scissor_box)(int32_t x, int32_t y, int32_t width, int32_t height);
    // The viewport of the whole window and the projection of one unit a
    // pixel, origin at the bottom left (near 1, far -1).
    void (*view)(int32_t width, int32_t height);
    void (*clear_colour)(float r, float g, float b, float a);
    // Draw into and read from the back buffer (true) or the front one.
    void (*buffers)(bool back);
    // Pixels: rows bottom first, tightly packed.
    void (*raster_pos)(int32_t x, int32_t y);
    void (*draw_pixels)(int32_t width, int32_t height, const uint8_t *rgba);
    // R, G, B, A (rgba) or R, G, B bytes of the rectangle.
    void (*read_pixels)(int32_t x, int32_t y, int32_t width, int32_t height, bool rgba, uint8_t *out);
    void (*flush)();
    void (*finish)();
    // Show the back buffer: copy its width x height corner to the front.
    void (*copy_to_front)(int32_t width, int32_t height);

    // ---- Display lists: the characters of window fonts ---------------------
    // count consecutive unused list names: the first, or 0 when there are none.
    uint32_t (*gen_lists)(int32_t count);
    void (*delete_lists)(uint32_t first, int32_t count);
    // Compile list `list` (replacing what it held) as the filled outline of
    // `contours` closed polygons of counts[i] points each, x, y pairs in xy,
    // filled by the non-zero winding rule; no contours: an empty list.
    void (*outline_list)(uint32_t list, const float *xy, const int32_t *counts, int32_t contours);
    // Draw list `list` scaled by scale, turned counter-clockwise by degrees
    // and moved to (x, y).
    void (*call_list)(uint32_t list, float x, float y, float scale, float degrees);
};

// The thread's table (null: no OpenGL back end); set replaces it for the
// calling thread and returns the previous one.
const VxGlCalls *vx_gl();
const VxGlCalls *vx_gl_set(const VxGlCalls *calls);

// Drawing that a caller holds back (a batch of lines) is handed to OpenGL
// by flush, run once at the next vx_gl() of the thread, so that every other
// call keeps its order after it. Null cancels it.
void vx_gl_hold(void (*flush)());
// Run the held flush now, if any.
void vx_gl_release_held();

#endif
