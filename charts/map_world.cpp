// world: coastlines, lakes, rivers and political borders from the map
// files (own block format, GSHHS-format records, MAPG text), drawn into the
// current map axis system point by point as the readers deliver them.
#include <algorithm>
#include <cmath>

#include "charts/axes.h"
#include "charts/map_data.h"
#include "charts/map_shading.h"
#include "charts/maps.h"
#include "include/vexlar.h"
#include "kernel/coordinates.h"
#include "kernel/device_seam.h"
#include "kernel/line_pipeline.h"
#include "kernel/map_projections.h"
#include "kernel/messages.h"
#include "kernel/state.h"

namespace {

constexpr int kWorldBorders = 1;
constexpr int kWorldBoth = 2;
constexpr int kBaseOwn = 0;
constexpr int kBaseUser = 5;
constexpr int kUserGshhs = 1;
constexpr int kBorderFile = 0;
// A jump in longitude larger than this between two points of a line is a
// crossing of the date line: the pen is lifted.
constexpr double kDateLineJump = 15.0;

// ---- Drawing --------------------------------------------------------------------

bool point_in_window(const PlotState *s, double lon, double lat)
{
    return lon >= s->axis_scaling[0][0] && lon <= s->axis_scaling[0][1] && lat >= s->axis_scaling[1][0] &&
           lat <= s->axis_scaling[1][1];
}

// An open line of map points: starts a new piece where the pen is up, at a
// crossing of the date line, and (on elliptical maps) lifts the pen at
// points outside the window.
struct MapPen {
    PlotState *s;
    bool elliptical;
    bool down = false;
    double last_lon = 0;

    void lift() { down = false; }
    // lon, lat before the copy's shifts; the copy's point is (x, y).
    void point(double lon, double x, double y)
    {
        if (elliptical && !point_in_window(s, x, y)) {
            down = false;
            return;
        }
        double px, py;
        qqpos2(s, x, y, &px, &py);
        if (!down || std::fabs(lon - last_lon) > kDateLineJump)
            strtqq(s, px, py);
        else
            connqq(s, px, py);
        down = true;
        last_lon = lon;
    }
};

// The political borders of map0.dat: each polygon one open line.
void qqborder(PlotState *s)
{
    const bool elliptical = is_elliptical_projection(s->proj_type);
    MapCopies c;
    qqshfmap(s, &c);
    if (!elliptical) sclpax(s, 0);
    const uint8_t flag = s->coord_internal_flag;
    s->coord_internal_flag = 1;
    for (int ix = 0; ix < c.nx; ++ix) {
        for (int iy = 0; iy < c.ny; ++iy) {
            FILE *f = sopnfl(s, kBorderFile);
            if (f == nullptr) goto done;
            OwnReader r(f);
            MapPen pen{s, elliptical};
            int id = 0;
            double lon = 0, lat = 0;
            for (OwnReader::Item it; (it = r.next(&id, &lon, &lat)) != OwnReader::kEnd;) {
                if (it == OwnReader::kStart) {
                    pen.lift();
                    continue;
                }
                // Borders have no date-line jumps to lift the pen at.
                pen.last_lon = lon;
                pen.point(lon, lon + c.xshift[ix], lat * c.yfactor[iy] + c.yshift[iy]);
            }
            std::fclose(f);
        }
    }
done:
    s->coord_internal_flag = flag;
    if (!elliptical) sclpax(s, 1);
}

// ---- GSHHS-format and MAPG files --------------------------------------------------

// One copy of the world from a GSHHS-format file; message 119 ends it at
// a record that cannot be read whole.
void draw_gshhs(PlotState *s, FILE *f, double xshift, double yshift, double yfactor)
{
    const int level = s->map_level;
    MapPen pen{s, is_elliptical_projection(s->proj_type)};
    GshhsReader r(f);
    GshhsHeader h;
    for (GshhsReader::Status st; (st = r.header(&h)) != GshhsReader::kEnd;) {
        if (st == GshhsReader::kError) {
            map_read_error(s);
            return;
        }
        if (h.level != level && level != 0 && level != kMapLevelRivers) {
            if (r.skip() != GshhsReader::kOk) {
                map_read_error(s);
                return;
            }
            continue;
        }
        pen.lift();
        for (int32_t i = 0; i < h.n; ++i) {
            double lon, lat;
            if (r.point(&lon, &lat) != GshhsReader::kOk) {
                map_read_error(s);
                return;
            }
            pen.point(lon, lon + xshift, lat * yfactor + yshift);
        }
    }
}

void draw_mapg(PlotState *s, FILE *f, double xshift, double yshift, double yfactor)
{
    MapPen pen{s, is_elliptical_projection(s->proj_type)};
    MapgReader r(f);
    double lon = 0, lat = 0;
    for (MapgReader::Item it; (it = r.next(&lon, &lat)) != MapgReader::kEnd;) {
        if (it == MapgReader::kBreak)
            pen.lift();
        else
            pen.point(lon, lon + xshift, lat * yfactor + yshift);
    }
}

// Coastlines, lakes or rivers of a GSHHS-format or MAPG file, for every copy
// of the world.
void draw_user_base(PlotState *s)
{
    MapCopies c;
    qqshfmap(s, &c);
    const bool clip = !is_elliptical_projection(s->proj_type);
    const int number = s->map_base + 20;
    const bool text = s->map_base == kBaseUser && s->map_file_kind != kUserGshhs;
    if (clip) sclpax(s, 0);
    for (int ix = 0; ix < c.nx; ++ix) {
        for (int iy = 0; iy < c.ny; ++iy) {
            FILE *f = sopnfl(s, number);
            if (f == nullptr) {
                if (clip) sclpax(s, 1);
                return;
            }
            if (text)
                draw_mapg(s, f, c.xshift[ix], c.yshift[iy], c.yfactor[iy]);
            else
                draw_gshhs(s, f, c.xshift[ix], c.yshift[iy], c.yfactor[iy]);
            std::fclose(f);
        }
    }
    if (clip) sclpax(s, 1);
}

} // namespace

extern "C" {

VXL_API void world(void)
{
    PlotState *s = jqqlev(2, 3, "world");
    if (s == nullptr) return;
    const int colour = s->colour_current;
    const int mode = s->map_world_mode;
    if (s->map_base == kBaseOwn) {
        if (mode != kWorldBorders) {
            const int outline = s->pattern_outline, kind = s->pattern_kind;
            s->pattern_outline = 1;
            s->pattern_kind = 0;
            vx_shade_continents(s, kShadeAllPolygons);
            s->pattern_outline = outline;
            s->pattern_kind = kind;
        }
    } else if (mode != kWorldBorders) {
        if (s->map_base == kBaseUser && s->map_file_kind == 0) {
            qqserr(s, "No call to MAPFIL before");
            warnin(s, Warning::NoMapfil);
            return;
        }
        draw_user_base(s);
    }
    if (mode == kWorldBorders || mode == kWorldBoth) qqborder(s);
    if (s->colour_current != colour) qqsclr(s, colour);
}

} // extern "C"
