// Hand-written subs of output routines.
#include "perl/glue.h"

#include <vexlar.h>

// $n = Vexlar::pdfbuf($s, $nmax): with nmax 0 the length of the PDF kept
// in memory; otherwise the document becomes the string of $s and its
// length is returned (0 after a message, $s then unchanged).
XS_EXTERNAL(XS_Vexlar_pdfbuf)
{
    dXSARGS;
    if (items != 2)
        vxl_pl_usage(cv, "s, nmax");
    (void)vxl_pl_str(ST(0));
    const int nmax = vxl_pl_int(ST(1));
    dXSTARG;
    char *bytes = static_cast<char *>(vxl_pl_alloc(nmax > 0 ? nmax : 0, 1));
    const int n = pdfbuf(nmax > 0 ? bytes : nullptr, nmax);
    if (nmax > 0 && n > 0 && n <= nmax)
        vxl_pl_out_bytes(ST(0), bytes, static_cast<size_t>(n));
    vxl_pl_free(bytes);
    vxl_pl_set_int(TARG, n);
    ST(0) = TARG;
    XSRETURN(1);
}

// $n = Vexlar::rbfpng($s, $nmax): with nmax 0 the length of the raster's
// PNG; otherwise the PNG becomes the string of $s and its length is
// returned (0 after a message, $s then unchanged).
XS_EXTERNAL(XS_Vexlar_rbfpng)
{
    dXSARGS;
    if (items != 2)
        vxl_pl_usage(cv, "s, nmax");
    const int nmax = vxl_pl_int(ST(1));
    dXSTARG;
    // nmax 0 asks for the size only; a buffer exists only for a positive
    // capacity, and a negative one reaches the routine, which refuses it.
    char *buf = nmax > 0 ? static_cast<char *>(vxl_pl_alloc(nmax, 1)) : nullptr;
    const int n = rbfpng(buf, nmax);
    if (n > 0 && buf != nullptr)
        vxl_pl_out_bytes(ST(0), buf, static_cast<size_t>(n));
    vxl_pl_free(buf);
    vxl_pl_set_int(TARG, n);
    ST(0) = TARG;
    XSRETURN(1);
}

// $n = Vexlar::fitsimg($iray, $nmax): with nmax 0 the number of data bytes
// of the current FITS HDU; otherwise the bytes fill the referenced array as
// integers 0..255 and their number is returned (a negative code after a
// message, the array then unchanged).
XS_EXTERNAL(XS_Vexlar_fitsimg)
{
    dXSARGS;
    if (items != 2)
        vxl_pl_usage(cv, "iray, nmax");
    AV *av = vxl_pl_av(ST(0));
    const int nmax = vxl_pl_int(ST(1));
    dXSTARG;
    unsigned char *buf = nmax > 0 ? static_cast<unsigned char *>(vxl_pl_alloc(nmax, 1)) : nullptr;
    const int n = fitsimg(buf, nmax);
    vxl_pl_after_call();
    if (buf != nullptr && n > 0)
        bytetoarray(buf, av, n < nmax ? n : nmax);
    vxl_pl_free(buf);
    vxl_pl_set_int(TARG, n);
    ST(0) = TARG;
    XSRETURN(1);
}
