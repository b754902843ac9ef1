// The index sort shared by the triangulation of scattered points and the
// depth sort of 3D polygons.
#ifndef VEXLAR_KERNEL_INDEX_SORT_H
#define VEXLAR_KERNEL_INDEX_SORT_H

// Sort index[0 .. n-1] (positions in keys, filled by the caller, usually
// with 0 .. n-1) so that keys[index[k]] ascend; entries with equal keys are
// ordered by descending index value. The order is unique, so any caller
// may rely on it. Keys must not be NaN; nothing is read outside keys at the
// given positions and index[0 .. n-1]. No allocation; n below 2 does
// nothing.
void qquick(const double *keys, int *index, int n);

#endif
