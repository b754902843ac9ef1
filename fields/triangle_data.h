// Values at scattered points and a triangulation of them, as the routines
// for triangulated data take them: x, y, z of n points, the triangles
// i1, i2, i3 of ntri entries with point numbers from 1.
#ifndef VEXLAR_FIELDS_TRIANGLE_DATA_H
#define VEXLAR_FIELDS_TRIANGLE_DATA_H

#include <cmath>

#include "kernel/messages.h"

namespace vx {

struct TriangleData {
    const double *x, *y, *z;
    int n;
    const int *i1, *i2, *i3;
    int ntri;

    // Every point number lies in 1 .. n; otherwise warning 2 with the first
    // one that does not, since reading it would leave the arrays.
    bool indices_valid(PlotState *s) const
    {
        const int *lists[3] = {i1, i2, i3};
        for (int t = 0; t < ntri; ++t)
            for (const int *list : lists)
                if (list[t] < 1 || list[t] > n) {
                    warni1(s, Warning::BadParameter, list[t]);
                    return false;
                }
        return true;
    }

    // The 0-based points of triangle t; false when it has no area or a
    // missing coordinate or value, so that it gives nothing.
    bool vertices(int t, int v[3]) const
    {
        v[0] = i1[t] - 1, v[1] = i2[t] - 1, v[2] = i3[t] - 1;
        for (int k = 0; k < 3; ++k)
            if (std::isnan(x[v[k]]) || std::isnan(y[v[k]]) || std::isnan(z[v[k]])) return false;
        const double area = (x[v[1]] - x[v[0]]) * (y[v[2]] - y[v[0]]) - (y[v[1]] - y[v[0]]) * (x[v[2]] - x[v[0]]);
        return area != 0;
    }
};

} // namespace vx

#endif
