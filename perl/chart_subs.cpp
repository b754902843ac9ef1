// Hand-written subs of chart routines.
#include "perl/glue.h"

#include <vexlar.h>

// Vexlar::addlab($text, $v, $itic, $axis): the arguments are read in the
// order itic, text, axis, v, which is the order in which Perl reports
// their warnings and runs their get-magic; the routine gets them in the
// order of its parameters.
XS_EXTERNAL(XS_Vexlar_addlab)
{
    dXSARGS;
    if (items != 4)
        vxl_pl_usage(cv, "s1, v, i, s2");
    const int itic = vxl_pl_int(ST(2));
    const char *text = vxl_pl_str(ST(0));
    const char *axis = vxl_pl_str(ST(3));
    const double v = vxl_pl_dbl(ST(1));
    addlab(text, v, itic, axis);
    vxl_pl_after_call();
    XSRETURN_EMPTY;
}
