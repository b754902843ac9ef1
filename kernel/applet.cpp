// The Java applet source (device 701): one public class whose paint method
// draws the plot with lines, colours, filled rectangles and clears, in
// integer pixels. Lines go straight to the plot file.
//
// Java wants a public class in a file named after it. The class name is the
// plot file's stem made a valid identifier, and the plot file itself is
// named with that stem before it is created, so the two always agree.
#include <cstdio>
#include <cstring>

#include "base/numfmt.h"
#include "include/vexlar.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/devices.h"
#include "kernel/line_styles.h"
#include "kernel/plot_text.h"
#include "kernel/state.h"

namespace {

constexpr int kMaxClass = 60;

// Words that cannot name the class: Java's reserved words and literals, the
// restricted type names, and the three library classes the source refers
// to by their simple names (a class of that name would shadow them).
const char *const kReserved[] = {
    "_",         "abstract",   "assert",       "boolean",   "break",     "byte",     "case",
    "catch",     "char",       "class",        "const",     "continue",  "default",  "do",
    "double",    "else",       "enum",         "extends",   "final",     "finally",  "float",
    "for",       "goto",       "if",           "implements", "import",   "instanceof", "int",
    "interface", "long",       "native",       "new",       "package",   "private",  "protected",
    "public",    "return",     "short",        "static",    "strictfp",  "super",    "switch",
    "synchronized", "this",    "throw",        "throws",    "transient", "try",      "void",
    "volatile",  "while",      "true",         "false",     "null",      "var",      "yield",
    "record",    "sealed",     "permits",      "Applet",    "Graphics",  "Color",
};

bool reserved(const char *word)
{
    for (const char *r : kReserved)
        if (std::strcmp(r, word) == 0) return true;
    return false;
}

bool identifier_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// Where the file part of name starts, and where its extension (the last
// ".") starts (the end when it has none).
void split_name(const char *name, int *file_start, int *ext_start)
{
    const int len = static_cast<int>(std::strlen(name));
    int start = 0;
    for (int i = 0; i < len; ++i)
        if (name[i] == '/' || name[i] == '\\' || name[i] == ':') start = i + 1;
    int ext = len;
    for (int i = len - 1; i >= start; --i) {
        if (name[i] == '.') {
            ext = i;
            break;
        }
    }
    *file_start = start;
    *ext_start = ext;
}

// head, the integers separated by commas, tail.
void put_call(PlotState *s, const char *head, const int *values, int count, const char *tail)
{
    TextLine line(head);
    for (int i = 0; i < count; ++i) {
        line.num(values[i]);
        if (i + 1 < count) line.add(",");
    }
    vx_plot_write(s, line.add(tail));
}

} // namespace

void applet_class_name(const char *file_name, char *out, int size)
{
    if (size <= 0) return;
    int start, ext;
    split_name(file_name, &start, &ext);
    char id[kMaxClass + 2];
    int n = 0;
    if (ext > start && file_name[start] >= '0' && file_name[start] <= '9') id[n++] = '_';
    for (int i = start; i < ext && n < kMaxClass; ++i) id[n++] = identifier_char(file_name[i]) ? file_name[i] : '_';
    id[n] = '\0';
    if (n == 0) std::snprintf(id, sizeof id, "applet");
    if (reserved(id)) std::strcat(id, "_");
    std::snprintf(out, static_cast<std::size_t>(size), "%s", id);
}

void applet_file_name(char *name)
{
    int start, ext;
    split_name(name, &start, &ext);
    char id[kMaxClass + 2];
    applet_class_name(name, id, sizeof id);
    char renamed[257];
    std::snprintf(renamed, sizeof renamed, "%.*s%s%s", start, name, id, name + ext);
    std::snprintf(name, 257, "%s", renamed);
}

void applet_header(PlotState *s)
{
    char class_name[kMaxClass + 2];
    applet_class_name(s->file_plot_name, class_name, sizeof class_name);
    TextLine head("// VEXLAR Java Metafile\n");
    head.add("// Creator: VEXLAR ").fix(getver(), 1, 4).add("\n");
    head.add("// Date   : ").add(dddate()).add(", ").add(ddtime()).add("\n");
    head.add("// Size   : ").num(s->win_width).add(" ").num(s->win_height).add("\n\n");
    head.add("import java.applet.*;\n");
    head.add("import java.awt.*;\n\n");
    head.add("public class ").add(class_name).add(" extends Applet {\n");
    head.add("public void paint(Graphics g) {\n");
    vx_plot_write(s, head);
}

void applet_point(PlotState *s, int u, int v, int op)
{
    if (op == 2) {
        const int values[4] = {s->dev_java_last_x, s->dev_java_last_y, u, v};
        put_call(s, "  g.drawLine (", values, 4, ");\n");
    }
    s->dev_java_last_x = u;
    s->dev_java_last_y = v;
}

void applet_colour(PlotState *s, int red, int green, int blue)
{
    const int values[3] = {red, green, blue};
    put_call(s, "  g.setColor (new Color (", values, 3, "));\n");
}

void applet_fill_rect(PlotState *s, int x, int y, int width, int height)
{
    const int values[4] = {x, y, width, height};
    put_call(s, "  g.fillRect (", values, 4, ");\n");
}

void applet_clear(PlotState *s)
{
    const int values[4] = {0, 0, s->win_width, s->win_height};
    put_call(s, "  g.clearRect (", values, 4, ");\n");
}

void applet_trailer(PlotState *s) { vx_plot_write(s, "  }\n}\n"); }

// ---- The device table ------------------------------------------------------------

namespace {

// The source file is named after its public class.
void applet_name_file(PlotState *s) { applet_file_name(s->file_plot_name); }

int applet_begin(PlotState *s)
{
    applet_header(s);
    return 0;
}

int applet_end(PlotState *s)
{
    applet_trailer(s);
    return 1;
}

// Only draws and moves are lines of the applet.
void applet_point_op(PlotState *s, double u, double v, int op)
{
    if (op == PATH_DRAW || op == PATH_MOVE) applet_point(s, static_cast<int>(u), static_cast<int>(v), op);
}

void applet_colour_value(PlotState *s, int colour)
{
    const DeviceColour c = vx_resolve_colour(s, colour);
    applet_colour(s, c.red, c.green, c.blue);
}

// A filled rectangle in the box's colour, which stays current.
void applet_box(PlotState *s, double x1, double y1, double x2, double y2, int colour)
{
    int a[2], b[2];
    vx_pixel_box(s, x1, y1, x2, y2, a, b);
    qqsclr(s, colour);
    applet_fill_rect(s, a[0], a[1], b[0] - a[0] + 1, b[1] - a[1] + 1);
}

constexpr DeviceOps kAppletOps{
    .family = DeviceFamily::Java,
    .mapping = DeviceMapping::Pixel,
    .integer_units = true,
    .plot_file = PlotFile::Text,
    .line_buffer = LineBuffer::Text,
    .bits_per_pixel = 24,
    .colour_traits = COLOUR_PAPER_ROLES | COLOUR_WHITE_PAGE,
    .grain = 1.0, // a pixel of the applet's canvas
    // Lines of one pixel: the pipeline draws wider lines as parallel ones.
    .stroke_pen = vx_unit_stroke_pen,
    .driver = "vxldot",
    .name_file = applet_name_file,
    // A hyphen would not leave a valid class name.
    .no_hyphen_versions = true,
    .begin_plot = applet_begin,
    .end_plot = applet_end,
    .point = applet_point_op,
    .colour = applet_colour_value,
    .box = applet_box,
    .erase = applet_clear,
};

constexpr DeviceFormat kFormats[] = {{"JAVA", DEV_JAVA, "java"}, {}};

const bool g_registered = vx_register_device(DEV_JAVA, DEV_JAVA, &kAppletOps) && vx_register_formats(kFormats);

} // namespace
