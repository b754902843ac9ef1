// The module vexlar: its one exported entry creates the module from the
// method table.  The import does nothing else: it calls no library routine
// (the library's state comes with the script's first call), adds no
// constants or exception classes, and starts no thread support.
#include "module.h"

#if VXP_PY3
static struct PyModuleDef vexlar_module = {
    PyModuleDef_HEAD_INIT, "vexlar", NULL, -1, VexlarMethods, NULL, NULL, NULL, NULL,
};
#endif

VXP_MODINIT(vexlar)
{
#if VXP_PY3
    PyObject *m = PyModule_Create(&vexlar_module);
#else
    PyObject *m = Py_InitModule4("vexlar", VexlarMethods, NULL, NULL, PYTHON_API_VERSION);
#endif
    VXP_MODINIT_RETURN(m);
}
