// The SVG writer's filled symbols: a symbol is one path element, written
// with the fewest characters; the second drawing of a shape in a colour
// makes it a definition, and it and every later one are use elements.
#include "output/vector/svg_figures.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/byte_sink.h"
#include "base/path_numbers.h"
#include "kernel/device_ops.h"
#include "kernel/device_seam.h"
#include "kernel/pixel_map.h"
#include "kernel/plot_text.h"
#include "kernel/state.h"
#include "output/vector/svg.h"

// The filled symbols of a document: the shape of each (points relative to
// its centre, in hundredths) and its colour; a shape seen twice gets a
// definition that later ones use. The points of the symbol at hand are
// built in abs and rel, kept from symbol to symbol (markers come by the
// hundred thousand).
struct SvgFigures {
    struct Figure {
        std::vector<int64_t> rel;
        uint8_t rgb[3];
        int id = 0;  // the definition's number once written, 0: seen once
    };
    std::vector<Figure> figures;
    int ids = 0;
    std::size_t last = 0;  // the figure found last: markers repeat one shape
    std::vector<int64_t> abs, rel;
    // The symbol (its points relative to the centre, plot units), colour and
    // page mapping of the last definition used: the same symbol again is a
    // use element at once, without its points being rounded anew.
    struct Key {
        std::vector<double> u, v;
        uint8_t rgb[3];
        double resolution, width;
        int orientation;
        std::size_t figure;
    };
    Key key;
    bool keyed = false;
};

namespace {

// Path data written with the fewest characters: numbers in their shortest
// form, a separator only where the next number would run into the last
// ("1.5.5" and "2-3" read as two numbers), and each point by the shorter of
// an absolute and a relative line (one letter where the kind changes).
class PathData {
public:
    explicit PathData(TextLine &line) : line_(line) {}

    void move(int64_t x, int64_t y)
    {
        line_.add("M");
        last_dot_ = false;
        letter_written_ = true;
        put(x);
        put(y);
        kind_ = 'L';
        x_ = x;
        y_ = y;
    }

    void line(int64_t x, int64_t y)
    {
        char ax[24], ay[24], rx[24], ry[24];
        const int nax = vx_hundredths_text(x, ax), nay = vx_hundredths_text(y, ay);
        const int nrx = vx_hundredths_text(x - x_, rx), nry = vx_hundredths_text(y - y_, ry);
        const int abs_cost = cost('L', ax, nax, ay);
        const int rel_cost = cost('l', rx, nrx, ry);
        if (rel_cost < abs_cost) emit('l', rx, nrx, ry, nry);
        else emit('L', ax, nax, ay, nay);
        x_ = x;
        y_ = y;
    }

    void close() { line_.add("z"); }

private:
    // Whether text needs a blank after the last number.
    bool needs_blank(const char *text) const
    {
        if (letter_written_) return false;
        if (text[0] == '-') return false;
        if (text[0] == '.' && last_dot_) return false;
        return true;
    }
    bool has_dot(const char *text, int n) const { return std::find(text, text + n, '.') != text + n; }
    int cost(char kind, const char *x, int nx, const char *y) const
    {
        const int first = kind != kind_ ? 1 : (needs_blank(x) ? 1 : 0);
        const int second = (y[0] == '-' || (y[0] == '.' && has_dot(x, nx))) ? 0 : 1;
        return first + nx + second + static_cast<int>(std::char_traits<char>::length(y));
    }
    void emit(char kind, const char *x, int nx, const char *y, int ny)
    {
        if (kind != kind_) {
            const char letter[1] = {kind};
            line_.add(letter, 1);
            letter_written_ = true;
            kind_ = kind;
        }
        put_text(x, nx);
        put_text(y, ny);
    }
    void put(int64_t v)
    {
        char text[24];
        put_text(text, vx_hundredths_text(v, text));
    }
    void put_text(const char *text, int n)
    {
        if (needs_blank(text)) line_.add(" ");
        line_.add(text, n);
        last_dot_ = has_dot(text, n);
        letter_written_ = false;
    }

    TextLine &line_;
    char kind_ = 0;
    bool last_dot_ = false;
    bool letter_written_ = false;
    int64_t x_ = 0, y_ = 0;
};

// Shapes remembered per document: markers come in few shapes.
constexpr std::size_t kMaxSvgFigures = 64;

// The document's table of filled symbols, made on first use; null when
// memory ran out.
SvgFigures *figure_table(PlotState *s)
{
    SvgFigures *&table = svg_figures_of(s);
    if (table == nullptr) table = new (std::nothrow) SvgFigures;
    return table;
}

// The figure of the same shape (t.rel) and colour seen before, or null
// (then it is remembered, while there is room).
SvgFigures::Figure *seen_figure(PlotState *s, SvgFigures &t)
{
    const uint8_t *c = s->svg_colour_rgb;
    const auto same = [&](const SvgFigures::Figure &f) {
        return f.rgb[0] == c[0] && f.rgb[1] == c[1] && f.rgb[2] == c[2] && f.rel == t.rel;
    };
    if (t.last < t.figures.size() && same(t.figures[t.last])) return &t.figures[t.last];
    for (std::size_t i = 0; i < t.figures.size(); ++i)
        if (same(t.figures[i])) {
            t.last = i;
            return &t.figures[i];
        }
    if (t.figures.size() >= kMaxSvgFigures) return nullptr;
    try {
        SvgFigures::Figure f;
        f.rel = t.rel;
        std::copy(c, c + 3, f.rgb);
        t.figures.push_back(std::move(f));
    } catch (const std::bad_alloc &) {
    }
    return nullptr;
}

// Whether the symbol u, v (n points) in the current colour and mapping is
// the one of the last definition used.
bool same_key(const PlotState *s, const SvgFigures &t, const double *u, const double *v, int n)
{
    if (!t.keyed) return false;
    const SvgFigures::Key &k = t.key;
    const uint8_t *c = s->svg_colour_rgb;
    return k.u.size() == static_cast<std::size_t>(n) && k.rgb[0] == c[0] && k.rgb[1] == c[1] &&
           k.rgb[2] == c[2] && k.resolution == s->dev_resolution && k.width == s->page_width &&
           k.orientation == s->page_orientation && std::equal(u, u + n, k.u.begin()) &&
           std::equal(v, v + n, k.v.begin());
}

void remember_key(const PlotState *s, SvgFigures &t, const double *u, const double *v, int n,
                  const SvgFigures::Figure *f)
{
    SvgFigures::Key &k = t.key;
    t.keyed = false;
    try {
        k.u.assign(u, u + n);
        k.v.assign(v, v + n);
    } catch (const std::bad_alloc &) {
        return;
    }
    std::copy(s->svg_colour_rgb, s->svg_colour_rgb + 3, k.rgb);
    k.resolution = s->dev_resolution;
    k.width = s->page_width;
    k.orientation = s->page_orientation;
    k.figure = static_cast<std::size_t>(f - t.figures.data());
    t.keyed = true;
}

// <use> of definition id at the centre c (hundredths).
void add_use(TextLine &line, int id, const int64_t c[2])
{
    char tx[24], ty[24];
    const int nx = vx_hundredths_text(c[0], tx), ny = vx_hundredths_text(c[1], ty);
    line.add("<use xlink:href=\"#m").num(id).add("\" x=\"").add(tx, nx).add("\" y=\"").add(ty, ny).add("\"/>\n");
}

// The data of the closed path through the points (x, y pairs, hundredths).
void add_path_data(TextLine &line, const std::vector<int64_t> &points)
{
    PathData d(line);
    d.move(points[0], points[1]);
    for (std::size_t i = 2; i < points.size(); i += 2) d.line(points[i], points[i + 1]);
    d.close();
}

} // namespace

// A filled symbol as one path element, stroked by the group and filled in
// svg_colour_rgb, closed as the polygon element of the area seam is. The
// second drawing of a shape in a colour defines it once (a path relative to
// its centre in defs); that one and every later one is a use element at its
// centre. A symbol given by the same points as the last one so drawn (and
// in the same colour) is that definition at once: its points are not
// rounded again. A vertex outside the clipping window leaves the symbol to
// the outline and the area seam, as for polygons.
bool svg_figure(PlotState *s, const double *u, const double *v, int n, double cx, double cy)
{
    if (s->svg_path_x == nullptr) return false;
    SvgFigures *table = figure_table(s);
    if (table == nullptr) return false;
    // The window holds every vertex when it holds the two corners of their
    // box: the test is monotone in each coordinate.
    double box_x[2] = {u[0], u[0]}, box_y[2] = {v[0], v[0]};
    for (int i = 1; i < n; ++i) {
        box_x[0] = std::min(box_x[0], u[i]);
        box_x[1] = std::max(box_x[1], u[i]);
        box_y[0] = std::min(box_y[0], v[i]);
        box_y[1] = std::max(box_y[1], v[i]);
    }
    for (int k = 0; k < 2; ++k) {
        box_x[k] = cx + box_x[k] - s->origin_x;
        box_y[k] = cy + box_y[k] - s->origin_y;
    }
    if (!vx_polygon_in_window(s, box_x, box_y, 2)) return false;
    const double r = s->dev_resolution, w = s->page_width;
    const int o = s->page_orientation;
    int64_t c[2];
    double mu, mv;
    vx_map_pixel(r, w, o, cx, cy, &mu, &mv);
    if (!vx_to_hundredths(mu, &c[0]) || !vx_to_hundredths(mv, &c[1])) return false;
    if (same_key(s, *table, u, v, n)) {
        qqsvg2(s, 0, 0, PATH_FLUSH);
        qqsvg1(s, 1);
        TextLine line;
        add_use(line, table->figures[table->key.figure].id, c);
        vx_plot_write(s, line);
        return true;
    }
    std::vector<int64_t> &abs = table->abs, &rel = table->rel;
    abs.clear();
    rel.clear();
    try {
        abs.reserve(2 * static_cast<std::size_t>(n));
        rel.reserve(2 * static_cast<std::size_t>(n));
    } catch (const std::bad_alloc &) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        double pu, pv;
        vx_map_pixel(r, w, o, cx + u[i], cy + v[i], &pu, &pv);
        int64_t a, b, ra, rb;
        if (!vx_to_hundredths(pu, &a) || !vx_to_hundredths(pv, &b)) return false;
        if (!vx_to_hundredths(pu - mu, &ra) || !vx_to_hundredths(pv - mv, &rb)) return false;
        // Repeated points add nothing to the outline or the fill.
        if (!abs.empty() && abs[abs.size() - 2] == a && abs.back() == b) continue;
        abs.push_back(a);
        abs.push_back(b);
        rel.push_back(ra);
        rel.push_back(rb);
    }
    if (abs.size() < 6) return false;
    qqsvg2(s, 0, 0, PATH_FLUSH);
    qqsvg1(s, 1);
    SvgFigures::Figure *seen = seen_figure(s, *table);
    TextLine line;
    if (seen == nullptr) {
        line.add("<path fill=\"");
        svg_add_colour(line, s->svg_colour_rgb[0], s->svg_colour_rgb[1], s->svg_colour_rgb[2]);
        line.add("\" d=\"");
        add_path_data(line, abs);
        vx_plot_write(s, line.add("\"/>\n"));
        return true;
    }
    if (seen->id == 0) {
        seen->id = ++table->ids;
        line.add("<defs><path id=\"m").num(seen->id).add("\" fill=\"");
        svg_add_colour(line, seen->rgb[0], seen->rgb[1], seen->rgb[2]);
        line.add("\" d=\"");
        add_path_data(line, rel);
        line.add("\"/></defs>\n");
    }
    add_use(line, seen->id, c);
    vx_plot_write(s, line);
    remember_key(s, *table, u, v, n, seen);
    return true;
}

void svg_figures_free(SvgFigures *t) { delete t; }
