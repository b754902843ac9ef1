// Hand-written subs of output routines.
#include "perl/glue.h"

#include <vexlar.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

// $n = Vexlar::pdfbuf($s, $nmax): with nmax 0 the length of the PDF kept
// in memory; otherwise the document becomes the string of $s and its
// length is returned (0 after a message, $s then unchanged).
XS_EXTERNAL(XS_Vexlar_pdfbuf)
{
    dXSARGS;
    if (items != 2)
        vxl_pl_usage(cv, "s, nmax");
    (void)vxl_pl_str(ST(0));
    const int nmax = vxl_pl_int(ST(1), "pdfbuf", "size");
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
    const int nmax = vxl_pl_int(ST(1), "rbfpng", "nmax");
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
    const int nmax = vxl_pl_int(ST(1), "fitsimg", "size");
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

// Vexlar::imgmod($s): the pixel-mode mirror follows the keyword as the
// routine reads it (its first three characters, any case); row-order
// keywords and refused ones leave it.
XS_EXTERNAL(XS_Vexlar_imgmod)
{
    dXSARGS;
    if (items != 1)
        vxl_pl_usage(cv, "s");
    const char *keyword = vxl_pl_str(ST(0));
    imgmod(keyword);
    vxl_pl_after_call();
    char k[4] = {0, 0, 0, 0};
    for (int i = 0; i < 3 && keyword[i] != '\0'; ++i)
        k[i] = (keyword[i] >= 'a' && keyword[i] <= 'z') ? static_cast<char>(keyword[i] - 'a' + 'A') : keyword[i];
    if (std::strcmp(k, "RGB") == 0) vxl_pl_set_imgop(1);
    if (std::strcmp(k, "IND") == 0) vxl_pl_set_imgop(0);
    XSRETURN_EMPTY;
}

namespace {

// Bytes of n pixels as the mirror counts them, and as the routine may
// touch them (the calling thread's own pixel mode); false beyond an int.
bool pixel_bytes(long long pixels, long *mirrored, long *touched)
{
    if (pixels < 0 || pixels > INT32_MAX / 3) return false;
    *mirrored = static_cast<long>(pixels * (vxl_pl_imgop() == 1 ? 3 : 1));
    *touched = static_cast<long>(pixels * (vxl_pl_imgop() == 1 || vxl_pixel_bytes() == 3 ? 3 : 1));
    return true;
}

// Read pixels into a zeroed buffer and store them into the array as
// integers 0..255 (zeros where the routine refused).
template <typename Read>
void read_pixels_into(AV *av, long long pixels, Read read)
{
    long size = 0, room = 0;
    if (pixels <= 0 || !pixel_bytes(pixels, &size, &room)) return;
    auto *buf = static_cast<unsigned char *>(vxl_pl_alloc(room, 1));
    read(buf);
    vxl_pl_after_call();
    bytetoarray(buf, av, static_cast<int>(size));
    vxl_pl_free(buf);
}

// The first bytes of the array as pixel data, one byte an element, handed
// to write; an array holding fewer than the routine reads writes nothing
// and gets the routine's warning.
template <typename Write>
void write_pixels_from(const char *routine, AV *av, long long pixels, Write write)
{
    long size = 0, room = 0;
    if (pixels <= 0 || !pixel_bytes(pixels, &size, &room)) return;
    int *values = arraytoint(av, static_cast<int>(room));
    if (values == nullptr) {
        vxl_short_array(routine, static_cast<int>(room));
        return;
    }
    auto *buf = static_cast<unsigned char *>(vxl_pl_alloc(room, 1));
    for (long i = 0; i < room; ++i) buf[i] = static_cast<unsigned char>(values[i]);
    vxl_pl_free(values);
    write(buf);
    vxl_pl_after_call();
    vxl_pl_free(buf);
}

} // namespace

// Vexlar::rpxrow($iray, $ix, $iy, $n): the n pixels into the referenced
// array, one byte an element (three a pixel in RGB mode).
XS_EXTERNAL(XS_Vexlar_rpxrow)
{
    dXSARGS;
    if (items != 4)
        vxl_pl_usage(cv, "n1ray, i1, i2, i3");
    AV *av = vxl_pl_av(ST(0));
    const int ix = vxl_pl_int(ST(1), "rpxrow", "x"), iy = vxl_pl_int(ST(2), "rpxrow", "y"),
              n = vxl_pl_int(ST(3), "rpxrow", "n");
    read_pixels_into(av, n, [&](unsigned char *buf) { rpxrow(buf, ix, iy, n); });
    XSRETURN_EMPTY;
}

// Vexlar::rpixls($iray, $ix, $iy, $nw, $nh): the nw x nh pixels.
XS_EXTERNAL(XS_Vexlar_rpixls)
{
    dXSARGS;
    if (items != 5)
        vxl_pl_usage(cv, "n1ray, i1, i2, i3, i4");
    AV *av = vxl_pl_av(ST(0));
    const int ix = vxl_pl_int(ST(1), "rpixls", "x"), iy = vxl_pl_int(ST(2), "rpixls", "y");
    const int nw = vxl_pl_int(ST(3), "rpixls", "nw"), nh = vxl_pl_int(ST(4), "rpixls", "nh");
    if (nw > 0 && nh > 0)
        read_pixels_into(av, static_cast<long long>(nw) * nh, [&](unsigned char *buf) { rpixls(buf, ix, iy, nw, nh); });
    XSRETURN_EMPTY;
}

// Vexlar::wpxrow($iray, $ix, $iy, $n): pixel bytes from the array; an
// array shorter than the pixels to write writes nothing (with a warning).
XS_EXTERNAL(XS_Vexlar_wpxrow)
{
    dXSARGS;
    if (items != 4)
        vxl_pl_usage(cv, "n1ray, i1, i2, i3");
    AV *av = vxl_pl_av(ST(0));
    const int ix = vxl_pl_int(ST(1), "wpxrow", "x"), iy = vxl_pl_int(ST(2), "wpxrow", "y"),
              n = vxl_pl_int(ST(3), "wpxrow", "n");
    write_pixels_from("wpxrow", av, n, [&](const unsigned char *buf) { wpxrow(buf, ix, iy, n); });
    XSRETURN_EMPTY;
}

// Vexlar::wpixls($iray, $ix, $iy, $nw, $nh)
XS_EXTERNAL(XS_Vexlar_wpixls)
{
    dXSARGS;
    if (items != 5)
        vxl_pl_usage(cv, "n1ray, i1, i2, i3, i4");
    AV *av = vxl_pl_av(ST(0));
    const int ix = vxl_pl_int(ST(1), "wpixls", "x"), iy = vxl_pl_int(ST(2), "wpixls", "y");
    const int nw = vxl_pl_int(ST(3), "wpixls", "nw"), nh = vxl_pl_int(ST(4), "wpixls", "nh");
    if (nw > 0 && nh > 0)
        write_pixels_from("wpixls", av, static_cast<long long>(nw) * nh,
                          [&](const unsigned char *buf) { wpixls(buf, ix, iy, nw, nh); });
    XSRETURN_EMPTY;
}

// $n = Vexlar::ldimg($s1, $iray, $nmax, $nc): nmax 0 asks for the size;
// otherwise the referenced array receives the elements that the routine
// fills into a buffer of nmax. Layout -1 packs the picture's bytes two to an
// element: its answers count bytes (twice the elements), and the array gets
// every byte of the elements filled, a zero filler last when the picture's
// byte count is odd. After a message the array is unchanged.
XS_EXTERNAL(XS_Vexlar_ldimg)
{
    dXSARGS;
    if (items != 4)
        vxl_pl_usage(cv, "s1, iray, nmax, nc");
    const char *file = vxl_pl_str(ST(0));
    AV *av = vxl_pl_av(ST(1));
    const int nmax = vxl_pl_int(ST(2), "ldimg", "nmax"), nc = vxl_pl_int(ST(3), "ldimg", "nc");
    dXSTARG;
    // Zeroed, so that the filler of layout -1 is 0.
    short *buf = nmax > 0 ? static_cast<short *>(vxl_pl_alloc(nmax, sizeof(short))) : nullptr;
    const int n = ldimg(file, buf, nmax, nc);
    vxl_pl_after_call();
    if (buf != nullptr && n > 0 && n <= nmax) {
        if (nc == -1) {
            // (More than INT_MAX bytes would not fit a Perl array anyway.)
            bytetoarray(reinterpret_cast<const unsigned char *>(buf), av,
                        static_cast<int>(std::min<long>(2L * n, INT_MAX)));
        } else {
            int *values = static_cast<int *>(vxl_pl_alloc(n, sizeof(int)));
            for (int i = 0; i < n; ++i) values[i] = buf[i];
            inttoarray(values, av, n);
            vxl_pl_free(values);
        }
    }
    vxl_pl_free(buf);
    vxl_pl_set_int(TARG, nc == -1 ? 2 * static_cast<IV>(n) : n);
    ST(0) = TARG;
    XSRETURN(1);
}
