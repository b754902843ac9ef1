// The writer table: what a device writer gives the kernel.
//
// Every output format is one writer behind the device seam. A writer fills
// one const DeviceOps for each device code it serves (a family shares its
// slot functions among the codes whose properties differ, such as EPS and
// PS) and registers it for its codes from a static initialiser in its own
// file:
//
//     const bool g_registered = vx_register_device(DEV_PS, DEV_PS, &kPsOps);
//
// The kernel never tests device codes: the seam routines, vxlini and vxlfin,
// newpag, the line attributes, colours, symbols, the text engine and the
// axis system look up the table of the open device (vx_ops) and call its
// slots. A null slot means the kernel's own fallback, named at each slot
// below; a writer needs only the few primitives it has.
//
// Coordinates: the point slot receives device units, already mapped with
// the table's mapping (kernel/device_seam.h) and, for integer_units, rounded
// with int(value + 0.5). Slots that take plot coordinates say so; the
// writer maps them itself (vx_map_point).
#ifndef VEXLAR_KERNEL_DEVICE_OPS_H
#define VEXLAR_KERNEL_DEVICE_OPS_H

#include <cstdint>

struct PlotState;
struct RasterTarget;

// The families of device codes.
enum class DeviceFamily {
    None,       // no writer: the seam does nothing
    Screen,     // screen windows 72..100 except the OpenGL window
    OpenGL,     // 81
    VxMeta,     // 201
    Cgm,        // 211
    Wmf,        // 221 WMF, 231 EMF
    Hpgl,       // 301..500
    PostScript, // 501..600 except PDF
    Pdf,        // 511
    Raster,     // 601..700
    Java,       // 701
    Svg,        // 801
    Ipe,        // 802
};

// The four ways plot coordinates become device units. With r =
// dev_resolution, W = page_width, H = page_height, o = page_orientation and
// a plot point (X, Y) that includes the origin shift:
//   Pixel    o = 1: (Y r, (W - X) r)   otherwise (X r, Y r)
//            screen, OpenGL, raster, WMF/EMF, Java, SVG (y downwards)
//   Upright  o = 1: (Y r, X r)         otherwise (X r, (H - Y) r)
//            VXMETA, CGM, HPGL 401, IPE (y upwards)
//   Paper    W > H and o != 2: (Y r, X r)   otherwise (X r, (H - Y) r)
//            PostScript and PDF (a landscape page is turned onto the paper)
//   Plotter  W > H: (X r, (H - Y) r)   otherwise ((H - Y) r, (W - X) r)
//            HPGL sheet sizes 402..405 (the page mode is not consulted)
enum class DeviceMapping { Pixel, Upright, Paper, Plotter };

// Operations of a path: xjdraw's op, and the op of the point slots and of
// the writers' path entries (drwpsc, drwcgm, qqsvg2, qqipe2, qqwdrw,
// qqvdrw). Writers take the ones they know and ignore the others.
enum PathOp : int {
    PATH_START = 0,  // allocate the path buffer (PostScript, CGM)
    PATH_HEAD = 1,   // write the document head (SVG, IPE)
    PATH_DRAW = 2,   // draw to the point (counts a vector)
    PATH_MOVE = 3,   // move to the point
    PATH_WIDTH = 6,  // stroke width in u (SVG)
    PATH_FLUSH = 9,  // write the pending path, keep its last point
    PATH_END = 999,  // write the pending path and end the plot
};

// How vxlini makes the plot file.
enum class PlotFile : uint8_t {
    None,   // no file: screens, VIRT
    Own,    // the writer creates its file in begin_plot (WMF, EMF, PDF) with
            // vx_open_plot_file
    Text,   // the kernel creates a text file
    Binary, // the kernel creates a binary file (CGM, raster files)
};

// The output line buffer of the text formats and CGM (qqsbuf, qpsbuf).
enum class LineBuffer : uint8_t {
    None,    // none (rasters and the writers with files of their own)
    Text,    // lines of 80 characters ended by a line feed
    Records, // binary records of exactly 80 bytes (CGM)
};

// How colour tables and named colours suit the device (kernel/colours.cpp).
enum : uint8_t {
    COLOUR_PAPER = 1,        // drawn on white paper: white lines would vanish
    COLOUR_PAPER_WHITE = 2,  // the ramp tables' WHIT is black too (CGM, WMF)
    COLOUR_PAPER_ROLES = 4,  // ramp tables: foreground 0, background 255
    COLOUR_WHITE_PAGE = 8,   // the page can be white (dev_background_mode 2)
    COLOUR_GREY_TABLE = 16,  // each plot starts with the table RGRE
    COLOUR_FIXED_ROLES = 32, // reversed tables keep foreground and background
                             // (true-colour files on paper: CGM, WMF, EMF, POST)
};

// The hardware font kinds a device takes (psfont, winfnt, bmpfnt).
enum : uint8_t {
    FONTS_POSTSCRIPT = 1, // the standard PostScript fonts
    FONTS_WINDOWS = 2,    // Windows fonts
    FONTS_BITMAP = 4,     // BDF bitmap fonts
};

// A keyword of metafl and the plot-file extension of the code it chooses.
struct DeviceFormat {
    const char *keyword;    // four characters, blank-padded
    int32_t code;
    const char *extension;  // without the dot; null: the format writes no
                            // file of its own name
    int32_t file_type = 0;  // the writer's own type of the plot file (the
                            // raster devices: the picture file's format);
                            // 0: the writer has one kind of file
};

// Where the image raster of a page lands (image mode on the PostScript
// family): pixels x1..x2, y1..y2 of the raster, painted with the left edge
// at x0 and the bottom edge at yb, wd wide and ht high (plot units, the
// page's own orientation); rotated: a landscape page turned onto the paper.
struct PageImage {
    int x1, y1, x2, y2;
    double x0, yb, wd, ht;
    bool rotated;
};

// The images of a page writer. Image mode draws into a true-colour raster
// of its own (the memory raster, in the page's background), which the
// writer paints onto the page when image mode ends.
struct PageImageOps {
    // The page under the raster is white: untouched pixels are the page.
    bool (*white_page)(const PlotState *s) = nullptr;
    // Paint the raster's region onto the page.
    void (*place)(PlotState *s, const PageImage &p) = nullptr;
    // The z-buffer's page raster: raster pixels per device unit of the page
    // (before the z-buffer's own resolution factor).
    double raster_scale = 1.0;
    // While on, images carry a colour-key mask that leaves white
    // transparent (a z-buffer picture over what was drawn before). Null:
    // the placement decides alone.
    void (*white_mask)(PlotState *s, bool on) = nullptr;
};

struct DeviceOps {
    DeviceFamily family = DeviceFamily::None;
    DeviceMapping mapping = DeviceMapping::Pixel;
    bool integer_units = false;     // points rounded with int(value + 0.5)
    PlotFile plot_file = PlotFile::None;
    LineBuffer line_buffer = LineBuffer::None;
    uint8_t bits_per_pixel = 0;     // set at vxlini (0: keeps 8, colour indexes)
    bool white_by_default = false;  // the AUTO background is a white page
    uint8_t colour_traits = 0;      // COLOUR_* bits
    bool screen = false;            // a window on the screen
    bool pixel_pictures = false;    // holds pixels for interpolated colours and
                                    // images (screens, rasters, and the
                                    // PostScript family's image raster)
    bool device_frames = false;     // frames of whole pixels (dframe)
    bool no_pixels = false;         // the file keeps plot coordinates: margins
                                    // of a pixel are one plot unit (axsers)
    bool own_pixels = false;        // a pixel is a pixel of the device itself
                                    // (screens, rasters), not of an image
                                    // raster placed on a page
    bool pixel_counts = false;      // nxpixl and nypixl answer: the device
                                    // counts in pixels (screens, rasters,
                                    // WMF and EMF)
    // Plot units added at the ends of adjacent fills (colour bars) where
    // renderers leave hairline gaps between them.
    uint8_t fill_overlap = 0;
    uint32_t device_symbols = 0;    // bit n: the device draws symbol n itself
    bool lacks_glyph_264 = false;   // its standard fonts have no code 264
    uint8_t font_kinds = 0;         // FONTS_* bits
    uint8_t hardware_font = 0;      // the kind hwfont selects: FONTS_POSTSCRIPT,
                                    // FONTS_WINDOWS, or 0 for complx
    bool times_fonts_only = false;  // of the PostScript fonts only the four
                                    // Times fonts
    // Distance of the hatch lines that fill solid areas and characters
    // where the device has no fill of its own (single precision).
    float solid_hatch_spacing = 0.99999f;

    // ---- What a fill's work is bounded by ---------------------------------
    // Every writer states these: the hatch engine and mapimg's cells take
    // their bounds from them alone, so that a fill costs what the file can
    // show on any writer.
    //
    // The grain of the file: the smallest step on the page, in device units,
    // that its coordinates tell apart (a pixel of a raster, a screen or the
    // applet's canvas, a unit of the files that write whole numbers, the last
    // decimal that the others write). Hatch lines closer than that fall on
    // one line of the device, and marks and gaps shorter than it on one
    // place. 0: not stated (the kernel then takes one unit).
    double grain = 0.0;
    // The file holds its points on that grid, rounded there as the
    // integer_units devices' are: two lines whose points round alike are one
    // line in it.
    bool on_device_lines = false;
    // A viewer may render the file finer than its grain (it scales the page
    // to pixels of its own), so that what lines paint together must hold at
    // any resolution; false where the picture is the device's own pixels
    // (rasters, screens, the applet's canvas), which the grain counts.
    bool finer = false;
    // The pen of the strokes it draws now: width in device units and cap
    // (0 butt, 1 round, 2 projecting square). Lines closer than a fraction
    // of the pen overlap; the engine then draws what their strokes paint
    // together: one line for those whose points round alike, on the devices
    // that keep their points on the grain; the union of their strokes with
    // the band slot where the device has one (a viewer may render it finer
    // than its units); else lines half a pen apart. Marks of dashed hatch
    // lines grow by the cap. False: the device cannot say now (the kernel
    // then takes its grain).
    bool (*stroke_pen)(const PlotState *s, double *width, int *cap) = nullptr;
    const char *driver = nullptr;   // the driver program of symfil
    bool driver_paper_options = false;  // symfil adds -Q and -BS/-NB

    // ---- Start and end of a plot ----------------------------------------
    // Screens: open the window (vxli01); the arguments are those of qqwini.
    void (*open_window)(PlotState *s, int code, int page_w, int page_h, int place_mode, int *x, int *y, int *width,
                        int *height, int *bits, int colour_mode, int buffer_mode, int options, int *sx, int *sy) =
        nullptr;
    // Adjust file_plot_name before it is versioned and opened. Null: keep it.
    void (*name_file)(PlotState *s) = nullptr;
    // Versioned names of this device must not use a hyphen (it would break
    // the name's meaning inside the file): the underscore is taken instead.
    bool no_hyphen_versions = false;
    // Device units per plot unit. Null: the pixel resolution of a picture of
    // win_width x win_height (vx_pixel_resolution).
    double (*resolution)(const PlotState *s) = nullptr;
    // The header, after the file was opened and dev_resolution set. Returns
    // 0, or a warning number: the kernel prints it and abandons the plot;
    // -1: the writer printed its warning (vx_open_plot_file), the kernel
    // abandons the plot.
    int (*begin_plot)(PlotState *s) = nullptr;
    // The trailer; returns the protocol's file flag (1 names the plot file,
    // 0 names none). Null: 1. The kernel then ends the line buffer's last
    // line and closes the plot file, which then takes its name (a writer
    // that failed to write it whole calls vx_plot_file_failed).
    int (*end_plot)(PlotState *s) = nullptr;
    // After the end-of-run protocol (screens: the window callback).
    void (*closed)(PlotState *s) = nullptr;
    // newpag, after the pending lines were drawn and page_number raised.
    // Null: the next page is drawn over the old one.
    void (*new_page)(PlotState *s) = nullptr;

    // ---- Drawing --------------------------------------------------------
    // One point in device units with a PathOp. Null: nothing.
    void (*point)(PlotState *s, double u, double v, int op) = nullptr;
    // A whole line at once, for integer_units devices whose point slot
    // takes a draw to the point the pen is at as nothing: with move, a
    // move to the first of the n rounded device points and draws to the
    // others; without, draws to all n. The kernel has left out the draws
    // to the point the pen is at, except the first draw after a move (a
    // dot). What the device does must be what the point slot does with the
    // same moves and draws. Null: the point slot, point by point.
    void (*path)(PlotState *s, const int *u, const int *v, int n, bool move) = nullptr;
    // Select a colour value (an index or 0x01BBGGRR); writers that want
    // R, G, B resolve it with vx_resolve_colour. Null: nothing.
    void (*colour)(PlotState *s, int colour) = nullptr;
    // Fill the polygon x, y (plot coordinates without origin, may be
    // overwritten) with the current colour. Returns false when the device
    // cannot: the kernel draws the outline and the hatch fill. Null: false.
    bool (*polygon)(PlotState *s, double *x, double *y, int n) = nullptr;
    // The union of crowded strokes (stroke_pen): fill the polygon x, y
    // (plot coordinates without origin, within the clipping window grown by
    // half the pen, as the strokes are; may be overwritten) with the current
    // colour and draw nothing else. Returns false when the device cannot.
    // Null: no bands.
    bool (*band)(PlotState *s, double *x, double *y, int n) = nullptr;
    // A filled symbol as one figure: the outline through the n points
    // (cx + u[i], cy + v[i]) (plot coordinates with origin; the kernel has
    // checked that no point is clipped) stroked with the current line as an
    // open polyline, and the closed polygon of the same points filled with
    // the current colour, the two painted as one element. Returns false when
    // the device cannot, having written nothing: the kernel then strokes the
    // outline and fills the polygon apart. Null: false.
    bool (*figure)(PlotState *s, const double *u, const double *v, int n, double cx, double cy) = nullptr;
    // Fill the rectangle x1..x2, y1..y2 (plot coordinates with origin,
    // clipped) with a colour value. Null: horizontal strokes through xjdraw
    // in that colour (it stays current).
    void (*box)(PlotState *s, double x1, double y1, double x2, double y2, int colour) = nullptr;
    // A filled triangle (plot coordinates with origin) in the current
    // colour. Null: the area seam (dareaf).
    void (*triangle)(PlotState *s, const double x[3], const double y[3]) = nullptr;
    // A filled triangle in device pixels (corners rounded, origin and a
    // turned page applied) in colour, taken before the triangle slot (the
    // memory raster). Null: the triangle slot.
    void (*pixel_triangle)(PlotState *s, const int *u, const int *v, int colour) = nullptr;
    // One pixel in device pixels. Null: nothing.
    void (*pixel)(PlotState *s, int u, int v, int colour) = nullptr;
    // A symbol drawn by the device (device_symbols), centred at pixel
    // (u, v), size in pixels.
    void (*symbol)(PlotState *s, int n, int u, int v, int size) = nullptr;
    // Clear the page (erase). Null: nothing.
    void (*erase)(PlotState *s) = nullptr;
    // Show the drawing buffer (sendbf, winupd). Null: nothing.
    void (*show)(PlotState *s) = nullptr;
    // Send the colour table (shwvlt). Null: nothing.
    void (*colour_table)(PlotState *s) = nullptr;
    // The colour table changed under the current colour (revscr). Null:
    // colour_table.
    void (*table_changed)(PlotState *s) = nullptr;
    // The device's picture (kernel/raster_target.h): what the z-buffer, the
    // 3D rasterisers, image mode, the pixel routines, the picture files and
    // transparency groups draw into and read. Null: the device holds no
    // pixels; z-buffer output and image mode are refused.
    const RasterTarget *raster_target = nullptr;
    // Images on a page (the PostScript family). Null: images are pixels of
    // the device's own picture, or there are none.
    const PageImageOps *image = nullptr;
    // The annular sector of sector (plot coordinates with origin, radii in
    // plot units, angles in degrees) filled in colour, as one figure of the
    // file. Null: the kernel's polygon of the outer and inner arcs.
    void (*sector)(PlotState *s, double cx, double cy, int nr1, int nr2, double alpha, double beta,
                   int colour) = nullptr;
    // One character of the standard PostScript fonts at plot point (x, y)
    // of width w (font kind 1). Null: nothing.
    void (*character)(PlotState *s, int code, double x, double y, double w) = nullptr;
    // A standard PostScript font became current (vx_psfont): select it in
    // the file. Null: nothing.
    void (*select_font)(PlotState *s) = nullptr;
    // The text height changed while a PostScript font is current (and the
    // text engine is not measuring). Null: nothing.
    void (*font_height)(PlotState *s) = nullptr;

    // ---- Line attributes ------------------------------------------------
    // Sent after the polyline buffer was drawn and the field (line_width,
    // line_cap, line_join) set; a device that draws widths itself marks
    // line_width negative. Null: nothing (the pipeline emulates widths).
    void (*line_width)(PlotState *s, int n) = nullptr;
    // penwid's fractional width x; line_width is nint(x) (1 for 0). Null:
    // line_width with that width.
    void (*pen_width)(PlotState *s, double x) = nullptr;
    void (*line_cap)(PlotState *s, int cap) = nullptr;
    void (*line_join)(PlotState *s, int join) = nullptr;
    // The miter limit x (>= 1), before line_miter_limit is stored.
    void (*miter_limit)(PlotState *s, double x) = nullptr;

    // ---- Clipping -------------------------------------------------------
    // The clipping rectangle in plot coordinates (origin included); reset 1
    // switches the device's clipping off, 0 on. Null: the kernel's own
    // clipping only.
    void (*clip)(PlotState *s, int x1, int y1, int x2, int y2, int reset) = nullptr;
    // The same for a rectangle already in device pixels (upper left, lower
    // right corner), for devices whose clip is the window driver's.
    void (*clip_pixels)(PlotState *s, const int rect[4], int reset) = nullptr;
};

// The grain of a table (DeviceOps::grain), one unit where it states none.
inline double vx_grain(const DeviceOps *ops) { return ops->grain > 0.0 ? ops->grain : 1.0; }

// Register table for the device codes first..last; returns true so that a
// static flag of the writer's file can hold the result. A later
// registration of a code replaces an earlier one.
bool vx_register_device(int32_t first, int32_t last, const DeviceOps *ops);
// Register the metafl keywords of a writer, with the codes they choose and
// the extensions of their plot files (qqgdnr, qqgfxt), from the same static
// initialiser: formats ends with an entry whose keyword is null. Returns
// true.
bool vx_register_formats(const DeviceFormat *formats);
// The i-th format registered (0 on), in the order of registration; null
// past the last: how the tests and the fuzz targets walk every keyword.
const DeviceFormat *vx_device_format(int i);
// The table of a device code; codes without a writer get a table of null
// slots (family None).
const DeviceOps *vx_ops_for(int32_t code);
// The table that draws for the thread's device (dev_code): its own, or,
// while a transparency layer with a table of its own is open in front of
// its picture (PlotState::colour_alpha_layer_ops), the layer's.
const DeviceOps *vx_ops(const PlotState *s);
// The table that draws for device code on this thread: vx_ops for the
// thread's device, vx_ops_for for any other.
const DeviceOps *vx_ops_of(const PlotState *s, int32_t code);

#endif
