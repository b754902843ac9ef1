// Matrices for the contour tests.
#ifndef VEXLAR_TESTS_FIELDS_CONTOUR_FIELDS_H
#define VEXLAR_TESTS_FIELDS_CONTOUR_FIELDS_H

#include <vector>

#include "vexlar.h"

// A matrix over a rectangular grid, the x index outermost.
struct Field {
    std::vector<double> x, y, z;
    int n() const { return static_cast<int>(x.size()); }
    int m() const { return static_cast<int>(y.size()); }
};

// z = x^2 + y^2 over n by n points from -r to r.
inline Field paraboloid(int n, double r)
{
    Field f;
    for (int i = 0; i < n; ++i) f.x.push_back(-r + 2 * r * i / (n - 1));
    f.y = f.x;
    for (double u : f.x)
        for (double v : f.y) f.z.push_back(u * u + v * v);
    return f;
}

// An axis system without axes in which user (x, y) lies at plot
// (1100 + 200 x, 1000 - 200 y) for x, y in -3..3.
inline void open_contour_axes()
{
    axspos(500, 1600);
    axslen(1201, 1201);
    nograf();
    graf(-3., 3., -3., 1., -3., 3., -3., 1.);
}

#endif
