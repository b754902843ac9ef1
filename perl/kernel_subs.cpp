// Hand-written subs of kernel routines: the ones that mirror library
// settings, turn an int into a stream, or move values between a native
// buffer and a referenced array themselves.
#include "perl/glue.h"

#include <algorithm>
#include <cstdio>

#include <vexlar.h>

namespace {

// A count that sizes a buffer of an array-reference wrapper: a negative
// count gets an empty buffer and reaches the routine, which refuses it
// with its own result.
long buffer_size(int n) { return n > 0 ? n : 0; }

} // namespace

XS_EXTERNAL(XS_Vexlar_vxlini)
{
    dXSARGS;
    if (items != 0)
        vxl_pl_usage(cv, "");
    // Only a call that opened a plot resets the library's spline count and
    // pixel mode; a refused call (a plot is open) or a device that failed
    // to open leaves the level where it was.
    const int before = getlev();
    vxlini();
    vxl_pl_after_call();
    if (before == 0 && getlev() >= 1) {
        vxl_pl_set_nspline(200);
        vxl_pl_set_imgop(0);
    }
    XSRETURN_EMPTY;
}

XS_EXTERNAL(XS_Vexlar_unit)
{
    dXSARGS;
    if (items != 1)
        vxl_pl_usage(cv, "i");
    // 0 switches messages off; any other value (6 included) sends them to
    // standard output.
    const int i = vxl_pl_int(ST(0), "unit", "stream");
    unit(i == 0 ? nullptr : stdout);
    vxl_pl_after_call();
    XSRETURN_EMPTY;
}

XS_EXTERNAL(XS_Vexlar_getuni)
{
    dXSARGS;
    if (items != 0)
        vxl_pl_usage(cv, "");
    dXSTARG;
    // 6 while messages go to a stream that was set (unit with a stream,
    // or the open error file), 0 otherwise.  The library keeps standard
    // output as its default route (no stream), so after unit(6) only the
    // message switch tells that a stream was set.  getuni itself checks the
    // level and warns at a wrong one.
    const bool set = getuni() != nullptr || (getlev() >= 1 && vxl_message_stream_set());
    vxl_pl_after_call();
    vxl_pl_set_int(TARG, set ? 6 : 0);
    ST(0) = TARG;
    XSRETURN(1);
}

XS_EXTERNAL(XS_Vexlar_utfint)
{
    dXSARGS;
    if (items != 3)
        vxl_pl_usage(cv, "s, n1ray, nray");
    const char *s = vxl_pl_str(ST(0));
    AV *av = vxl_pl_av(ST(1));
    const int nray = vxl_pl_int(ST(2), "utfint", "n");
    dXSTARG;
    int *codes = static_cast<int *>(vxl_pl_alloc(buffer_size(nray), sizeof(int)));
    const int n = utfint(s, codes, nray);
    vxl_pl_after_call();
    inttoarray(codes, av, std::min(n, nray));
    vxl_pl_free(codes);
    vxl_pl_set_int(TARG, n);
    ST(0) = TARG;
    XSRETURN(1);
}

XS_EXTERNAL(XS_Vexlar_intutf)
{
    dXSARGS;
    if (items != 4)
        vxl_pl_usage(cv, "n1ray, nray, s, nmax");
    AV *av = vxl_pl_av(ST(0));
    const int nray = vxl_pl_int(ST(1), "intutf", "n");
    (void)vxl_pl_str(ST(2));
    const int nmax = vxl_pl_int(ST(3), "intutf", "size");
    dXSTARG;
    int *codes = arraytoint(av, nray);
    char *text = static_cast<char *>(vxl_pl_alloc(nmax, 1));
    int r = 0;
    if (codes != nullptr) {
        r = intutf(codes, nray, text, nmax);
        vxl_pl_after_call();
        // Exactly the bytes before the terminating zero; an empty or
        // refused conversion leaves the variable as it was.
        if (r > 0)
            vxl_pl_out_bytes(ST(2), text, static_cast<size_t>(std::min(r, nmax)));
    } else {
        vxl_short_array("intutf", nray);
    }
    vxl_pl_free(codes);
    vxl_pl_free(text);
    vxl_pl_set_int(TARG, r);
    ST(0) = TARG;
    XSRETURN(1);
}

XS_EXTERNAL(XS_Vexlar_upstr)
{
    dXSARGS;
    if (items != 1)
        vxl_pl_usage(cv, "s");
    // The routine upper-cases in place; the scalar's buffer may be shared
    // with other scalars (copy-on-write), so it works on a copy, which is
    // then stored back as the scalar's new value, character semantics kept.
    SV *sv = ST(0);
    long len = 0;
    const char *text = vxl_pl_bytes(sv, &len);
    const bool utf8 = SvUTF8(sv) != 0;
    char *copy = static_cast<char *>(vxl_pl_alloc(len + 1, 1));
    std::copy(text, text + len, copy);
    copy[len] = '\0';
    upstr(copy);
    vxl_pl_after_call();
    sv_setpvn(sv, copy, static_cast<STRLEN>(len));
    if (utf8)
        SvUTF8_on(sv);
    SvSETMAGIC(sv);
    vxl_pl_free(copy);
    XSRETURN_EMPTY;
}

XS_EXTERNAL(XS_Vexlar_readfl)
{
    dXSARGS;
    if (items != 3)
        vxl_pl_usage(cv, "nu, n1ray, nbyte");
    const int nu = vxl_pl_int(ST(0), "readfl", "unit");
    AV *av = vxl_pl_av(ST(1));
    const int nbyte = vxl_pl_int(ST(2), "readfl", "n");
    dXSTARG;
    unsigned char *bytes = static_cast<unsigned char *>(vxl_pl_alloc(buffer_size(nbyte), 1));
    const int n = readfl(nu, bytes, nbyte);
    vxl_pl_after_call();
    bytetoarray(bytes, av, std::min(n, nbyte));
    vxl_pl_free(bytes);
    vxl_pl_set_int(TARG, n);
    ST(0) = TARG;
    XSRETURN(1);
}

XS_EXTERNAL(XS_Vexlar_swapi2)
{
    dXSARGS;
    if (items != 2)
        vxl_pl_usage(cv, "n1ray, n");
    AV *av = vxl_pl_av(ST(0));
    const int n = vxl_pl_int(ST(1), "swapi2", "n");
    // n of 0 or less changes nothing; an array shorter than n is refused
    // like every short input array.
    if (n <= 0)
        XSRETURN_EMPTY;
    int *values = arraytoint(av, n);
    if (values != nullptr) {
        short *halves = static_cast<short *>(vxl_pl_alloc(n, sizeof(short)));
        for (int i = 0; i < n; ++i)
            halves[i] = static_cast<short>(static_cast<unsigned short>(values[i]));
        swapi2(halves, n);
        vxl_pl_after_call();
        std::copy(halves, halves + n, values);
        vxl_pl_free(halves);
        inttoarray(values, av, n);
    } else {
        vxl_short_array("swapi2", n);
    }
    vxl_pl_free(values);
    XSRETURN_EMPTY;
}
