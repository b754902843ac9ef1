// Orientation and in-circle tests with exact signs.
//
// Each test first evaluates its determinant in plain floating point and
// compares it with a bound on the rounding error of that evaluation; when
// the value is clear of the bound, its sign is right. Otherwise the
// determinant is computed without any rounding, as an expansion: a sum of
// doubles ordered by increasing magnitude whose ranges of bits do not
// overlap, so that the sign of the sum is the sign of its largest term.
// Sums and products of doubles are made exact by keeping their rounding
// error as a second term (the error of a sum by the classic two-sum
// identity, that of a product by a fused multiply-add).
//
// The exact path assumes that no product underflows or overflows; the
// triangulation scales its points to an extent near 1 first.
#include "fields/exact_predicates.h"

#include <cmath>
#include <cstddef>

namespace vx {
namespace {

constexpr double kEps = 0x1p-53; // half an ulp of 1
constexpr double kOrientBound = (3.0 + 16.0 * kEps) * kEps;
constexpr double kCircleBound = (10.0 + 96.0 * kEps) * kEps;

// a + b = x + y exactly, x the rounded sum.
inline void two_sum(double a, double b, double &x, double &y)
{
    x = a + b;
    const double bv = x - a, av = x - bv;
    y = (a - av) + (b - bv);
}

// a - b = x + y exactly.
inline void two_diff(double a, double b, double &x, double &y)
{
    x = a - b;
    const double bv = a - x, av = x + bv;
    y = (a - av) + (bv - b);
}

// a b = x + y exactly.
inline void two_product(double a, double b, double &x, double &y)
{
    x = a * b;
    y = std::fma(a, b, -x);
}

// h = e + b; h may be e itself. Returns the length of h (at least 1).
int grow(const double *e, int m, double b, double *h)
{
    double q = b;
    int k = 0;
    for (int i = 0; i < m; ++i) {
        double s, t;
        two_sum(q, e[i], s, t);
        if (t != 0) h[k++] = t;
        q = s;
    }
    if (q != 0 || k == 0) h[k++] = q;
    return k;
}

// h = e + f; h has room for m + n terms and is neither e nor f.
int add(const double *e, int m, const double *f, int n, double *h)
{
    for (int i = 0; i < m; ++i) h[i] = e[i];
    int k = m;
    for (int j = 0; j < n; ++j) k = grow(h, k, f[j], h);
    return k;
}

// h = e b; h has room for 2 m terms and is not e.
int scale(const double *e, int m, double b, double *h)
{
    int k = 0;
    double q, t;
    two_product(e[0], b, q, t);
    if (t != 0) h[k++] = t;
    for (int i = 1; i < m; ++i) {
        double p1, p0, sum;
        two_product(e[i], b, p1, p0);
        two_sum(q, p0, sum, t);
        if (t != 0) h[k++] = t;
        two_sum(p1, sum, q, t);
        if (t != 0) h[k++] = t;
    }
    if (q != 0 || k == 0) h[k++] = q;
    return k;
}

// h = e f; h has room for 2 m n terms, work for 2 m + 2 m n.
int multiply(const double *e, int m, const double *f, int n, double *h, double *work)
{
    double *part = work, *acc = work + 2 * m;
    int k = 0;
    for (int j = 0; j < n; ++j) {
        const int p = scale(e, m, f[j], part);
        const int sum = add(h, k, part, p, acc);
        for (int i = 0; i < sum; ++i) h[i] = acc[i];
        k = sum;
    }
    return k;
}

// The difference a - b as an expansion of one or two terms.
int difference(double a, double b, double *h)
{
    double x, y;
    two_diff(a, b, x, y);
    int k = 0;
    if (y != 0) h[k++] = y;
    h[k++] = x;
    return k;
}

// h = u v - w z for two-term differences; h has room for 16 terms.
int cross(const double *u, int nu, const double *v, int nv, const double *w, int nw, const double *z, int nz, double *h)
{
    double a[8], b[8], work[24];
    const int na = multiply(u, nu, v, nv, a, work);
    const int nb = multiply(w, nw, z, nz, b, work);
    for (int i = 0; i < nb; ++i) b[i] = -b[i];
    return add(a, na, b, nb, h);
}

} // namespace

double orient2d_exact(double ax, double ay, double bx, double by, double cx, double cy)
{
    double acx[2], acy[2], bcx[2], bcy[2], det[16];
    const int nacx = difference(ax, cx, acx), nacy = difference(ay, cy, acy);
    const int nbcx = difference(bx, cx, bcx), nbcy = difference(by, cy, bcy);
    const int n = cross(acx, nacx, bcy, nbcy, acy, nacy, bcx, nbcx, det);
    return det[n - 1];
}

double orient2d(double ax, double ay, double bx, double by, double cx, double cy)
{
    const double left = (ax - cx) * (by - cy), right = (ay - cy) * (bx - cx);
    const double det = left - right;
    const double bound = kOrientBound * (std::fabs(left) + std::fabs(right));
    if (det > bound || -det > bound) return det;
    return orient2d_exact(ax, ay, bx, by, cx, cy);
}

double incircle_exact(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    // Term by term: lift(a) (b x c) + lift(b) (c x a) + lift(c) (a x b),
    // every coordinate taken relative to d.
    double adx[2], ady[2], bdx[2], bdy[2], cdx[2], cdy[2];
    const int nadx = difference(ax, dx, adx), nady = difference(ay, dy, ady);
    const int nbdx = difference(bx, dx, bdx), nbdy = difference(by, dy, bdy);
    const int ncdx = difference(cx, dx, cdx), ncdy = difference(cy, dy, cdy);
    struct Row {
        const double *x, *y;
        int nx, ny;
    };
    const Row rows[3] = {{adx, ady, nadx, nady}, {bdx, bdy, nbdx, nbdy}, {cdx, cdy, ncdx, ncdy}};
    double total[1536], next[1536], term[512], work[1024];
    int ntotal = 0;
    for (int r = 0; r < 3; ++r) {
        const Row &p = rows[r], &q = rows[(r + 1) % 3], &s = rows[(r + 2) % 3];
        double xx[8], yy[8], lift[16], det[16], w[24];
        const int nxx = multiply(p.x, p.nx, p.x, p.nx, xx, w);
        const int nyy = multiply(p.y, p.ny, p.y, p.ny, yy, w);
        const int nlift = add(xx, nxx, yy, nyy, lift);
        const int ndet = cross(q.x, q.nx, s.y, s.ny, s.x, s.nx, q.y, q.ny, det);
        const int nterm = multiply(lift, nlift, det, ndet, term, work);
        const int nsum = add(total, ntotal, term, nterm, next);
        for (int i = 0; i < nsum; ++i) total[i] = next[i];
        ntotal = nsum;
    }
    return total[ntotal - 1];
}

double incircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    const double adx = ax - dx, ady = ay - dy, bdx = bx - dx, bdy = by - dy, cdx = cx - dx, cdy = cy - dy;
    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy, cdxady = cdx * ady, adxcdy = adx * cdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;
    const double alift = adx * adx + ady * ady, blift = bdx * bdx + bdy * bdy, clift = cdx * cdx + cdy * cdy;
    const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
    const double bound = kCircleBound * permanent;
    if (det > bound || -det > bound) return det;
    return incircle_exact(ax, ay, bx, by, cx, cy, dx, dy);
}

} // namespace vx
