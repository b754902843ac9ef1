// Hand-written wrappers of the item lists: itmcat and itmncat append to a
// list in place, so they work on a copy of the first list in a buffer of
// their own, big enough for whatever the routine appends, and return the
// longer list; the script's string is immutable and stays as it was.
//
// A wrapper is compiled when the generated wrappers declare it, that is when
// the library builds its routine (python_due.h).
#include "module.h"
#include "python_due.h"

#include <vexlar.h>

#include <stdlib.h>
#include <string.h>

#if defined(VXP_DUE_itmcat) || defined(VXP_DUE_itmncat)
// The first list in a buffer of both lengths + 2 bytes; NULL with
// MemoryError naming the routine.
static char *work_copy(const char *list, const char *item, const char *routine)
{
    const size_t a = strlen(list), b = strlen(item);
    char *buf = (char *)malloc(a + b + 2);
    if (buf == NULL) {
        PyErr_Format(PyExc_MemoryError, "out of memory in %s", routine);
        return NULL;
    }
    memcpy(buf, list, a + 1);
    return buf;
}
#endif

#ifdef VXP_DUE_itmcat
PyObject *vexlar_itmcat(PyObject *self, PyObject *args)
{
    (void)self;
    const char *list = NULL, *item = NULL;
    if (!PyArg_ParseTuple(args, "ss", &list, &item)) return NULL;
    char *buf = work_copy(list, item, "itmcat");
    if (buf == NULL) return NULL;
    itmcat(buf, item);
    PyObject *res = vxp_str(buf);
    free(buf);
    return res;
}
#endif

#ifdef VXP_DUE_itmncat
PyObject *vexlar_itmncat(PyObject *self, PyObject *args)
{
    (void)self;
    const char *list = NULL, *item = NULL;
    int nmx = 0;
    if (!PyArg_ParseTuple(args, "sis", &list, &nmx, &item)) return NULL;
    char *buf = work_copy(list, item, "itmncat");
    if (buf == NULL) return NULL;
    itmncat(buf, nmx, item);
    PyObject *res = vxp_str(buf);
    free(buf);
    return res;
}
#endif
