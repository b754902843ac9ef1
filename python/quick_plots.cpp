// The module's quick plots: plot, scattr, plot3, contour, conshade, surf3,
// surface and surshade draw a whole plot in one call and leave it open;
// setvar presets their look through a table of named variables that they
// (and vxlini) apply to the library.
//
// A quick plot runs its library calls with the interpreter lock released,
// while setvar may change the table on another thread.  It therefore works
// on a copy of the table taken under the lock when it starts, never on the
// table itself.
#include "module.h"
#include "python_due.h"

#include <vexlar.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#ifdef VXP_DUE_setvar

// surf3 draws with rpoint, a public routine that no module wraps; the
// header of every wrapped routine, against which the test build compiles
// this file ahead of the library, therefore does not declare it.
extern "C" void rpoint(double x, double y, double z, int nw, int nh);

namespace {

enum VarKind { VAR_INT = 1, VAR_DOUBLE = 2, VAR_STRING = 3 };

struct QuickVar {
    const char *name; // upper case; NULL ends the table
    int kind;
    int set;
    int ival;
    double dval;
    char *sval; // the variable's own copy, from PyMem_Malloc
};

// The viewpoint and box lengths last given through the table.
struct View3d {
    double x3view = 4.0, y3view = -5.0, z3view = 4.0;
    double x3len = 2.0, y3len = 2.0, z3len = 2.0;
};

constexpr int kVarCount = 57;

QuickVar sysv[kVarCount + 1] = {
    {"ERASE", VAR_INT, 0, 0, 0, NULL},    {"H", VAR_INT, 0, 0, 0, NULL},       {"HNAME", VAR_INT, 0, 0, 0, NULL},
    {"HSYMBL", VAR_INT, 0, 0, 0, NULL},   {"HTITLE", VAR_INT, 0, 0, 0, NULL},  {"INCMRK", VAR_INT, 0, 0, 0, NULL},
    {"MARKER", VAR_INT, 0, 0, 0, NULL},   {"POLCRV", VAR_STRING, 0, 0, 0, NULL},
    {"T1", VAR_STRING, 0, 0, 0, NULL},    {"T2", VAR_STRING, 0, 0, 0, NULL},   {"T3", VAR_STRING, 0, 0, 0, NULL},
    {"T4", VAR_STRING, 0, 0, 0, NULL},    {"X", VAR_STRING, 0, 0, 0, NULL},    {"XAUTO", VAR_INT, 0, 0, 0, NULL},
    {"XDIG", VAR_INT, 0, 0, 0, NULL},     {"XLAB", VAR_STRING, 0, 0, 0, NULL}, {"XLEN", VAR_INT, 0, 0, 0, NULL},
    {"XMAX", VAR_DOUBLE, 0, 0, 0, NULL},  {"XMIN", VAR_DOUBLE, 0, 0, 0, NULL}, {"XOR", VAR_DOUBLE, 0, 0, 0, NULL},
    {"XPOS", VAR_INT, 0, 0, 0, NULL},     {"XRES", VAR_INT, 0, 0, 0, NULL},    {"XSCL", VAR_STRING, 0, 0, 0, NULL},
    {"XSTEP", VAR_DOUBLE, 0, 0, 0, NULL}, {"XTIC", VAR_INT, 0, 0, 0, NULL},    {"Y", VAR_STRING, 0, 0, 0, NULL},
    {"YAUTO", VAR_INT, 0, 0, 0, NULL},    {"YDIG", VAR_INT, 0, 0, 0, NULL},    {"YLAB", VAR_STRING, 0, 0, 0, NULL},
    {"YLEN", VAR_INT, 0, 0, 0, NULL},     {"YMAX", VAR_DOUBLE, 0, 0, 0, NULL}, {"YMIN", VAR_DOUBLE, 0, 0, 0, NULL},
    {"YOR", VAR_DOUBLE, 0, 0, 0, NULL},   {"YPOS", VAR_INT, 0, 0, 0, NULL},    {"YRES", VAR_INT, 0, 0, 0, NULL},
    {"YSCL", VAR_STRING, 0, 0, 0, NULL},  {"YSTEP", VAR_DOUBLE, 0, 0, 0, NULL}, {"YTIC", VAR_INT, 0, 0, 0, NULL},
    {"Z", VAR_STRING, 0, 0, 0, NULL},     {"ZAUTO", VAR_INT, 0, 0, 0, NULL},   {"ZDIG", VAR_INT, 0, 0, 0, NULL},
    {"ZLAB", VAR_STRING, 0, 0, 0, NULL},  {"ZLEN", VAR_INT, 0, 0, 0, NULL},    {"ZMAX", VAR_DOUBLE, 0, 0, 0, NULL},
    {"ZMIN", VAR_DOUBLE, 0, 0, 0, NULL},  {"ZOR", VAR_DOUBLE, 0, 0, 0, NULL},  {"ZSCL", VAR_STRING, 0, 0, 0, NULL},
    {"ZSTEP", VAR_DOUBLE, 0, 0, 0, NULL}, {"ZTIC", VAR_INT, 0, 0, 0, NULL},    {"X3LEN", VAR_DOUBLE, 0, 0, 0, NULL},
    {"Y3LEN", VAR_DOUBLE, 0, 0, 0, NULL}, {"Z3LEN", VAR_DOUBLE, 0, 0, 0, NULL}, {"X3VIEW", VAR_DOUBLE, 0, 0, 0, NULL},
    {"Y3VIEW", VAR_DOUBLE, 0, 0, 0, NULL}, {"Z3VIEW", VAR_DOUBLE, 0, 0, 0, NULL},
    {"VTITLE", VAR_INT, 0, 0, 0, NULL},   {"CONSHD", VAR_STRING, 0, 0, 0, NULL},
    {NULL, 0, 0, 0, 0, NULL},
};

View3d view3d_given;

// The table as one quick plot sees it: a copy with copies of the strings.
struct VarTable {
    QuickVar vars[kVarCount + 1];
    View3d view;
};

// check_var: the index of the set variable of exactly this name, else -1.
int check_var(const QuickVar *vars, const char *name)
{
    for (int i = 0; vars[i].name != NULL; ++i)
        if (strcmp(vars[i].name, name) == 0) return vars[i].set ? i : -1;
    return -1;
}

// Entry i applied to the library; the entries read only by the quick
// plots and unset entries are passed over.
void apply_var(const QuickVar &v, int i, View3d *view)
{
    const char *s = v.sval;
    const int n = v.ival;
    const double d = v.dval;
    int nx = 0, ny = 0, nz = 0;
    switch (i) {
    case 1: height(n); break;
    case 2: hname(n); break;
    case 3: hsymbl(n); break;
    case 4: htitle(n); break;
    case 5: incmrk(n); break;
    case 6: marker(n); break;
    case 7: polcrv(s); break;
    case 8: case 9: case 10: case 11: titlin(s, i - 7); break;
    case 12: name(s, "x"); break;
    case 14: digits(n, "x"); break;
    case 15: labels(s, "x"); break;
    case 16: getlen(&nx, &ny, &nz); axslen(n, ny); break;
    case 20: getpos(&nx, &ny); axspos(n, ny); break;
    case 21: getres(&nx, &ny); setres(n, ny); break;
    case 22: scale(s, "x"); break;
    case 24: ticks(n, "x"); break;
    case 25: name(s, "y"); break;
    case 27: digits(n, "y"); break;
    case 28: labels(s, "y"); break;
    case 29: getlen(&nx, &ny, &nz); axslen(nx, n); break;
    case 33: getpos(&nx, &ny); axspos(nx, n); break;
    case 34: getres(&nx, &ny); setres(nx, n); break;
    case 35: scale(s, "y"); break;
    case 37: ticks(n, "y"); break;
    case 38: name(s, "z"); break;
    case 40: digits(n, "z"); break;
    case 41: labels(s, "z"); break;
    case 42: getlen(&nx, &ny, &nz); ax3len(nx, ny, n); break;
    case 46: scale(s, "z"); break;
    case 48: ticks(n, "z"); break;
    case 49:
        axis3d(d, view->y3len, view->z3len);
        if (d > 0) view->x3len = d;
        break;
    case 50:
        axis3d(view->x3len, d, view->z3len);
        if (d > 0) view->y3len = d;
        break;
    case 51:
        axis3d(view->x3len, view->y3len, d);
        if (d > 0) view->z3len = d;
        break;
    case 52:
        view3d(d, view->y3view, view->z3view, "ABS");
        view->x3view = d;
        break;
    case 53:
        view3d(view->x3view, d, view->z3view, "ABS");
        view->y3view = d;
        break;
    case 54:
        view3d(view->x3view, view->y3view, d, "ABS");
        view->z3view = d;
        break;
    case 55: vkytit(n); break;
    case 56: shdmod(s, "CONTOUR"); break;
    default: break;
    }
}

// qqsetvar: i = -1 applies every set variable in table order, else entry
// i alone; nothing while no plot is open.
void qqsetvar(const QuickVar *vars, View3d *view, int i)
{
    if (getlev() == 0) return;
    for (int k = i < 0 ? 0 : i; vars[k].name != NULL; ++k) {
        if (vars[k].set) apply_var(vars[k], k, view);
        if (i >= 0) break;
    }
}

char *copy_text(const char *s)
{
    const size_t n = strlen(s) + 1;
    char *c = (char *)PyMem_Malloc(n);
    if (c != NULL) memcpy(c, s, n);
    return c;
}

// The copy of the table that a quick plot works on; false with
// MemoryError when a string cannot be copied.  Lock held.
bool take_table(VarTable *t)
{
    memcpy(t->vars, sysv, sizeof sysv);
    t->view = view3d_given;
    bool ok = true;
    for (int i = 0; i < kVarCount; ++i) {
        if (t->vars[i].sval == NULL) continue;
        t->vars[i].sval = ok ? copy_text(sysv[i].sval) : NULL;
        if (t->vars[i].sval == NULL) {
            t->vars[i].set = 0;
            ok = false;
        }
    }
    if (!ok) PyErr_SetString(PyExc_MemoryError, "out of memory");
    return ok;
}

// Lock held again: the viewpoint the plot gave through the table is the
// module's, and the copied strings go.
void drop_table(VarTable *t)
{
    view3d_given = t->view;
    for (int i = 0; i < kVarCount; ++i) PyMem_Free(t->vars[i].sval);
}

// get_scale: the smallest and largest of the n values.
void get_scale(const double *values, long n, double range[2])
{
    range[0] = range[1] = values[0];
    for (long i = 1; i < n; ++i) {
        if (values[i] < range[0]) range[0] = values[i];
        if (values[i] > range[1]) range[1] = values[i];
    }
}

// set_scaling: axis 1, 2, 3 (X, Y, Z) scaled from the data range, from the
// limits of its MIN and MAX variables, or fixed completely by MIN, MAX, OR
// and STEP, which then go to manual.
void set_scaling(const QuickVar *vars, double range[2], int axis, double manual[4])
{
    static const char *const kAxis[3] = {"X", "Y", "Z"};
    const char *axname = kAxis[axis - 1];
    char cauto[] = "XAUTO";
    cauto[0] = axname[0];
    const int a = check_var(vars, cauto);
    if (a >= 0 && vars[a].ival != 0) {
        setscl(range, 2, axname);
        return;
    }
    int logs[3] = {0, 0, 0};
    getscl(&logs[0], &logs[1], &logs[2]);
    char cray[4][6] = {"XMIN", "XMAX", "XOR", "XSTEP"};
    int at[4];
    for (int k = 0; k < 4; ++k) {
        cray[k][0] = axname[0];
        at[k] = check_var(vars, cray[k]);
    }
    if (at[0] < 0 || at[1] < 0) {
        setscl(range, 2, axname);
        return;
    }
    if (at[2] >= 0 && at[3] >= 0) {
        for (int k = 0; k < 4; ++k) manual[k] = vars[at[k]].dval;
        return;
    }
    const double lo = vars[at[0]].dval, hi = vars[at[1]].dval;
    double limits[2] = {lo, hi};
    if (logs[axis - 1] == 1) {
        limits[0] = pow(10.0, lo);
        limits[1] = pow(10.0, hi);
    }
    setscl(limits, 2, axname);
}

// The arrays of one quick plot, freed together.
struct Arrays {
    double *x = NULL, *y = NULL, *z = NULL, *lev = NULL;
    ~Arrays()
    {
        free(x);
        free(y);
        free(z);
        free(lev);
    }
};

PyObject *value_error(const char *message)
{
    PyErr_SetString(PyExc_ValueError, message);
    return NULL;
}

// A quick plot's run with the lock released: the copy of the table, the
// module statics it needs, and what it tells them afterwards.
class Released {
public:
    bool start()
    {
        if (!take_table(&table_)) {
            drop_table(&table_);
            return false;
        }
        imetfl_ = g_imetfl;
        state_ = vxp_release();
        return true;
    }
    // Back under the lock: a plot that the opening started has reset the
    // library's spline count and pixel mode.
    void finish()
    {
        vxp_reacquire(state_);
        if (started_) {
            nspline = 200;
            imgop = 0;
        }
        drop_table(&table_);
    }
    const QuickVar *vars() const { return table_.vars; }
    void apply_all() { qqsetvar(table_.vars, &table_.view, -1); }

    // The opening step: a plot opened (on the screen unless the script
    // chose the output), or the open one's page cleared unless ERASE says
    // otherwise; no axis system left open; the page framed.
    void open()
    {
        if (getlev() == 0) {
            if (!imetfl_) metafl("xwin");
            vxlini();
            started_ = getlev() == 1;
            complx();
            nochek();
        } else {
            const int e = check_var(table_.vars, "ERASE");
            if (e < 0 || table_.vars[e].ival == 1) erase();
            reset("setscl");
        }
        if (getlev() > 1) endgrf();
        pagera();
    }

private:
    VarTable table_;
    PyThreadState *state_ = NULL;
    int imetfl_ = 0;
    bool started_ = false;
};

// The length of a sequence argument, refused when empty: the quick plots
// scale from the first value.  -1 with the exception set.
int nonempty_length(PyObject *obj)
{
    const int n = getlength(obj);
    if (n == 0) value_error("empty sequence");
    return n > 0 ? n : -1;
}

// True when z, nested or flat, holds exactly n rows of m values (or is no
// sequence, which its conversion reports).
bool matrix_fits(PyObject *oz, int n, int m)
{
    const Py_ssize_t rows = PySequence_Size(oz);
    PyObject *first = rows > 0 ? PySequence_GetItem(oz, 0) : NULL;
    const Py_ssize_t cols = first != NULL && PySequence_Check(first) ? PySequence_Size(first) : -1;
    Py_XDECREF(first);
    PyErr_Clear();
    if (rows < 0) return true;
    return cols >= 0 ? rows == n && cols == m : rows == (Py_ssize_t)n * m;
}

// z, x and y of the matrix plot `name`: z is converted as a matrix of one
// row per x of one value per y, given nested or flat, and must be exactly
// that.
bool matrix_args(const char *name, PyObject *oz, PyObject *ox, PyObject *oy, int *n, int *m, Arrays *a)
{
    *n = nonempty_length(ox);
    if (*n < 0) return false;
    *m = nonempty_length(oy);
    if (*m < 0) return false;
    a->x = dbl_array(&ox, *n, name, "x");
    a->y = dbl_array(&oy, *m, name, "y");
    if (a->x != NULL && a->y != NULL && !matrix_fits(oz, *n, *m)) {
        value_error("matrix does not match the lengths of x and y");
        return false;
    }
    a->z = dbl_matrix(&oz, *n, *m, name, "z");
    return a->x != NULL && a->y != NULL && a->z != NULL;
}

// plot (mode 1) and scattr (mode 0).
PyObject *qqplot(PyObject *args, int mode)
{
    PyObject *ox = NULL, *oy = NULL;
    if (!PyArg_ParseTuple(args, "OO", &ox, &oy)) return NULL;
    const int n = getlength(ox);
    if (n < 0) return NULL;
    const int ny = getlength(oy);
    if (ny < 0) return NULL;
    if (n != ny) return value_error("mismatch of array sizes");
    if (n == 0) return value_error("empty sequence");
    Arrays a;
    a.x = dbl_array(&ox, n, mode == 1 ? "plot" : "scattr", "x");
    a.y = dbl_array(&oy, n, mode == 1 ? "plot" : "scattr", "y");
    if (a.x == NULL || a.y == NULL) return NULL;
    Released run;
    if (!run.start()) return NULL;
    run.open();
    if (mode == 1) {
        incmrk(0);
    } else {
        incmrk(-1);
        marker(3);
        hsymbl(10);
    }
    run.apply_all();
    double xr[2], yr[2], mx[4] = {0, 0, 0, 0}, my[4] = {0, 0, 0, 0};
    get_scale(a.x, n, xr);
    get_scale(a.y, n, yr);
    set_scaling(run.vars(), xr, 1, mx);
    set_scaling(run.vars(), yr, 2, my);
    graf(mx[0], mx[1], mx[2], mx[3], my[0], my[1], my[2], my[3]);
    title();
    curve(a.x, a.y, n);
    sendbf();
    run.finish();
    return vxp_none();
}

// contour (mode 0) and conshade (mode 1).
PyObject *qqcontour(PyObject *args, int mode)
{
    PyObject *oz = NULL, *ox = NULL, *oy = NULL, *olev = NULL;
    if (!PyArg_ParseTuple(args, "OOO|O", &oz, &ox, &oy, &olev)) return NULL;
    int n = 0, m = 0;
    Arrays a;
    if (!matrix_args(mode == 0 ? "contour" : "conshade", oz, ox, oy, &n, &m, &a)) return NULL;
    int nlev = 10;
    if (olev == NULL) {
        a.lev = (double *)vxp_alloc(nlev, sizeof(double));
    } else {
        nlev = getlength(olev);
        if (nlev >= 0) a.lev = dbl_array(&olev, nlev, mode == 0 ? "contour" : "conshade", "levels");
    }
    if (a.lev == NULL) return NULL;
    Released run;
    if (!run.start()) return NULL;
    run.open();
    labels("float", "contour");
    run.apply_all();
    double xr[2], yr[2], zr[2], mx[4] = {0, 0, 0, 0}, my[4] = {0, 0, 0, 0};
    get_scale(a.x, n, xr);
    get_scale(a.y, m, yr);
    get_scale(a.z, (long)n * m, zr);
    if (olev == NULL)
        for (int i = 0; i < nlev; ++i) a.lev[i] = zr[0] + i * (zr[1] - zr[0]) / 9;
    set_scaling(run.vars(), xr, 1, mx);
    set_scaling(run.vars(), yr, 2, my);
    graf(mx[0], mx[1], mx[2], mx[3], my[0], my[1], my[2], my[3]);
    title();
    if (mode == 0) {
        const int h = gethgt();
        height(25);
        for (int i = 0; i < nlev; ++i) contur(a.x, n, a.y, m, a.z, a.lev[i]);
        height(h);
    } else {
        conshd(a.x, n, a.y, m, a.z, a.lev, nlev);
    }
    sendbf();
    run.finish();
    return vxp_none();
}

// The widths of the colour rectangles of surf3 along one axis: the
// distance of a value's plot position to the next one's (the last takes
// the one before), plus 1; a single value spans the axis.
void cell_sizes(const double *v, int n, int (*posn)(double), int axis_len, int *size)
{
    if (n == 1) {
        size[0] = axis_len;
        return;
    }
    for (int i = 0; i < n; ++i) {
        const int k = i + 1 < n ? i : n - 2;
        size[i] = abs(posn(v[k + 1]) - posn(v[k])) + 1;
    }
}

// surf3 (mode 0), surface (1) and surshade (2).
PyObject *qqsurface(PyObject *args, int mode)
{
    PyObject *oz = NULL, *ox = NULL, *oy = NULL;
    if (!PyArg_ParseTuple(args, "OOO", &oz, &ox, &oy)) return NULL;
    int n = 0, m = 0;
    Arrays a;
    static const char *const names[3] = {"surf3", "surface", "surshade"};
    if (!matrix_args(names[mode], oz, ox, oy, &n, &m, &a)) return NULL;
    int *w = NULL, *h = NULL;
    if (mode == 0) {
        w = (int *)vxp_alloc(n, sizeof(int));
        h = w != NULL ? (int *)vxp_alloc(m, sizeof(int)) : NULL;
        if (h == NULL) {
            free(w);
            return NULL;
        }
    }
    Released run;
    if (!run.start()) {
        free(w);
        free(h);
        return NULL;
    }
    run.open();
    run.apply_all();
    double xr[2], yr[2], zr[2], mx[4] = {0, 0, 0, 0}, my[4] = {0, 0, 0, 0}, mz[4] = {0, 0, 0, 0};
    get_scale(a.x, n, xr);
    get_scale(a.y, m, yr);
    get_scale(a.z, (long)n * m, zr);
    set_scaling(run.vars(), xr, 1, mx);
    set_scaling(run.vars(), yr, 2, my);
    set_scaling(run.vars(), zr, 3, mz);
    if (mode == 0) {
        graf3(mx[0], mx[1], mx[2], mx[3], my[0], my[1], my[2], my[3], mz[0], mz[1], mz[2], mz[3]);
        title();
        const int colour = getclr();
        int lx = 0, ly = 0, lz = 0;
        getlen(&lx, &ly, &lz);
        cell_sizes(a.x, n, nxposn, lx, w);
        cell_sizes(a.y, m, nyposn, ly, h);
        vxl_clip_to_axes(1);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < m; ++j) rpoint(a.x[i], a.y[j], a.z[(long)i * m + j], w[i], h[j]);
        vxl_clip_to_axes(0);
        setclr(colour);
    } else {
        noclip();
        graf3d(mx[0], mx[1], mx[2], mx[3], my[0], my[1], my[2], my[3], mz[0], mz[1], mz[2], mz[3]);
        title();
        if (mode == 1)
            surfce(a.x, n, a.y, m, a.z);
        else
            surshd(a.x, n, a.y, m, a.z);
        reset("noclip");
    }
    sendbf();
    run.finish();
    free(w);
    free(h);
    return vxp_none();
}

} // namespace

void vxp_apply_quick_vars(void)
{
    qqsetvar(sysv, &view3d_given, -1);
}

PyObject *vexlar_setvar(PyObject *self, PyObject *args)
{
    (void)self;
    const char *given = NULL;
    PyObject *value = NULL;
    if (!PyArg_ParseTuple(args, "sO", &given, &value)) return NULL;
    int i = 0;
    for (; sysv[i].name != NULL; ++i) {
        const char *a = sysv[i].name, *b = given;
        while (*a != '\0' && (*b >= 'a' && *b <= 'z' ? *b - 'a' + 'A' : *b) == *a) {
            ++a;
            ++b;
        }
        if (*a == '\0' && *b == '\0') break;
    }
    if (sysv[i].name == NULL) return value_error("undefined variable");
    QuickVar &v = sysv[i];
    const char *text = NULL;
    if (v.kind == VAR_INT) {
        int n = 0;
        if (!PyArg_ParseTuple(args, "si", &given, &n)) return NULL;
        v.ival = n;
    } else if (v.kind == VAR_DOUBLE) {
        double d = 0;
        if (!PyArg_ParseTuple(args, "sd", &given, &d)) return NULL;
        v.dval = d;
    } else {
        if (!PyArg_ParseTuple(args, "ss", &given, &text)) return NULL;
        // The new copy first: when it cannot be made the old value stands.
        char *copy = copy_text(text);
        if (copy == NULL) return vxp_no_memory("no memory in SETVAR");
        PyMem_Free(v.sval);
        v.sval = copy;
    }
    v.set = 1;
    qqsetvar(sysv, &view3d_given, i);
    return vxp_none();
}

#ifdef VXP_DUE_plot
PyObject *vexlar_plot(PyObject *self, PyObject *args)
{
    (void)self;
    return qqplot(args, 1);
}
#endif

#ifdef VXP_DUE_scattr
PyObject *vexlar_scattr(PyObject *self, PyObject *args)
{
    (void)self;
    return qqplot(args, 0);
}
#endif

#ifdef VXP_DUE_plot3
PyObject *vexlar_plot3(PyObject *self, PyObject *args)
{
    (void)self;
    PyObject *ox = NULL, *oy = NULL, *oz = NULL;
    if (!PyArg_ParseTuple(args, "OOO", &ox, &oy, &oz)) return NULL;
    const int n = getlength(ox);
    if (n < 0) return NULL;
    const int ny = getlength(oy);
    if (ny < 0) return NULL;
    const int nz = getlength(oz);
    if (nz < 0) return NULL;
    if (n != ny || n != nz) return value_error("mismatch of array sizes");
    if (n == 0) return value_error("empty sequence");
    Arrays a;
    a.x = dbl_array(&ox, n, "plot3", "x");
    a.y = dbl_array(&oy, n, "plot3", "y");
    a.z = dbl_array(&oz, n, "plot3", "z");
    if (a.x == NULL || a.y == NULL || a.z == NULL) return NULL;
    Released run;
    if (!run.start()) return NULL;
    run.open();
    run.apply_all();
    double xr[2], yr[2], zr[2], mx[4] = {0, 0, 0, 0}, my[4] = {0, 0, 0, 0}, mz[4] = {0, 0, 0, 0};
    get_scale(a.x, n, xr);
    get_scale(a.y, n, yr);
    get_scale(a.z, n, zr);
    set_scaling(run.vars(), xr, 1, mx);
    set_scaling(run.vars(), yr, 2, my);
    set_scaling(run.vars(), zr, 3, mz);
    graf3(mx[0], mx[1], mx[2], mx[3], my[0], my[1], my[2], my[3], mz[0], mz[1], mz[2], mz[3]);
    title();
    curve3(a.x, a.y, a.z, n);
    sendbf();
    run.finish();
    return vxp_none();
}
#endif

#ifdef VXP_DUE_contour
PyObject *vexlar_contour(PyObject *self, PyObject *args)
{
    (void)self;
    return qqcontour(args, 0);
}
#endif

#ifdef VXP_DUE_conshade
PyObject *vexlar_conshade(PyObject *self, PyObject *args)
{
    (void)self;
    return qqcontour(args, 1);
}
#endif

#ifdef VXP_DUE_surf3
PyObject *vexlar_surf3(PyObject *self, PyObject *args)
{
    (void)self;
    return qqsurface(args, 0);
}
#endif

#ifdef VXP_DUE_surface
PyObject *vexlar_surface(PyObject *self, PyObject *args)
{
    (void)self;
    return qqsurface(args, 1);
}
#endif

#ifdef VXP_DUE_surshade
PyObject *vexlar_surshade(PyObject *self, PyObject *args)
{
    (void)self;
    return qqsurface(args, 2);
}
#endif

#endif /* VXP_DUE_setvar */
