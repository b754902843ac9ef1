// OpenGL windows on X11 through GLX: one direct context a plot window,
// drawing into a child window of the GLX visual (RGBA, 16 depth bits,
// double-buffered when asked) that covers the plot window's client area.
// Input reaches the plot window as before: the child selects only Expose
// (reported as the plot window's), so input passes up to its parent. The GL calls of the core's table
// (platform/gl_facade.h) are plain GL 1.1.
#include "platform/gl_facade.h"
#include "platform/x11/x11_display.h"

#ifdef VEXLAR_X11_GL

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

struct VxGlContext {
    X11Window *window;
    Display *display;
    Window drawable;
    Colormap colormap;
    GLXContext context;
    bool swap_keeps_back;   // a swap leaves the back buffer as it was
};

namespace {

thread_local VxGlContext *t_current = nullptr;
// The thread's contexts (its connection's GL windows).
thread_local std::vector<VxGlContext *> t_contexts;

bool usable(const VxGlContext *c) { return c != nullptr && !c->window->connection->lost; }

// Whether the current context's swaps copy (Mesa's software renderers,
// llvmpipe and softpipe, present a swap by copying the back buffer out).
bool copying_swap()
{
    const char *renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    return renderer != nullptr && (std::strstr(renderer, "llvmpipe") != nullptr || std::strstr(renderer, "softpipe") != nullptr);
}

// The visual of the GL windows on the default screen of d; null when the
// server has no GLX or no such visual. XFree the result.
XVisualInfo *choose_visual(Display *d, bool double_buffer)
{
    int attributes[] = {GLX_RGBA, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1, GLX_DEPTH_SIZE, 16,
                        double_buffer ? GLX_DOUBLEBUFFER : static_cast<int>(None), static_cast<int>(None)};
    return glXChooseVisual(d, DefaultScreen(d), attributes);
}

GLenum primitive(VxGlPrimitive p)
{
    switch (p) {
    case VxGlPrimitive::LineStrip: return GL_LINE_STRIP;
    case VxGlPrimitive::Triangles: return GL_TRIANGLES;
    case VxGlPrimitive::Points: return GL_POINTS;
    case VxGlPrimitive::Quads: return GL_QUADS;
    case VxGlPrimitive::Polygon: return GL_POLYGON;
    case VxGlPrimitive::Lines: return GL_LINES;
    }
    return GL_POINTS;
}

void gl_switch(VxGlSwitch what, bool on)
{
    GLenum cap = GL_SCISSOR_TEST;
    if (what == VxGlSwitch::LineSmooth) {
        cap = GL_LINE_SMOOTH;
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    } else if (what == VxGlSwitch::Blend) {
        cap = GL_BLEND;
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

void gl_view(int32_t width, int32_t height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, 1.0, -1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Pixel rows are tightly packed both ways.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

void gl_array(VxGlPrimitive p, const float *xy, int32_t count)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, xy);
    glDrawArrays(primitive(p), 0, count);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void gl_buffers(bool back)
{
    glDrawBuffer(back ? GL_BACK : GL_FRONT);
    glReadBuffer(back ? GL_BACK : GL_FRONT);
}

// The back buffer is shown by a swap where the server's buffers keep it
// as it was (a copying swap, as Mesa's software drivers do): a copy of the
// back buffer to a front buffer costs as much again at the first present
// of every context. Elsewhere the back buffer is copied to the front, so
// that the plot goes on drawing into it after it was shown.
void gl_copy_to_front(int32_t width, int32_t height)
{
    VxGlContext *c = t_current;
    if (c != nullptr && c->swap_keeps_back) {
        glXSwapBuffers(c->display, c->drawable);
        return;
    }
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_PIXEL_MODE_BIT | GL_CURRENT_BIT);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_FRONT);
    glRasterPos2i(0, 0);
    glCopyPixels(0, 0, width, height, GL_COLOR);
    glPopAttrib();
    glFlush();
}

// ---- Outlines of characters ---------------------------------------------------
// GLU cuts a glyph's contours into triangles as the list is compiled. The
// vertices it makes where contours cross live until the polygon ends.
using Vertex = std::array<GLdouble, 3>;

void GLAPIENTRY tess_combine(const GLdouble at[3], void *[4], const GLfloat[4], void **out, void *data)
{
    auto *made = static_cast<std::deque<Vertex> *>(data);
    made->push_back(Vertex{at[0], at[1], at[2]});
    *out = made->back().data();
}

void GLAPIENTRY tess_vertex(void *v) { glVertex3dv(static_cast<const GLdouble *>(v)); }

void gl_outline_list(uint32_t list, const float *xy, const int32_t *counts, int32_t contours)
{
    glNewList(list, GL_COMPILE);
    GLUtesselator *t = contours > 0 ? gluNewTess() : nullptr;
    if (t != nullptr) {
        int32_t points = 0;
        for (int32_t c = 0; c < contours; ++c) points += counts[c];
        std::deque<Vertex> given, made;
        for (int32_t i = 0; i < points; ++i) given.push_back(Vertex{xy[2 * i], xy[2 * i + 1], 0.0});
        using Callback = void(GLAPIENTRY *)();
        gluTessCallback(t, GLU_TESS_BEGIN, reinterpret_cast<Callback>(glBegin));
        gluTessCallback(t, GLU_TESS_VERTEX, reinterpret_cast<Callback>(tess_vertex));
        gluTessCallback(t, GLU_TESS_END, reinterpret_cast<Callback>(glEnd));
        gluTessCallback(t, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(tess_combine));
        gluTessProperty(t, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
        gluTessNormal(t, 0.0, 0.0, 1.0);
        gluTessBeginPolygon(t, &made);
        int32_t at = 0;
        for (int32_t c = 0; c < contours; ++c) {
            gluTessBeginContour(t);
            for (int32_t i = 0; i < counts[c]; ++i, ++at) gluTessVertex(t, given[at].data(), given[at].data());
            gluTessEndContour(t);
        }
        gluTessEndPolygon(t);
        gluDeleteTess(t);
    }
    glEndList();
}

void gl_call_list(uint32_t list, float x, float y, float scale, float degrees)
{
    glPushMatrix();
    glTranslatef(x, y, 0.0f);
    glRotatef(degrees, 0.0f, 0.0f, 1.0f);
    glScalef(scale, scale, 1.0f);
    glCallList(list);
    glPopMatrix();
}

const VxGlCalls kCalls = {
    .depth_test = [](bool on) { on ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST); },
    .depth_func = [](VxGlDepthFunc) { glDepthFunc(GL_LEQUAL); },
    .clear = [](VxGlBuffer b) { glClear(b == VxGlBuffer::Depth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT); },
    .begin = [](VxGlPrimitive p) { glBegin(primitive(p)); },
    .colour = [](float r, float g, float b, float a) { glColor4f(r, g, b, a); },
    .vertex = [](float x, float y, float z) { glVertex3f(x, y, z); },
    .end = []() { glEnd(); },
    .draw_array = gl_array,
    .line_width = [](float w) { glLineWidth(w); },
    .enable = gl_switch,
    .scissor_box = [](int32_t x, int32_t y, int32_t w, int32_t h) { glScissor(x, y, w, h); },
    .view = gl_view,
    .clear_colour = [](float r, float g, float b, float a) { glClearColor(r, g, b, a); },
    .buffers = gl_buffers,
    .raster_pos = [](int32_t x, int32_t y) { glRasterPos2i(x, y); },
    .draw_pixels = [](int32_t w, int32_t h, const uint8_t *p) { glDrawPixels(w, h, GL_RGBA, GL_UNSIGNED_BYTE, p); },
    .read_pixels =
        [](int32_t x, int32_t y, int32_t w, int32_t h, bool rgba, uint8_t *out) {
            glReadPixels(x, y, w, h, rgba ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, out);
        },
    .flush = []() { glFlush(); },
    .finish = []() { glFinish(); },
    .copy_to_front = gl_copy_to_front,
    .gen_lists = [](int32_t n) -> uint32_t { return glGenLists(n); },
    .delete_lists = [](uint32_t first, int32_t n) { glDeleteLists(first, n); },
    .outline_list = gl_outline_list,
    .call_list = gl_call_list,
};

} // namespace

bool x11_has_opengl()
{
    // Asked once per process, on the process connection.
    static std::once_flag once;
    static bool has = false;
    std::call_once(once, [] {
        x11_ask_server([](Display *d) {
            int error_base = 0, event_base = 0;
            if (glXQueryExtension(d, &error_base, &event_base)) {
                XVisualInfo *v = choose_visual(d, true);
                has = v != nullptr;
                if (v != nullptr) XFree(v);
            }
        });
    });
    return has;
}

VxGlContext *x11_gl_create(VxWindow *w, bool double_buffer, int32_t *stage, int32_t *error)
{
    *stage = VX_GL_NO_FORMAT;
    *error = 0;
    X11Window *xw = x11_window(w);
    X11Connection *conn = xw->connection;
    if (conn == nullptr || conn->display == nullptr || conn->lost || xw->gone) return nullptr;
    Display *d = conn->display;
    XVisualInfo *v = choose_visual(d, double_buffer);
    if (v == nullptr) {
        *error = conn->last_error;
        return nullptr;
    }
    auto *c = static_cast<VxGlContext *>(std::calloc(1, sizeof(VxGlContext)));
    if (c == nullptr) {
        XFree(v);
        *stage = VX_GL_NO_CONTEXT;
        *error = 12;
        return nullptr;
    }
    c->window = xw;
    c->display = d;
    conn->last_error = 0;
    c->colormap = XCreateColormap(d, xw->id, v->visual, AllocNone);
    XSetWindowAttributes a{};
    a.colormap = c->colormap;
    a.border_pixel = 0;
    a.background_pixmap = None;
    // Only Expose: input passes up to the plot window.
    a.event_mask = ExposureMask;
    c->drawable =
        XCreateWindow(d, xw->id, 0, 0, static_cast<unsigned>(w->width), static_cast<unsigned>(w->height), 0, v->depth,
                      InputOutput, v->visual, CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &a);
    XMapWindow(d, c->drawable);
    XSync(d, False);
    const auto fail = [&](int32_t at) {
        *stage = at;
        *error = conn->last_error;
        // A lost connection takes no more requests: what was made on the
        // server went with it. A direct context is also the client's own
        // (the renderer's state and memory), which goes only with
        // glXDestroyContext, and only once no thread has it current.
        if (!conn->lost) {
            if (c->context != nullptr) glXDestroyContext(d, c->context);
            if (c->drawable != 0) XDestroyWindow(d, c->drawable);
            if (c->colormap != 0) XFreeColormap(d, c->colormap);
            XSync(d, False);
        } else if (c->context != nullptr) {
            if (glXGetCurrentContext() == c->context) glXMakeCurrent(d, None, nullptr);
            glXDestroyContext(d, c->context);
        }
        XFree(v);
        std::free(c);
        return nullptr;
    };
    if (conn->last_error != 0 || conn->lost) return fail(VX_GL_SET_FORMAT);
    c->context = glXCreateContext(d, v, nullptr, True);
    // Known before the context is made current: libGL reads the server's
    // answer to that without looking whether the connection broke, and
    // Xlib aborts the process there.
    XSync(d, False);
    if (c->context == nullptr || conn->lost) return fail(VX_GL_NO_CONTEXT);
    if (!glXMakeCurrent(d, c->drawable, c->context) || conn->lost) return fail(VX_GL_NOT_CURRENT);
    XFree(v);
    c->swap_keeps_back = double_buffer && copying_swap();
    t_current = c;
    t_contexts.push_back(c);
    return c;
}

bool x11_gl_make_current(VxGlContext *c)
{
    if (c == nullptr) {
        if (usable(t_current)) glXMakeCurrent(t_current->display, None, nullptr);
        t_current = nullptr;
        return true;
    }
    if (!usable(c) || c->window->gone) return false;
    if (!glXMakeCurrent(c->display, c->drawable, c->context)) return false;
    t_current = c;
    return true;
}

void x11_gl_destroy(VxGlContext *c)
{
    if (c == nullptr) return;
    if (usable(c)) {
        if (t_current == c) glXMakeCurrent(c->display, None, nullptr);
        glXDestroyContext(c->display, c->context);
        if (!c->window->gone) XDestroyWindow(c->display, c->drawable);
        XFreeColormap(c->display, c->colormap);
    } else if (c->window->connection->display == c->display) {
        // The server's side went with the connection; the client's goes
        // here, while the display is still open.
        if (glXGetCurrentContext() == c->context) glXMakeCurrent(c->display, None, nullptr);
        glXDestroyContext(c->display, c->context);
    }
    if (t_current == c) t_current = nullptr;
    std::erase(t_contexts, c);
    std::free(c);
}

X11Window *x11_gl_window_of(Window id)
{
    for (VxGlContext *c : t_contexts)
        if (c->drawable == id) return c->window;
    return nullptr;
}

const VxGlCalls *x11_gl_calls() { return &kCalls; }

VxGlContext *x11_gl_current() { return t_current; }

#else

// Built without the GL development files: no OpenGL windows.
bool x11_has_opengl() { return false; }
VxGlContext *x11_gl_create(VxWindow *, bool, int32_t *stage, int32_t *error)
{
    *stage = VX_GL_NO_FORMAT;
    *error = 0;
    return nullptr;
}
bool x11_gl_make_current(VxGlContext *) { return false; }
void x11_gl_destroy(VxGlContext *) {}
const VxGlCalls *x11_gl_calls() { return nullptr; }
VxGlContext *x11_gl_current() { return nullptr; }
X11Window *x11_gl_window_of(Window) { return nullptr; }

#endif
