// Map data settings and the steps that the readers of map files share.
#include "charts/map_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "include/vexlar.h"
#include "kernel/files.h"
#include "kernel/map_projections.h"
#include "kernel/messages.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "platform/paths.h"

namespace {

// Room for the data directory: a longer one is refused rather than cut
// short into the name of some other file.
constexpr int kDirectoryMax = 4096;
constexpr int kFileNameMax = 256;

// Boundary edges longer than this (degrees) get extra points.
constexpr double kDensifyAbove = 2.0;
constexpr double kDensifyPerDegree = 5.0;

// A shoreline or river file that is missing, replaced by a coarser one.

// The shoreline file of number 21-24 (low, intermediate, high, full), or
// the river file of that resolution when the level is RIVE.
std::string shoreline_name(const PlotState *s, int number)
{
    static const char *const kResolution = "lihf";
    std::string name = s->map_level == kMapLevelRivers ? "wdb_rivers_" : "gshhs_";
    name += kResolution[number - 21];
    return name + ".b";
}

FILE *open_or_warn(PlotState *s, const std::string &path, const char *mode)
{
    FILE *f = vx_fopen(path.c_str(), mode);
    if (f == nullptr) warnc1(s, Warning::FileError, path.c_str());
    return f;
}

} // namespace

FILE *sopnfl(PlotState *s, int number)
{
    if (number == kMapUserFile) {
        if (s->map_file_kind == 0) {
            warnc1(s, Warning::FileError, s->map_file_name);
            return nullptr;
        }
        return open_or_warn(s, s->map_file_name, s->map_file_kind == 1 ? "rb" : "r");
    }
    std::string name;
    if (number >= 0 && number <= 8) {
        name = "map" + std::to_string(number) + ".dat";
    } else if (number >= 21 && number <= 24) {
        name = shoreline_name(s, number);
    } else {
        warnc1(s, Warning::FileError, std::to_string(number).c_str());
        return nullptr;
    }
    std::string dir(kDirectoryMax + 1, '\0');
    vx_data_directory(s, dir.data(), kDirectoryMax);
    dir.resize(std::strlen(dir.c_str()));
    const std::string path = dir + "/map/" + name;
    if (dir.size() >= static_cast<size_t>(kDirectoryMax)) {
        warnc1(s, Warning::FileError, path.c_str());
        return nullptr;
    }
    if (number <= 21) return open_or_warn(s, path, "rb");
    if (FILE *f = vx_fopen(path.c_str(), "rb")) return f;
    // The finer shorelines are installed only where their data was at
    // hand: the next coarser file that is there draws instead, and the
    // caller is told which one.
    for (int coarser = number - 1; coarser >= 21; --coarser) {
        const std::string used = shoreline_name(s, coarser);
        if (FILE *f = vx_fopen((dir + "/map/" + used).c_str(), "rb")) {
            qqserr(s, ("Map file missing, drawn from " + used).c_str());
            warnc1(s, Warning::CoarserMapFile, path.c_str());
            return f;
        }
    }
    warnc1(s, Warning::FileError, path.c_str());
    return nullptr;
}

void qqshfmap(const PlotState *s, MapCopies *c)
{
    const double xa = s->axis_scaling[0][0], xe = s->axis_scaling[0][1];
    const double ya = s->axis_scaling[1][0], ye = s->axis_scaling[1][1];
    const bool repeats = s->proj_type < 20;
    c->nx = c->ny = 0;
    if (xa < -180.1 && repeats) c->xshift[c->nx++] = -360;
    if (xe > 180.1 && repeats) c->xshift[c->nx++] = 360;
    if (xa <= 179.9 && xe >= -179.9) c->xshift[c->nx++] = 0;
    const auto copy = [c](double shift, double factor) {
        c->yshift[c->ny] = shift;
        c->yfactor[c->ny] = factor;
        ++c->ny;
    };
    if (ya < -90.1 && repeats) copy(-180, -1);
    if (ye > 90.1 && repeats) copy(180, -1);
    if (ya <= 89.9 && ye >= -89.9) copy(0, 1);
}

int qqclpmap(PlotState *s, double *x, double *y, double *wx, double *wy, int *n, int nmax, bool *overflow_out)
{
    const double xa = s->axis_scaling[0][0], xe = s->axis_scaling[0][1];
    const double ya = s->axis_scaling[1][0], ye = s->axis_scaling[1][1];
    struct Stage {
        double value;
        const char *edge;
    };
    const Stage stages[4] = {{xa, "LEFT"}, {xe, "RIGH"}, {ya, "BOTT"}, {ye, "TOP"}};
    int count = std::min(*n, nmax);
    double *from_x = x, *from_y = y, *to_x = wx, *to_y = wy;
    // polclp names itself in its messages; the caller's name comes back.
    char routine[sizeof s->msg_routine_name];
    std::memcpy(routine, s->msg_routine_name, sizeof routine);
    for (const Stage &st : stages) {
        if (count <= 2) break;
        count = polclp(from_x, from_y, count, to_x, to_y, nmax, st.value, st.edge);
        std::swap(from_x, to_x);
        std::swap(from_y, to_y);
    }
    std::memcpy(s->msg_routine_name, routine, sizeof routine);
    if (count <= 2) return 1;
    // After four stages the clipped polygon is back in x, y; the densified
    // one is built in the work arrays and copied back.
    int out = 0;
    bool overflow = false;
    const auto put = [&](double u, double v) {
        if (out >= nmax) {
            overflow = true;
            return;
        }
        wx[out] = u;
        wy[out] = v;
        ++out;
    };
    for (int j = 0; j < count && !overflow; ++j) {
        const int p = j == 0 ? count - 1 : j - 1;
        put(x[p], y[p]);
        const double dx = x[j] - x[p], dy = y[j] - y[p];
        const double d = std::sqrt(dx * dx + dy * dy);
        if (!(d > kDensifyAbove)) continue;
        const long long extra = static_cast<long long>(std::min(d * kDensifyPerDegree, 1e9));
        for (long long q = 1; q <= extra && !overflow; ++q) {
            const double t = static_cast<double>(q) / static_cast<double>(extra);
            put(x[p] + t * dx, y[p] + t * dy);
        }
    }
    put(x[count - 1], y[count - 1]);
    if (overflow && overflow_out != nullptr)
        *overflow_out = true;
    else if (overflow)
        map_overflow_message(s);
    std::copy_n(wx, out, x);
    std::copy_n(wy, out, y);
    *n = out;
    return 0;
}

void map_overflow_message(PlotState *s)
{
    qqserr(s, "Internal error: Overflow of map coordinates");
    warnin(s, Warning::MapCoordinateOverflow);
}

void map_read_error(PlotState *s)
{
    qqserr(s, "Read error");
    warnin(s, Warning::ReadError);
}

extern "C" {

VXL_API void mapbas(const char *keyword)
{
    PlotState *s = chkini("mapbas");
    const int i = jqqind(s, "VEXL+GSHL+GSHI+GSHH+GSHF+MAPF", 6, keyword);
    if (i != 0) s->map_base = i - 1;
}

VXL_API void maplev(const char *keyword)
{
    PlotState *s = chkini("maplev");
    static const int kLevels[5] = {0, 1, 2, 0, kMapLevelRivers};
    const int i = jqqind(s, "ALL +LAND+LAKE+BOTH+RIVE", 5, keyword);
    if (i != 0) s->map_level = kLevels[i - 1];
}

VXL_API void mapfil(const char *file, const char *keyword)
{
    PlotState *s = chkini("mapfil");
    const int i = jqqind(s, "GSHH+MAPG", 2, keyword);
    if (i == 0) return;
    s->map_file_kind = i;
    qqscpy(s->map_file_name, file == nullptr ? "" : file, kFileNameMax);
}

} // extern "C"
