// Hand-written subs that register a Perl sub as a library callback.
//
// setcbk: the user map projection. The script names a sub; the library
// calls the trampoline vxl_callbck2 for every projected point, which calls
// that sub with (x, y) and takes the pair it returns. The sub runs under
// G_EVAL: an error leaves the point as it was, skips the sub for the rest
// of the library call and is kept until vxl_pl_callback_rethrow croaks with
// it after the library has returned.
#include "perl/glue.h"

#include <mutex>
#include <string>

#include <vexlar.h>

namespace {

std::mutex name_lock;
std::string projection_sub;  // "cbmypr": the sub that setcbk named

// The error of a callback of the running library call, per interpreter
// thread; owned by that thread's interpreter.
thread_local SV *pending_error = nullptr;

// A number returned by the sub, read without running Perl code (no
// get-magic, no overloading); false when it cannot be read that way.
bool plain_number(pTHX_ SV *sv, double *out)
{
    if (SvGMAGICAL(sv) || SvAMAGIC(sv)) return false;
    if (!SvNIOK(sv) && !SvPOK(sv)) return false;
    *out = SvNV_nomg(sv);
    return true;
}

extern "C" void vxl_callbck2(double *x, double *y)
{
    dTHX;
    if (pending_error != nullptr) return;
    std::string name;
    {
        std::lock_guard<std::mutex> hold(name_lock);
        name = projection_sub;
    }
    if (name.empty()) return;
    dSP;
    ENTER;
    SAVETMPS;
    PUSHMARK(SP);
    mXPUSHn(*x);
    mXPUSHn(*y);
    PUTBACK;
    const int n = call_pv(name.c_str(), G_LIST | G_EVAL);
    SPAGAIN;
    SV *error = ERRSV;
    if (SvTRUE_nomg(error)) {
        pending_error = newSVsv(error);
        SP -= n;
    } else {
        double px = *x, py = *y;
        bool ok = n >= 2;
        if (ok) ok = plain_number(aTHX_ SP[-n + 1], &px) && plain_number(aTHX_ SP[-n + 2], &py);
        SP -= n;
        if (ok) {
            *x = px;
            *y = py;
        }
    }
    PUTBACK;
    FREETMPS;
    LEAVE;
}

} // namespace

void vxl_pl_callback_rethrow(void)
{
    if (pending_error == nullptr) return;
    dTHX;
    SV *error = sv_2mortal(pending_error);
    pending_error = nullptr;
    croak_sv(error);
}

XS_EXTERNAL(XS_Vexlar_setcbk)
{
    dXSARGS;
    if (items != 2)
        vxl_pl_usage(cv, "s1, s2");
    const char *sub = vxl_pl_str(ST(0));
    const char *keyword = vxl_pl_str(ST(1));
    const std::string name = sub;
    // The library checks the keyword (warning 2 for another one) and keeps
    // the previous registration then; so does the module.
    const bool mypr = keyword != nullptr && (keyword[0] == 'M' || keyword[0] == 'm') &&
                      (keyword[1] == 'Y' || keyword[1] == 'y') && (keyword[2] == 'P' || keyword[2] == 'p') &&
                      (keyword[3] == 'R' || keyword[3] == 'r');
    setcbk(vxl_callbck2, keyword);
    if (mypr) {
        std::lock_guard<std::mutex> hold(name_lock);
        projection_sub = name;
    }
    XSRETURN_EMPTY;
}
