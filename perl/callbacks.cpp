// Callback trampolines: native functions that the library calls in place
// of a script's function, each calling the Perl sub that the script named.
//
// A trampoline runs inside a library routine, so no Perl error may leave
// it: the sub runs inside a Perl eval (vxl_pl_guarded), an error is kept as
// pending, the remaining callbacks of that library call are skipped, and
// the wrapper raises the error once the routine has returned
// (vxl_pl_after_call).
#include "perl/glue.h"

#include <cstring>
#include <mutex>
#include <string>
#include <utility>

#include <vexlar.h>

namespace {

// ---- Running Perl code inside an eval ----

struct GuardedCall {
    void (*body)(void *);
    void *data;
    bool finished;
};

// The error of a callback that died during the current library call of
// this thread (its interpreter's), or NULL.
thread_local SV *t_pending = nullptr;
thread_local GuardedCall *t_call = nullptr;

// The anonymous XSUB that runs the body: called with G_EVAL, so that a die
// in the body ends here and not in the library's frames.
XS_INTERNAL(XS_Vexlar_guard)
{
    dXSARGS;
    (void)items;
    GuardedCall *call = t_call;
    call->body(call->data);
    call->finished = true;
    XSRETURN_EMPTY;
}

// The guard sub of the calling interpreter, made once and kept in the
// interpreter (PL_modglobal), so that every interpreter has its own.
CV *guard_cv(void)
{
    static const char key[] = "Vexlar::guard";
    SV **held = hv_fetch(PL_modglobal, key, sizeof key - 1, 0);
    if (held != nullptr && SvROK(*held))
        return reinterpret_cast<CV *>(SvRV(*held));
    CV *cv = newXS(nullptr, XS_Vexlar_guard, __FILE__);
    (void)hv_store(PL_modglobal, key, sizeof key - 1, newRV_noinc(reinterpret_cast<SV *>(cv)), 0);
    return cv;
}

// ---- Name slots ----
// One sub name of each single-slot kind. Without thread mode the library
// keeps one record, and a callback registered on one thread serves every
// thread that draws with it: one name a kind for the process (behind a
// lock: Perl threads run at the same time), which each thread's
// interpreter resolves when its callback comes. In thread mode each thread
// draws with a record of its own, so each interpreter keeps its own names
// (PL_modglobal, beside the guard sub) and its callbacks call the subs
// that it named, never another thread's. Names of any length are kept
// whole.

enum NameSlot { kProjection, kPie, kFunction, kWindow, kNameSlots };

// Keys of the per-interpreter names: setcbk, piecbk, surfcp and surfun (the
// surface function's one slot), wincbk.
const char *const kSlotKeys[kNameSlots] = {"Vexlar::cbmypr", "Vexlar::cbmypie", "Vexlar::cbfunc", "Vexlar::cbwin"};

std::mutex g_names_lock;
std::string g_names[kNameSlots];
bool g_removed[kNameSlots];

// The sub name of a registration, or NULL for undef: the script removes
// the callback (the library gets a null function).  Get-magic runs once.
const char *callback_name(SV *sv)
{
    SvGETMAGIC(sv);
    return SvOK(sv) ? SvPV_nomg_nolen(sv) : nullptr;
}

// A null name marks the callback removed: a trampoline that the library
// still holds (a removal that it refused) then calls nothing.
void store_name(NameSlot slot, const char *name)
{
    if (vxl_thread_mode()) {
        const char *key = kSlotKeys[slot];
        (void)hv_store(PL_modglobal, key, static_cast<I32>(std::strlen(key)),
                       name != nullptr ? newSVpv(name, 0) : newSV(0), 0);
        return;
    }
    std::lock_guard<std::mutex> hold(g_names_lock);
    g_removed[slot] = name == nullptr;
    g_names[slot] = name != nullptr ? name : "";
}

// The slot's sub name into *name; false when the callback was removed.
bool read_name(NameSlot slot, std::string *name)
{
    if (!vxl_thread_mode()) {
        std::lock_guard<std::mutex> hold(g_names_lock);
        *name = g_names[slot];
        return !g_removed[slot];
    }
    const char *key = kSlotKeys[slot];
    SV **held = hv_fetch(PL_modglobal, key, static_cast<I32>(std::strlen(key)), 0);
    name->clear();
    if (held == nullptr)
        return true;
    if (!SvOK(*held))
        return false;
    STRLEN len = 0;
    const char *text = SvPV(*held, len);
    name->assign(text, len);
    return true;
}

// ---- Numbers from the subs ----

// A sub's answer, or a value it assigned to an argument, as a number: what
// Perl itself takes for one (Scalar::Util's looks_like_number): numbers,
// strings that read whole as numbers ("2.5", " 1e3 ", "Inf", "0 but
// true"), and objects whose numeric value is such a number (overloaded
// "0+", or "" with fallback). undef, other text ("", "3abc", "0x10") and
// plain references are none: false, and no "isn't numeric" warning. Get-
// magic runs once.
bool perl_number(SV *sv, double *value)
{
    SvGETMAGIC(sv);
    if (SvAMAGIC(sv)) {
        SV *numeric = AMG_CALLunary(sv, numer_amg);
        if (numeric != nullptr)
            sv = numeric;
    }
    if (!looks_like_number(sv))
        return false;
    *value = SvNV_nomg(sv);
    return true;
}

// An int argument that the sub may have assigned: its number truncated
// toward zero; one that is no number, or beyond an int, leaves *value.
void take_int(SV *sv, int *value)
{
    double v;
    if (perl_number(sv, &v) && v > -2147483649.0 && v < 2147483648.0)
        *value = static_cast<int>(v);
}

// A double argument that the sub may have assigned; no number leaves *value.
void take_double(SV *sv, double *value)
{
    double v;
    if (perl_number(sv, &v))
        *value = v;
}

// ---- The projection ----

struct ProjectionCall {
    const char *name;
    double *x, *y;
};

// Guarded: the sub receives x and y and may assign new values to both; a
// value that is no number leaves its coordinate.
// (Nothing here may need a destructor: a die leaves it by a long jump.)
void projection_body(void *data)
{
    ProjectionCall *call = static_cast<ProjectionCall *>(data);
    dSP;
    ENTER;
    SAVETMPS;
    PUSHMARK(SP);
    SV *x = sv_2mortal(newSVnv(*call->x));
    SV *y = sv_2mortal(newSVnv(*call->y));
    XPUSHs(x);
    XPUSHs(y);
    PUTBACK;
    call_pv(call->name, G_DISCARD);
    take_double(x, call->x);
    take_double(y, call->y);
    FREETMPS;
    LEAVE;
}

// ---- The pie segment ----

struct PieCall {
    const char *name;
    int iseg;
    double xdat, xper;
    int *nrad, *noff;
    double *angle;
    int *nvx, *nvy, *idrw, *iann;
};

// Guarded: the sub receives the segment number, value and percentage and
// the seven values it may change by assigning to its arguments 4 to 10 (a
// value that is no number leaves its parameter).
void pie_body(void *data)
{
    PieCall *call = static_cast<PieCall *>(data);
    dSP;
    ENTER;
    SAVETMPS;
    PUSHMARK(SP);
    SV *nrad = sv_2mortal(newSViv(*call->nrad));
    SV *noff = sv_2mortal(newSViv(*call->noff));
    SV *angle = sv_2mortal(newSVnv(*call->angle));
    SV *nvx = sv_2mortal(newSViv(*call->nvx));
    SV *nvy = sv_2mortal(newSViv(*call->nvy));
    SV *idrw = sv_2mortal(newSViv(*call->idrw));
    SV *iann = sv_2mortal(newSViv(*call->iann));
    XPUSHs(sv_2mortal(newSViv(call->iseg)));
    XPUSHs(sv_2mortal(newSVnv(call->xdat)));
    XPUSHs(sv_2mortal(newSVnv(call->xper)));
    XPUSHs(nrad);
    XPUSHs(noff);
    XPUSHs(angle);
    XPUSHs(nvx);
    XPUSHs(nvy);
    XPUSHs(idrw);
    XPUSHs(iann);
    PUTBACK;
    call_pv(call->name, G_DISCARD);
    take_int(nrad, call->nrad);
    take_int(noff, call->noff);
    take_double(angle, call->angle);
    take_int(nvx, call->nvx);
    take_int(nvy, call->nvy);
    take_int(idrw, call->idrw);
    take_int(iann, call->iann);
    FREETMPS;
    LEAVE;
}

// ---- The window ----

struct WindowCall {
    const char *name;
    int v[5];
};

// Guarded: the sub receives the window's id, client position and size.
void window_body(void *data)
{
    WindowCall *call = static_cast<WindowCall *>(data);
    dSP;
    ENTER;
    SAVETMPS;
    PUSHMARK(SP);
    for (int v : call->v)
        XPUSHs(sv_2mortal(newSViv(v)));
    PUTBACK;
    call_pv(call->name, G_DISCARD);
    FREETMPS;
    LEAVE;
}

// ---- The parametric surface ----

struct FunctionCall {
    const char *name;
    double p, q;
    int iopt; // -1: the surface z = f(x, y) of surfun, called with p and q only
    double result;
};

// Guarded: the sub receives p, q and iopt (or x and y) in scalar context;
// its one value is the coordinate, 0 for one that is no number.
void function_body(void *data)
{
    FunctionCall *call = static_cast<FunctionCall *>(data);
    dSP;
    ENTER;
    SAVETMPS;
    PUSHMARK(SP);
    XPUSHs(sv_2mortal(newSVnv(call->p)));
    XPUSHs(sv_2mortal(newSVnv(call->q)));
    if (call->iopt >= 0)
        XPUSHs(sv_2mortal(newSViv(call->iopt)));
    PUTBACK;
    const int count = call_pv(call->name, G_SCALAR);
    SPAGAIN;
    double v = 0.0; // kept for an answer that is no number
    if (count == 1)
        (void)perl_number(POPs, &v);
    PUTBACK;
    call->result = v;
    FREETMPS;
    LEAVE;
}

} // namespace

bool vxl_pl_guarded(void (*body)(void *), void *data)
{
    if (t_pending != nullptr)
        return false;
    GuardedCall call = {body, data, false};
    GuardedCall *outer = t_call;
    t_call = &call;
    dSP;
    PUSHMARK(SP);
    PUTBACK;
    call_sv(reinterpret_cast<SV *>(guard_cv()), G_DISCARD | G_EVAL | G_NOARGS);
    t_call = outer;
    if (!call.finished)
        t_pending = newSVsv(ERRSV);
    return call.finished;
}

void vxl_pl_after_call(void)
{
    SV *error = t_pending;
    if (error == nullptr)
        return;
    t_pending = nullptr;
    croak_sv(sv_2mortal(error));
}

extern "C" void vxl_callbck2(double *x, double *y)
{
    std::string name;
    if (!read_name(kProjection, &name))
        return;
    ProjectionCall call = {name.c_str(), x, y};
    vxl_pl_guarded(projection_body, &call);
}

XS_EXTERNAL(XS_Vexlar_setcbk)
{
    dXSARGS;
    if (items != 2)
        vxl_pl_usage(cv, "s1, s2");
    const char *name = callback_name(ST(0));
    const char *keyword = vxl_pl_str(ST(1));
    // The name is kept before the library looks at the keyword: a refused
    // call still names the sub that an earlier registration calls.
    store_name(kProjection, name);
    setcbk(name != nullptr ? vxl_callbck2 : nullptr, keyword);
    vxl_pl_after_call();
    XSRETURN_EMPTY;
}

extern "C" void vxl_piebck(int iseg, double xdat, double xper, int *nrad, int *noff, double *angle, int *nvx,
                           int *nvy, int *idrw, int *iann)
{
    std::string name;
    if (!read_name(kPie, &name))
        return;
    PieCall call = {name.c_str(), iseg, xdat, xper, nrad, noff, angle, nvx, nvy, idrw, iann};
    vxl_pl_guarded(pie_body, &call);
}

XS_EXTERNAL(XS_Vexlar_piecbk)
{
    dXSARGS;
    if (items != 1)
        vxl_pl_usage(cv, "s1");
    // Kept before the library checks its level, like setcbk's name.
    const char *name = callback_name(ST(0));
    store_name(kPie, name);
    piecbk(name != nullptr ? vxl_piebck : nullptr);
    vxl_pl_after_call();
    XSRETURN_EMPTY;
}

extern "C" double vxl_funcbck(double p, double q, int iopt)
{
    std::string name;
    (void)read_name(kFunction, &name);
    FunctionCall call = {name.c_str(), p, q, iopt, 0.0};
    // After a die the remaining points of the call get 0.
    return vxl_pl_guarded(function_body, &call) ? call.result : 0.0;
}

XS_EXTERNAL(XS_Vexlar_surfcp)
{
    dXSARGS;
    if (items != 7)
        vxl_pl_usage(cv, "s, a1, a2, a3, b1, b2, b3");
    const char *name = vxl_pl_str(ST(0));
    double v[6];
    for (int i = 0; i < 6; ++i)
        v[i] = vxl_pl_dbl(ST(i + 1));
    store_name(kFunction, name);
    surfcp(vxl_funcbck, v[0], v[1], v[2], v[3], v[4], v[5]);
    vxl_pl_after_call();
    XSRETURN_EMPTY;
}

extern "C" double vxl_func2bck(double x, double y)
{
    std::string name;
    (void)read_name(kFunction, &name);
    FunctionCall call = {name.c_str(), x, y, -1, 0.0};
    return vxl_pl_guarded(function_body, &call) ? call.result : 0.0;
}

XS_EXTERNAL(XS_Vexlar_surfun)
{
    dXSARGS;
    if (items != 5)
        vxl_pl_usage(cv, "s, i1, a1, i2, a2");
    const char *name = vxl_pl_str(ST(0));
    const int i1 = vxl_pl_int(ST(1), "surfun", "ixpts");
    const double a1 = vxl_pl_dbl(ST(2));
    const int i2 = vxl_pl_int(ST(3), "surfun", "iypts");
    const double a2 = vxl_pl_dbl(ST(4));
    store_name(kFunction, name);
    surfun(vxl_func2bck, i1, a1, i2, a2);
    vxl_pl_after_call();
    XSRETURN_EMPTY;
}

extern "C" void vxl_wincbk(int id, int x, int y, int width, int height)
{
    std::string name;
    if (!read_name(kWindow, &name))
        return;
    WindowCall call = {name.c_str(), {id, x, y, width, height}};
    vxl_pl_guarded(window_body, &call);
}

XS_EXTERNAL(XS_Vexlar_wincbk)
{
    dXSARGS;
    if (items != 2)
        vxl_pl_usage(cv, "s1, s2");
    const char *name = callback_name(ST(0));
    const char *keyword = vxl_pl_str(ST(1));
    // Kept before the library looks at the keyword, as setcbk's name.
    store_name(kWindow, name);
    wincbk(name != nullptr ? vxl_wincbk : nullptr, keyword);
    vxl_pl_after_call();
    XSRETURN_EMPTY;
}

// ---- Widget callbacks ----

namespace {

// One entry per widget id and kind of callback (0 plain, 2 table or
// resize, 3 value): a new registration of the pair replaces its sub, so
// dialogs built again and again never fill the table. Widget ids belong to
// the dialogs of a record: without thread mode one table serves the
// process (behind a lock), in thread mode each thread, with its own
// record and interpreter, keeps its own.
enum { kWidgetEntries = 100 };
struct WidgetSlot {
    int id, kind;
    std::string name;
};
struct WidgetTable {
    WidgetSlot slots[kWidgetEntries];
    int used = 0;
};
std::mutex g_widgets_lock;
WidgetTable g_widgets;
thread_local WidgetTable t_widgets;

// Runs f on the table of the calling thread's record, locked when shared.
template <typename F>
auto with_widgets(F f)
{
    if (vxl_thread_mode())
        return f(t_widgets);
    std::lock_guard<std::mutex> hold(g_widgets_lock);
    return f(g_widgets);
}

// False when the table is full (nothing stored).  A null name removes the
// pair's entry, which frees its place.
bool widget_store(int id, int kind, const char *name)
{
    return with_widgets([&](WidgetTable &t) {
        for (int k = 0; k < t.used; ++k) {
            if (t.slots[k].id != id || t.slots[k].kind != kind)
                continue;
            if (name != nullptr)
                t.slots[k].name = name;
            else if (k != --t.used)
                t.slots[k] = std::move(t.slots[t.used]);
            return true;
        }
        if (name == nullptr)
            return true;
        if (t.used == kWidgetEntries)
            return false;
        t.slots[t.used++] = WidgetSlot{id, kind, name};
        return true;
    });
}

std::string widget_name(int id, int kind)
{
    return with_widgets([&](WidgetTable &t) {
        for (int k = 0; k < t.used; ++k)
            if (t.slots[k].id == id && t.slots[k].kind == kind)
                return t.slots[k].name;
        return std::string();
    });
}

struct WidgetCall {
    const char *name;
    int count;
    int values[3];
};

// Guarded: the sub receives the widget's id and the callback's values.
void widget_body(void *data)
{
    WidgetCall *call = static_cast<WidgetCall *>(data);
    dSP;
    ENTER;
    SAVETMPS;
    PUSHMARK(SP);
    for (int k = 0; k < call->count; ++k)
        XPUSHs(sv_2mortal(newSViv(call->values[k])));
    PUTBACK;
    call_pv(call->name, G_DISCARD);
    FREETMPS;
    LEAVE;
}

void widget_call(int kind, int count, int a, int b, int c)
{
    const std::string name = widget_name(a, kind);
    if (name.empty())
        return;
    WidgetCall call = {name.c_str(), count, {a, b, c}};
    // A sub that dies ends its dialog as OK does; wgfin then raises the
    // error.
    if (!vxl_pl_guarded(widget_body, &call))
        sendok();
}

// reg(id, true) registers the kind's trampoline, reg(id, false) removes the
// callback (undef in place of the name).
void widget_register(CV *cv, I32 items, SV **args, int kind, void (*reg)(int, bool))
{
    if (items != 2)
        vxl_pl_usage(cv, "i, s");
    const int id = vxl_pl_int(args[0], GvNAME(CvGV(cv)), "id");
    const char *name = callback_name(args[1]);
    if (!widget_store(id, kind, name))
        croak("Too many callback routines");
    reg(id, name != nullptr);
    vxl_pl_after_call();
}

} // namespace

extern "C" void vxl_callbck(int id) { widget_call(0, 1, id, 0, 0); }
extern "C" void vxl_callbck3(int id, int a, int b) { widget_call(2, 3, id, a, b); }
extern "C" void vxl_callbck4(int id, int value) { widget_call(3, 2, id, value, 0); }

XS_EXTERNAL(XS_Vexlar_swgcbk)
{
    dXSARGS;
    widget_register(cv, items, &ST(0), 0, [](int id, bool on) { swgcbk(id, on ? vxl_callbck : nullptr); });
    XSRETURN_EMPTY;
}

XS_EXTERNAL(XS_Vexlar_swgcb2)
{
    dXSARGS;
    widget_register(cv, items, &ST(0), 2, [](int id, bool on) { swgcb2(id, on ? vxl_callbck3 : nullptr); });
    XSRETURN_EMPTY;
}

XS_EXTERNAL(XS_Vexlar_swgcb3)
{
    dXSARGS;
    widget_register(cv, items, &ST(0), 3, [](int id, bool on) { swgcb3(id, on ? vxl_callbck4 : nullptr); });
    XSRETURN_EMPTY;
}
