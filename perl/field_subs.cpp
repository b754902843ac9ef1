// Hand-written subs of contour and field routines.
#include "perl/glue.h"

#include <algorithm>
#include <climits>

#include <vexlar.h>

namespace {

// The output buffers of a contour-points routine. The library takes a
// capacity below 1 as 1, so every buffer has room for at least one element
// whatever the script passed; what goes back is still bounded by the
// script's capacities.
struct LineBuffers {
    int maxpts, maxray;
    double *xpts, *ypts;
    int *iray;
};

LineBuffers alloc_lines(int maxpts, int maxray)
{
    const long points = std::max(maxpts, 1), lines = std::max(maxray, 1);
    return LineBuffers{maxpts, maxray, static_cast<double *>(vxl_pl_alloc(points, sizeof(double))),
                       static_cast<double *>(vxl_pl_alloc(points, sizeof(double))),
                       static_cast<int *>(vxl_pl_alloc(lines, sizeof(int)))};
}

void free_lines(LineBuffers &b)
{
    vxl_pl_free(b.xpts);
    vxl_pl_free(b.ypts);
    vxl_pl_free(b.iray);
}

// The points and line counts back to the script: the counts of the nlins
// lines (at most maxray) and as many points as they add up to (at most
// maxpts), so that no unwritten slot goes back.
void write_back_lines(const LineBuffers &b, int nlins, AV *xpts_av, AV *ypts_av, AV *iray_av)
{
    const int lines = std::min(nlins, std::max(b.maxray, 0));
    long points = 0;
    for (int k = 0; k < lines; ++k)
        points += b.iray[k];
    const int stored = static_cast<int>(std::min<long>(points, std::max(b.maxpts, 0)));
    floattoarray(b.xpts, xpts_av, stored);
    floattoarray(b.ypts, ypts_av, stored);
    inttoarray(b.iray, iray_av, lines);
}

} // namespace

// Vexlar::conpts(x, n, y, m, z, zlev, xpts, ypts, maxpts, iray, maxray)
// returns the number of lines. Only what the library stored goes back: the
// line counts of the nlins lines (at most maxray) and as many points as
// those counts add up to, so that no unwritten slot reaches the script.
XS_EXTERNAL(XS_Vexlar_conpts)
{
    dXSARGS;
    if (items != 11)
        vxl_pl_usage(cv, "x1ray, nx, x2ray, ny, xmat, zlev, xpts, ypts, maxpts, nray, maxray");
    AV *x_av = vxl_pl_av(ST(0));
    const int n = vxl_pl_int(ST(1), "conpts", "n");
    AV *y_av = vxl_pl_av(ST(2));
    const int m = vxl_pl_int(ST(3), "conpts", "m");
    AV *z_av = vxl_pl_av(ST(4));
    const double zlev = vxl_pl_dbl(ST(5));
    AV *xpts_av = vxl_pl_av(ST(6));
    AV *ypts_av = vxl_pl_av(ST(7));
    const int maxpts = vxl_pl_int(ST(8), "conpts", "maxpts");
    AV *iray_av = vxl_pl_av(ST(9));
    const int maxray = vxl_pl_int(ST(10), "conpts", "maxray");
    dXSTARG;
    double *x = arraytofloat(x_av, n);
    double *y = arraytofloat(y_av, m);
    double *z = matrixtofloat(z_av, n, m);
    LineBuffers out = alloc_lines(maxpts, maxray);
    int nlins = 0;
    if (x != nullptr && y != nullptr && z != nullptr) {
        conpts(x, n, y, m, z, zlev, out.xpts, out.ypts, maxpts, out.iray, maxray, &nlins);
        vxl_pl_after_call();
        write_back_lines(out, nlins, xpts_av, ypts_av, iray_av);
    } else {
        const long long cells = static_cast<long long>(n) * m;
        vxl_short_array("conpts", x == nullptr ? n : y == nullptr ? m : static_cast<int>(std::min<long long>(cells, INT_MAX)));
    }
    vxl_pl_free(x);
    vxl_pl_free(y);
    vxl_pl_free(z);
    free_lines(out);
    vxl_pl_set_int(TARG, nlins);
    ST(0) = TARG;
    XSRETURN(1);
}

// Vexlar::tripts(x, y, z, n, i1, i2, i3, ntri, zlev, xpts, ypts, maxpts,
// iray, maxray) returns the number of lines; as conpts, only what the
// library stored goes back: the nlins line counts and at most maxpts
// points, also when the counts add up to more after message 116.
XS_EXTERNAL(XS_Vexlar_tripts)
{
    dXSARGS;
    if (items != 14)
        vxl_pl_usage(cv, "x1ray, x2ray, x3ray, n, n1ray, n2ray, n3ray, ntri, zlev, xpts, ypts, maxpts, nray, maxray");
    AV *x_av = vxl_pl_av(ST(0));
    AV *y_av = vxl_pl_av(ST(1));
    AV *z_av = vxl_pl_av(ST(2));
    const int n = vxl_pl_int(ST(3), "tripts", "n");
    AV *i1_av = vxl_pl_av(ST(4));
    AV *i2_av = vxl_pl_av(ST(5));
    AV *i3_av = vxl_pl_av(ST(6));
    const int ntri = vxl_pl_int(ST(7), "tripts", "ntri");
    const double zlev = vxl_pl_dbl(ST(8));
    AV *xpts_av = vxl_pl_av(ST(9));
    AV *ypts_av = vxl_pl_av(ST(10));
    const int maxpts = vxl_pl_int(ST(11), "tripts", "maxpts");
    AV *iray_av = vxl_pl_av(ST(12));
    const int maxray = vxl_pl_int(ST(13), "tripts", "maxray");
    dXSTARG;
    double *x = arraytofloat(x_av, n);
    double *y = arraytofloat(y_av, n);
    double *z = arraytofloat(z_av, n);
    int *i1 = arraytoint(i1_av, ntri);
    int *i2 = arraytoint(i2_av, ntri);
    int *i3 = arraytoint(i3_av, ntri);
    LineBuffers out = alloc_lines(maxpts, maxray);
    int nlins = 0;
    if (x != nullptr && y != nullptr && z != nullptr && i1 != nullptr && i2 != nullptr && i3 != nullptr) {
        tripts(x, y, z, n, i1, i2, i3, ntri, zlev, out.xpts, out.ypts, maxpts, out.iray, maxray, &nlins);
        vxl_pl_after_call();
        write_back_lines(out, nlins, xpts_av, ypts_av, iray_av);
    } else {
        vxl_short_array("tripts", x == nullptr || y == nullptr || z == nullptr ? n : ntri);
    }
    vxl_pl_free(x);
    vxl_pl_free(y);
    vxl_pl_free(z);
    vxl_pl_free(i1);
    vxl_pl_free(i2);
    vxl_pl_free(i3);
    free_lines(out);
    vxl_pl_set_int(TARG, nlins);
    ST(0) = TARG;
    XSRETURN(1);
}
