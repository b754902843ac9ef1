// Restoring single fields to their per-plot default from the field table.
//
// VX_RESTORE(s, field) stores the field's plain per-plot default (marker PP
// or PP_UNITS in state_fields.def), exactly as resall does. Naming a field
// whose default is computed or set by a routine (PP_SET, PP_VXLINI) or that
// has none (PP_NONE) does not compile: such fields are restored by hand.
#ifndef VEXLAR_KERNEL_STATE_RESET_H
#define VEXLAR_KERNEL_STATE_RESET_H

#include <type_traits>

#include "kernel/state.h"

namespace vx {

// The per-plot marker of every field, by the field's name.
namespace per_plot {
#define VXF(type, name, extent, fu, pp) inline auto name() { return pp; }
#include "kernel/state_fields.def"
#undef VXF
} // namespace per_plot

template <class D>
struct IsPlainDefault : std::false_type {};
template <class D>
struct IsPlainDefault<Resall<D>> : std::true_type {};
template <>
struct IsPlainDefault<ResallUnits> : std::true_type {};

template <class T, class D>
inline void restore(T &field, D marker, double unit_factor)
{
    static_assert(IsPlainDefault<D>::value, "this field has no plain per-plot default in the table");
    resall_default(field, marker, unit_factor);
}

inline double unit_factor(const PlotState *s) { return s->page_unit_factor > 0 ? s->page_unit_factor : 1.0; }

} // namespace vx

#define VX_RESTORE(s, field) ::vx::restore((s)->field, ::vx::per_plot::field(), ::vx::unit_factor(s))

#endif
