// Python callables as library callbacks: the module keeps the script's
// callable and registers a trampoline of the library's callback type, which
// calls the callable and hands its results back to the library.
//
// The library may call a trampoline inside a call whose wrapper released the
// interpreter lock, so a trampoline takes the lock itself first and gives it
// back last (on a thread that holds it already this only counts).
#include "module.h"
#include "python_due.h"

#include <vexlar.h>

// The helpers serve the registrations that are due.
namespace {

[[maybe_unused]] bool check_callable(PyObject *fn)
{
    if (PyCallable_Check(fn)) return true;
    PyErr_SetString(PyExc_TypeError, "parameter must be callable");
    return false;
}

// A setter's callable, or None, which removes the callback: the library
// then gets a null function.
[[maybe_unused]] bool callable_or_none(PyObject *fn)
{
    return fn == Py_None || check_callable(fn);
}

// Call fn with the argument tuple (consumed).  An exception of the script's
// callable is reported as the interpreter reports errors it cannot raise,
// and cleared: the library goes on, and no later call of the script finds a
// stale exception.
[[maybe_unused]] PyObject *call_for_library(PyObject *fn, PyObject *args)
{
    // The callable may replace or remove its own slot while it runs: it
    // stays alive until its exception has been reported, which shows it.
    Py_INCREF(fn);
    PyObject *res = args != NULL ? vxp_call(fn, args) : NULL;
    Py_XDECREF(args);
    if (res == NULL) PyErr_WriteUnraisable(fn);
    Py_DECREF(fn);
    return res;
}

// A callable's answer, or an item of it, as a number: every real number
// that float() takes (int, bool, float, the numpy scalars and 0-d arrays,
// Fraction, Decimal, any object with __float__, or in Python 3 __index__).
// Text is no number, though float() reads it. An object that offers the
// conversion and fails it (an int beyond the doubles, an array of several
// values, a __float__ that raises) is reported as the callable's own
// exceptions are, and cleared. false for an answer that is no number.
[[maybe_unused]] bool real_number(PyObject *o, double *value)
{
    if (PyFloat_Check(o)) {
        *value = PyFloat_AS_DOUBLE(o);
        return true;
    }
    if (PyUnicode_Check(o) || PyBytes_Check(o)) return false;
    const PyNumberMethods *nb = Py_TYPE(o)->tp_as_number;
    PyObject *f = NULL;
#if VXP_PY3
    if (nb != NULL && nb->nb_float != NULL) {
        f = PyNumber_Float(o);
    } else if (nb != NULL && nb->nb_index != NULL) {
        // What float() does with an __index__ from 3.8 on, for every 3.x.
        PyObject *i = PyNumber_Index(o);
        const double d = i != NULL ? PyLong_AsDouble(i) : -1.0;
        Py_XDECREF(i);
        if (!PyErr_Occurred()) f = PyFloat_FromDouble(d);
    } else {
        return false;
    }
#else
    // Instances of the classic classes all have the slot; only those with
    // __float__ are numbers.
    if (nb == NULL || nb->nb_float == NULL || (PyInstance_Check(o) && !PyObject_HasAttrString(o, "__float__")))
        return false;
    f = PyNumber_Float(o);
#endif
    if (f == NULL) {
        PyErr_WriteUnraisable(o);
        return false;
    }
    *value = PyFloat_AS_DOUBLE(f);
    Py_DECREF(f);
    return true;
}

// The items of a result that is a list of exactly n as numbers: have[i]
// false for an item that is no number. The items are those of the list as
// the callable answered it, each held while it converts: a conversion that
// changes the list (an item's __float__ that empties it) neither shortens
// the answer nor frees an item in use. false for any other result.
[[maybe_unused]] bool list_numbers(PyObject *res, Py_ssize_t n, double *values, bool *have)
{
    if (res == NULL || !PyList_Check(res) || PyList_Size(res) != n) return false;
    PyObject *items = PyList_GetSlice(res, 0, n);
    if (items == NULL) {
        PyErr_WriteUnraisable(res);
        return false;
    }
    for (Py_ssize_t i = 0; i < n; ++i) have[i] = real_number(PyList_GET_ITEM(items, i), &values[i]);
    Py_DECREF(items);
    return true;
}

// ---- Callable slots ----
// One callable of each single-slot kind. Without thread mode the library
// keeps one record, and a callback registered on one thread serves every
// thread that draws with it: one callable a kind for the process. In
// thread mode each thread draws with a record of its own, so each thread
// keeps its own callables in its dictionary of the interpreter, and its
// trampolines call the callables that this thread registered, never
// another thread's. Read and written with the interpreter lock held.

enum CallableSlot { kProjection, kPie, kFunction, kWindow, kCallableSlots };

// Keys of the per-thread callables: setcbk, piecbk, surfcp and surfun (the
// surface function's one slot), wincbk.
[[maybe_unused]] const char *const kSlotKeys[kCallableSlots] = {"vexlar.ocbprj", "vexlar.ocbpie",
                                                                "vexlar.ocbfunc", "vexlar.ocbwin"};
[[maybe_unused]] PyObject *g_slots[kCallableSlots];

// The callable of the slot for the calling thread's record (borrowed), or
// NULL.
[[maybe_unused]] PyObject *slot_callable(CallableSlot slot)
{
    if (!vxl_thread_mode()) return g_slots[slot];
    PyObject *dict = PyThreadState_GetDict();
    return dict != NULL ? PyDict_GetItemString(dict, kSlotKeys[slot]) : NULL;
}

// Keep fn in the slot, releasing the callable it held; None empties the
// slot, so that a trampoline the library still holds (a removal that it
// refused) calls nothing.  false (with an exception set) when it cannot be
// kept.
[[maybe_unused]] bool keep(CallableSlot slot, PyObject *fn)
{
    const bool none = fn == Py_None;
    if (!vxl_thread_mode()) {
        // The old callable is released last: its release may run code.
        PyObject *old = g_slots[slot];
        Py_XINCREF(none ? NULL : fn);
        g_slots[slot] = none ? NULL : fn;
        Py_XDECREF(old);
        return true;
    }
    PyObject *dict = PyThreadState_GetDict();
    if (dict == NULL) {
        PyErr_SetString(PyExc_RuntimeError, "no thread state for the callback");
        return false;
    }
    if (!none) return PyDict_SetItemString(dict, kSlotKeys[slot], fn) == 0;
    if (PyDict_GetItemString(dict, kSlotKeys[slot]) == NULL) return true;
    return PyDict_DelItemString(dict, kSlotKeys[slot]) == 0;
}

} // namespace

#ifdef VXP_DUE_setcbk
namespace {

// The user map projection: the callable gets (x, y) and answers a list of
// two numbers, the new x and y.  Any other answer leaves the point as it is;
// an item that is no number leaves its coordinate.
void vxl_prjcbk(double *x, double *y)
{
    PyGILState_STATE gil = PyGILState_Ensure();
    if (PyObject *fn = slot_callable(kProjection); fn != NULL) {
        PyObject *res = call_for_library(fn, Py_BuildValue("(dd)", *x, *y));
        double v[2];
        bool have[2];
        if (list_numbers(res, 2, v, have)) {
            if (have[0]) *x = v[0];
            if (have[1]) *y = v[1];
        }
        Py_XDECREF(res);
    }
    PyGILState_Release(gil);
}

} // namespace

PyObject *vexlar_setcbk(PyObject *self, PyObject *args)
{
    (void)self;
    PyObject *fn = NULL;
    const char *keyword = NULL;
    if (!PyArg_ParseTuple(args, "Os", &fn, &keyword)) return NULL;
    if (!callable_or_none(fn)) return NULL;
    // Kept even when the library refuses the keyword.
    if (!keep(kProjection, fn)) return NULL;
    setcbk(fn != Py_None ? vxl_prjcbk : NULL, keyword);
    return vxp_none();
}
#endif

#ifdef VXP_DUE_piecbk
namespace {

// The pie segment: the callable gets (iseg, xdat, xper, nrad, noff, angle,
// nvx, nvy, idrw, iann) and answers a list of the seven values from nrad
// on. Any other answer leaves them as they are; an item that is no number
// leaves its value; ints take numbers truncated toward zero.
void vxl_piecbk(int iseg, double xdat, double xper, int *nrad, int *noff, double *angle, int *nvx, int *nvy,
                int *idrw, int *iann)
{
    PyGILState_STATE gil = PyGILState_Ensure();
    if (PyObject *fn = slot_callable(kPie); fn != NULL) {
        PyObject *res = call_for_library(fn, Py_BuildValue("(iddiidiiii)", iseg, xdat, xper, *nrad, *noff,
                                                               *angle, *nvx, *nvy, *idrw, *iann));
        double v[7];
        bool have[7];
        if (list_numbers(res, 7, v, have)) {
            int *ints[7] = {nrad, noff, NULL, nvx, nvy, idrw, iann};
            for (int i = 0; i < 7; ++i) {
                if (!have[i]) continue;
                if (i == 2)
                    *angle = v[i];
                else if (v[i] > -2147483649.0 && v[i] < 2147483648.0)
                    *ints[i] = (int)v[i];
            }
        }
        Py_XDECREF(res);
    }
    PyGILState_Release(gil);
}

} // namespace

PyObject *vexlar_piecbk(PyObject *self, PyObject *args)
{
    (void)self;
    PyObject *fn = NULL;
    if (!PyArg_ParseTuple(args, "O", &fn)) return NULL;
    if (!callable_or_none(fn)) return NULL;
    if (!keep(kPie, fn)) return NULL;
    piecbk(fn != Py_None ? vxl_piecbk : NULL);
    return vxp_none();
}
#endif

#if defined(VXP_DUE_surfcp) || defined(VXP_DUE_surfun)
namespace {

// A callable's answer as the library's double: an answer that is no number
// (or an exception, reported and cleared) gives 0.0.
double surface_value(PyObject *args)
{
    // The slot is shared by the surface routines that take a function, and
    // set by each of them before it draws.
    PyObject *fn = slot_callable(kFunction);
    if (fn == NULL) {
        Py_XDECREF(args);
        return 0.0;
    }
    PyObject *res = call_for_library(fn, args);
    double v = 0.0; // kept for an answer that is no number
    if (res != NULL) (void)real_number(res, &v);
    Py_XDECREF(res);
    return v;
}

} // namespace
#endif

#ifdef VXP_DUE_surfcp
namespace {

// The parametric surface: the callable gets (p, q, iopt) and answers the
// coordinate. The library calls it only inside surfcp, whose wrapper holds
// the interpreter lock.
double vxl_funcbck(double p, double q, int iopt) { return surface_value(Py_BuildValue("(ddi)", p, q, iopt)); }

} // namespace

PyObject *vexlar_surfcp(PyObject *self, PyObject *args)
{
    (void)self;
    PyObject *fn = NULL;
    double a1, a2, a3, b1, b2, b3;
    if (!PyArg_ParseTuple(args, "Odddddd", &fn, &a1, &a2, &a3, &b1, &b2, &b3)) return NULL;
    if (!check_callable(fn)) return NULL;
    if (!keep(kFunction, fn)) return NULL;
    surfcp(vxl_funcbck, a1, a2, a3, b1, b2, b3);
    return vxp_none();
}
#endif

#ifdef VXP_DUE_surfun
namespace {

// The mesh surface: the callable gets (x, y) and answers z. Called only
// inside surfun, whose wrapper holds the interpreter lock.
double vxl_funcbck2(double x, double y) { return surface_value(Py_BuildValue("(dd)", x, y)); }

} // namespace

PyObject *vexlar_surfun(PyObject *self, PyObject *args)
{
    (void)self;
    PyObject *fn = NULL;
    int i1, i2;
    double a1, a2;
    if (!PyArg_ParseTuple(args, "Oidid", &fn, &i1, &a1, &i2, &a2)) return NULL;
    if (!check_callable(fn)) return NULL;
    if (!keep(kFunction, fn)) return NULL;
    surfun(vxl_funcbck2, i1, a1, i2, a2);
    return vxp_none();
}
#endif

#ifdef VXP_DUE_wincbk
namespace {

// The window callback: the callable gets (id, x, y, width, height) of the
// window whose size changed; its answer is not used.
void vxl_wincbk(int id, int x, int y, int width, int height)
{
    PyGILState_STATE gil = PyGILState_Ensure();
    if (PyObject *fn = slot_callable(kWindow); fn != NULL) {
        PyObject *res = call_for_library(fn, Py_BuildValue("(iiiii)", id, x, y, width, height));
        Py_XDECREF(res);
    }
    PyGILState_Release(gil);
}

} // namespace

PyObject *vexlar_wincbk(PyObject *self, PyObject *args)
{
    (void)self;
    PyObject *fn = NULL;
    const char *keyword = NULL;
    if (!PyArg_ParseTuple(args, "Os", &fn, &keyword)) return NULL;
    if (!callable_or_none(fn)) return NULL;
    // Kept even when the library refuses the keyword.
    if (!keep(kWindow, fn)) return NULL;
    wincbk(fn != Py_None ? vxl_wincbk : NULL, keyword);
    return vxp_none();
}
#endif

#ifdef VXP_DUE_wgfin
// The dialog loop runs without the interpreter lock, so that other Python
// threads go on; every widget callback takes the lock back in its
// trampoline. The saved thread state is this call's own (a local), so two
// threads in dialogs never restore each other's.
PyObject *vexlar_wgfin(PyObject *self, PyObject *args)
{
    (void)self;
    if (!PyArg_ParseTuple(args, "")) return NULL;
    PyThreadState *saved = PyEval_SaveThread();
    wgfin();
    PyEval_RestoreThread(saved);
    return vxp_none();
}
#endif

#if defined(VXP_DUE_swgcbk) || defined(VXP_DUE_swgcb) || defined(VXP_DUE_swgcb2) || defined(VXP_DUE_swgcb3)
namespace {

// The widget callbacks: one entry per widget id and kind of callback (0
// plain, 1 with data, 2 table or resize, 3 value). A new registration of
// the same pair replaces its entry, so dialogs built again and again never
// fill the table. Widget ids belong to the dialogs of a record: without
// thread mode one table serves the process, in thread mode each thread
// (with its own record, whose callbacks run on that thread) keeps its own.
// The entries are read and written holding the interpreter lock. A
// thread's table stays when its thread ends, with the references it holds.
enum { kWidgetEntries = 200 };
struct WidgetSlot {
    int id, kind;
    PyObject *fn, *data;
};
struct WidgetTable {
    WidgetSlot slots[kWidgetEntries];
    int used = 0;
};
WidgetTable g_widgets;
thread_local WidgetTable t_widgets;

WidgetTable &widget_table() { return vxl_thread_mode() ? t_widgets : g_widgets; }

// A new reference of fn in the slot, releasing the one it held.
void hold(PyObject **slot, PyObject *fn)
{
    PyObject *old = *slot;
    Py_INCREF(fn);
    *slot = fn;
    Py_XDECREF(old);
}

// The pair's entry removed (None in place of the callable), which frees
// its place; its references are released last, as their release may run
// code.
void widget_remove(WidgetTable &t, int at)
{
    const WidgetSlot gone = t.slots[at];
    t.slots[at] = t.slots[--t.used];
    Py_XDECREF(gone.fn);
    Py_XDECREF(gone.data);
}

// Stores fn (and data) for the pair, or removes the pair's entry for
// None; false with ValueError when the table is full.
bool widget_store(int id, int kind, PyObject *fn, PyObject *data)
{
    WidgetTable &t = widget_table();
    int at = -1;
    for (int k = 0; k < t.used && at < 0; ++k)
        if (t.slots[k].id == id && t.slots[k].kind == kind) at = k;
    if (fn == Py_None) {
        if (at >= 0) widget_remove(t, at);
        return true;
    }
    if (at < 0) {
        if (t.used == kWidgetEntries) {
            PyErr_SetString(PyExc_ValueError, "Too many callback routines");
            return false;
        }
        at = t.used++;
        t.slots[at] = WidgetSlot{id, kind, NULL, NULL};
    }
    hold(&t.slots[at].fn, fn);
    if (data != NULL) hold(&t.slots[at].data, data);
    return true;
}

// Calls the callable of the pair with the arguments (consumed); the
// library's thread takes the interpreter lock first.
void widget_call(int id, int kind, PyObject *(*build)(int, const int *, PyObject *), const int *values)
{
    PyGILState_STATE gil = PyGILState_Ensure();
    PyObject *fn = NULL, *data = NULL;
    const WidgetTable &t = widget_table();
    for (int k = 0; k < t.used; ++k) {
        if (t.slots[k].id != id || t.slots[k].kind != kind) continue;
        fn = t.slots[k].fn;
        data = t.slots[k].data;
        break;
    }
    if (fn != NULL) {
        Py_INCREF(fn);
        Py_XINCREF(data);
        PyObject *res = call_for_library(fn, build(id, values, data));
        Py_XDECREF(res);
        Py_XDECREF(data);
        Py_DECREF(fn);
    }
    PyGILState_Release(gil);
}

PyObject *args_id(int id, const int *, PyObject *) { return Py_BuildValue("(i)", id); }
PyObject *args_data(int id, const int *, PyObject *data) { return Py_BuildValue("(iO)", id, data != NULL ? data : Py_None); }
PyObject *args_pair(int id, const int *v, PyObject *) { return Py_BuildValue("(iii)", id, v[0], v[1]); }
PyObject *args_value(int id, const int *v, PyObject *) { return Py_BuildValue("(ii)", id, v[0]); }

void vxl_callbck2(int id) { widget_call(id, 0, args_id, NULL); }
void vxl_callbck(int id, void *) { widget_call(id, 1, args_data, NULL); }
void vxl_callbck3(int id, int a, int b)
{
    const int v[2] = {a, b};
    widget_call(id, 2, args_pair, v);
}
void vxl_callbck4(int id, int value) { widget_call(id, 3, args_value, &value); }

} // namespace
#endif

#ifdef VXP_DUE_swgcbk
PyObject *vexlar_swgcbk(PyObject *self, PyObject *args)
{
    (void)self;
    int id = 0;
    PyObject *fn = NULL;
    if (!PyArg_ParseTuple(args, "iO", &id, &fn)) return NULL;
    if (!callable_or_none(fn) || !widget_store(id, 0, fn, NULL)) return NULL;
    swgcbk(id, fn != Py_None ? vxl_callbck2 : NULL);
    return vxp_none();
}
#endif

#ifdef VXP_DUE_swgcb
PyObject *vexlar_swgcb(PyObject *self, PyObject *args)
{
    (void)self;
    int id = 0;
    PyObject *fn = NULL, *data = NULL;
    if (!PyArg_ParseTuple(args, "iOO", &id, &fn, &data)) return NULL;
    // The user object is kept with the entry: it outlives the script's
    // own reference.
    if (!callable_or_none(fn) || !widget_store(id, 1, fn, data)) return NULL;
    swgcb(id, fn != Py_None ? vxl_callbck : NULL, NULL);
    return vxp_none();
}
#endif

#ifdef VXP_DUE_swgcb2
PyObject *vexlar_swgcb2(PyObject *self, PyObject *args)
{
    (void)self;
    int id = 0;
    PyObject *fn = NULL;
    if (!PyArg_ParseTuple(args, "iO", &id, &fn)) return NULL;
    if (!callable_or_none(fn) || !widget_store(id, 2, fn, NULL)) return NULL;
    swgcb2(id, fn != Py_None ? vxl_callbck3 : NULL);
    return vxp_none();
}
#endif

#ifdef VXP_DUE_swgcb3
PyObject *vexlar_swgcb3(PyObject *self, PyObject *args)
{
    (void)self;
    int id = 0;
    PyObject *fn = NULL;
    if (!PyArg_ParseTuple(args, "iO", &id, &fn)) return NULL;
    if (!callable_or_none(fn) || !widget_store(id, 3, fn, NULL)) return NULL;
    swgcb3(id, fn != Py_None ? vxl_callbck4 : NULL);
    return vxp_none();
}
#endif
