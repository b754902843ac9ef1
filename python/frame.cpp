// The frame that every wrapper shares: results, wrapper storage, the
// interpreter lock, and the module statics.
#include "module.h"

#include <stdarg.h>
#include <stdlib.h>

int nspline = 200;
int imgop = 0;
int g_imetfl = 0;

PyObject *vxp_none(void)
{
    Py_INCREF(Py_None);
    return Py_None;
}

PyObject *vxp_str(const char *s)
{
    if (s == NULL) return vxp_none();
    return vxp_text(s, (Py_ssize_t)strlen(s));
}

PyObject *vxp_no_memory(const char *message)
{
    PyErr_SetString(PyExc_MemoryError, message);
    return NULL;
}

PyObject *vxp_system_error(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    // 2.7 has no PyErr_FormatV: the message is made first.
#if VXP_PY3
    PyObject *message = PyUnicode_FromFormatV(format, args);
#else
    PyObject *message = PyString_FromFormatV(format, args);
#endif
    va_end(args);
    if (message != NULL) {
        PyErr_SetObject(PyExc_SystemError, message);
        Py_DECREF(message);
    }
    return NULL;
}

void *vxp_alloc(long count, size_t size)
{
    // calloc(0, ...) may answer NULL; a count of 0 still gets a block.
    void *p = count < 0 ? NULL : calloc(count > 0 ? (size_t)count : 1, size);
    if (p == NULL) vxp_no_memory("out of memory");
    return p;
}

PyObject *vxp_bytes_count(const char *data, int count)
{
    const Py_ssize_t n = count > 0 ? (Py_ssize_t)count : 0;
    return Py_BuildValue(VXP_BYTES_UNIT "i", n > 0 ? data : "", n, count);
}

// The released stretch holds the library call and nothing else: no Python
// object may be touched between these two.
PyThreadState *vxp_release(void)
{
    return PyEval_SaveThread();
}

void vxp_reacquire(PyThreadState *state)
{
    PyEval_RestoreThread(state);
}
