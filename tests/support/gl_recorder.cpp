/*
 * Turns drawing calls into lines of text by standing in for the platform's call table. Each entry
 * of the table formats its arguments and appends a line to a log; read_pixels also answers from a
 * stored picture, and gen_lists hands out list numbers. The constructor installs the table and
 * keeps the one that was in force, and the destructor puts that one back. Log, list counter and
 * picture belong to the thread and not to the object, so a second recorder on the same thread
 * empties the log of the first.
 */
#include "support/gl_recorder.h"

#include <algorithm>
#include <cstdio>

#include "platform/gl_facade.h"

namespace {

thread_local std::vector<std::string> t_log;
// The constructor leaves the picture alone, so one set earlier on this thread still answers later
// reads.
thread_local int32_t t_width = 0, t_height = 0;
thread_local std::vector<uint8_t> t_picture;

void add(const char *text) { t_log.emplace_back(text); }

// %g drops trailing zeros, so 1.0 is logged as 1 and 0.25 as 0.25; a null d gives the form with
// three numbers.
void numbers(const char *head, float a, float b, float c, const float *d = nullptr)
{
    char line[160];
    if (d != nullptr) std::snprintf(line, sizeof line, "%s %g %g %g %g", head, a, b, c, *d);
    else std::snprintf(line, sizeof line, "%s %g %g %g", head, a, b, c);
    add(line);
}

// A negative c selects the form with two numbers: ("view", 640, 480) gives "view 640 480".
void ints(const char *head, int32_t a, int32_t b, int32_t c = -1, int32_t d = -1)
{
    char line[160];
    if (c < 0) std::snprintf(line, sizeof line, "%s %d %d", head, a, b);
    else std::snprintf(line, sizeof line, "%s %d %d %d %d", head, a, b, c, d);
    add(line);
}

const char *primitive_name(VxGlPrimitive p)
{
    switch (p) {
    case VxGlPrimitive::LineStrip: return "begin LINE_STRIP";
    case VxGlPrimitive::Triangles: return "begin TRIANGLES";
    case VxGlPrimitive::Points: return "begin POINTS";
    case VxGlPrimitive::Quads: return "begin QUADS";
    case VxGlPrimitive::Polygon: return "begin POLYGON";
    case VxGlPrimitive::Lines: return "begin LINES";
    }
    return "begin ?";
}

const char *switch_name(VxGlSwitch s)
{
    switch (s) {
    case VxGlSwitch::LineSmooth: return "LINE_SMOOTH";
    case VxGlSwitch::Blend: return "BLEND";
    case VxGlSwitch::Scissor: return "SCISSOR";
    }
    return "?";
}

void draw_array(VxGlPrimitive p, const float *xy, int32_t count)
{
    std::string line = std::string("array ") + (primitive_name(p) + 6) + " " + std::to_string(count);
    char number[32];
    for (int32_t i = 0; i < 2 * count; ++i) {
        std::snprintf(number, sizeof number, " %g", xy[i]);
        line += number;
    }
    t_log.push_back(line);
}

void draw_pixels(int32_t width, int32_t height, const uint8_t *rgba)
{
    std::string line = "draw_pixels " + std::to_string(width) + " " + std::to_string(height);
    // 4LL makes the product 64 bits wide before width and height are multiplied in.
    for (int64_t i = 0; i < 4LL * width * height; ++i) line += " " + std::to_string(rgba[i]);
    t_log.push_back(line);
}

void read_pixels(int32_t x, int32_t y, int32_t width, int32_t height, bool rgba, uint8_t *out)
{
    char line[160];
    std::snprintf(line, sizeof line, "read_pixels %d %d %d %d %s", x, y, width, height, rgba ? "RGBA" : "RGB");
    add(line);
    const int n = rgba ? 4 : 3;
    for (int32_t j = 0; j < height; ++j)
        for (int32_t i = 0; i < width; ++i)
            for (int c = 0; c < n; ++c) {
                const int32_t px = x + i, py = y + j;
                // Reads past the picture give 0 in all channels, alpha too. Inside, with a width
                // of 2, px 1 and py 1 start at byte (1 * 2 + 1) * 4 = 12; an RGB read skips the
                // fourth byte.
                const bool inside = px >= 0 && py >= 0 && px < t_width && py < t_height;
                *out++ = inside ? t_picture[(static_cast<std::size_t>(py) * t_width + px) * 4 + c] : 0;
            }
}

// List names are handed out from 1 upwards, as a fresh context does.
thread_local uint32_t t_next_list = 1;

uint32_t gen_lists(int32_t count)
{
    ints("gen_lists", count, static_cast<int32_t>(t_next_list));
    // With a fresh counter, a call for 256 lists returns 1 and the next call returns 257.
    const uint32_t first = t_next_list;
    t_next_list += static_cast<uint32_t>(count);
    return first;
}

// The outline's bounds, not its points: a font makes 256 of them.
void outline_list(uint32_t list, const float *xy, const int32_t *counts, int32_t contours)
{
    int32_t points = 0;
    for (int32_t c = 0; c < contours; ++c) points += counts[c];
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int32_t i = 0; i < points; ++i) {
        const float x = xy[2 * i], y = xy[2 * i + 1];
        // The first point sets the bounds: starting from 0 would turn an outline from 5 to 9 into
        // one from 0 to 9. With no points they stay 0.
        x0 = i == 0 ? x : std::min(x0, x), x1 = i == 0 ? x : std::max(x1, x);
        y0 = i == 0 ? y : std::min(y0, y), y1 = i == 0 ? y : std::max(y1, y);
    }
    char line[160];
    std::snprintf(line, sizeof line, "outline_list %u %d %d %.3f %.3f %.3f %.3f", list, contours, points, x0, y0, x1,
                  y1);
    add(line);
}

// The entries are matched to the table's members by position. Swapping two of the same signature,
// such as flush and finish, would still compile and would log the wrong names.
const VxGlCalls kRecording = {
    [](bool on) { add(on ? "depth_test 1" : "depth_test 0"); },
    [](VxGlDepthFunc) { add("depth_func LEQUAL"); },
    [](VxGlBuffer b) { add(b == VxGlBuffer::Depth ? "clear DEPTH" : "clear COLOUR"); },
    [](VxGlPrimitive p) { add(primitive_name(p)); },
    [](float r, float g, float b, float a) { numbers("colour", r, g, b, &a); },
    [](float x, float y, float z) { numbers("vertex", x, y, z); },
    []() { add("end"); },
    draw_array,
    [](float w) {
        char line[64];
        std::snprintf(line, sizeof line, "line_width %g", w);
        add(line);
    },
    [](VxGlSwitch s, bool on) { t_log.push_back(std::string("enable ") + switch_name(s) + (on ? " 1" : " 0")); },
    [](int32_t x, int32_t y, int32_t w, int32_t h) { ints("scissor", x, y, w, h); },
    [](int32_t w, int32_t h) { ints("view", w, h); },
    [](float r, float g, float b, float a) { numbers("clear_colour", r, g, b, &a); },
    [](bool back) { add(back ? "buffers BACK" : "buffers FRONT"); },
    [](int32_t x, int32_t y) { ints("raster_pos", x, y); },
    draw_pixels,
    read_pixels,
    []() { add("flush"); },
    []() { add("finish"); },
    [](int32_t w, int32_t h) { ints("copy_to_front", w, h); },
    gen_lists,
    [](uint32_t first, int32_t n) { ints("delete_lists", static_cast<int32_t>(first), n); },
    outline_list,
    [](uint32_t list, float x, float y, float scale, float degrees) {
        char line[160];
        std::snprintf(line, sizeof line, "call_list %u %g %g %g %g", list, x, y, scale, degrees);
        add(line);
    },
};

} // namespace

GlRecorder::GlRecorder() : previous_(vx_gl_set(&kRecording))
{
    t_log.clear();
    t_next_list = 1;
}

GlRecorder::~GlRecorder() { vx_gl_set(previous_); }

const std::vector<std::string> &GlRecorder::log() const
{
    // Lines held back in a batch count as drawn.
    vx_gl_release_held();
    return t_log;
}

void GlRecorder::clear()
{
    // Lines still held back would otherwise reach the log after it was emptied.
    vx_gl_release_held();
    t_log.clear();
}

const VxGlCalls *GlRecorder::calls() { return &kRecording; }

void GlRecorder::set_picture(int32_t width, int32_t height, std::vector<uint8_t> rgba)
{
    // read_pixels indexes by these sizes, so rgba must hold 4 * width * height bytes.
    t_width = width;
    t_height = height;
    t_picture = std::move(rgba);
}
