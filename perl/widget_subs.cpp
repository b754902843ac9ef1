// Hand-written subs of the item lists: itmcat and itmncat append to a list
// in place, so they work on a copy of the first list in a buffer of their
// own, big enough for whatever the routine appends, and return the longer
// list; the script's first argument is left as it was.
#include "perl/glue.h"

#include <cstring>

#include <vexlar.h>

namespace {

// The first list copied into a buffer of both lengths + 2 bytes.
char *work_copy(SV *list_sv, SV *item_sv, const char **item)
{
    long list_len = 0, item_len = 0;
    const char *list = vxl_pl_bytes(list_sv, &list_len);
    *item = vxl_pl_bytes(item_sv, &item_len);
    char *buf = static_cast<char *>(vxl_pl_alloc(list_len + item_len + 2, 1));
    std::memcpy(buf, list, static_cast<size_t>(list_len));
    buf[list_len] = '\0';
    return buf;
}

} // namespace

XS_EXTERNAL(XS_Vexlar_itmcat)
{
    dXSARGS;
    if (items != 2)
        vxl_pl_usage(cv, "s1, s2");
    dXSTARG;
    const char *item = nullptr;
    char *buf = work_copy(ST(0), ST(1), &item);
    itmcat(buf, item);
    vxl_pl_after_call();
    vxl_pl_ret_str(TARG, buf);
    vxl_pl_free(buf);
    ST(0) = TARG;
    XSRETURN(1);
}

XS_EXTERNAL(XS_Vexlar_itmncat)
{
    dXSARGS;
    if (items != 3)
        vxl_pl_usage(cv, "s1, nmx, s2");
    dXSTARG;
    const int nmx = vxl_pl_int(ST(1));
    const char *item = nullptr;
    char *buf = work_copy(ST(0), ST(2), &item);
    itmncat(buf, nmx, item);
    vxl_pl_after_call();
    vxl_pl_ret_str(TARG, buf);
    vxl_pl_free(buf);
    ST(0) = TARG;
    XSRETURN(1);
}
