// The OpenGL calls of the screen windows, behind a narrow table of our own.
//
// The OpenGL window (device 81) draws its depth-tested lines and triangles
// and keeps its depth buffer through these calls only. A back end that has
// a GL context registers its table; without one the calls are skipped, so
// the callers need no check of their own beyond vx_gl() being null. Tests
// register a recording table (tests/support/gl_recorder.h) and read the
// stream back.
#ifndef VEXLAR_PLATFORM_GL_FACADE_H
#define VEXLAR_PLATFORM_GL_FACADE_H

// Primitives of begin().
enum class VxGlPrimitive { LineStrip, Triangles };
// Buffers of clear().
enum class VxGlBuffer { Depth, Colour };
// Depth comparisons of depth_func(): only less-or-equal is asked for.
enum class VxGlDepthFunc { LessEqual };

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
};

// The thread's table (null: no OpenGL back end); set replaces it for the
// calling thread and returns the previous one.
const VxGlCalls *vx_gl();
const VxGlCalls *vx_gl_set(const VxGlCalls *calls);

#endif
