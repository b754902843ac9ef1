// The device keyword table, file extensions, the writer tables of the
// device codes, and the routines that choose the device (metafl) and report
// it (getmfl).
#include "kernel/devices.h"

#include <cstring>
#include <string>

#include "include/vexlar.h"
#include "kernel/device_ops.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/strings.h"

namespace {

struct DeviceKeyword {
    const char *keyword; // four characters, blank-padded
    int32_t code;
};

constexpr DeviceKeyword kDeviceKeywords[] = {
    {"VXMF", DEV_VXMF}, {"CGM ", DEV_CGM},  {"HPGL", DEV_HPGL}, {"HPA4", DEV_HPA4}, {"HPA3", DEV_HPA3},
    {"HPA2", DEV_HPA2}, {"HPA1", DEV_HPA1}, {"CONS", DEV_CONS}, {"POST", DEV_POST}, {"PSCL", DEV_PSCL},
    {"XWIN", 72},       {"XWI1", 72},       {"XWI2", 73},       {"XWI3", 74},       {"XWI4", 75},
    {"XWI5", 76},       {"XWI6", 77},       {"XWI7", 78},       {"XWI8", 79},       {"XWND", DEV_XWND},
    {"TIFF", DEV_TIFF}, {"IMAG", DEV_IMAG}, {"VIRT", DEV_VIRT}, {"PNG ", DEV_PNG},  {"JAVA", DEV_JAVA},
    {"WMF ", DEV_WMF},  {"EMF ", DEV_EMF},  {"PPM ", DEV_PPM},  {"PDF ", DEV_PDF},  {"EPS ", DEV_EPS},
    {"BMP ", DEV_BMP},  {"PS  ", DEV_PS},   {"SVG ", DEV_SVG},  {"IPE ", DEV_IPE},  {"GIF ", DEV_GIF},
    {"GL  ", DEV_GL},
};
constexpr int kDeviceKeywordCount = sizeof kDeviceKeywords / sizeof kDeviceKeywords[0];
static_assert(kDeviceKeywordCount == 36);

// The keyword table as a "+"-joined list for jqqind.
const char *device_keyword_list()
{
    // Never destroyed: a thread may still look a keyword up while the
    // process ends.
    static const std::string *const list = [] {
        auto *l = new std::string;
        for (const DeviceKeyword &k : kDeviceKeywords) {
            if (!l->empty()) *l += '+';
            *l += k.keyword;
        }
        return l;
    }();
    return list->c_str();
}

struct DeviceExtension {
    int32_t first, last;
    const char *ext;
};

constexpr DeviceExtension kExtensions[] = {
    {DEV_VXMF, DEV_VXMF, "met"}, {DEV_CGM, DEV_CGM, "cgm"},   {DEV_HPGL, DEV_HPA1, "hpg"}, {DEV_POST, DEV_PSCL, "psc"},
    {DEV_EPS, DEV_EPS, "eps"},   {DEV_PS, DEV_PS, "ps"},      {DEV_PDF, DEV_PDF, "pdf"},   {DEV_TIFF, DEV_TIFF, "tif"},
    {DEV_IMAG, DEV_IMAG, "img"}, {DEV_PNG, DEV_PNG, "png"},   {DEV_PPM, DEV_PPM, "ppm"},   {DEV_BMP, DEV_BMP, "bmp"},
    {DEV_GIF, DEV_GIF, "gif"},   {DEV_WMF, DEV_WMF, "wmf"},   {DEV_EMF, DEV_EMF, "emf"},   {DEV_SVG, DEV_SVG, "svg"},
    {DEV_IPE, DEV_IPE, "ipe"},   {DEV_JAVA, DEV_JAVA, "java"},
};

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether an OpenGL window can be opened. No screen driver is part of the
// library yet, so none can: the GL device falls back to the default window.
bool opengl_available(PlotState *) { return false; }

} // namespace

int32_t qqgdnr(PlotState *s, const char *keyword)
{
    char key[5] = {' ', ' ', ' ', ' ', '\0'};
    for (int i = 0; keyword != nullptr && i < 4 && keyword[i] != '\0'; ++i) key[i] = upper(keyword[i]);
    // MET1 to MET9 name the default screen window.
    if (std::strncmp(key, "MET", 3) == 0 && key[3] >= '1' && key[3] <= '9') return DEV_XWND;
    const int i = jqqind(s, device_keyword_list(), kDeviceKeywordCount, keyword);
    return i > 0 ? kDeviceKeywords[i - 1].code : 0;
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

const DeviceOps *vx_ops_for(int32_t code)
{
    if (code < 0 || code >= kCodeCount || g_tables[code] == nullptr) return &kNoDevice;
    return g_tables[code];
}

const DeviceOps *vx_ops(const PlotState *s) { return vx_ops_for(s->dev_code); }

int qqgfxt(int32_t code, char *ext, int n)
{
    const char *e = "   ";
    for (const DeviceExtension &x : kExtensions)
        if (code >= x.first && code <= x.last) e = x.ext;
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
        qqerror(s, 181, "OPENGL is not supported");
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
