#include "support/gl_recorder.h"

#include <cstdio>

#include "platform/gl_facade.h"

namespace {

thread_local std::vector<std::string> t_log;

void add(const char *text) { t_log.emplace_back(text); }

void numbers(const char *head, float a, float b, float c, const float *d = nullptr)
{
    char line[160];
    if (d != nullptr) std::snprintf(line, sizeof line, "%s %g %g %g %g", head, a, b, c, *d);
    else std::snprintf(line, sizeof line, "%s %g %g %g", head, a, b, c);
    add(line);
}

const VxGlCalls kRecording = {
    [](bool on) { add(on ? "depth_test 1" : "depth_test 0"); },
    [](VxGlDepthFunc) { add("depth_func LEQUAL"); },
    [](VxGlBuffer b) { add(b == VxGlBuffer::Depth ? "clear DEPTH" : "clear COLOUR"); },
    [](VxGlPrimitive p) { add(p == VxGlPrimitive::LineStrip ? "begin LINE_STRIP" : "begin TRIANGLES"); },
    [](float r, float g, float b, float a) { numbers("colour", r, g, b, &a); },
    [](float x, float y, float z) { numbers("vertex", x, y, z); },
    []() { add("end"); },
};

} // namespace

GlRecorder::GlRecorder() : previous_(vx_gl_set(&kRecording)) { t_log.clear(); }

GlRecorder::~GlRecorder() { vx_gl_set(previous_); }

const std::vector<std::string> &GlRecorder::log() const { return t_log; }
