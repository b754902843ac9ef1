// A recording stand-in for the OpenGL calls (platform/gl_facade.h): while
// a GlRecorder lives, every call of the calling thread is appended to its
// log as one line of text, numbers printed with %g:
//   "depth_test 1", "depth_func LEQUAL", "clear DEPTH", "clear COLOUR",
//   "begin LINE_STRIP", "begin TRIANGLES", "colour r g b a",
//   "vertex x y z", "end".
#ifndef VEXLAR_TESTS_SUPPORT_GL_RECORDER_H
#define VEXLAR_TESTS_SUPPORT_GL_RECORDER_H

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

private:
    const VxGlCalls *previous_;
};

#endif
