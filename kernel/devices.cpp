// The device keywords and file extensions that the writers register, the
// writer tables of the device codes, and the routines that choose the device (metafl) and report
// it (getmfl).
#include "kernel/devices.h"

#include <cstring>
#include <string>

#include "include/vexlar.h"
#include "kernel/device_ops.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "kernel/window_record.h"

namespace {

// The formats the writers register (vx_register_formats): written only by
// static initialisers, read afterwards.
constexpr int kMostFormats = 64;
const DeviceFormat *g_formats[kMostFormats];
int g_format_count = 0;

// The keywords as a "+"-joined list for jqqind, in registration order.
const char *device_keyword_list()
{
    // Never destroyed: a thread may still look a keyword up while the
    // process ends.
    static const std::string *const list = [] {
        auto *l = new std::string;
        for (int i = 0; i < g_format_count; ++i) {
            if (!l->empty()) *l += '+';
            *l += g_formats[i]->keyword;
        }
        return l;
    }();
    return list->c_str();
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether an OpenGL window can be opened: the window system says so (the
// headless one never does, and the GL device then falls back to the
// default window).
bool opengl_available(PlotState *s) { return qqwsta(s, 0) == 1; }

} // namespace

int32_t qqgdnr(PlotState *s, const char *keyword)
{
    char key[5] = {' ', ' ', ' ', ' ', '\0'};
    for (int i = 0; keyword != nullptr && i < 4 && keyword[i] != '\0'; ++i) key[i] = upper(keyword[i]);
    // MET1 to MET9 name the default screen window.
    if (std::strncmp(key, "MET", 3) == 0 && key[3] >= '1' && key[3] <= '9') return DEV_XWND;
    const int i = jqqind(s, device_keyword_list(), g_format_count, keyword);
    return i > 0 ? g_formats[i - 1]->code : 0;
}

// ---- The writer tables ---------------------------------------------------------

namespace {

// Codes 0..kCodeCount - 1; every device code lies below it.
constexpr int32_t kCodeCount = 1024;

// Written only by static initialisers (before main and before any thread
// exists), read afterwards. A code takes the table of the narrowest range
// registered for it, whatever the order in which the writers register.
const DeviceOps *g_tables[kCodeCount];
int32_t g_spans[kCodeCount];

const DeviceOps kNoDevice{};

} // namespace

bool vx_register_device(int32_t first, int32_t last, const DeviceOps *ops)
{
    if (ops == nullptr || first < 0 || last >= kCodeCount || first > last) return false;
    const int32_t span = last - first + 1;
    for (int32_t code = first; code <= last; ++code) {
        if (g_tables[code] != nullptr && g_spans[code] < span) continue;
        g_tables[code] = ops;
        g_spans[code] = span;
    }
    return true;
}

bool vx_register_formats(const DeviceFormat *formats)
{
    for (const DeviceFormat *f = formats; f != nullptr && f->keyword != nullptr; ++f)
        if (g_format_count < kMostFormats) g_formats[g_format_count++] = f;
    return true;
}

const DeviceFormat *vx_device_format(int i)
{
    return i >= 0 && i < g_format_count ? g_formats[i] : nullptr;
}

const DeviceOps *vx_ops_for(int32_t code)
{
    if (code < 0 || code >= kCodeCount || g_tables[code] == nullptr) return &kNoDevice;
    return g_tables[code];
}

const DeviceOps *vx_ops(const PlotState *s)
{
    return s->colour_alpha_layer_ops != nullptr ? s->colour_alpha_layer_ops : vx_ops_for(s->dev_code);
}

const DeviceOps *vx_ops_of(const PlotState *s, int32_t code)
{
    return code == s->dev_code ? vx_ops(s) : vx_ops_for(code);
}

int qqgfxt(int32_t code, char *ext, int n)
{
    const char *e = "   ";
    for (int i = 0; i < g_format_count; ++i)
        if (g_formats[i]->code == code && g_formats[i]->extension != nullptr) e = g_formats[i]->extension;
    qqscpy(ext, e, n);
    return static_cast<int>(std::strlen(e));
}

extern "C" {

VXL_API void metafl(const char *keyword)
{
    PlotState *s = jqqlev(0, 0, "metafl");
    if (s == nullptr) return;
    int32_t code = qqgdnr(s, keyword);
    if (code == 0) return;
    if (code == DEV_CONS) code = DEV_XWND;
    if (code == DEV_GL && !opengl_available(s)) {
        qqerror(s, Warning::NoOpenGL, "OPENGL is not supported");
        code = DEV_XWND;
    }
    s->dev_code = code;
    int i = 0;
    for (; i < 4 && keyword[i] != '\0'; ++i) s->file_format_name[i] = upper(keyword[i]);
    s->file_format_name[i] = '\0';
    s->dev_chosen = 1;
}

VXL_API const char *getmfl(void)
{
    PlotState *s = jqqlev(1, 3, "getmfl");
    return s ? s->file_format_name : nullptr;
}

} // extern "C"
