// The per-thread state record of the library.
//
// PlotState is one flat struct. Its fields are declared once, in
// state_fields.def, together with their first-use and per-plot defaults; the
// struct, the first-use initialisation, the per-plot defaults of resall and
// the field dump of the tests are all expanded from that one table.
#ifndef VEXLAR_KERNEL_STATE_H
#define VEXLAR_KERNEL_STATE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "kernel/state_defaults.h"

// A writer's table (kernel/device_ops.h), never owned.
struct DeviceOps;

// Subordinate records, owned by pointer and created when first needed.
struct PdfWriter;
struct WmfRecord;
struct DepthSortStore;
struct WindowRecord;
struct WidgetContext;
struct StreamGrid;
struct LoadedImage;
struct TrueTypeFont;
struct FitsFile;
struct PlyMesh;
struct VxNewFile;

struct PlotState {
#define VXF(type, name, extent, fu, pp) type name extent;
#include "kernel/state_fields.def"
#undef VXF
};

// One row of the field dump: used by the tests that compare the record with
// the defaults vxlini sets, and by nothing else at run time.
struct StateFieldInfo {
    const char *name;
    std::size_t offset;
    std::size_t size;
};
extern const StateFieldInfo vx_state_fields[];
extern const std::size_t vx_state_field_count;

// Store the first-use defaults into a freshly created (zeroed) record.
void vx_state_first_use(PlotState *s);
// Store the constant per-plot defaults of the table (resall's plain part).
void vx_state_per_plot(PlotState *s);
// Store the defaults that vxlini itself sets.
void vx_state_vxlini(PlotState *s);
// Free everything the record owns, but not the record itself.
void vx_state_release(PlotState *s);

#endif
