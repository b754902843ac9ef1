/*
 * Expands the one field table into a name, offset and size list and into passes that store
 * defaults, where each row's marker type decides whether a pass writes the field.
 */
#include "kernel/state.h"

#include <cstdlib>

#include "kernel/release_hooks.h"

const StateFieldInfo vx_state_fields[] = {
#define VXF(type, name, extent, fu, pp) \
    {#name, offsetof(PlotState, name), sizeof(((PlotState *)nullptr)->name)},
#include "kernel/state_fields.def"
#undef VXF
};
const std::size_t vx_state_field_count = sizeof(vx_state_fields) / sizeof(vx_state_fields[0]);

void vx_state_first_use(PlotState *s)
{
#define VXF(type, name, extent, fu, pp) ::vx::first_use(s->name, fu);
#include "kernel/state_fields.def"
#undef VXF
}

void vx_state_per_plot(PlotState *s)
{
    // store_units divides by this, so zero or less counts as 1; PP_UNITS(25) at factor 2 stores
    // int(12.5 + 0.5) = 13.
    const double unit_factor = s->page_unit_factor > 0 ? s->page_unit_factor : 1.0;
#define VXF(type, name, extent, fu, pp) ::vx::resall_default(s->name, pp, unit_factor);
#include "kernel/state_fields.def"
#undef VXF
}

void vx_state_vxlini(PlotState *s)
{
#define VXF(type, name, extent, fu, pp) ::vx::vxlini_default(s->name, pp);
#include "kernel/state_fields.def"
#undef VXF
}

void vx_state_release(PlotState *s)
{
    // The freeing is done by registered hooks, such as release_user_symbol in symbols.cpp.
    if (s == nullptr) return;
    vx_run_release_hooks(s);
}
