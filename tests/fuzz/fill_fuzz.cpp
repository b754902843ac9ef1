// libFuzzer target of the fills: an input is one plot on any device of the
// device table, on any page, with the hatch factor, patterns, line styles,
// pens, plot transformations, clipping, 3D planes and fillers (areaf,
// rlarea, recfll, shaded characters, text backgrounds, shaded maps, mapimg)
// that its bytes choose, with vertices and factors from special doubles
// (non-finite ones, the extremes, the smallest) or raw ones. What it looks
// for: crashes, sanitizer reports and fills that run past the time-out.
//
// An input:
//   bytes 0, 1  the device: of the keywords of the device table, the one
//               with the first key at or above these two bytes (high byte
//               first); a key is a 16-bit hash of the keyword, so an input
//               keeps its device when writers are added
//   byte 2      bit 0: page(w, h), two integers follow; bit 1: winsiz(w, h),
//               two integers follow (a side above kMostWindow is brought
//               back into 1..kMostWindow)
//   then up to kMostSteps steps: a byte picks the step (kSteps below; a
//   byte past the last step picks it modulo their count), its arguments
//   follow. vxlfin ends the plot.
// Integers: a byte b below 0x80 is b - 16; below 0xF0 kSpecialInts[(b -
// 0x80) % n]; else the four bytes that follow (high byte first). Reals: a
// byte b below 0x80 is kSpecialReals[b % n]; below 0xF0 the whole number
// b - 0xA0; else the eight bytes that follow are the bits of a double (high
// byte first). A missing byte reads as 0. tools/fill_fuzz_seeds.py writes
// inputs in this form.
//
// Files go to a folder of the run's own (under TMPDIR), emptied after each
// input and removed when the process ends, however it ends (see
// make_run_folder). VEXLAR_FUZZ_TRACE prints each call to standard error.
// Built by tests/fuzz/CMakeLists.txt with clang only; not part of the test
// suite.
#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel/device_ops.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "vexlar.h"

namespace {

constexpr int kMostSteps = 48;
constexpr int kMostVertices = 8;
// Raster and window sides: a picture of 4096 x 4096 true-colour pixels is
// 64 MB, well inside the fuzzer's memory limit.
constexpr int kMostWindow = 4096;

const double kInf = std::numeric_limits<double>::infinity();
const double kSpecialReals[] = {
    0.0, -0.0, 1.0, -1.0, 0.5, 2.0, 2.5, 10.0, 100.0, -100.0, 1000.0, 1e4, 1e6, 1e9, -1e9, 1e15, 4.5e15,
    4503599627370496.0, 9007199254740992.0, 1e154, 1e300, -1e300, 1e308, DBL_MAX, -DBL_MAX, kInf, -kInf,
    std::numeric_limits<double>::quiet_NaN(), 4.9406564584124654e-324, -4.9406564584124654e-324, DBL_MIN, 1e-300,
    1e-15, 1e-12, 1e-6, 1e-4, 1e-3, 0.01, 0.1, 0.999999, 45.0, 90.0, -90.0, 180.0, -180.0, 360.0, 2147483647.0,
    -2147483648.0, 32000.0, 1.12e39, 7.8264324102661582e-200, 12345.678};
const int kSpecialInts[] = {
    INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX - 1, -1, 0, 1, 2, 2969, 2970, 2100, 16384, 60000, 262144, 1048576,
    4194304, 1073741824, -1073741824, 65535, 65536, 32767, 32768, 32000, -32768, 36, 853, 603, 8192, 8910, 6300,
    20000, 14000, 1500, 10000, 100000, 1000000, 16, 17, 18, 45120, 179, 180, 255, 256};

std::string g_folder;      // the run's folder
std::string g_plots;       // where the plots are written, emptied after each input
std::string g_image;       // a small PNG for mapimg
std::string g_truetype;    // a TrueType font of the data folder, if there is one
bool g_trace = false;

struct Format {
    unsigned key;
    const char *keyword;
};
std::vector<Format> g_formats;

// The key of a keyword: FNV-1a folded to 16 bits, as tools/fuzz_dispatch.py
// makes the keys of the API fuzzer.
unsigned keyword_key(const char *k)
{
    uint32_t h = 0x811C9DC5u;
    for (const char *p = k; *p != '\0'; ++p) h = (h ^ static_cast<uint8_t>(*p)) * 0x01000193u;
    return (h ^ (h >> 16)) & 0xFFFFu;
}

// Every keyword of the device table, ordered by key (a clash takes the
// next free key, in the keywords' alphabetical order).
void collect_formats()
{
    std::vector<const char *> names;
    for (int i = 0; const DeviceFormat *f = vx_device_format(i); ++i) names.push_back(f->keyword);
    std::sort(names.begin(), names.end(), [](const char *a, const char *b) { return std::strcmp(a, b) < 0; });
    for (const char *n : names) {
        unsigned k = keyword_key(n);
        for (bool taken = true; taken;) {
            taken = false;
            for (const Format &f : g_formats)
                if (f.key == k) {
                    k = (k + 1) & 0xFFFFu;
                    taken = true;
                }
        }
        g_formats.push_back({k, n});
    }
    std::sort(g_formats.begin(), g_formats.end(), [](const Format &a, const Format &b) { return a.key < b.key; });
    if (g_formats.empty()) std::abort();
}

const char *pick_format(unsigned key)
{
    for (const Format &f : g_formats)
        if (f.key >= key) return f.keyword;
    return g_formats.front().keyword;
}

// The bytes of an input.
class Input {
public:
    Input(const uint8_t *data, size_t size) : p_(data), end_(data + size) {}
    bool more() const { return p_ < end_; }
    uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
    uint64_t bits(int n)
    {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | byte();
        return v;
    }
    int integer()
    {
        const uint8_t b = byte();
        if (b < 0x80) return b - 16;
        if (b < 0xF0) return kSpecialInts[(b - 0x80) % (sizeof kSpecialInts / sizeof kSpecialInts[0])];
        return static_cast<int>(static_cast<uint32_t>(bits(4)));
    }
    double real()
    {
        const uint8_t b = byte();
        if (b < 0x80) return kSpecialReals[b % (sizeof kSpecialReals / sizeof kSpecialReals[0])];
        if (b < 0xF0) return b - 0xA0;
        const uint64_t v = bits(8);
        double d;
        std::memcpy(&d, &v, sizeof d);
        return d;
    }
    template <size_t N> const char *keyword(const char *const (&list)[N]) { return list[byte() % N]; }

private:
    const uint8_t *p_, *end_;
};

// With VEXLAR_FUZZ_TRACE set each call is printed before it is made, so
// that a finding reads as the plot it is.
void show(int v) { std::fprintf(stderr, "%d", v); }
void show(long v) { std::fprintf(stderr, "%ld", v); }
void show(double v) { std::fprintf(stderr, "%.17g", v); }
void show(const char *v) { std::fprintf(stderr, "\"%s\"", v); }
void show(const int *v, int n)
{
    std::fputc('{', stderr);
    for (int i = 0; i < n; ++i) std::fprintf(stderr, "%s%d", i ? ", " : "", v[i]);
    std::fputc('}', stderr);
}
void show(const double *v, int n)
{
    std::fputc('{', stderr);
    for (int i = 0; i < n; ++i) std::fprintf(stderr, "%s%.17g", i ? ", " : "", v[i]);
    std::fputc('}', stderr);
}
template <typename... Ts> void trace(const char *name, const Ts &...args)
{
    if (!g_trace) return;
    std::fprintf(stderr, "%s(", name);
    const char *sep = "";
    ((std::fputs(sep, stderr), show(args), sep = ", "), ...);
    std::fputs(")\n", stderr);
}
template <typename T> void trace_points(const char *name, const T *x, const T *y, int n)
{
    if (!g_trace) return;
    std::fprintf(stderr, "%s(", name);
    show(x, n);
    std::fputs(", ", stderr);
    show(y, n);
    std::fprintf(stderr, ", %d)\n", n);
}

// The axis system of the fills of user coordinates, as the reports of
// slow fills drew them: axes that fill the default page.
void open_axes()
{
    trace("graf", 0.0, 10.0, 0.0, 2.0, 0.0, 10.0, 0.0, 2.0);
    graf(0.0, 10.0, 0.0, 2.0, 0.0, 10.0, 0.0, 2.0);
}
void close_axes()
{
    trace("endgrf");
    endgrf();
}

// ---- The steps --------------------------------------------------------

void step_shdfac(Input &in)
{
    const double f = in.real();
    trace("shdfac", f);
    shdfac(f);
}
void step_shdpat(Input &in)
{
    const long n = in.integer();
    trace("shdpat", n);
    shdpat(n);
}
void step_mypat(Input &in)
{
    const int a = in.integer(), k = in.integer(), d = in.integer(), c = in.integer();
    trace("mypat", a, k, d, c);
    mypat(a, k, d, c);
}
void step_lintyp(Input &in)
{
    const int t = in.integer();
    trace("lintyp", t);
    lintyp(t);
}
void step_myline(Input &in)
{
    int lengths[10];
    const int n = in.byte() % 11;
    for (int i = 0; i < n; ++i) lengths[i] = in.integer();
    if (g_trace) {
        std::fputs("myline(", stderr);
        show(lengths, n);
        std::fprintf(stderr, ", %d)\n", n);
    }
    myline(lengths, n);
}
void step_linwid(Input &in)
{
    const int n = in.integer();
    trace("linwid", n);
    linwid(n);
}
void step_penwid(Input &in)
{
    const double x = in.real();
    trace("penwid", x);
    penwid(x);
}
void step_lncap(Input &in)
{
    static const char *const caps[] = {"CUT", "ROUN", "LONG"};
    const char *k = in.keyword(caps);
    trace("lncap", k);
    lncap(k);
}
void step_lnjoin(Input &in)
{
    static const char *const joins[] = {"SHAR", "ROUN", "TRUN"};
    const char *k = in.keyword(joins);
    trace("lnjoin", k);
    lnjoin(k);
}
void step_trfscl(Input &in)
{
    const double x = in.real(), y = in.real();
    trace("trfscl", x, y);
    trfscl(x, y);
}
void step_trfrot(Input &in)
{
    const double a = in.real();
    const int nx = in.integer(), ny = in.integer();
    trace("trfrot", a, nx, ny);
    trfrot(a, nx, ny);
}
void step_trfres(Input &)
{
    trace("trfres");
    trfres();
}
void step_clpwin(Input &in)
{
    const int x = in.integer(), y = in.integer(), w = in.integer(), h = in.integer();
    trace("clpwin", x, y, w, h);
    clpwin(x, y, w, h);
}
void step_noclip(Input &)
{
    trace("noclip");
    noclip();
}
void step_clpbor(Input &in)
{
    static const char *const borders[] = {"PAGE", "AXIS"};
    const char *k = in.keyword(borders);
    trace("clpbor", k);
    clpbor(k);
}
void step_clpmod(Input &in)
{
    static const char *const modes[] = {"AUTO", "NONE", "CIRC", "RECT"};
    const char *k = in.keyword(modes);
    trace("clpmod", k);
    clpmod(k);
}
void step_axspos(Input &in)
{
    const int x = in.integer(), y = in.integer();
    trace("axspos", x, y);
    axspos(x, y);
}
void step_axslen(Input &in)
{
    const int x = in.integer(), y = in.integer();
    trace("axslen", x, y);
    axslen(x, y);
}
void step_view3d(Input &in)
{
    static const char *const modes[] = {"ABS", "USER", "ANGL"};
    const double x = in.real(), y = in.real(), z = in.real();
    const char *k = in.keyword(modes);
    trace("view3d", x, y, z, k);
    view3d(x, y, z, k);
}
// A 3D axis system and a plane in it through three corners: later 2D axis
// systems and fills land on that plane until grffin.
void step_plane(Input &in)
{
    double c[9];
    for (double &v : c) v = in.real();
    trace("graf3d", -1.0, 1.0, -1.0, 1.0, -1.0, 1.0, -1.0, 1.0, -1.0, 1.0, -1.0, 1.0);
    graf3d(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0, -1.0, 1.0, -1.0, 1.0, -1.0, 1.0);
    trace("grfini", c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
    grfini(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
}
void step_grffin(Input &)
{
    trace("grffin");
    grffin();
    close_axes();
}
void step_areaf(Input &in)
{
    int x[kMostVertices], y[kMostVertices];
    const int n = in.byte() % (kMostVertices + 1);
    for (int i = 0; i < n; ++i) x[i] = in.integer();
    for (int i = 0; i < n; ++i) y[i] = in.integer();
    trace_points("areaf", x, y, n);
    areaf(x, y, n);
}
void step_rlarea(Input &in)
{
    double x[kMostVertices], y[kMostVertices];
    const int n = in.byte() % (kMostVertices + 1);
    for (int i = 0; i < n; ++i) x[i] = in.real();
    for (int i = 0; i < n; ++i) y[i] = in.real();
    open_axes();
    trace_points("rlarea", x, y, n);
    rlarea(x, y, n);
    close_axes();
}
void step_recfll(Input &in)
{
    const int x = in.integer(), y = in.integer(), w = in.integer(), h = in.integer(), c = in.integer();
    trace("recfll", x, y, w, h, c);
    recfll(x, y, w, h, c);
}
void step_shdcha(Input &)
{
    trace("shdcha");
    shdcha();
}
void step_txtbgd(Input &in)
{
    const int c = in.integer();
    trace("txtbgd", c);
    txtbgd(c);
}
// A text in one of the vector fonts, the outline fonts, the device's own
// font or a TrueType font of the data folder.
void step_text(Input &in)
{
    static const char *const fonts[] = {"vxlalf", "complx", "simplx", "duplx", "triplx", "gothic",
                                        "helve",  "helves", "helvet", "serif",  "hwfont", "ttfont"};
    static void (*const set[])() = {vxlalf, complx, simplx, duplx, triplx, gothic, helve, helves, helvet, serif, hwfont};
    const uint8_t f = in.byte() % (sizeof fonts / sizeof fonts[0]);
    const int h = in.integer();
    char text[32];
    const int len = in.byte() % 24;
    for (int i = 0; i < len; ++i) {
        const uint8_t b = in.byte();
        text[i] = static_cast<char>(b == 0 ? ' ' : b);
    }
    text[len] = '\0';
    const int x = in.integer(), y = in.integer();
    if (f < sizeof set / sizeof set[0]) {
        trace(fonts[f]);
        set[f]();
    } else if (!g_truetype.empty()) {
        trace("ttfont", g_truetype.c_str());
        ttfont(g_truetype.c_str());
    }
    trace("height", h);
    height(h);
    trace("messag", text, x, y);
    messag(text, x, y);
}
// A map axis system of one of the projections, shaded.
void step_map(Input &in)
{
    static const char *const projections[] = {"CYLI", "MERC", "EXAC", "CORR", "UTM",  "OBLI", "EQUA", "MOLL",
                                              "AITO", "HAMM", "WINK", "SANS", "ELLI", "CONF", "ALBE", "POLY",
                                              "CONI", "GNOM", "ORTH", "STER", "AZIM", "LAMB"};
    static const double ranges[][8] = {
        {-180.0, 180.0, -180.0, 90.0, -90.0, 90.0, -90.0, 30.0},  // the world
        {-20.0, 40.0, -20.0, 10.0, 30.0, 70.0, 30.0, 10.0},       // Europe
        {-130.0, -60.0, -130.0, 10.0, 20.0, 55.0, 20.0, 5.0},     // North America
        {-180.0, 180.0, -180.0, 90.0, 0.0, 90.0, 0.0, 30.0},      // a hemisphere
    };
    static const char *const shadings[] = {"LAND", "SEA", "ALL", "EURA", "LAKE", "GSHL", "LSEA", "shdeur", "shdusa"};
    const char *p = in.keyword(projections);
    const uint8_t r = in.byte() % 5;
    double g[8];
    for (int i = 0; i < 8; ++i) g[i] = r < 4 ? ranges[r][i] : in.real();
    const char *what = in.keyword(shadings);
    const long pattern = in.integer();
    trace("projct", p);
    projct(p);
    trace("grafmp", g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7]);
    grafmp(g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7]);
    const int ids[1] = {0}, colours[1] = {-1};
    const long patterns[1] = {pattern};
    if (std::strcmp(what, "shdeur") == 0) {
        trace("shdeur", 0, pattern, -1, 1);
        shdeur(ids, patterns, colours, 1);
    } else if (std::strcmp(what, "shdusa") == 0) {
        trace("shdusa", 0, pattern, -1, 1);
        shdusa(ids, patterns, colours, 1);
    } else {
        trace("shdmap", what);
        shdmap(what);
    }
    close_axes();
}
void step_mapimg(Input &in)
{
    double m[6];
    for (double &v : m) v = in.real();
    open_axes();
    trace("mapimg", g_image.c_str(), m[0], m[1], m[2], m[3], m[4], m[5]);
    mapimg(g_image.c_str(), m[0], m[1], m[2], m[3], m[4], m[5]);
    close_axes();
}

// The steps in the order of their bytes: append new ones at the end, so
// that the committed inputs keep their meaning.
void (*const kSteps[])(Input &) = {
    step_shdfac, step_shdpat, step_mypat,  step_lintyp, step_myline, step_linwid, step_penwid,
    step_lncap,  step_lnjoin, step_trfscl, step_trfrot, step_trfres, step_clpwin, step_noclip,
    step_clpbor, step_clpmod, step_axspos, step_axslen, step_view3d, step_plane,  step_grffin,
    step_areaf,  step_rlarea, step_recfll, step_shdcha, step_txtbgd, step_text,   step_map,
    step_mapimg,
};
constexpr unsigned kStepCount = sizeof kSteps / sizeof kSteps[0];

// ---- The run's folder --------------------------------------------------

// Removes the folder with everything in it.
void remove_folder(const std::string &folder)
{
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

int g_janitor_pipe = -1;

void remove_at_exit() { remove_folder(g_folder); }

// The folder of the run, under TMPDIR. libFuzzer ends a process that runs
// past its time-out, past its memory limit or into a sanitizer report with
// _Exit, which runs no exit handler; only the normal end (-runs,
// -max_total_time) does. So a small process of our own (forked while the
// target is still single-threaded) waits on a pipe that only this process
// holds open, and removes the folder when the pipe closes: when this
// process ends, in whatever way. On a normal end an exit handler removes
// it first.
void make_run_folder()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vexlar_fill_fuzz_XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) std::abort();
    g_folder = name.data();
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    const pid_t pid = fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
        // Out of the fuzzer's session, so that a signal to its process
        // group (Ctrl-C, a kill of the job) leaves this one to clean up;
        // and holding none of its files, so that whoever reads its output
        // sees the end when the fuzzer ends.
        setsid();
        const int keep = fds[0];
        const int null = open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd)
            if (null >= 0) dup2(null, fd);
        const long most = sysconf(_SC_OPEN_MAX);
        for (int fd = 3; fd < (most > 0 ? most : 1024); ++fd)
            if (fd != keep) close(fd);
        if (chdir("/") != 0) _exit(1);
        char c;
        while (read(keep, &c, 1) < 0 && errno == EINTR) {
        }
        remove_folder(g_folder);
        _exit(0);
    }
    close(fds[0]);
    g_janitor_pipe = fds[1];
    // Programs this one starts (libFuzzer's workers) must not hold it.
    fcntl(g_janitor_pipe, F_SETFD, FD_CLOEXEC);
    std::atexit(remove_at_exit);
}

// A small PNG for mapimg, drawn by the library itself (on the setup's
// record, freed before the first input).
void make_image()
{
    g_image = g_folder + "/image.png";
    metafl("PNG");
    winsiz(16, 12);
    page(1600, 1200);
    setfil(g_image.c_str());
    filmod("DELE");
    vxlini();
    errmod("ALL", "OFF");
    shdpat(16);
    for (int i = 0; i < 4; ++i) recfll(400 * i, 0, 400, 1200, 40 + 60 * i);
    vxlfin();
    delglb();
}

void setup_once()
{
    g_trace = std::getenv("VEXLAR_FUZZ_TRACE") != nullptr;
    // Windows in memory, whatever the display.
    setenv("VEXLAR_WINDOWS", "headless", 1);
#ifdef VEXLAR_DATA_DIR
    setenv("VEXLAR", VEXLAR_DATA_DIR, 1);
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(VEXLAR_DATA_DIR "/fonts", ec)) {
        const std::string ext = e.path().extension().string();
        if (ext == ".ttf" || ext == ".TTF") {
            g_truetype = e.path().string();
            break;
        }
    }
#endif
    // The warnings of the library would drown the fuzzer's own report.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    g_plots = g_folder + "/plots";
    // Plot files are named with the whole path: the working folder stays,
    // for libFuzzer reads the corpus by the paths it was given.
    if (mkdir(g_plots.c_str(), 0700) != 0) std::abort();
    collect_formats();
    make_image();
}

// The longer side of the open plot's page in device units; 0 when no plot
// is open.
double page_side()
{
    const PlotState *s = qqgglb();
    if (s == nullptr || getlev() == 0) return 0.0;
    return std::max(s->page_width, s->page_height) * s->dev_resolution;
}

void begin_plot(const char *keyword, bool with_page, int pw, int ph, bool with_window, int ww, int wh)
{
    trace("metafl", keyword);
    metafl(keyword);
    setfil((g_plots + "/fill").c_str());
    filmod("DELE");
    if (with_page) {
        trace("page", pw, ph);
        page(pw, ph);
    }
    if (with_window) {
        trace("winsiz", ww, wh);
        winsiz(ww, wh);
    }
    trace("vxlini");
    vxlini();
    errmod("ALL", "OFF");
}

// Writers whose paper grows with the page hold the page at a resolution of
// their own (IPE's points, HPGL's plotter steps, CGM's and WMF's units): a
// huge page is a huge picture there, and its file is rightly huge and slow
// to write. The writers that fit the page to their paper or raster keep
// any page within the same device units. Which kind a keyword is shows
// from the devices themselves: on a writer whose paper grows, the page side
// in device units (page x dev_resolution) grows with a page twice and four
// times the default (a writer may step its resolution down once to keep
// its coordinates in range: WMF past its 16-bit extent); on the others it
// stays. The first plot of a keyword finds that out, on records of its own.
struct Growth {
    bool grows;
    int default_side;  // the default page's longer side in plot units
};
std::vector<std::pair<std::string, Growth>> g_growth;

const Growth &growth_of(const char *keyword)
{
    for (const auto &g : g_growth)
        if (g.first == keyword) return g.second;
    const bool trace_was = g_trace;
    g_trace = false;
    int w = 0, h = 0;
    double side[2] = {0.0, 0.0};
    for (int i = -1; i < 2; ++i) {
        begin_plot(keyword, i >= 0, w << (i + 1), h << (i + 1), false, 0, 0);
        if (i < 0 && getlev() != 0) {
            w = qqgglb()->page_width;
            h = qqgglb()->page_height;
        } else if (i >= 0) {
            side[i] = page_side();
        }
        if (getlev() != 0) vxlfin();
        delglb();
    }
    g_trace = trace_was;
    g_growth.push_back({keyword, {side[0] > 0.0 && side[1] > 1.5 * side[0], std::max(w, h)}});
    if (g_trace)
        std::fprintf(stderr, "  [%s: %s; the default page's side %d]\n", keyword,
                     g_growth.back().second.grows ? "the picture grows with the page" : "the page fits the device",
                     g_growth.back().second.default_side);
    return g_growth.back().second;
}

// Opens the plot. On a writer whose picture grows with the page (above), a
// page larger than the default one is opened again, scaled down to it: a
// larger picture there costs what it shows. Huge pages are for the writers
// that fit the page.
void open_plot(const char *keyword, bool with_page, int pw, int ph, bool with_window, int ww, int wh)
{
    const Growth growth = growth_of(keyword);
    begin_plot(keyword, with_page, pw, ph, with_window, ww, wh);
    if (g_trace) std::fprintf(stderr, "  [page side %.6g device units]\n", page_side());
    const PlotState *s = qqgglb();
    if (!growth.grows || getlev() == 0 || std::max(s->page_width, s->page_height) <= growth.default_side) return;
    const double f = static_cast<double>(growth.default_side) / std::max(s->page_width, s->page_height);
    pw = std::max(1, static_cast<int>(s->page_width * f));
    ph = std::max(1, static_cast<int>(s->page_height * f));
    trace("vxlfin");
    vxlfin();
    begin_plot(keyword, true, pw, ph, with_window, ww, wh);
}

void end_input()
{
    if (getlev() != 0) vxlfin();
    delglb();
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(g_plots, ec)) std::filesystem::remove_all(e.path(), ec);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    make_run_folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = (setup_once(), true);
    (void)ready;
    Input in(data, size);
    const char *keyword = pick_format(static_cast<unsigned>(in.bits(2)));
    const uint8_t flags = in.byte();
    int pw = 0, ph = 0, ww = 0, wh = 0;
    if (flags & 1) {
        pw = in.integer();
        ph = in.integer();
    }
    if (flags & 2) {
        ww = in.integer();
        wh = in.integer();
        if (ww > kMostWindow) ww = 1 + ww % kMostWindow;
        if (wh > kMostWindow) wh = 1 + wh % kMostWindow;
    }
    open_plot(keyword, flags & 1, pw, ph, flags & 2, ww, wh);
    for (int i = 0; i < kMostSteps && in.more(); ++i) {
        const uint8_t b = in.byte();
        kSteps[b < kStepCount ? b : b % kStepCount](in);
    }
    trace("vxlfin");
    end_input();
    return 0;
}
