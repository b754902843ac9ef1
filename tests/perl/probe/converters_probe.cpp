// Test-only Perl module VexlarProbe: the array converters and the callback
// trampolines of the Vexlar module called directly, so that they can be
// checked before a built routine uses them.
#include "perl/glue.h"

namespace {

// The overloads let give_back build the right scalar from the element type alone: a double becomes
// a floating-point value, an int or a long an integer.
SV *value(double v) { return newSVnv(v); }
SV *value(int v) { return newSViv(v); }
SV *value(long v) { return newSViv(v); }

// Takes over copy: its n elements go into a new Perl array and the block is then freed, so the
// caller must not use it afterwards. A null copy gives undef.
template <typename T>
void give_back(SV **result, T *copy, long n)
{
    if (copy == nullptr) {
        *result = &PL_sv_undef;
        return;
    }
    AV *av = newAV();
    // av_push takes over the single reference that value() creates, so the elements must not be
    // made mortal as well.
    for (long i = 0; i < n; ++i)
        av_push(av, value(copy[i]));
    vxl_pl_free(copy);
    *result = sv_2mortal(newRV_noinc(reinterpret_cast<SV *>(av)));
}

// Every element of a reference argument, as doubles.
double *values_of(SV *ref, int *n)
{
    // av_len gives the highest index, -1 for an empty array, hence the added 1 and a count of 0
    // there. The caller frees the returned block with vxl_pl_free.
    AV *av = vxl_pl_av(ref);
    *n = static_cast<int>(av_len(av) + 1);
    return arraytofloat(av, *n);
}

} // namespace

// Counts left out stay 1, so one product gives the length for every shape: a vector with count 5
// returns 5 * 1 * 1 elements, a matrix of 2 by 3 returns 2 * 3 * 1 = 6. The array is fetched
// before the result overwrites ST(0).
#define PROBE_COPY(name, type, conv, ...)                               \
    XS_INTERNAL(XS_VexlarProbe_##name)                                  \
    {                                                                   \
        dXSARGS;                                                        \
        AV *av = vxl_pl_av(ST(0));                                      \
        int d[3] = {1, 1, 1};                                           \
        for (int i = 1; i < items && i < 4; ++i)                        \
            d[i - 1] = vxl_pl_int(ST(i), "probe", "count");             \
        type *copy = conv(av, __VA_ARGS__);                             \
        give_back(&ST(0), copy, static_cast<long>(d[0]) * d[1] * d[2]); \
        XSRETURN(1);                                                    \
    }

PROBE_COPY(to_float, double, arraytofloat, d[0])
PROBE_COPY(to_int, int, arraytoint, d[0])
PROBE_COPY(to_long, long, arraytolong, d[0])
PROBE_COPY(matrix_float, double, matrixtofloat, d[0], d[1])
PROBE_COPY(matrix_int, int, matrixtoint, d[0], d[1])
PROBE_COPY(matrix3_float, double, matrix3tofloat, d[0], d[1], d[2])

// store_*(\@values, \@target, n) and store_*_matrix(\@values, \@target, nx, ny)
XS_INTERNAL(XS_VexlarProbe_store)
{
    dXSARGS;
    // n is the number of source values, while a and b give the shape handed to the store routine.
    int n = 0;
    double *v = values_of(ST(0), &n);
    AV *target = vxl_pl_av(ST(1));
    const int a = vxl_pl_int(ST(2), "probe", "n");
    const int b = items > 3 ? vxl_pl_int(ST(3), "probe", "ny") : 0;
    // The integer stores read this copy, cut toward zero: 2.7 becomes 2 and -2.7 becomes -2.
    int *iv = static_cast<int *>(vxl_pl_alloc(n, sizeof(int)));
    for (int i = 0; i < n; ++i)
        iv[i] = static_cast<int>(v[i]);
    // The index was attached to the sub at boot, so the cases must keep the order of the names in
    // stores.
    switch (XSANY.any_i32) {
    case 0: floattoarray(v, target, a); break;
    case 1: inttoarray(iv, target, a); break;
    case 2: floattomatrix(v, target, a, b); break;
    default: inttomatrix(iv, target, a, b); break;
    }
    vxl_pl_free(iv);
    vxl_pl_free(v);
    XSRETURN_EMPTY;
}

// project(x, y): the projection trampoline called as the library calls
// it, then the wrapper's step after a library call; returns x and y.
XS_INTERNAL(XS_VexlarProbe_project)
{
    dXSARGS;
    if (items != 2)
        croak_xs_usage(cv, "x, y");
    double x = vxl_pl_dbl(ST(0)), y = vxl_pl_dbl(ST(1));
    // The trampoline gets the addresses, so x and y are read back from the same variables.
    vxl_callbck2(&x, &y);
    vxl_pl_after_call();
    ST(0) = sv_2mortal(newSVnv(x));
    ST(1) = sv_2mortal(newSVnv(y));
    XSRETURN(2);
}

XS_EXTERNAL(XS_Vexlar_setcbk);

// The loader looks this symbol up by name, which needs C linkage and default visibility.
extern "C" __attribute__((visibility("default"))) XSPROTO(boot_VexlarProbe);

XSPROTO(boot_VexlarProbe)
{
    const I32 ax = Perl_xs_handshake(HS_KEY(TRUE, TRUE, "v" PERL_API_VERSION_STRING, ""), HS_CXT,
                                     __FILE__, "v" PERL_API_VERSION_STRING);
    Perl_newXS_deffile(aTHX_ "VexlarProbe::to_float", XS_VexlarProbe_to_float);
    Perl_newXS_deffile(aTHX_ "VexlarProbe::to_int", XS_VexlarProbe_to_int);
    Perl_newXS_deffile(aTHX_ "VexlarProbe::to_long", XS_VexlarProbe_to_long);
    Perl_newXS_deffile(aTHX_ "VexlarProbe::matrix_float", XS_VexlarProbe_matrix_float);
    Perl_newXS_deffile(aTHX_ "VexlarProbe::matrix_int", XS_VexlarProbe_matrix_int);
    Perl_newXS_deffile(aTHX_ "VexlarProbe::matrix3_float", XS_VexlarProbe_matrix3_float);
    // The registration sub of this copy of the glue, beside its trampoline.
    Perl_newXS_deffile(aTHX_ "VexlarProbe::setcbk", XS_Vexlar_setcbk);
    Perl_newXS_deffile(aTHX_ "VexlarProbe::project", XS_VexlarProbe_project);
    const char *stores[] = {"VexlarProbe::store_float", "VexlarProbe::store_int",
                            "VexlarProbe::store_float_matrix", "VexlarProbe::store_int_matrix"};
    for (int k = 0; k < 4; ++k)
        CvXSUBANY(Perl_newXS_deffile(aTHX_ stores[k], XS_VexlarProbe_store)).any_i32 = k;
    Perl_xs_boot_epilog(aTHX_ ax);
}
