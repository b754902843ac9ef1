// Spline interpolation with B-splines (the spline modes of curve and the
// public spline), Bezier curves and least-squares lines.
#include "charts/splines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "charts/axes.h"
#include "charts/curves.h"
#include "include/vexlar.h"
#include "kernel/coordinates.h"
#include "kernel/line_pipeline.h"
#include "kernel/messages.h"
#include "kernel/state.h"

// ---- B-spline numerics ---------------------------------------------------------

void spnak(const double *tau, int n, int k, double *t)
{
    // The first k knots coincide at the first site, so from there on interv returns an interval
    // number of at least k and bvalue finds all its coefficients.
    for (int i = 0; i < k; ++i) t[i] = tau[0];
    // The n - k interior knots follow the sites: for even k they are sites themselves, for odd k
    // the midpoints between neighbours. With n = 6 and k = 4, t[4] = tau[2] and t[5] = tau[3];
    // with k = 3, t[3] lies midway between tau[1] and tau[2].
    for (int i = k + 1; i <= n; ++i) {
        if (k % 2 == 1) {
            const int m = i - (k - 1) / 2;
            t[i - 1] = (tau[m - 1] + tau[m - 2]) / 2;
        } else {
            t[i - 1] = tau[i - k / 2 - 1];
        }
    }
    // 1e-7 as a single-precision value: the amount is absolute.
    const double end = tau[n - 1] + static_cast<double>(1e-7f);
    // The last k knots lie just past the last site because interv treats intervals as open on the
    // right: a site exactly on the last knot would count as outside.
    for (int i = n; i < n + k; ++i) t[i] = end;
}

// Computes the jhigh B-splines of order jhigh that can be nonzero between t(left) and t(left + 1),
// raising the order by one in each pass. Index 1 starts from order 1; another index carries on
// from the order and differences kept in st, and then makes at least one pass. The knots must not
// decrease and t(left) < t(left + 1) must hold, or the division below meets a zero.
void bsplvb(const double *t, int jhigh, int index, double x, int left, double *biatx, BsplvbState *st)
{
    // t(m) is t[m - 1], biatx(m) is biatx[m - 1], delta(m) is delta[m - 1].
    if (index == 1) {
        st->j = 1;
        biatx[0] = 1.0;
        if (st->j >= jhigh) return;
    }
    do {
        const int j = st->j;
        const int jp1 = j + 1;
        st->deltar[j - 1] = t[left + j - 1] - x;
        st->deltal[j - 1] = x - t[left - j];
        // Each value of the lower order is split between two neighbours of the next: one share is
        // stored here, the other is carried in saved. The sum stays 1. With knots 0 and 1 and x =
        // 0.25, order 2 gives 0.75 and 0.25.
        double saved = 0.0;
        for (int i = 1; i <= j; ++i) {
            const double term = biatx[i - 1] / (st->deltar[i - 1] + st->deltal[jp1 - i - 1]);
            biatx[i - 1] = saved + st->deltar[i - 1] * term;
            saved = st->deltal[jp1 - i - 1] * term;
        }
        biatx[jp1 - 1] = saved;
        st->j = jp1;
    } while (st->j < jhigh);
}

// Finds left, counted from 1, with xt(left) <= x < xt(left + 1) in a table that does not decrease,
// and returns 0. Below the table it returns -1 with left 1; at or above the last entry it returns
// 1 with left lxt. Among equal entries the last one is found. The result is kept in ilo_io as the
// start of the next search, so a run of nearby x values needs few steps.
int interv(const double *xt, int lxt, double x, int *left, int *ilo_io)
{
    auto at = [xt](int i) { return xt[i - 1]; };
    int ilo = *ilo_io;
    if (ilo < 1) ilo = 1;
    int ihi = ilo + 1;
    auto done = [&](int mflag, int l) {
        *left = l;
        *ilo_io = ilo;
        return mflag;
    };
    // A remembered start at or past the end of the table is pulled back to the last interval, so
    // that at(ihi) stays inside the table.
    if (ihi >= lxt) {
        if (x >= at(lxt)) return done(1, lxt);
        if (lxt <= 1) return done(-1, 1);
        ilo = lxt - 1;
        ihi = lxt;
    }
    if (x >= at(ihi)) {
        // Search upwards by doubling steps.
        int istep = 1;
        // From ilo = 1 the upper ends tried are 2, 3, 5, 9 and so on; the last interval passed
        // over brackets x for the bisection.
        for (;;) {
            ilo = ihi;
            ihi = ilo + istep;
            if (ihi >= lxt) {
                if (x >= at(lxt)) return done(1, lxt);
                ihi = lxt;
                break;
            }
            if (x < at(ihi)) break;
            istep *= 2;
        }
    } else if (x >= at(ilo)) {
        return done(0, ilo);
    } else {
        // Search downwards by doubling steps.
        int istep = 1;
        for (;;) {
            ihi = ilo;
            ilo = ihi - istep;
            if (ilo <= 1) {
                ilo = 1;
                if (x < at(1)) return done(-1, 1);
                break;
            }
            if (x >= at(ilo)) break;
            istep *= 2;
        }
    }
    // Bisection: at(ilo) <= x < at(ihi).
    for (;;) {
        const int middle = (ilo + ihi) / 2;
        // The middle equals ilo just when ihi is ilo + 1, so the bracket is a single interval.
        if (middle == ilo) return done(0, ilo);
        if (x < at(middle))
            ihi = middle;
        else
            ilo = middle;
    }
}

// Evaluates the jderiv-th derivative of the spline of order k with n coefficients, on the k
// coefficients that matter at x. ilo is interv's memory between calls and belongs to one run of
// evaluations. A derivative of order k or more is 0, and orders above 20 are refused because the
// local arrays hold 20 values.
double bvalue(const double *t, const double *bcoef, int n, int k, double x, int jderiv, int *ilo)
{
    if (jderiv >= k || k < 1 || k > 20) return 0.0;
    int i, mflag;
    mflag = interv(t, n + k, x, &i, ilo);
    // Outside the knots the spline counts as 0, and the last knot itself is already outside.
    if (mflag != 0) return 0.0;
    const int km1 = k - 1;
    // A spline of order 1 is constant on each interval, so the coefficient is the value.
    if (km1 <= 0) return bcoef[i - 1];

    // aj(1..k): the coefficients of the k B-splines that live on
    // (t(i), t(i + 1)); dl(j) = x - t(i + 1 - j), dr(j) = t(i + j) - x.
    double aj[20], dl[20], dr[20];
    int jcmin = 1;
    const int imk = i - k;
    // Near the left end fewer than k coefficients exist. The absent ones become 0 and the last
    // valid distance is repeated, so nothing is read before the arrays. With k = 4 and i = 2,
    // aj(1) and aj(2) are 0 and aj(3) and aj(4) take the first two coefficients. Knots from spnak
    // do not lead here.
    if (imk < 0) {
        jcmin = 1 - imk;
        for (int j = 1; j <= i; ++j) dl[j - 1] = x - t[i - j];
        for (int j = i; j <= km1; ++j) {
            aj[k - j - 1] = 0.0;
            dl[j - 1] = dl[i - 1];
        }
    } else {
        for (int j = 1; j <= km1; ++j) dl[j - 1] = x - t[i - j];
    }
    int jcmax = k;
    const int nmi = n - i;
    // The same at the right end: with n = 6, k = 4 and i = 8, only the first two coefficients
    // exist and aj(3) and aj(4) become 0.
    if (nmi < 0) {
        jcmax = k + nmi;
        for (int j = 1; j <= jcmax; ++j) dr[j - 1] = t[i + j - 1] - x;
        for (int j = jcmax; j <= km1; ++j) {
            aj[j] = 0.0;
            dr[j - 1] = dr[jcmax - 1];
        }
    } else {
        for (int j = 1; j <= km1; ++j) dr[j - 1] = t[i + j - 1] - x;
    }
    for (int jc = jcmin; jc <= jcmax; ++jc) aj[jc - 1] = bcoef[imk + jc - 1];

    // Difference the coefficients jderiv times.
    for (int j = 1; j <= jderiv; ++j) {
        const int kmj = k - j;
        const double fkmj = kmj;
        // lo runs down while jj runs up, so that dl + dr is the distance between the two knots
        // that belong to the pair; x cancels out of it.
        int lo = kmj;
        for (int jj = 1; jj <= kmj; ++jj) {
            aj[jj - 1] = ((aj[jj] - aj[jj - 1]) / (dl[lo - 1] + dr[jj - 1])) * fkmj;
            --lo;
        }
    }
    // The value of the jderiv-th derivative by the convex combinations.
    for (int j = jderiv + 1; j <= km1; ++j) {
        const int kmj = k - j;
        int lo = kmj;
        // The two weights add up to 1. Each round leaves one value fewer, and after k - 1 rounds,
        // those of the differencing included, aj[0] is the result.
        for (int jj = 1; jj <= kmj; ++jj) {
            aj[jj - 1] = (aj[jj] * dl[lo - 1] + aj[jj - 1] * dr[jj - 1]) / (dl[lo - 1] + dr[jj - 1]);
            --lo;
        }
    }
    return aj[0];
}

// Factors a band matrix in place into L and U without exchanging rows. Element (i, j) is stored at
// w(i - j + nbandu + 1, j), so the diagonal fills one row of w. The multipliers of L replace the
// elements below the diagonal, whose own ones are not stored. Returns 1, or 2 when a pivot is
// found to be exactly 0; w is then partly overwritten.
int banfac(double *w, int nroww, int nrow, int nbandl, int nbandu)
{
    // w(r, c) is w[(r - 1) + (c - 1) nroww].
    auto at = [w, nroww](int r, int c) -> double & {
        return w[static_cast<size_t>(r - 1) + static_cast<size_t>(c - 1) * static_cast<size_t>(nroww)];
    };
    const int middle = nbandu + 1;
    const int nrowm1 = nrow - 1;
    if (nrowm1 < 0) return 2;
    if (nrowm1 > 0) {
        if (nbandl <= 0) {
            // Upper triangular: the diagonal must not vanish.
            for (int i = 1; i <= nrowm1; ++i)
                if (at(middle, i) == 0.0) return 2;
        } else if (nbandu <= 0) {
            // Lower triangular: divide each column by its diagonal.
            for (int i = 1; i <= nrowm1; ++i) {
                const double pivot = at(middle, i);
                if (pivot == 0.0) return 2;
                // Near the last row the band reaches past the matrix, so the count is cut to the
                // rows that exist.
                const int jmax = std::min(nbandl, nrow - i);
                for (int j = 1; j <= jmax; ++j) at(middle + j, i) /= pivot;
            }
            return 1;
        } else {
            for (int i = 1; i <= nrowm1; ++i) {
                const double pivot = at(middle, i);
                if (pivot == 0.0) return 2;
                const int jmax = std::min(nbandl, nrow - i);
                for (int j = 1; j <= jmax; ++j) at(middle + j, i) /= pivot;
                const int kmax = std::min(nbandu, nrow - i);
                for (int kk = 1; kk <= kmax; ++kk) {
                    const int ipk = i + kk;
                    const int midmk = middle - kk;
                    // The element of U in row i and column ipk. Going one column to the right
                    // moves an element up one row in the band storage, hence midmk instead of
                    // middle.
                    const double factor = at(midmk, ipk);
                    for (int j = 1; j <= jmax; ++j) at(midmk + j, ipk) -= at(middle + j, i) * factor;
                }
            }
        }
    }
    // The last pivot has nothing below it to eliminate, so the loops stop before it and it is
    // tested here.
    return at(middle, nrow) != 0.0 ? 1 : 2;
}

// Solves the system for one right side with the factors that banfac left in w, which must have
// returned 1. The band widths must be the same as there, and b is replaced by the solution.
void banslv(const double *w, int nroww, int nrow, int nbandl, int nbandu, double *b)
{
    auto at = [w, nroww](int r, int c) {
        return w[static_cast<size_t>(r - 1) + static_cast<size_t>(c - 1) * static_cast<size_t>(nroww)];
    };
    const int middle = nbandu + 1;
    if (nrow < 1) return;
    if (nrow > 1) {
        const int nrowm1 = nrow - 1;
        if (nbandl != 0) {
            // Forward substitution with L; its diagonal is 1, so there is no division.
            for (int i = 1; i <= nrowm1; ++i) {
                const int jmax = std::min(nbandl, nrow - i);
                for (int j = 1; j <= jmax; ++j) b[i + j - 1] -= b[i - 1] * at(middle + j, i);
            }
        }
        if (nbandu <= 0) {
            // Without upper bands the diagonal is row 1 of w, and dividing by it finishes the
            // solution.
            for (int i = 1; i <= nrow; ++i) b[i - 1] /= at(1, i);
            return;
        }
        // Back substitution from the last unknown: each one found is taken out of the rows above
        // it.
        for (int i = nrow; i > 1; --i) {
            b[i - 1] /= at(middle, i);
            const int jmax = std::min(nbandu, i - 1);
            for (int j = 1; j <= jmax; ++j) b[i - j - 1] -= b[i - 1] * at(middle - j, i);
        }
    }
    b[0] /= at(middle, 1);
}

// Finds the coefficients bcoef of the spline of order k on the knots t that passes through gtau at
// the sites tau. The sites must not decrease, q must hold (2k - 1) n values and bcoef n, with n at
// least k. Returns 1, or 2 when a site does not fit its knots or the matrix is singular. On
// success q holds the factors from banfac.
int splint(const double *tau, const double *gtau, const double *t, int n, int k, double *q, double *bcoef)
{
    const int np1 = n + 1;
    const int km1 = k - 1;
    const int kpkm2 = 2 * km1;
    const size_t rows = static_cast<size_t>(2 * k - 1);
    std::fill(q, q + rows * static_cast<size_t>(n), 0.0);
    int left = k;
    for (int i = 1; i <= n; ++i) {
        const double taui = tau[i - 1];
        const int ilp1mx = std::min(i + k, np1);
        // left only moves forward from site to site, and is at least i because spline i must reach
        // its site.
        left = std::max(left, i);
        if (taui < t[left - 1]) return 2;
        // Moves on to the interval that holds the site, but not past the reach of spline i or the
        // last interval. A site equal to the right end of that limit is still accepted: at 1e10
        // the 1e-7 added by spnak is lost in rounding, and the last site falls on the last knot.
        while (!(taui < t[left])) {
            ++left;
            if (left < ilp1mx) continue;
            --left;
            if (taui > t[left]) return 2;
            break;
        }
        // The k B-splines that do not vanish at tau(i) fill row i of the
        // collocation matrix; bcoef serves as their scratch.
        BsplvbState st;
        bsplvb(t, k, 1, taui, left, bcoef, &st);
        // Position in q of the element before the first one. Each step goes one column right and
        // one band row up, which is 2k - 2 places. With k = 4, i = 1 and left = 4, jj starts at -2
        // and becomes 4, the diagonal of column 1.
        long jj = static_cast<long>(i) - left + 1 + static_cast<long>(left - k) * (k + km1);
        for (int j = 1; j <= k; ++j) {
            jj += kpkm2;
            q[jj - 1] = bcoef[j - 1];
        }
    }
    if (banfac(q, k + km1, n, km1, km1) != 1) return 2;
    // The scratch values in bcoef are no longer needed; it now takes the right side, which banslv
    // turns into the coefficients.
    std::copy(gtau, gtau + n, bcoef);
    banslv(q, k + km1, n, km1, km1, bcoef);
    return 1;
}

// ---- The spline curve ------------------------------------------------------------

namespace {

constexpr int kParametric = 4; // PSPL
// 1e-6 in single precision: what takes the place of spline values that a
// logarithmic Y axis cannot show.
const double kLogFloor = static_cast<double>(1e-6f);

// The arrays of one interpolation, zeroed.
struct SplineWork {
    // q is the band matrix, sites the curve parameter of the points, cx and cy the coefficients, t
    // the knots.
    std::unique_ptr<double[]> q, sites, cx, cy, t;

    bool allocate(int n, int k)
    {
        const size_t un = static_cast<size_t>(n);
        q.reset(new (std::nothrow) double[static_cast<size_t>(2 * k - 1) * un]());
        sites.reset(new (std::nothrow) double[un]());
        cx.reset(new (std::nothrow) double[un]());
        cy.reset(new (std::nothrow) double[un]());
        // spnak writes n + k knots; the 20 extra places match the highest order that bvalue
        // evaluates.
        t.reset(new (std::nothrow) double[un + 20]());
        return q && sites && cx && cy && t;
    }
};

// The N + 1 points of the spline through the n points in the mode of
// curve_interpolation, handed to out(u, v) in order; the first and the
// last are the first and the last data point. Returns Warning::None, or
// the warning that stops it (the caller prints it).
template <class Out> Warning spline_points(PlotState *s, const double *x, const double *y, int n, int k, Out out)
{
    SplineWork w;
    if (!w.allocate(n, k)) return Warning::NoMemory;
    const int steps = s->curve_spline_points;
    if (s->curve_interpolation == kParametric) {
        double *p = w.sites.get();
        p[0] = 0.0;
        // The parameter is the length of the polygon through the points, so x may turn back. The
        // points (0, 0), (3, 4) and (3, 10) get 0, 5 and 11.
        for (int i = 1; i < n; ++i) p[i] = p[i - 1] + std::hypot(x[i] - x[i - 1], y[i] - y[i - 1]);
        spnak(p, n, k, w.t.get());
        if (splint(p, x, w.t.get(), n, k, w.q.get(), w.cx.get()) != 1) return Warning::SingularMatrix;
        // The matrix is the same as for x, but banfac has overwritten q, so splint builds it anew.
        if (splint(p, y, w.t.get(), n, k, w.q.get(), w.cy.get()) != 1) return Warning::SingularMatrix;
        out(x[0], y[0]);
        int ilo_x = 1, ilo_y = 1;
        for (int i = 1; i < steps; ++i) {
            const double u = p[0] + i * (p[n - 1] - p[0]) / steps;
            out(bvalue(w.t.get(), w.cx.get(), n, k, u, 0, &ilo_x), bvalue(w.t.get(), w.cy.get(), n, k, u, 0, &ilo_y));
        }
        out(x[n - 1], y[n - 1]);
        return Warning::None;
    }
    // The x values are the sites here and must strictly increase. The negated test also refuses a
    // NaN.
    for (int i = 0; i + 1 < n; ++i)
        if (!(x[i] < x[i + 1])) return Warning::SplineXNotIncreasing;
    spnak(x, n, k, w.t.get());
    if (splint(x, y, w.t.get(), n, k, w.q.get(), w.cy.get()) != 1) return Warning::SingularMatrix;
    const bool log_x = s->axis_scale_log[0] == 1;
    // On a logarithmic X axis the points are spaced evenly in the logarithm, though the spline is
    // fitted to the plain values. From 1 to 1000 in 3 steps they lie at 1, 10, 100 and 1000.
    const double g = log_x ? std::log10(x[0]) : x[0];
    const double step = ((log_x ? std::log10(x[n - 1]) : x[n - 1]) - g) / steps;
    out(x[0], y[0]);
    int ilo = 1;
    for (int i = 1; i < steps; ++i) {
        const double xi = log_x ? std::pow(10.0, g + i * step) : g + i * step;
        out(xi, bvalue(w.t.get(), w.cy.get(), n, k, xi, 0, &ilo));
    }
    out(x[n - 1], y[n - 1]);
    return Warning::None;
}

void spline_warning(PlotState *s, Warning code, int n)
{
    if (code == Warning::BadSplinePointCount)
        warni1(s, Warning::BadSplinePointCount, n);
    else if (code != Warning::None)
        warnin(s, code);
}

} // namespace

// Draws the spline through the data as one polyline. The order k is one more than the degree of
// the pieces, so a setting of 3 gives cubics with k = 4, and at least k points are needed.
void bspllx(PlotState *s, const double *x, const double *y, int n)
{
    const int k = s->curve_spline_order + 1;
    if (n < k) {
        warni1(s, Warning::BadSplinePointCount, n);
        return;
    }
    const bool log_y = s->axis_scale_log[1] == 1 && s->curve_interpolation != kParametric;
    bool first = true;
    // Each warning is returned before the first point is handed out, so a failed spline draws
    // nothing.
    const Warning code = spline_points(s, x, y, n, k, [&](double u, double v) {
        if (log_y && !first && v <= 0) v = kLogFloor;
        double px, py;
        qqrel2(s, u, v, &px, &py);
        if (first)
            strtqq(s, px, py);
        else
            connqq(s, px, py);
        first = false;
    });
    spline_warning(s, code, n);
}

extern "C" {

// Returns the points of the spline instead of drawing them. xray and yray need room for
// curve_spline_points + 1 values; after a warning they and nray are unchanged.
VXL_API void spline(const double *x, const double *y, int n, double *xray, double *yray, int *nray)
{
    PlotState *s = jqqlev(1, 3, "spline");
    if (s == nullptr) return;
    const int k = s->curve_spline_order + 1;
    // One work area of 1000 values holds the collocation matrix.
    if (n < k || static_cast<long>(n) * (2 * k - 1) > 1000) {
        // With k = 4 a point takes 7 values of the matrix: 142 points need 994 and pass, 143 need
        // 1001 and do not.
        warni1(s, Warning::BadSplinePointCount, n);
        return;
    }
    if (x == nullptr || y == nullptr || xray == nullptr || yray == nullptr || nray == nullptr) {
        warnin(s, Warning::BadParameter);
        return;
    }
    int m = 0;
    const Warning code = spline_points(s, x, y, n, k, [&](double u, double v) {
        xray[m] = u;
        yray[m] = v;
        ++m;
    });
    if (code != Warning::None) {
        spline_warning(s, code, n);
        return;
    }
    *nray = m;
}

// Computes n points of the Bezier curve with nray control points. The results must not overlap the
// control points, which are read again for every inner point.
VXL_API void bezier(const double *xray, const double *yray, int nray, double *x, double *y, int n)
{
    PlotState *s = jqqlev(0, 3, "bezier");
    if (s == nullptr) return;
    // 21 is the size of the local arrays px and py, and n of at least 2 keeps the division for dt
    // from meeting a zero.
    if (jqqval(s, nray, 2, 21) != 0 || jqqval(s, n, 2, 32000) != 0) return;
    if (xray == nullptr || yray == nullptr || x == nullptr || y == nullptr) {
        warnin(s, Warning::BadParameter);
        return;
    }
    x[0] = xray[0];
    y[0] = yray[0];
    double t = 0.0;
    const double dt = 1.0 / (n - 1);
    for (int i = 1; i < n - 1; ++i) {
        t += dt;
        // de Casteljau: nray - 1 rounds of interpolation between
        // neighbours leave the point of the curve.
        double px[21], py[21];
        std::copy(xray, xray + nray, px);
        std::copy(yray, yray + nray, py);
        for (int r = nray - 1; r > 0; --r)
            for (int j = 0; j < r; ++j) {
                // For the values 0, 1, 0 at t = 0.5 the first round leaves 0.5 and 0.5, the second
                // 0.5.
                px[j] += t * (px[j + 1] - px[j]);
                py[j] += t * (py[j + 1] - py[j]);
            }
        x[i] = px[0];
        y[i] = py[0];
    }
    // The curve ends in the last control point; copying it keeps the rounding of the summed t out
    // of the end.
    x[n - 1] = xray[nray - 1];
    y[n - 1] = yray[nray - 1];
}

// Fits y = a x + b by least squares and returns the correlation in r; a, b and r may each be null.
// Depending on mode it then draws the line, with or without the data points.
VXL_API void linfit(const double *x, const double *y, int n, double *a, double *b, double *r, const char *mode)
{
    PlotState *s = jqqlev(0, 3, "linfit");
    if (s == nullptr) return;
    const int m = jqqind(s, "NONE+ALL +LINE", 3, mode);
    if (m == 0) return;
    if (n < 2 || x == nullptr || y == nullptr) {
        warnin(s, Warning::BadParameter);
        return;
    }
    const bool draw = m != 1;
    // The fit alone works from level 0, but drawing needs level 2. This is tested before any
    // result is stored.
    if (draw && jqqlev(2, 3, "linfit") == nullptr) return;

    double xm = 0.0, ym = 0.0;
    for (int i = 0; i < n; ++i) {
        xm += x[i];
        ym += y[i];
    }
    xm /= n;
    ym /= n;
    // The sums are taken about the means, which keeps large values with a small spread from losing
    // their digits.
    double sxy = 0.0, sxx = 0.0, syy = 0.0;
    for (int i = 0; i < n; ++i) {
        sxy += (y[i] - ym) * (x[i] - xm);
        sxx += (x[i] - xm) * (x[i] - xm);
        syy += (y[i] - ym) * (y[i] - ym);
    }
    // Every x the same: no line y = a x + b fits.
    if (sxx == 0.0) {
        warnin(s, Warning::SingularMatrix);
        return;
    }
    // For x = 1, 2, 3 and y = 1, 3, 5, sxy is 4, sxx 2 and syy 8: slope 2, intercept -1,
    // correlation 1.
    const double slope = sxy / sxx;
    const double intercept = ym - slope * xm;
    // Every y the same: the line fits, but the correlation is undefined.
    const double corr = syy == 0.0 ? std::numeric_limits<double>::quiet_NaN() : sxy / (std::sqrt(sxx) * std::sqrt(syy));
    if (a != nullptr) *a = slope;
    if (b != nullptr) *b = intercept;
    if (r != nullptr) *r = corr;
    if (!draw) return;

    // curve takes its marker setting from the state, so the user's value is replaced for the two
    // calls and put back at the end.
    const int saved_step = s->curve_marker_step;
    if (m == 2) {
        s->curve_marker_step = -1;
        curve(x, y, n);
    }
    s->curve_marker_step = 0;
    // The line runs between the first and last x in array order, so it spans the data when x is
    // sorted.
    const double lx[2] = {x[0], x[n - 1]};
    const double ly[2] = {slope * x[0] + intercept, slope * x[n - 1] + intercept};
    curve(lx, ly, 2);
    s->curve_marker_step = saved_step;
}

} // extern "C"
