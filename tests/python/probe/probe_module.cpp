// vexlar_probe: a test module that reaches the sequence converters of the
// vexlar module directly, so that every converter is tested on both
// interpreters apart from the routines that use it.
//
//   array(kind, obj, n)          kind "dbl", "int" or "long": the n values
//   matrix(kind, obj, nx, ny)    kind "dbl" or "int": the first nx*ny values
//   matrix3(obj, nx, ny, nz)     the first nx*ny*nz values
//   chain(specs)                 converts every (kind, obj, n) in turn, as a
//                                wrapper does, then fails if any failed
//   copy(kind, values, obj)      writes the values back into obj
//   length(obj)                  getlength
#include "compat.h"
#include "python_frame.h"

#include <stdlib.h>
#include <string.h>

namespace {

PyObject *new_list_int(const int *a, long n)
{
    PyObject *list = PyList_New(n);
    for (long i = 0; list != NULL && i < n; ++i) PyList_SET_ITEM(list, i, PyLong_FromLong(a[i]));
    return list;
}

PyObject *new_list_long(const long *a, long n)
{
    PyObject *list = PyList_New(n);
    for (long i = 0; list != NULL && i < n; ++i) PyList_SET_ITEM(list, i, PyLong_FromLong(a[i]));
    return list;
}

PyObject *new_list_dbl(const double *a, long n)
{
    PyObject *list = PyList_New(n);
    for (long i = 0; list != NULL && i < n; ++i) PyList_SET_ITEM(list, i, PyFloat_FromDouble(a[i]));
    return list;
}

// One converter call by kind; the block and its element type.
void *convert(const char *kind, PyObject *obj, int n, char *type)
{
    *type = kind[0];
    if (strcmp(kind, "dbl") == 0) return dbl_array(&obj, n, "probe", "obj");
    if (strcmp(kind, "int") == 0) return int_array(&obj, n, "probe", "obj");
    if (strcmp(kind, "long") == 0) return long_array(&obj, n, "probe", "obj");
    *type = 0;
    PyErr_SetString(PyExc_KeyError, kind);
    return NULL;
}

PyObject *as_list(void *block, char type, long n)
{
    if (type == 'd') return new_list_dbl((const double *)block, n);
    if (type == 'i') return new_list_int((const int *)block, n);
    return new_list_long((const long *)block, n);
}

PyObject *probe_array(PyObject *, PyObject *args)
{
    const char *kind;
    PyObject *obj;
    int n;
    if (!PyArg_ParseTuple(args, "sOi", &kind, &obj, &n)) return NULL;
    char type;
    void *block = convert(kind, obj, n, &type);
    if (block == NULL) return NULL;
    PyObject *res = as_list(block, type, n);
    free(block);
    return res;
}

PyObject *probe_matrix(PyObject *, PyObject *args)
{
    const char *kind;
    PyObject *obj;
    int nx, ny;
    if (!PyArg_ParseTuple(args, "sOii", &kind, &obj, &nx, &ny)) return NULL;
    const bool dbl = strcmp(kind, "dbl") == 0;
    void *block = dbl ? (void *)dbl_matrix(&obj, nx, ny, "probe", "obj")
                      : (void *)int_matrix(&obj, nx, ny, "probe", "obj");
    if (block == NULL) return NULL;
    PyObject *res = as_list(block, dbl ? 'd' : 'i', (long)nx * ny);
    free(block);
    return res;
}

PyObject *probe_matrix3(PyObject *, PyObject *args)
{
    PyObject *obj;
    int nx, ny, nz;
    if (!PyArg_ParseTuple(args, "Oiii", &obj, &nx, &ny, &nz)) return NULL;
    double *block = dbl_matrix3(&obj, nx, ny, nz, "probe", "obj");
    if (block == NULL) return NULL;
    PyObject *res = new_list_dbl(block, (long)nx * ny * nz);
    free(block);
    return res;
}

// The wrapper frame's rule: every conversion is made before any result is
// looked at; then one failure fails the call with the exception that stands.
PyObject *probe_chain(PyObject *, PyObject *args)
{
    PyObject *specs;
    if (!PyArg_ParseTuple(args, "O!", &PyList_Type, &specs)) return NULL;
    const Py_ssize_t count = PyList_GET_SIZE(specs);
    void *blocks[8] = {NULL};
    if (count > 8) {
        PyErr_SetString(PyExc_ValueError, "at most 8 conversions");
        return NULL;
    }
    bool failed = false;
    for (Py_ssize_t i = 0; i < count; ++i) {
        const char *kind;
        PyObject *obj;
        int n;
        char type;
        if (!PyArg_ParseTuple(PyList_GET_ITEM(specs, i), "sOi", &kind, &obj, &n)) {
            for (Py_ssize_t j = 0; j < i; ++j) free(blocks[j]);
            return NULL;
        }
        blocks[i] = convert(kind, obj, n, &type);
        failed = failed || blocks[i] == NULL;
    }
    for (Py_ssize_t i = 0; i < count; ++i) free(blocks[i]);
    return failed ? NULL : vxp_none();
}

PyObject *probe_copy(PyObject *, PyObject *args)
{
    const char *kind;
    PyObject *values, *obj;
    if (!PyArg_ParseTuple(args, "sOO", &kind, &values, &obj)) return NULL;
    const int n = getlength(values);
    if (n < 0) return NULL;
    const bool dbl = strcmp(kind, "dbl") == 0;
    void *block = dbl ? (void *)dbl_array(&values, n, "probe", "values")
                      : (void *)int_array(&values, n, "probe", "values");
    if (block == NULL) return NULL;
    const int rc = dbl ? copy_dblarray((const double *)block, obj, n) : copy_intarray((const int *)block, obj, n);
    free(block);
    if (rc < 0) return NULL;
    Py_INCREF(obj);
    return obj;
}

PyObject *probe_length(PyObject *, PyObject *args)
{
    PyObject *obj;
    if (!PyArg_ParseTuple(args, "O", &obj)) return NULL;
    const int n = getlength(obj);
    return n < 0 ? NULL : Py_BuildValue("i", n);
}

PyMethodDef probe_methods[] = {
    {"array", probe_array, METH_VARARGS, NULL},
    {"matrix", probe_matrix, METH_VARARGS, NULL},
    {"matrix3", probe_matrix3, METH_VARARGS, NULL},
    {"chain", probe_chain, METH_VARARGS, NULL},
    {"copy", probe_copy, METH_VARARGS, NULL},
    {"length", probe_length, METH_VARARGS, NULL},
    {NULL, NULL, 0, NULL},
};

#if VXP_PY3
struct PyModuleDef probe_module = {
    PyModuleDef_HEAD_INIT, "vexlar_probe", NULL, -1, probe_methods, NULL, NULL, NULL, NULL,
};
#endif

} // namespace

VXP_MODINIT(vexlar_probe)
{
#if VXP_PY3
    PyObject *m = PyModule_Create(&probe_module);
#else
    PyObject *m = Py_InitModule4("vexlar_probe", probe_methods, NULL, NULL, PYTHON_API_VERSION);
#endif
    VXP_MODINIT_RETURN(m);
}
