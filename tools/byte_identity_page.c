/* byte_identity_page.c - test drawings for the byte-identity check.
 *
 * Draws a set of pages that go through every seam routine (lines, dashes,
 * widths, caps and joins, colours, polygons and hatching, boxes, triangles,
 * symbols, texts, clipping, axis systems, new pages) on every file device
 * that the library writes, in landscape and portrait. Each plot gets its own
 * file in the current directory; the VIRT raster is exported as PPM, PDF
 * and PostScript raster pages. tools/byte_identity.sh compiles this
 * program against two builds and compares what they write.
 *
 * Only public routines are used, so the same source draws with any build. */
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <vexlar.h>

/* Goes through the line attributes one after another, each left in force until the next call
   changes it. Width, pattern and colour list are put back by the end, because the drawing routines
   that follow share the same plot state; the last cap and join, LONG and TRUN, stay set. */
static void lines_and_widths(void)
{
    static const char *caps[] = {"CUT", "ROUN", "LONG"};
    static const char *joins[] = {"SHAR", "ROUN", "TRUN"};
    for (int style = 0; style < 8; ++style) {
        lintyp(style);
        /* Each style moves down 30 units, so style 0 runs from y 100 to 140 and style 7 from 310
           to 350. */
        line(100, 100 + 30 * style, 900, 140 + 30 * style);
    }
    solid();
    for (int i = 0; i < 3; ++i) {
        lncap(caps[i]);
        lnjoin(joins[i]);
        /* Widths are 1, 7 and 13. Each path has two inner corners, which show the join, and two
           free ends, which show the cap. */
        linwid(1 + 6 * i);
        strtpt(100, 400 + 60 * i);
        connpt(300, 360 + 60 * i);
        connpt(500, 430 + 60 * i);
        connpt(700, 380 + 60 * i);
    }
    lnmlt(4.0);
    penwid(0.5);
    line(100, 600, 900, 620);
    penwid(2.5);
    line(100, 640, 900, 660);
    hwmode("OFF", "LINE");
    linwid(9);
    line(100, 690, 900, 720);
    hwmode("ON", "LINE");
    linwid(1);
    const int lengths[3] = {20, 5, 2};
    const int colours[3] = {50, 150, 250};
    myline(lengths, 3);
    linclr(colours, 3);
    line(100, 760, 900, 760);
    /* Both the colour list and the custom pattern have to go before the dot, or they would carry
       over into later drawing. */
    linclr(colours, 0);
    solid();
    line(500, 800, 500, 800); /* a dot */
}

static void colours_and_areas(void)
{
    setclr(30);
    int px[5] = {1000, 1300, 1250, 1100, 1050};
    int py[5] = {100, 120, 330, 300, 200};
    shdpat(16);
    areaf(px, py, 5);
    setrgb(0.2, 0.6, 0.9);
    /* The same arrays are shifted in place, so offsets add up: x 1000..1300 becomes 1350..1650
       here, and the loop below moves on from there. */
    for (int k = 0; k < 5; ++k) px[k] += 350;
    areaf(px, py, 5);
    color("RED");
    /* Takes patterns 1, 5, 9, 13 and 17, each polygon 60 units right of and below the one before,
       ending 300 units away in both directions. */
    for (long pat = 1; pat < 18; pat += 4) {
        shdpat(pat);
        for (int k = 0; k < 5; ++k) px[k] += 60;
        for (int k = 0; k < 5; ++k) py[k] += 60;
        areaf(px, py, 5);
    }
    shdpat(0);
    recfll(1000, 600, 300, 80, 200);
    recfll(1400, 600, 300, 1, 90); /* degenerate height */
    const double tx[3] = {1800, 2000, 1900}, ty[3] = {600, 620, 800};
    trifll(tx, ty);
    const double cx[6] = {2100, 2300, 2200, 2300, 2500, 2400};
    const double cy[6] = {600, 620, 800, 600, 620, 800};
    /* One colour per corner, three corners to a triangle: the first triangle uses plain colour
       numbers, the second values with 01 in the top byte, so both forms are drawn. */
    const int cc[6] = {10, 100, 200, 0x01FF0000, 0x0100FF00, 0x010000FF};
    triflc(cx, cy, cc, 6);
    /* Drops the RED set above, which would otherwise colour the symbols and texts. */
    color("FORE");
}

static void symbols_and_texts(void)
{
    for (int n = 0; n < 24; ++n) {
        /* Sizes grow from 20 to 66; the last one also applies to the rotated symbol and to symbol
           24 below. */
        hsymbl(20 + 2 * n);
        symbol(n, 100 + 80 * n, 950);
    }
    symrot(30.0);
    symbol(5, 200, 1050);
    symrot(0.0);
    const double ux[4] = {-1, 1, 0, -1}, uy[4] = {-1, -1, 1, -1};
    /* Number 24 follows the 0..23 drawn above. The outline repeats its first point as the fourth,
       which closes the triangle. */
    mysymb(ux, uy, 4, 24, 1);
    symbol(24, 400, 1050);
    height(40);
    messag("Vexlar byte identity: AaBb 0123 [x]", 100, 1150);
    angle(30);
    messag("rotated", 900, 1300);
    angle(0);
    complx();
    txtjus("CENT");
    messag("Complex font, centred", 1400, 1150);
    txtjus("LEFT");
    txtbgd(180);
    frmess(3);
    messag("framed on a box", 100, 1250);
    frmess(0);
    txtbgd(-1);
    helve();
    messag("Outline font", 100, 1350);
    vxlalf();
    number(3.14159, 3, 1400, 1350);
    number(-12345.0, -1, 1800, 1350);
    paghdr("header", "tail", 1, 0);
    paghdr("vertical", "", -3, 1);
}

static void clipping(void)
{
    clpwin(2000, 100, 500, 300);
    linwid(5);
    /* The slanted lines start above the window and end below it. The first, from (1900, 50) to
       (2100, 500), reaches x 2000 only at y 275 and so enters through the left side, while the
       last enters through the top. */
    for (int k = 0; k < 6; ++k) line(1900 + 60 * k, 50, 2100 + 60 * k, 500);
    recfll(1950, 350, 300, 100, 60);
    /* Without this the window would also cut the axis system drawn next. */
    noclip();
    linwid(1);
}

static void axis_system(void)
{
    enum { N = 120 };
    double x[N], y1[N], y2[N];
    for (int i = 0; i < N; ++i) {
        /* Dividing by N - 1 puts the last point on the full period, 6.283, just inside the x axis
           that ends at 6.5. */
        x[i] = 6.283185307179586 * i / (N - 1);
        y1[i] = sin(x[i]);
        y2[i] = cos(2 * x[i]) * 0.8;
    }
    /* legini() is told 2 lines of 40 characters, 80 in all, so the 120 here leave room for one
       more. */
    char buf[3 * 40];
    axspos(450, 1950);
    axslen(1800, 500);
    name("x axis", "X");
    name("y axis", "Y");
    titlin("Byte identity", 1);
    labdig(1, "XY");
    graf(0., 6.5, 0., 1., -1., 1., -1., 0.5);
    title();
    chncrv("BOTH");
    incmrk(6);
    marker(3);
    curve(x, y1, N);
    incmrk(0);
    curve(x, y2, N);
    legini(buf, 2, 40);
    leglin(buf, "sin", 1);
    leglin(buf, "cos", 2);
    legend(buf, 3);
    rlmess("user text", 3.0, 0.5);
    endgrf();
}

static void draw_page(int with_page)
{
    /* Parentheses, and the backslash in the section title further down, are special inside
       PostScript and PDF strings, so these titles exercise the escaping. */
    pdfmrk("Lines (and widths)", "CHAP");
    pagera();
    lines_and_widths();
    colours_and_areas();
    symbols_and_texts();
    clipping();
    axis_system();
    if (!with_page) return;
    newpag();
    pdfmrk("Second page", "CHAP");
    pdfmrk("Areas \\ fills", "SECT");
    origin(50, 30);
    color("BLUE");
    lines_and_widths();
    pagfll(0x01F0F0C0);
    colours_and_areas();
    /* Undoes the shift of the second page before the plot ends. */
    origin(0, 0);
}

struct plot {
    const char *keyword, *file;
    int page;       /* 0 landscape, 1 pagmod PORT, 2 portrait page DA4P, 3 pagmod NONE */
    int setup;      /* 0 none, 1 psmode SING, 2 pdfmod COMP off, 3 hworig/hwscal, 4 scrmod reverse */
};

/* Page and output options are set before vxlini(), exports run while the plot is still open, and
   setup options are restored after vxlfin(), so that one table row does not affect the next. */
static void plot_one(const struct plot *p)
{
    metafl(p->keyword);
    setfil(p->file);
    filmod("DELE");
    /* Indexed by page. Entry 2 is LAND because that case gets its portrait shape from the DA4P
       paper instead. */
    static const char *modes[4] = {"LAND", "PORT", "LAND", "NONE"};
    pagmod(modes[p->page]);
    setpag(p->page == 2 ? "DA4P" : "DA4L");
    if (p->setup == 1) psmode("SING");
    if (p->setup == 2) pdfmod("OFF", "COMP");
    if (p->setup == 3) {
        hworig(75, 60);
        hwscal(0.8);
        psmeta("%% byte identity", "INFO");
    }
    vxlini();
    errmod("PROT", "OFF");
    /* EPS rows stop after the first page; the other devices also get the second. */
    draw_page(strcmp(p->keyword, "EPS") != 0);
    if (strcmp(p->keyword, "VIRT") == 0) {
        /* Both VIRT rows have the same file name, so the export names are told apart by page. */
        rppm(p->page ? "virt_port.ppm" : "virt_land.ppm");
        expimg(p->page ? "virt_port.pdf" : "virt_land.pdf", "PDF");
        expimg(p->page ? "virt_port_raster.ps" : "virt_land_raster.ps", "PS");
    }
    /* Limited to the landscape row, since the other PNG rows would write the same export file
       again. */
    if (strcmp(p->keyword, "PNG") == 0 && !p->page) rpng("png_export.png");
    if (strcmp(p->keyword, "JAVA") == 0) erase();
    vxlfin();
    if (p->setup == 1) psmode("MULT");
    if (p->setup == 2) pdfmod("ON", "COMP");
    if (p->setup == 3) {
        hworig(0, 0);
        hwscal(1.0);
    }
}

int main(void)
{
    /* Rows run in order within one process, all writing into the current directory, so a new row
       needs a file name of its own. */
    static const struct plot plots[] = {
        {"POST", "post.ps", 0, 0},        {"PSCL", "pscl.ps", 0, 0},        {"PS", "ps.ps", 0, 0},
        {"PS", "ps_page.ps", 2, 0},       {"PS", "ps_none.ps", 3, 0},       {"PS", "ps_single.ps", 0, 1},
        {"PS", "ps_origin.ps", 0, 3},     {"EPS", "eps.eps", 0, 0},         {"EPS", "eps_page.eps", 2, 0},
        {"PDF", "pdf.pdf", 0, 0},         {"PDF", "pdf_page.pdf", 2, 0},    {"PDF", "pdf_none.pdf", 3, 0},
        {"PDF", "pdf_plain.pdf", 0, 2},   {"PNG", "png.png", 0, 0},         {"PNG", "png_port.png", 1, 0},
        {"PNG", "png_page.png", 2, 0},    {"PPM", "ppm.ppm", 0, 0},         {"VIRT", "virt", 0, 0},
        {"VIRT", "virt", 1, 0},           {"VXMF", "vxmf.met", 0, 0},       {"VXMF", "vxmf_port.met", 1, 0},
        {"VXMF", "vxmf_page.met", 2, 0},  {"HPGL", "hpgl.hpg", 0, 0},       {"HPGL", "hpgl_port.hpg", 1, 0},
        {"HPA4", "hpa4.hpg", 0, 0},       {"HPA2", "hpa2_page.hpg", 2, 0},  {"JAVA", "applet.java", 0, 0},
        {"JAVA", "applet_port.java", 1, 0},
        {"SVG", "svg.svg", 0, 0},         {"SVG", "svg_port.svg", 1, 0},    {"IPE", "ipe.ipe", 0, 0},
        {"IPE", "ipe_port.ipe", 1, 0},
        {"WMF", "wmf.wmf", 0, 0},         {"WMF", "wmf_port.wmf", 1, 0},    {"EMF", "emf.emf", 0, 0},
        {"EMF", "emf_page.emf", 2, 0},
    };
    for (size_t i = 0; i < sizeof plots / sizeof plots[0]; ++i) plot_one(&plots[i]);
    return 0;
}
