// The options of surfaces, shaded contours and colour plots: how meshes
// are drawn and hidden, which sides and colours shaded surfaces show, how
// colours follow z, how the z-buffer behaves, how big 3D symbols are and
// whether 3D triangles are collected for PLY output. None of these
// routines draws; a refused argument prints its warning and leaves the
// setting as it was. At level 0 they warn and still store (vxlini then
// resets what they stored).
#include <cstdint>

#include "include/vexlar.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

// A field that stores the 0-based position of a keyword.
using Store = void (*)(PlotState *, int);

template <class T, T PlotState::*F>
void store(PlotState *s, int v)
{
    s->*F = static_cast<T>(v);
}

struct KeywordSetting {
    const char *name;
    const char *list;
    int count;
    Store store;
};

enum KeywordSettingId { kSurmsh, kSuropt, kSurvis, kSetfce, kZbfmod };

const KeywordSetting kKeywordSettings[] = {
    {"surmsh", "OFF +ON  +ONLY+LINE+POIN", 5, store<int32_t, &PlotState::surface_mesh_mode>},
    {"suropt", "BOTH+XISO+YISO", 3, store<int32_t, &PlotState::surface_iso_lines>},
    {"survis", "AUTO+TOP +BOTT+BOTH", 4, store<int32_t, &PlotState::surface_visible_sides>},
    {"setfce", "TOP +BOTT+BOTH", 3, store<uint8_t, &PlotState::light_face_side>},
    {"zbfmod", "OFF +ON  ", 2, store<uint8_t, &PlotState::zbuf_mode>},
};

void set_keyword(KeywordSettingId id, const char *option)
{
    const KeywordSetting &k = kKeywordSettings[id];
    PlotState *s = chkini(k.name);
    const int pos = jqqind(s, k.list, k.count, option);
    if (pos != 0) k.store(s, pos - 1);
}

// The properties of shdmod, in the order of its key list, each with the
// list of its values. CURV stores its first three values in the curve mode
// and the last two in the tube switch.
struct ShadeProperty {
    const char *list;
    int count;
    Store store;
};

void store_curve(PlotState *s, int v)
{
    if (v <= 2) s->shade_curve_mode = v;
    else s->plot3d_curve_tubes = static_cast<uint8_t>(v - 3);
}

const ShadeProperty kShadeProperties[] = {
    {"FLAT+SMOO", 2, store<int32_t, &PlotState::shade_surface_mode>},
    {"CELL+POLY", 2, store<int32_t, &PlotState::shade_contour_method>},
    {"RECT+SYMB+PIXE+2D  +3D  ", 5, store_curve},
    {"BOTH+UPPE+LOWE+NONE", 4, store<int32_t, &PlotState::shade_cell_bands>},
    {"LOWE+MIDD+UPPE", 3, store<int32_t, &PlotState::shade_colour_choice>},
    {"OFF +ON  +FRON", 3, store<uint8_t, &PlotState::surface_cull_mode>},
    {"2D  +3D  ", 2, store<uint8_t, &PlotState::plot3d_curve_symbols_3d>},
    {"ON  +OFF ", 2, store<uint8_t, &PlotState::surface_zscale_off>},
};

} // namespace

extern "C" {

VXL_API void surmsh(const char *option) { set_keyword(kSurmsh, option); }
VXL_API void suropt(const char *option) { set_keyword(kSuropt, option); }
VXL_API void survis(const char *option) { set_keyword(kSurvis, option); }
VXL_API void setfce(const char *option) { set_keyword(kSetfce, option); }
VXL_API void zbfmod(const char *option) { set_keyword(kZbfmod, option); }

VXL_API void shdmod(const char *option, const char *key)
{
    PlotState *s = chkini("shdmod");
    const int k = jqqind(s, "SURF+CONT+CURV+CELL+COLO+CULL+SYMB+ZSCA", 8, key);
    if (k == 0) return;
    const ShadeProperty &p = kShadeProperties[k - 1];
    const int v = jqqind(s, p.list, p.count, option);
    if (v != 0) p.store(s, v - 1);
}

VXL_API void plyini(const char *format)
{
    PlotState *s = chkini("plyini");
    if (s->obj3d_ply_active != 0) {
        qqerror(s, Warning::PlyEnabled, "Output to PLY format is already enabled");
        return;
    }
    if (jqqind(s, "STAN", 1, format) != 0) s->obj3d_ply_active = 1;
}

VXL_API void surclr(int itop, int ibot)
{
    PlotState *s = chkini("surclr");
    const int bad_top = jqqval(s, itop, -1, -2);
    const int bad_bottom = jqqval(s, ibot, -1, -2);
    if (bad_top != 0 || bad_bottom != 0) return;
    s->surface_colours[0] = itop;
    s->surface_colours[1] = ibot;
    s->surface_colours_on = 1;
}

VXL_API void mshclr(int icolor)
{
    PlotState *s = chkini("mshclr");
    if (jqqval(s, icolor, -1, -2) != 0) return;
    const int side = s->light_face_side; // 0 TOP, 1 BOTT, 2 BOTH
    if (side != 1) s->surface_mesh_colour[0] = icolor;
    if (side != 0) s->surface_mesh_colour[1] = icolor;
}

VXL_API void mshcrv(int n) { chkini("mshcrv")->obj3d_tube_mesh_lines = n < 4 ? 0 : n; }
VXL_API void nohide(void) { chkini("nohide")->surface_no_hidden_lines = 1; }
VXL_API void shlsur(void) { chkini("shlsur")->surface_keep_horizon = 1; }

VXL_API void zscale(double zmin, double zmax)
{
    PlotState *s = chkini("zscale");
    if (zmin == zmax) {
        warnin(s, Warning::BadParameter);
        return;
    }
    s->shade_z_range[0] = zmin;
    s->shade_z_range[1] = zmax;
    s->shade_zscale_on = 1;
}

VXL_API void zbfscl(double factor)
{
    PlotState *s = chkini("zbfscl");
    if (!(factor >= 1.0 && factor <= 10.0)) {
        warnin(s, Warning::BadParameter);
        return;
    }
    s->zbuf_resolution_factor = factor;
}

VXL_API void setres3d(double xl, double yl, double zl)
{
    PlotState *s = chkini("setres3d");
    const double sizes[3] = {xl, yl, zl};
    for (int k = 0; k < 3; ++k) {
        if (sizes[k] >= 1e-35) s->obj3d_symbol_box[k] = sizes[k];
        else warnin(s, Warning::BadParameter);
    }
    s->obj3d_symbol_size_mode = 1;
}

} // extern "C"
