// Output devices: the device codes, the family predicates of the writers,
// and the lookups of metafl's keywords and the plot-file extensions that
// the writers register (vx_register_formats, kernel/device_ops.h).
//
// A plot goes to one device, chosen by a four-letter keyword (metafl) and
// kept as an integer code in PlotState::dev_code. Code 0 means that no
// device was chosen yet (vxlini then takes DEV_VXMF). The kernel never
// tests codes: it takes the writer table of the code (kernel/device_ops.h).
// The family predicates below serve the writers' own files, which tell the
// codes of their family apart, and the tests.
#ifndef VEXLAR_KERNEL_DEVICES_H
#define VEXLAR_KERNEL_DEVICES_H

#include <cstdint>

struct PlotState;

// Device codes. XWIN and XWI1 both give window 1; XWI2..XWI8 give 73..79.
enum : int32_t {
    DEV_NONE = 0,   // no device chosen yet
    DEV_XWIN = 72,  // screen window 1 (72..79: windows 1..8)
    DEV_XWI8 = 79,
    DEV_XWND = 80,  // the default screen window (also CONS, MET1..MET9)
    DEV_GL = 81,    // the OpenGL screen window
    DEV_CONS = 101, // what the keyword CONS gives; stored as DEV_XWND
    DEV_VXMF = 201, // text metafile
    DEV_CGM = 211,
    DEV_WMF = 221,
    DEV_EMF = 231,
    DEV_HPGL = 401, // HPGL; HPA4..HPA1 are 402..405
    DEV_HPA4 = 402,
    DEV_HPA3 = 403,
    DEV_HPA2 = 404,
    DEV_HPA1 = 405,
    DEV_POST = 501, // PostScript (colour table reversed grey by default)
    DEV_PSCL = 502, // PostScript in colour
    DEV_EPS = 503,
    DEV_PS = 504,
    DEV_PDF = 511,
    DEV_TIFF = 601, // memory raster written as TIFF at the end
    DEV_IMAG = 602, // ... as the library's own image format
    DEV_VIRT = 603, // ... kept in memory, no file
    DEV_PNG = 604,
    DEV_PPM = 605,
    DEV_BMP = 606,
    DEV_GIF = 607,
    DEV_JAVA = 701, // Java applet source
    DEV_SVG = 801,
    DEV_IPE = 802,
};

// Screen windows: 72..100 (72..79 windows 1..8, 80 the default window,
// 81 the OpenGL window).
constexpr bool is_screen_device(int32_t code) { return code >= 72 && code <= 100; }
constexpr bool is_opengl_device(int32_t code) { return code == DEV_GL; }
// The text metafile VXMETA.
constexpr bool is_vxmeta_device(int32_t code) { return code == DEV_VXMF; }
constexpr bool is_cgm_device(int32_t code) { return code == DEV_CGM; }
// WMF and EMF share one writer.
constexpr bool is_wmf_family(int32_t code) { return code == DEV_WMF || code == DEV_EMF; }
constexpr bool is_emf_device(int32_t code) { return code == DEV_EMF; }
// HPGL: 301..500 (built: 401..405).
constexpr bool is_hpgl_device(int32_t code) { return code >= 301 && code <= 500; }
// PostScript family: 501..600, that is POST, PSCL, EPS, PS and PDF.
constexpr bool is_postscript_family(int32_t code) { return code >= 501 && code <= 600; }
constexpr bool is_pdf_device(int32_t code) { return code == DEV_PDF; }
constexpr bool is_eps_device(int32_t code) { return code == DEV_EPS; }
// Memory raster written as an image file at the end: 601..700 (VIRT keeps
// the raster in memory and writes nothing).
constexpr bool is_raster_device(int32_t code) { return code >= 601 && code <= 700; }
constexpr bool is_virtual_raster(int32_t code) { return code == DEV_VIRT; }
constexpr bool is_java_device(int32_t code) { return code == DEV_JAVA; }
constexpr bool is_svg_device(int32_t code) { return code == DEV_SVG; }
constexpr bool is_ipe_device(int32_t code) { return code == DEV_IPE; }
// Devices that leave a plot file behind at vxlfin: every device except the
// screens and VIRT (and "no device").
constexpr bool writes_plot_file(int32_t code) { return code > 100 && !is_virtual_raster(code); }

// The code of a device keyword (its first four characters, upper-cased and
// blank-padded, as metafl matches them): MET1..MET9 give 80, CONS gives 101
// (metafl stores 80). An unknown keyword: warning 2 with the keyword, 0.
int32_t qqgdnr(PlotState *s, const char *keyword);

// Copy the file extension of a device code (without the dot: "met", "ps",
// "java", ...; three blanks for a code without one) into ext, at most n
// characters and a NUL; returns the extension's full length (2 for "ps",
// 4 for "java", else 3).
int qqgfxt(int32_t code, char *ext, int n);

#endif
