// Hand-written subs of chart routines: addlab, which reads its arguments in
// an order of its own; the legend subs and piegrf, whose legend buffer
// lives in a Perl scalar of the script; splmod and spline, which keep the
// spline arrays sized; and linfit, which sets its outputs on every path.
//
// Vexlar::legini makes the scalar nlin * nmax + 1 bytes long: line 1 starts
// with a NUL, every other byte is a blank, and a NUL ends it.
// Vexlar::leglin writes one line into it; Vexlar::legend, nxlegn and nylegn
// read it. The routines address lines by position and never see the
// scalar's length, so the subs hand them a private copy of the scalar's
// bytes, and only when it holds the nlin * nmax bytes of the layout that
// the last accepted legini set up: a shorter or foreign string gets no
// buffer, and the routine refuses the call with its warning. A copy also
// keeps a scalar that shares its string with another (copy on write) or
// is read-only from being written behind Perl's back.
#include "perl/glue.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <vexlar.h>

namespace {

// legini's buffer size for counts that the routine may refuse: nlin * nmax
// blanks and a NUL, or the NUL alone for counts no legend could have.
constexpr int64_t kMostLegendBlanks = int64_t{1} << 24;

size_t legini_size(int nlin, int nmax)
{
    const int64_t blanks = static_cast<int64_t>(nlin) * nmax;
    return blanks >= 0 && blanks <= kMostLegendBlanks ? static_cast<size_t>(blanks) + 1 : 1;
}

// A private copy of the legend scalar's bytes in the current layout, or
// NULL when there is no layout or the string is too short for it.
struct LegendCopy {
    char *bytes = nullptr;
    size_t size = 0; // nlin * nmax + 1
};

LegendCopy legend_copy(const char *string, long length)
{
    LegendCopy c;
    const long need = vxl_legend_bytes();
    if (need < 1 || length < need - 1)
        return c;
    c.size = static_cast<size_t>(need);
    c.bytes = static_cast<char *>(vxl_pl_alloc(need, 1));
    std::memcpy(c.bytes, string, c.size - 1);
    c.bytes[c.size - 1] = '\0';
    return c;
}

} // namespace

// Vexlar::addlab($text, $v, $itic, $axis): the arguments are read in the
// order itic, text, axis, v, which is the order in which Perl reports
// their warnings and runs their get-magic; the routine gets them in the
// order of its parameters.
XS_EXTERNAL(XS_Vexlar_addlab)
{
    dXSARGS;
    if (items != 4)
        vxl_pl_usage(cv, "s1, v, i, s2");
    const int itic = vxl_pl_int(ST(2), "addlab", "itic");
    const char *text = vxl_pl_str(ST(0));
    const char *axis = vxl_pl_str(ST(3));
    const double v = vxl_pl_dbl(ST(1));
    addlab(text, v, itic, axis);
    vxl_pl_after_call();
    XSRETURN_EMPTY;
}

// Vexlar::legini($b, $nlin, $nmax)
XS_EXTERNAL(XS_Vexlar_legini)
{
    dXSARGS;
    if (items != 3)
        vxl_pl_usage(cv, "s, i1, i2");
    (void)vxl_pl_str(ST(0));
    const int nlin = vxl_pl_int(ST(1), "legini", "nlin");
    const int nmax = vxl_pl_int(ST(2), "legini", "nmax");
    const size_t n = legini_size(nlin, nmax);
    char *buf = static_cast<char *>(vxl_pl_alloc(static_cast<long>(n), 1));
    std::memset(buf, ' ', n - 1);
    buf[n - 1] = '\0';
    legini(buf, nlin, nmax);
    vxl_pl_after_call();
    sv_setpvn(ST(0), buf, n);
    vxl_pl_free(buf);
    XSRETURN_EMPTY;
}

// Vexlar::leglin($b, $text, $ilin): line ilin of $b becomes the text.
XS_EXTERNAL(XS_Vexlar_leglin)
{
    dXSARGS;
    if (items != 3)
        vxl_pl_usage(cv, "s1, s2, i");
    long length = 0;
    const char *string = vxl_pl_bytes(ST(0), &length);
    const char *text = vxl_pl_str(ST(1));
    const int ilin = vxl_pl_int(ST(2), "leglin", "ilin");
    LegendCopy c = legend_copy(string, length);
    leglin(c.bytes, text, ilin);
    vxl_pl_after_call();
    if (c.bytes != nullptr) {
        // The buffer up to its first NUL: all lines once line 1 is
        // written. Before that the NUL in front of line 1 would cut the
        // lines written so far away; the whole buffer stays then.
        const size_t n = c.bytes[0] != '\0' ? std::strlen(c.bytes) : c.size;
        vxl_pl_out_bytes(ST(0), c.bytes, n);
    } else {
        // A refused call leaves the scalar as it was (a read-only one
        // still dies with Perl's modification error).
        char *same = static_cast<char *>(vxl_pl_alloc(length, 1));
        std::memcpy(same, string, static_cast<size_t>(length));
        vxl_pl_out_bytes(ST(0), same, static_cast<size_t>(length));
        vxl_pl_free(same);
    }
    vxl_pl_free(c.bytes);
    XSRETURN_EMPTY;
}

// Vexlar::legend($b, $nxpos)
XS_EXTERNAL(XS_Vexlar_legend)
{
    dXSARGS;
    if (items != 2)
        vxl_pl_usage(cv, "s, i");
    long length = 0;
    const char *string = vxl_pl_bytes(ST(0), &length);
    const int nxpos = vxl_pl_int(ST(1), "legend", "nxpos");
    LegendCopy c = legend_copy(string, length);
    legend(c.bytes, nxpos);
    vxl_pl_after_call();
    vxl_pl_free(c.bytes);
    XSRETURN_EMPTY;
}

namespace {

// Vexlar::nxlegn($b) and Vexlar::nylegn($b): the legend's width or height.
void legend_size(CV *cv, int (*routine)(const char *))
{
    dXSARGS;
    if (items != 1)
        vxl_pl_usage(cv, "s");
    long length = 0;
    const char *string = vxl_pl_bytes(ST(0), &length);
    dXSTARG;
    LegendCopy c = legend_copy(string, length);
    const int r = routine(c.bytes);
    vxl_pl_after_call();
    vxl_pl_free(c.bytes);
    vxl_pl_set_int(TARG, r);
    ST(0) = TARG;
    XSRETURN(1);
}

} // namespace

XS_EXTERNAL(XS_Vexlar_nxlegn) { legend_size(cv, nxlegn); }

XS_EXTERNAL(XS_Vexlar_nylegn) { legend_size(cv, nylegn); }

// ---- Splines, fits and pies ----

// Vexlar::splmod($order, $npts): the spline arrays follow the point count
// that the routine accepted.
XS_EXTERNAL(XS_Vexlar_splmod)
{
    dXSARGS;
    if (items != 2)
        vxl_pl_usage(cv, "i1, i2");
    const int order = vxl_pl_int(ST(0), "splmod", "order");
    const int npts = vxl_pl_int(ST(1), "splmod", "npts");
    splmod(order, npts);
    vxl_pl_after_call();
    if (order >= 2 && order <= 10 && npts >= 5 && npts <= 30000)
        vxl_pl_set_nspline(npts);
    XSRETURN_EMPTY;
}

// Vexlar::spline(\@x, \@y, $n, \@xray, \@yray): the number of points
// stored into both output arrays. The work arrays hold one point more
// than the mirror's count, or than the library's own when that is larger
// (a count set from another thread or from C), so the routine never
// writes past them.
XS_EXTERNAL(XS_Vexlar_spline)
{
    dXSARGS;
    if (items != 5)
        vxl_pl_usage(cv, "x1ray, x2ray, n, x3ray, x4ray");
    AV *av_x = vxl_pl_av(ST(0));
    AV *av_y = vxl_pl_av(ST(1));
    const int n = vxl_pl_int(ST(2), "spline", "n");
    AV *av_xray = vxl_pl_av(ST(3));
    AV *av_yray = vxl_pl_av(ST(4));
    dXSTARG;
    int npt = 0;
    const long room = static_cast<long>(std::max(vxl_pl_nspline(), vxl_spline_points())) + 1;
    double *x = arraytofloat(av_x, n);
    double *y = arraytofloat(av_y, n);
    double *xray = static_cast<double *>(vxl_pl_alloc(room, sizeof(double)));
    double *yray = static_cast<double *>(vxl_pl_alloc(room, sizeof(double)));
    if (x != nullptr && y != nullptr) {
        spline(x, y, n, xray, yray, &npt);
        vxl_pl_after_call();
        npt = std::clamp(npt, 0, static_cast<int>(room));
        floattoarray(xray, av_xray, npt);
        floattoarray(yray, av_yray, npt);
    } else {
        vxl_short_array("spline", n);
    }
    vxl_pl_free(x);
    vxl_pl_free(y);
    vxl_pl_free(xray);
    vxl_pl_free(yray);
    vxl_pl_set_int(TARG, npt);
    ST(0) = TARG;
    XSRETURN(1);
}

// Vexlar::linfit(\@x, \@y, $n, $a, $b, $r, $mode): $a, $b and $r are set on
// every path, to 0 when the routine did not compute them.
XS_EXTERNAL(XS_Vexlar_linfit)
{
    dXSARGS;
    if (items != 7)
        vxl_pl_usage(cv, "x1ray, x2ray, n, a, b, r, s");
    AV *av_x = vxl_pl_av(ST(0));
    AV *av_y = vxl_pl_av(ST(1));
    const int n = vxl_pl_int(ST(2), "linfit", "n");
    const char *mode = vxl_pl_str(ST(6));
    double a = 0.0, b = 0.0, r = 0.0;
    double *x = arraytofloat(av_x, n);
    double *y = arraytofloat(av_y, n);
    if (x != nullptr && y != nullptr) {
        linfit(x, y, n, &a, &b, &r, mode);
        vxl_pl_after_call();
    } else {
        vxl_short_array("linfit", n);
    }
    vxl_pl_free(x);
    vxl_pl_free(y);
    vxl_pl_set_dbl(ST(3), a);
    vxl_pl_set_dbl(ST(4), b);
    vxl_pl_set_dbl(ST(5), r);
    XSRETURN_EMPTY;
}

// Vexlar::piegrf($b, $nlin, \@x, $n): the label lines come from the legend
// scalar $b, copied in the layout of the last legini; without such a
// layout, or with a scalar too short for it, the segments get no text
// lines (the routine would otherwise read past the string).
XS_EXTERNAL(XS_Vexlar_piegrf)
{
    dXSARGS;
    if (items != 4)
        vxl_pl_usage(cv, "s, nlin, x1ray, n");
    long length = 0;
    const char *string = vxl_pl_bytes(ST(0), &length);
    int nlin = vxl_pl_int(ST(1), "piegrf", "nlin");
    AV *av_x = vxl_pl_av(ST(2));
    const int n = vxl_pl_int(ST(3), "piegrf", "n");
    double *x = arraytofloat(av_x, n);
    if (x != nullptr) {
        LegendCopy c = nlin != 0 ? legend_copy(string, length) : LegendCopy{};
        if (c.bytes == nullptr)
            nlin = 0;
        piegrf(c.bytes != nullptr ? c.bytes : " ", nlin, x, n);
        vxl_pl_after_call();
        vxl_pl_free(c.bytes);
    } else {
        vxl_short_array("piegrf", n);
    }
    vxl_pl_free(x);
    XSRETURN_EMPTY;
}
