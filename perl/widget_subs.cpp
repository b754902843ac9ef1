// Hand-written subs of the item lists: itmcat and itmncat append to a list
// in place, so they work on a copy of the first list in a buffer of their
// own, big enough for whatever the routine appends, and return the longer
// list; the script's first argument is left as it was.
#include "perl/glue.h"

#include <cstring>

#include <vexlar.h>

namespace {

// The first list copied into a buffer of both lengths + 2 bytes.
char *work_copy(SV *list_sv, SV *item_sv, const char **item)
{
    long list_len = 0, item_len = 0;
    const char *list = vxl_pl_bytes(list_sv, &list_len);
    *item = vxl_pl_bytes(item_sv, &item_len);
    char *buf = static_cast<char *>(vxl_pl_alloc(list_len + item_len + 2, 1));
    std::memcpy(buf, list, static_cast<size_t>(list_len));
    buf[list_len] = '\0';
    return buf;
}

} // namespace

XS_EXTERNAL(XS_Vexlar_itmcat)
{
    dXSARGS;
    if (items != 2)
        vxl_pl_usage(cv, "s1, s2");
    dXSTARG;
    const char *item = nullptr;
    char *buf = work_copy(ST(0), ST(1), &item);
    itmcat(buf, item);
    vxl_pl_after_call();
    vxl_pl_ret_str(TARG, buf);
    vxl_pl_free(buf);
    ST(0) = TARG;
    XSRETURN(1);
}

XS_EXTERNAL(XS_Vexlar_itmncat)
{
    dXSARGS;
    if (items != 3)
        vxl_pl_usage(cv, "s1, nmx, s2");
    dXSTARG;
    const int nmx = vxl_pl_int(ST(1), "itmncat", "nmx");
    const char *item = nullptr;
    char *buf = work_copy(ST(0), ST(2), &item);
    itmncat(buf, nmx, item);
    vxl_pl_after_call();
    vxl_pl_ret_str(TARG, buf);
    vxl_pl_free(buf);
    ST(0) = TARG;
    XSRETURN(1);
}

// ---- Image creators: the bytes of a referenced array -----------------------------
// Each element gives one byte, its low 8 bits (-1 gives 255, 300 gives 44);
// a missing element counts as 0. An array shorter than the 3 nw nh bytes
// the routine reads gives -1 without a call.

namespace {

// The image bytes of the array, or null when it holds too few (or the
// size is beyond what a picture may have). *call_anyway is set when nw or
// nh is not positive: the routine itself then refuses the sizes.
unsigned char *image_bytes(CV *cv, SV *ref, int nw, int nh, const char *name)
{
    SvGETMAGIC(ref);
    if (!SvROK(ref) || SvTYPE(SvRV(ref)) != SVt_PVAV)
        croak("%s: %s must be an array reference", GvNAME(CvGV(cv)), name);
    AV *av = reinterpret_cast<AV *>(SvRV(ref));
    const long long need = 3LL * nw * nh;
    if (need > (1LL << 31) - 1) return nullptr;
    if (static_cast<long long>(av_len(av)) + 1 < need) return nullptr;
    auto *buf = static_cast<unsigned char *>(vxl_pl_alloc(static_cast<long>(need > 0 ? need : 1), 1));
    for (long long i = 0; i < need; ++i) {
        SV **el = av_fetch(av, static_cast<SSize_t>(i), 0);
        buf[i] = static_cast<unsigned char>(el != nullptr && *el != nullptr ? SvIV(*el) & 0xFF : 0);
    }
    return buf;
}

// The creators with a tip (wgimg, wgpimg): sizes that are not positive
// reach the routine, which shows its box.
template <typename Creator>
void tipped(pTHX_ CV *cv, SV **sp, I32 ax, I32 items, Creator create)
{
    (void)sp;
    if (items != 5)
        vxl_pl_usage(cv, "ip, s, n1ray, nw, nh");
    dXSTARG;
    const char *name = GvNAME(CvGV(cv));
    const int ip = vxl_pl_int(ST(0), name, "ip");
    const char *tip = vxl_pl_str(ST(1));
    const int nw = vxl_pl_int(ST(3), name, "nw"), nh = vxl_pl_int(ST(4), name, "nh");
    int result = -1;
    if (nw <= 0 || nh <= 0) {
        if (SvGETMAGIC(ST(2)), !SvROK(ST(2)) || SvTYPE(SvRV(ST(2))) != SVt_PVAV)
            croak("%s: n1ray must be an array reference", GvNAME(CvGV(cv)));
        static const unsigned char none[1] = {0};
        result = create(ip, tip, none, nw, nh);
        vxl_pl_after_call();
    } else if (unsigned char *buf = image_bytes(cv, ST(2), nw, nh, "n1ray")) {
        result = create(ip, tip, buf, nw, nh);
        vxl_pl_after_call();
        vxl_pl_free(buf);
    }
    vxl_pl_set_int(TARG, result);
    ST(0) = TARG;
    XSRETURN(1);
}

// The menu creators (wgpopb, wgappb): sizes that are not positive give -1
// without a call.
template <typename Creator>
void untipped(pTHX_ CV *cv, SV **sp, I32 ax, I32 items, Creator create)
{
    (void)sp;
    if (items != 4)
        vxl_pl_usage(cv, "ip, n1ray, nw, nh");
    dXSTARG;
    const char *name = GvNAME(CvGV(cv));
    const int ip = vxl_pl_int(ST(0), name, "ip");
    const int nw = vxl_pl_int(ST(2), name, "nw"), nh = vxl_pl_int(ST(3), name, "nh");
    int result = -1;
    if (nw <= 0 || nh <= 0) {
        if (SvGETMAGIC(ST(1)), !SvROK(ST(1)) || SvTYPE(SvRV(ST(1))) != SVt_PVAV)
            croak("%s: n1ray must be an array reference", GvNAME(CvGV(cv)));
    } else if (unsigned char *buf = image_bytes(cv, ST(1), nw, nh, "n1ray")) {
        result = create(ip, buf, nw, nh);
        vxl_pl_after_call();
        vxl_pl_free(buf);
    }
    vxl_pl_set_int(TARG, result);
    ST(0) = TARG;
    XSRETURN(1);
}

} // namespace

XS_EXTERNAL(XS_Vexlar_wgimg)
{
    dXSARGS;
    tipped(aTHX_ cv, sp, ax, items, wgimg);
}

XS_EXTERNAL(XS_Vexlar_wgpimg)
{
    dXSARGS;
    tipped(aTHX_ cv, sp, ax, items, wgpimg);
}

XS_EXTERNAL(XS_Vexlar_wgpopb)
{
    dXSARGS;
    untipped(aTHX_ cv, sp, ax, items, wgpopb);
}

XS_EXTERNAL(XS_Vexlar_wgappb)
{
    dXSARGS;
    untipped(aTHX_ cv, sp, ax, items, wgappb);
}
