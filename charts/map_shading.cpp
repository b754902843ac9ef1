// Continent, land, sea, country and state shading: shdmap and the regional
// routines. The polygons come from the map files as the readers stream
// them, one copy of the world after the other; each is tested against the
// map, converted and outlined or filled, or, for land and sea, collected and
// filled together by the even-odd rule at the end.
#include "charts/map_shading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "charts/legend.h"
#include "charts/map_data.h"
#include "charts/maps.h"
#include "include/vexlar.h"
#include "kernel/areas.h"
#include "kernel/coordinates.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/map_projections.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

constexpr int kContinentFile = 1;
constexpr int kAntarctica = 1;
constexpr int kEurasiaMainland = 3;
constexpr int kEurasiaIslands = 5;
// Points of one polygon: continents in shdmap, countries in the regional
// routines.
constexpr int kContinentCapacity = 4000;
constexpr int kCountryCapacity = 25000;
// LAND and SEA of map1.dat: all polygons together.
constexpr int kCombinedPoints = 25000;
constexpr int kCombinedPolygons = 500;
// An Antarctic outline of more than this many points ends with the two pole
// points that close it: they are left out of the line.
constexpr int kAntarcticOpenAbove = 500;
// The combined fills: scan-line spacing, the links per polygon beyond its
// points, and the crossings one scan line may have (with their work size).
constexpr double kFillSpacing = 0.9999;
constexpr int kLinksPerPolygon = 20;
constexpr int kLandSeaCrossings = 100, kLandSeaCrossingWork = 110;
constexpr int kShorelineCrossings = 200, kShorelineCrossingWork = 220;
// A GSHHS-format polygon whose north limit lies below this (micro-degrees)
// is Antarctic.
constexpr int32_t kAntarcticNorth = -60000000;
// A jump of longitude between two shoreline points: a crossing of the date
// line.
constexpr double kDateLineJump = 15.0;
// The sea: a jump of longitude, at a latitude above the limit, that marks
// where a polygon crosses the date line in the far north, and the western
// edge that the piece beyond it is moved to.
constexpr double kSeaCrossingJump = 100.0;
constexpr double kSeaCrossingLatitude = 60.0;
constexpr double kSeaWestEdge = -179.99000549316406;

enum ShorelineLevel { kLand = 1, kLake = 2, kIslandInLake = 3, kPondOnIsland = 4 };

struct ShorelineCapacity {
    int polygon;       // points of one polygon
    int sea_points;    // points of the sea collection
    int sea_polygons;  // polygons of the sea collection
    int sea_minimum;   // the sea keeps polygons of more points than this
};
constexpr ShorelineCapacity kShoreline[3] = {
    {8200, 50000, 300, 20}, {35000, 200000, 600, 50}, {170000, 900000, 1200, 100}};

thread_local int antarctic_reads = 0;

template <class T>
bool allocate(std::vector<T> &v, size_t n)
{
    try {
        v.assign(n, T());
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

bool skips_antarctica(const PlotState *s)
{
    return is_conical_projection(s->proj_type) && s->axis_scaling[1][0] > -0.1;
}

// One polygon of fixed capacity in degrees (after the copy's shifts), then
// in plot coordinates, with work arrays of the same capacity.
struct MapPolygon {
    explicit MapPolygon(PlotState *state) : s(state) {}
    PlotState *s;
    int capacity = 0;
    std::vector<double> x, y, wx, wy;
    int n = 0;
    bool overflow = false;

    bool allocate_for(int points)
    {
        capacity = points;
        const size_t m = static_cast<size_t>(points);
        return allocate(x, m) && allocate(y, m) && allocate(wx, m) && allocate(wy, m);
    }
    // Stores the point when it fits; else marks the overflow.
    bool add(double lon, double lat)
    {
        if (n >= capacity) {
            overflow = true;
            return false;
        }
        x[n] = lon;
        y[n] = lat;
        ++n;
        return true;
    }
    bool visible(bool clip);
    void convert()
    {
        for (int i = 0; i < n; ++i) qqpos2(s, x[i], y[i], &x[i], &y[i]);
    }
};

// The test of a polygon against the map: round azimuthal maps drop it when
// no point is visible; linear and elliptical maps when it lies wholly
// outside the window, and elliptical ones clip it to the window when clip
// is set. Other maps leave it to the axis-system clip.
bool MapPolygon::visible(bool clip)
{
    const int code = s->proj_type;
    if (n < 1) return false;
    if (is_azimuthal_projection(code) && map_is_round(s)) return qqchkazi(s, x.data(), y.data(), n) != 1;
    if (code == kProjLinear || is_elliptical_projection(code)) {
        const double *w0 = s->axis_scaling[0], *w1 = s->axis_scaling[1];
        const int r = qqchkmap(x.data(), y.data(), n, w0[0], w0[1], w1[0], w1[1]);
        if (r == 1) return false;
        if (r == -1 && clip && code != kProjLinear &&
            qqclpmap(s, x.data(), y.data(), wx.data(), wy.data(), &n, capacity, &overflow) == 1)
            return false;
    }
    return n > 0;
}

// Polygons collected for one fill of them all, in degrees until the fill.
struct Collection {
    std::vector<double> x, y;
    std::vector<int> counts;
    int points = 0, polygons = 0;
    bool overflow = false;

    bool allocate_for(int max_points, int max_polygons)
    {
        return allocate(x, static_cast<size_t>(max_points)) && allocate(y, static_cast<size_t>(max_points)) &&
               allocate(counts, static_cast<size_t>(max_polygons));
    }
    // Appends the points that fit as one polygon.
    void add(const double *px, const double *py, int n)
    {
        if (polygons >= static_cast<int>(counts.size())) {
            overflow = true;
            return;
        }
        const int room = static_cast<int>(x.size()) - points;
        const int m = std::min(n, room);
        if (m < n) overflow = true;
        if (m <= 0) return;
        std::copy_n(px, m, x.begin() + points);
        std::copy_n(py, m, y.begin() + points);
        points += m;
        counts[polygons++] = m;
    }
    void fill(PlotState *s, int mode, int crossings, int crossing_work);
};

// Converts every point, adds the origin and fills the polygons together:
// mode 0 the polygons by the even-odd rule, mode 1 their complement within
// the map.
void Collection::fill(PlotState *s, int mode, int crossings, int crossing_work)
{
    if (mode == 0 && polygons == 0) return;
    std::vector<int> links, xlinks;
    std::vector<double> xs;
    const size_t links_size = static_cast<size_t>(points) + static_cast<size_t>(kLinksPerPolygon) * polygons;
    if (!allocate(links, links_size) || !allocate(xlinks, static_cast<size_t>(crossing_work)) ||
        !allocate(xs, static_cast<size_t>(crossings))) {
        warnin(s, Warning::NoMemory);
        return;
    }
    for (int i = 0; i < points; ++i) {
        qqpos2(s, x[i], y[i], &x[i], &y[i]);
        x[i] += s->origin_x;
        y[i] += s->origin_y;
    }
    const uint8_t flag = s->coord_internal_flag;
    s->coord_internal_flag = 1;
    gkwfa2(s, mode, x.data(), y.data(), counts.data(), polygons, kFillSpacing, links.data(),
           static_cast<int>(links_size), crossings, xs.data(), xlinks.data());
    s->coord_internal_flag = flag;
}

// ---- The own files ----------------------------------------------------------------

enum Selection { kSkip, kCollect, kStop };

// Reads own map file `file` for every copy of the world into p: start(id)
// says at each polygon whether it is collected or the reading of this copy
// ends; finish(p, id) gets every collected polygon. False when the file
// cannot be opened (warning 36 given).
template <class Start, class Finish>
bool read_own_file(PlotState *s, int file, MapPolygon &p, Start start, Finish finish)
{
    MapCopies c;
    qqshfmap(s, &c);
    for (int ix = 0; ix < c.nx; ++ix) {
        for (int iy = 0; iy < c.ny; ++iy) {
            FILE *f = sopnfl(s, file);
            if (f == nullptr) return false;
            OwnReader r(f);
            int id = 0, current = 0;
            double lon = 0, lat = 0;
            bool collect = false;
            p.n = 0;
            for (OwnReader::Item it; (it = r.next(&id, &lon, &lat)) != OwnReader::kEnd;) {
                if (it == OwnReader::kStart) {
                    if (collect) finish(p, current);
                    p.n = 0;
                    const Selection sel = start(id);
                    collect = sel == kCollect;
                    current = id;
                    if (sel == kStop) break;
                } else if (collect) {
                    p.add(lon + c.xshift[ix], lat * c.yfactor[iy] + c.yshift[iy]);
                }
            }
            if (collect) finish(p, current);
            p.n = 0;
            std::fclose(f);
        }
    }
    return true;
}

// A continent drawn on its own: its outline closed back to the first point
// (an Antarctic one of many points stops short of its two pole points) and
// its fill.
void draw_continent(PlotState *s, MapPolygon &p, int id)
{
    if (p.n < 2) return;
    if (s->pattern_outline == 1) {
        const bool open = id == kAntarctica && p.n > kAntarcticOpenAbove;
        const int last = open ? p.n - 2 : p.n;
        strtqq(s, p.x[0], p.y[0]);
        for (int i = 1; i < last; ++i) connqq(s, p.x[i], p.y[i]);
        if (!open) connqq(s, p.x[0], p.y[0]);
    }
    if (s->pattern_kind != 0) dareaf(s, p.x.data(), p.y.data(), p.n);
}

// The clip of the axis system, on for every map outside the elliptical
// family while the shading draws.
struct AxisClip {
    explicit AxisClip(PlotState *state) : s(state), on(!is_elliptical_projection(state->proj_type))
    {
        if (on) sclpax(s, 0);
    }
    ~AxisClip()
    {
        if (on) sclpax(s, 1);
    }
    PlotState *s;
    bool on;
};

// ---- GSHHS-format shorelines -----------------------------------------------------------

struct Shoreline {
    PlotState *s;
    const ShorelineCapacity &cap;
    bool sea;
    MapPolygon p;
    Collection collection;
    double xshift = 0, yshift = 0, yfactor = 1;

    void land(int taken, int split1, int split2);
    void add_sea();
    // One copy of the world from the file; false after a read error.
    bool read(FILE *f);
};

// A land or lake polygon: the open outline through the points taken from
// the file, lifted where it crosses the date line, and the fill; a polygon
// that crosses twice fills the piece beyond the date line on its own and
// the rest with that piece laid onto a vertical strip.
void Shoreline::land(int taken, int split1, int split2)
{
    p.convert();
    const int n = p.n;
    const int m = std::min(taken, n);
    if (s->pattern_outline == 1 && m >= 2) {
        strtqq(s, p.x[0], p.y[0]);
        for (int i = 1; i < m; ++i) {
            if (i == split1 || i == split2)
                strtqq(s, p.x[i], p.y[i]);
            else
                connqq(s, p.x[i], p.y[i]);
        }
    }
    if (s->pattern_kind == 0) return;
    if (split1 >= 0 && split1 < split2 && split2 < n) {
        const int len = split2 - split1;
        std::copy_n(p.x.begin() + split1, len, p.wx.begin());
        std::copy_n(p.y.begin() + split1, len, p.wy.begin());
        dareaf(s, p.wx.data(), p.wy.data(), len);
        const double strip = p.x[split2], y0 = p.y[split1], y1 = p.y[split2];
        for (int k = 0; k < len; ++k) {
            p.x[split1 + k] = strip;
            p.y[split1 + k] = len == 1 ? y0 : y0 + k * (y1 - y0) / (len - 1);
        }
    }
    dareaf(s, p.x.data(), p.y.data(), n);
}

// A sea polygon into the collection. A polygon that crosses the date line
// in the far north has the piece from its first crossing on moved onto the
// eastern edge, and the piece between two crossings comes once more as a
// polygon of its own on the western edge.
void Shoreline::add_sea()
{
    const int n = p.n;
    int first = -1, second = -1;
    for (int i = 0; i < n && second < 0; ++i) {
        const int prev = i == 0 ? n - 1 : i - 1;
        if (std::fabs(p.x[i] - p.x[prev]) > kSeaCrossingJump && p.y[i] - yshift > kSeaCrossingLatitude) {
            if (first < 0)
                first = i;
            else
                second = i;
        }
    }
    int piece = 0;
    if (first >= 0) {
        const int end = second >= 0 ? second : n;
        for (int i = first; i < end; ++i) {
            if (second >= 0) {
                p.wx[piece] = p.x[i] > xshift ? xshift + kSeaWestEdge : p.x[i];
                p.wy[piece] = p.y[i];
                ++piece;
            }
            if (p.x[i] < xshift) p.x[i] = 180 + xshift;
        }
    }
    collection.add(p.x.data(), p.y.data(), n);
    if (piece > 0) collection.add(p.wx.data(), p.wy.data(), piece);
}

bool Shoreline::read(FILE *f)
{
    const bool skip_antarctica = skips_antarctica(s);
    GshhsReader r(f);
    GshhsHeader h;
    for (GshhsReader::Status st; (st = r.header(&h)) != GshhsReader::kEnd;) {
        if (st == GshhsReader::kError) return false;
        const bool antarctic = h.north < kAntarcticNorth;
        // Every level of the hierarchy takes part: filled one over the
        // other, and in the sea's even-odd fill an island in a lake comes
        // out as land again and a pond on it as water.
        if (h.level < kLand || h.level > kPondOnIsland || (antarctic && skip_antarctica)) {
            if (r.skip() != GshhsReader::kOk) return false;
            continue;
        }
        if (antarctic) ++antarctic_reads;
        p.n = 0;
        int taken = 0, split1 = -1, split2 = -1;
        double prev = 0;
        for (int32_t i = 0; i < h.n; ++i) {
            double lon, lat;
            if (r.point(&lon, &lat) != GshhsReader::kOk) return false;
            if (i > 0 && std::fabs(lon - prev) > kDateLineJump) {
                if (antarctic) {
                    // Along the pole from the last longitude to this one.
                    p.add(prev + xshift, -90 * yfactor + yshift);
                    p.add(lon + xshift, -90 * yfactor + yshift);
                } else {
                    if (split1 < 0) split1 = p.n;
                    split2 = p.n;
                }
            }
            if (p.add(lon + xshift, lat * yfactor + yshift)) ++taken;
            prev = lon;
        }
        if (!p.visible(false)) continue;
        if (!sea)
            land(taken, split1, split2);
        else if (p.n > cap.sea_minimum)
            add_sea();
    }
    return true;
}

// ---- The regional files --------------------------------------------------------------

constexpr int kRegionEurope = 2;

// The further parts of the European countries of several polygons.
struct ExtraParts {
    int id;
    int parts[7];
};
constexpr ExtraParts kEuropeParts[] = {
    {15, {34, 35, 40, 43, 45}}, {29, {36, 44}}, {31, {33, 37, 38, 39, 41, 42, 46}}};

bool europe_part_of(int selected, int id)
{
    for (const ExtraParts &e : kEuropeParts)
        if (e.id == selected)
            for (int part : e.parts)
                if (part != 0 && part == id) return true;
    return false;
}

bool valid_pattern(long pattern) { return pattern >= 0 && (pattern <= 17 || vx_pattern_code_valid(pattern)); }

// The pattern and colour of entry j; a bad pattern and the colour -1 take
// the caller's.
void select_entry(PlotState *s, const long *patterns, const int *colours, int j, int64_t pattern, int colour)
{
    const int64_t p = valid_pattern(patterns[j]) ? patterns[j] : pattern;
    const int c = colours[j] != -1 ? colours[j] : colour;
    if (s->pattern_current != p) qqshdpat(s, p);
    if (s->colour_current != c) qqsclr(s, c);
}

void warn_pattern(PlotState *s, long value)
{
    char text[32];
    std::snprintf(text, sizeof text, " %ld", value);
    warnc1(s, Warning::BadParameter, text);
}

// A regional routine: the region's number, file and highest id.
struct Region {
    const char *name;
    int number, file, highest;
};

void shade_region(const Region &region, const int *ids, const long *patterns, const int *colours, int n)
{
    PlotState *s = jqqlev(2, 3, region.name);
    if (s == nullptr) return;
    qqshdmap(s, ids, patterns, colours, n, region.number, region.highest, region.file);
}

} // namespace

int map_antarctic_reads() { return antarctic_reads; }

void vx_shade_continents(PlotState *s, int selection)
{
    const bool combined = selection == kShadeLand || selection == kShadeSea;
    MapPolygon p(s);
    Collection all;
    if (!p.allocate_for(kContinentCapacity) ||
        (combined && !all.allocate_for(kCombinedPoints, kCombinedPolygons))) {
        warnin(s, Warning::NoMemory);
        return;
    }
    const bool skip_antarctica = skips_antarctica(s);
    const int colour = s->colour_current;
    {
        AxisClip clip(s);
        const bool read = read_own_file(
            s, kContinentFile, p,
            [&](int id) {
                if (selection > 0) {
                    if (id > selection) return kStop;
                    if (id != selection && !(selection == kEurasiaIslands && id == kEurasiaMainland)) return kSkip;
                }
                if (id == kAntarctica) {
                    if (skip_antarctica) return kSkip;
                    ++antarctic_reads;
                }
                return kCollect;
            },
            [&](MapPolygon &poly, int id) {
                if (!poly.visible(true)) return;
                if (combined) {
                    all.add(poly.x.data(), poly.y.data(), poly.n);
                    return;
                }
                poly.convert();
                draw_continent(s, poly, id);
            });
        if (combined && read) all.fill(s, selection == kShadeSea ? 1 : 0, kLandSeaCrossings, kLandSeaCrossingWork);
    }
    if (s->colour_current != colour) qqsclr(s, colour);
    if (p.overflow || all.overflow) map_overflow_message(s);
}

void qqgshhs(PlotState *s, int resolution, bool sea)
{
    const ShorelineCapacity &cap = kShoreline[std::clamp(resolution, 0, 2)];
    Shoreline line{s, cap, sea, MapPolygon(s), Collection()};
    if (!line.p.allocate_for(cap.polygon) || (sea && !line.collection.allocate_for(cap.sea_points, cap.sea_polygons))) {
        warnin(s, Warning::NoMemory);
        return;
    }
    const int colour = s->colour_current;
    {
        AxisClip clip(s);
        MapCopies c;
        qqshfmap(s, &c);
        bool ok = true;
        for (int ix = 0; ix < c.nx && ok; ++ix) {
            for (int iy = 0; iy < c.ny && ok; ++iy) {
                FILE *f = sopnfl(s, 21 + resolution);
                if (f == nullptr) {
                    ok = false;
                    break;
                }
                line.xshift = c.xshift[ix];
                line.yshift = c.yshift[iy];
                line.yfactor = c.yfactor[iy];
                if (!line.read(f)) {
                    map_read_error(s);
                    ok = false;
                }
                std::fclose(f);
            }
        }
        // The sea is the complement of every shoreline: without them all it
        // would cover land.
        if (sea && ok) line.collection.fill(s, 1, kShorelineCrossings, kShorelineCrossingWork);
    }
    if (s->colour_current != colour) qqsclr(s, colour);
    if (line.p.overflow || line.collection.overflow) map_overflow_message(s);
}

void qqshdmap(PlotState *s, const int *ids, const long *patterns, const int *colours, int n, int region,
              int highest, int file)
{
    // A bad count or id is reported and draws nothing: ids are only
    // compared with the ids of the file.
    (void)jqqval(s, n, 1, highest);
    for (int j = 0; j < n; ++j) (void)jqqval(s, ids[j], 0, highest);
    const int64_t pattern = s->pattern_current;
    const int colour = s->colour_current;
    const auto restore = [&] {
        if (s->pattern_current != pattern) qqshdpat(s, pattern);
        if (s->colour_current != colour) qqsclr(s, colour);
    };
    s->legend_entry_is_area = 1;
    for (int j = 0; j < n; ++j) {
        if (!valid_pattern(patterns[j])) warn_pattern(s, patterns[j]);
        select_entry(s, patterns, colours, j, pattern, colour);
        slegnd(s, j + 1);
    }
    if (n < 1) {
        restore();
        return;
    }
    // The last entry that selects a polygon gives it its pattern and colour.
    const auto entry_of = [&](int id) {
        int entry = -1;
        for (int j = 0; j < n; ++j)
            if (ids[j] == id || ids[j] == 0 || (region == kRegionEurope && europe_part_of(ids[j], id))) entry = j;
        return entry;
    };
    MapPolygon p(s);
    if (!p.allocate_for(kCountryCapacity)) {
        warnin(s, Warning::NoMemory);
        restore();
        return;
    }
    {
        AxisClip clip(s);
        read_own_file(
            s, file, p, [&](int id) { return entry_of(id) >= 0 ? kCollect : kSkip; },
            [&](MapPolygon &poly, int id) {
                if (!poly.visible(true)) return;
                poly.convert();
                select_entry(s, patterns, colours, entry_of(id), pattern, colour);
                if (s->pattern_outline == 1) arealx(s, poly.x.data(), poly.y.data(), poly.n);
                if (s->pattern_kind != 0) dareaf(s, poly.x.data(), poly.y.data(), poly.n);
            });
    }
    restore();
    if (p.overflow) map_overflow_message(s);
}

extern "C" {

VXL_API void shdmap(const char *keyword)
{
    PlotState *s = jqqlev(2, 3, "shdmap");
    if (s == nullptr) return;
    const int i = jqqind(s, "ALL +ANTA+AFRI+EURA+AUST+EURO+NORT+SOUT+LAKE+LAND+SEA +GSHL+GSHI+GSHH+LSEA+ISEA+HSEA", 17,
                         keyword);
    // Continent ids by keyword; EURA and EURO both take the islands (5)
    // with the mainland (3).
    static const int kContinents[11] = {kShadeAllPolygons, 1, 2, kEurasiaIslands, 4, kEurasiaIslands, 6, 7, 8,
                                        kShadeLand, kShadeSea};
    if (i == 0) return;
    if (i <= 11)
        vx_shade_continents(s, kContinents[i - 1]);
    else if (i <= 14)
        qqgshhs(s, i - 12, false);
    else
        qqgshhs(s, i - 15, true);
}

VXL_API void shdafr(const int *ids, const long *patterns, const int *colours, int n)
{
    shade_region({"shdafr", 4, 4, 52}, ids, patterns, colours, n);
}

VXL_API void shdasi(const int *ids, const long *patterns, const int *colours, int n)
{
    shade_region({"shdasi", 5, 5, 51}, ids, patterns, colours, n);
}

VXL_API void shdaus(const int *ids, const long *patterns, const int *colours, int n)
{
    shade_region({"shdaus", 6, 6, 14}, ids, patterns, colours, n);
}

VXL_API void shdeur(const int *ids, const long *patterns, const int *colours, int n)
{
    shade_region({"shdeur", kRegionEurope, 2, 52}, ids, patterns, colours, n);
}

VXL_API void shdnor(const int *ids, const long *patterns, const int *colours, int n)
{
    shade_region({"shdnor", 7, 7, 32}, ids, patterns, colours, n);
}

VXL_API void shdsou(const int *ids, const long *patterns, const int *colours, int n)
{
    shade_region({"shdsou", 8, 8, 13}, ids, patterns, colours, n);
}

VXL_API void shdusa(const int *ids, const long *patterns, const int *colours, int n)
{
    shade_region({"shdusa", 3, 3, 51}, ids, patterns, colours, n);
}

} // extern "C"
