// libFuzzer target of the whole public interface: an input is a sequence
// of up to 200 calls, each a routine of include/vexlar.h (through the table
// tools/fuzz_dispatch.py writes) with arguments taken from the bytes that
// follow: NaN, infinities, INT_MIN/INT_MAX, huge and negative counts, long
// and unknown keywords. Counts never exceed the buffers handed over, so any
// report is the library's. Files go to a folder of the run's own; symfil
// finds no driver program (empty PATH). Built by tests/fuzz/CMakeLists.txt
// with clang only; not part of the test suite.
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

#include <unistd.h>

#include "gui/widgets/widgets.h"
#include "kernel/state.h"
#include "kernel/threads.h"
#include "platform/toolkit_headless.h"
#include "platform/window_headless.h"
#include "scratch_folder.h"
#include "vexlar.h"

namespace {

// Elements of every buffer handed to a routine; the counts of one call
// multiply to at most kCountBudget, half of it, so that a routine reading
// n + 1 or 2 n elements still stays inside.
constexpr int kCountBudget = 2048;
constexpr size_t kBufferElements = 2 * kCountBudget + 64;
// Byte buffers hold pictures: up to four bytes (RGB, RGBA) per counted
// pixel.
constexpr size_t kByteElements = 4 * kBufferElements;
constexpr int kSlots = 10;
constexpr int kMaxCalls = 200;

double g_reals[kSlots][kBufferElements];
int g_ints[kSlots][kBufferElements];
long g_longs[kSlots][kBufferElements];
short g_shorts[kSlots][kBufferElements];
unsigned char g_bytes[kSlots][kByteElements];
char g_texts[kSlots][kBufferElements];
FILE *g_null_stream = nullptr;
bool g_trace = false;
std::string g_folder;

const double kSpecialReals[] = {
    0.0, 1.0, -1.0, 0.5, 2.0, 10.0, 100.0, -100.0, 1e6, -1e6, 1e300, -1e300, DBL_MIN, 4.9e-324, 1.12e39,
    std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(), 2147483647.0, -2147483648.0, 360.0, 45.0, 90.0,
};
const int kSpecialInts[] = {0, 1, -1, 2, 3, 4, 5, 10, 100, 255, 256, 1000, INT_MIN, INT_MAX, INT_MIN + 1,
                            INT_MAX - 1, 2147483646, -32768, 65535};

void projection_cb(double *x, double *y)
{
    *x = *x * 2.0 - *y;
    *y = std::sqrt(std::fabs(*y));
}

void pie_cb(int, double, double, int *, int *, double *, int *, int *, int *, int *) {}
void window_cb(int, int, int, int, int) {}

// Widget callbacks: each takes what it does from the input's bytes (see
// widget_action below), as a script's callbacks would: read the widgets,
// end the dialog from inside (wgfin alone, sendok and wgfin), open nested
// dialogs without looking at wgini's result, open ready-made dialogs,
// delete the record, or call any routines at all.
volatile int g_widget_calls = 0;
void widget_action(int id);
void widget_cb(int id) { widget_action(id); }
void widget_data_cb(int id, void *) { widget_action(id); }
void widget_table_cb(int id, int a, int b)
{
    g_widget_calls = g_widget_calls + a + b;
    widget_action(id);
}
void widget_value_cb(int id, int v)
{
    g_widget_calls = g_widget_calls + v;
    widget_action(id);
}

// A saddle for the parametric surfaces (x, y and z by iopt), with a pole
// so that non-finite points reach the library too.
// The surface functions answer NaN once an input has asked them for this
// many values: NaN lifts the mesh pen, so a valid call whose steps are fine
// for its axes (1,000,000 lines of a 1e6-unit axis at step 1, well inside
// the library's own bound for a page) ends within the fuzzer's time-out
// under the sanitizers instead of drawing every line against the horizon.
constexpr long kSurfaceValueBudget = 200000;
long g_surface_values = 0;

double parametric_surface_cb(double p, double q, int iopt)
{
    if (++g_surface_values > kSurfaceValueBudget) return std::nan("");
    if (iopt == 1) return p;
    if (iopt == 2) return q;
    return p * q / (p - q);
}

// A height field for the mesh surfaces, with a pole on a line as well.
double surface_cb(double x, double y)
{
    if (++g_surface_values > kSurfaceValueBudget) return std::nan("");
    return x * y / (x + y) - std::sin(x);
}

} // namespace

// The argument source of one call.
class Args {
public:
    Args(const uint8_t *data, size_t size) : p_(data), end_(data + size) {}
    bool more() const { return p_ < end_; }
    uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
    uint32_t u32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
        return v;
    }

    void begin(bool counted)
    {
        counted_ = counted;
        budget_ = kCountBudget;
        slot_ = 0;
    }

    int integer()
    {
        const uint8_t sel = byte();
        int v;
        if (sel < 96) v = kSpecialInts[sel % (sizeof kSpecialInts / sizeof kSpecialInts[0])];
        else if (sel < 200) v = static_cast<int16_t>((byte() << 8) | byte());
        else v = static_cast<int>(u32());
        if (counted_ && v > 0) {
            if (v > budget_) v = budget_;
            budget_ = budget_ / v > 0 ? budget_ / v : 1;
        }
        return v;
    }
    // An integer that sizes no buffer (a position, an index, a step): the
    // whole range whatever the call's budget.
    int value()
    {
        const bool counted = counted_;
        counted_ = false;
        const int v = integer();
        counted_ = counted;
        return v;
    }
    long long_integer() { return integer(); }
    short short_integer() { return static_cast<short>(integer()); }

    double real()
    {
        const uint8_t sel = byte();
        if (sel < 96) return kSpecialReals[sel % (sizeof kSpecialReals / sizeof kSpecialReals[0])];
        if (sel < 200) return static_cast<int16_t>((byte() << 8) | byte()) / 16.0;
        uint64_t bits = (static_cast<uint64_t>(u32()) << 32) | u32();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    float real32() { return static_cast<float>(real()); }

    const char *cstr();
    char *outstr()
    {
        const char *from = cstr();
        char *t = g_texts[next_slot()];
        std::strncpy(t, from, kBufferElements - 1);
        t[kBufferElements - 1] = '\0';
        return t;
    }

    double *dbuf()
    {
        double *b = g_reals[next_slot()];
        const uint8_t mode = byte();
        const double a = real(), step = mode % 4 == 0 ? real() : 1.0;
        for (size_t i = 0; i < kBufferElements; ++i) {
            if (mode % 4 == 1) b[i] = a;
            else if (mode % 4 == 2) b[i] = (i % 7 == 3) ? a : static_cast<double>(i % 97) - 10.0;
            else b[i] = a + step * static_cast<double>(i);
        }
        return b;
    }
    int *ibuf()
    {
        int *b = g_ints[next_slot()];
        const uint8_t mode = byte();
        const int a = integer();
        for (size_t i = 0; i < kBufferElements; ++i)
            b[i] = mode % 3 == 0 ? a : mode % 3 == 1 ? static_cast<int>(i % 17) - 2 : static_cast<int>(i) + 1;
        return b;
    }
    // Patterns: the built-in ones, valid codes and values beyond 32 bits.
    long *lbuf()
    {
        long *b = g_longs[next_slot()];
        const uint8_t mode = byte();
        const long a = long_integer() * (mode % 4 == 3 ? 4294967296L : 1L);
        for (size_t i = 0; i < kBufferElements; ++i)
            b[i] = mode % 4 == 0 ? a : mode % 4 == 1 ? static_cast<long>(i % 19) - 1 : a + 1000 * static_cast<long>(i);
        return b;
    }
    short *sbuf()
    {
        short *b = g_shorts[next_slot()];
        const uint8_t v = byte();
        for (size_t i = 0; i < kBufferElements; ++i) b[i] = static_cast<short>(v * static_cast<int>(i));
        return b;
    }
    unsigned char *ubuf()
    {
        unsigned char *b = g_bytes[next_slot()];
        const uint8_t v = byte();
        for (size_t i = 0; i < kByteElements; ++i) b[i] = static_cast<unsigned char>(v + i);
        return b;
    }
    FILE *file() { return g_null_stream; }

    // With VEXLAR_FUZZ_TRACE set, each call is printed to standard error
    // before it is made, so that a finding reads as a call sequence.
    template <typename... Ts> void trace(const char *name, const Ts &...args)
    {
        if (!g_trace) return;
        std::fprintf(stderr, "%s(", name);
        const char *sep = "";
        ((std::fputs(sep, stderr), show(args), sep = ", "), ...);
        std::fputs(")\n", stderr);
    }
    ProjectionCallback projection_callback() { return byte() % 2 ? projection_cb : nullptr; }
    PieCallback pie_callback() { return byte() % 2 ? pie_cb : nullptr; }
    WindowCallback window_callback() { return byte() % 2 ? window_cb : nullptr; }
    ParametricSurfaceFunction parametric_surface_callback() { return byte() % 2 ? parametric_surface_cb : nullptr; }
    SurfaceFunction surface_callback() { return byte() % 2 ? surface_cb : nullptr; }
    WidgetCallback widget_callback() { return byte() % 2 ? widget_cb : nullptr; }
    WidgetDataCallback widget_data_callback() { return byte() % 2 ? widget_data_cb : nullptr; }
    WidgetTableCallback widget_table_callback() { return byte() % 2 ? widget_table_cb : nullptr; }
    WidgetValueCallback widget_value_callback() { return byte() % 2 ? widget_value_cb : nullptr; }

private:
    static void show(int v) { std::fprintf(stderr, "%d", v); }
    static void show(long v) { std::fprintf(stderr, "%ld", v); }
    static void show(short v) { std::fprintf(stderr, "%d", v); }
    static void show(double v) { std::fprintf(stderr, "%.17g", v); }
    static void show(float v) { std::fprintf(stderr, "%.9gf", static_cast<double>(v)); }
    static void show(const char *v) { std::fprintf(stderr, "\"%.40s%s\"", v, std::strlen(v) > 40 ? "..." : ""); }
    static void show(char *v) { show(static_cast<const char *>(v)); }
    static void show(const double *v) { std::fprintf(stderr, "{%.17g, %.17g, %.17g, ...}", v[0], v[1], v[2]); }
    static void show(double *v) { show(static_cast<const double *>(v)); }
    static void show(const int *v) { std::fprintf(stderr, "{%d, %d, %d, ...}", v[0], v[1], v[2]); }
    static void show(int *v) { show(static_cast<const int *>(v)); }
    // Other buffers, streams and callbacks.
    template <typename T> static void show(const T &v) { std::fputs(v == nullptr ? "NULL" : "pointer", stderr); }

    int next_slot() { return slot_++ % kSlots; }

    const uint8_t *p_, *end_;
    bool counted_ = false;
    int budget_ = kCountBudget;
    int slot_ = 0;
};

namespace {

struct Routine {
    unsigned key;
    const char *name;
    void (*call)(Args &);
};

struct Keyword {
    unsigned key;
    const char *text;
};

// The entry with the first key at or above `key` (the first entry past
// the last): keys come from the names, so an input keeps its meaning when
// the header gains routines or keywords.
template <typename T, size_t N> const T &pick(const T (&table)[N], unsigned key)
{
    size_t lo = 0, hi = N;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (table[mid].key < key) lo = mid + 1;
        else hi = mid;
    }
    return table[lo == N ? 0 : lo];
}

#include "api_dispatch.inc"

} // namespace

const char *Args::cstr()
{
    const uint8_t sel = byte();
    // Two bytes below 160 x 256 spread over the whole key range.
    if (sel < 160) return pick(kKeywords, (sel * 256u + byte()) * 8u / 5u).text;
    char *t = g_texts[next_slot()];
    size_t len;
    if (sel < 170) len = 0;
    else if (sel < 180) len = 1000 + byte() % 64;
    else len = byte() % 64;
    for (size_t i = 0; i < len; ++i) {
        const uint8_t b = sel < 180 && sel >= 170 ? 'A' : byte();
        t[i] = static_cast<char>(b == 0 ? ' ' : b);
    }
    t[len] = '\0';
    return t;
}

namespace {

// The input being run: the dialogs' waits and the callbacks read their
// bytes from it too, after those of the call that waits.
Args *g_args = nullptr;

// Callbacks inside callbacks, and the user's actions of one input, are
// held to these (a dialog's wait asks again as long as input comes).
constexpr int kMostCallbackDepth = 8;
constexpr int kMostUserActions = 64;
int g_callback_depth = 0;
int g_user_actions = 0;

void trace_action(const char *what, int a, int b = 0)
{
    if (g_trace) std::fprintf(stderr, "  [%s %d %d]\n", what, a, b);
}

// The kind of the widget of an id in the calling thread's dialogs; 0 when
// none. A Quit button (and the close box, and the menu's Quit) end the
// process as they should, which would end the fuzzer: the user never uses
// them here.
int widget_kind(int id)
{
    PlotState *s = qqgglb();
    const WidgetContext *ctx = s != nullptr ? s->widget_context : nullptr;
    if (ctx == nullptr || id < 1 || id > ctx->widget_count) return 0;
    return ctx->widget_entries[id - 1].kind;
}

// A wait of a dialog (wgfin's loop, a ready-made dialog) found no input:
// the next bytes say what the user does to the newest dialog. False (the
// wait ends in its own way: a dialog as by OK) when the input says so or
// has ended.
bool user_acts(void *)
{
    Args *a = g_args;
    if (a == nullptr || !a->more() || vx_tkh_newest_dialog() == nullptr || ++g_user_actions > kMostUserActions)
        return false;
    const uint8_t what = a->byte() % 8;
    if (what == 0) return false;
    const int id = 1 + a->byte() % 32;
    if (what == 6) {
        trace_action("menu OK", id);
        return vx_tkh_menu(id % 2 == 0 ? "&OK" : "&Help");
    }
    if (what == 7) {
        trace_action("resize", id);
        return vx_tkh_resize(vx_tkh_newest_dialog(), 100 + 7 * id, 80 + 5 * id);
    }
    const int kind = widget_kind(id);
    if (kind == kWidgetQuit) return false;
    VxWidget *w = vx_tkh_find(id);
    if (w == nullptr) return false;
    trace_action("user", what, id);
    switch (what) {
    case 1: return vx_tkh_click(w);
    case 2: return vx_tkh_type(w, a->cstr());
    case 3: {
        static const int32_t keys[] = {VX_KEY_RETURN, '\t', VX_KEY_ESCAPE, VX_KEY_DOWN, 'a'};
        return vx_tkh_key(w, keys[a->byte() % 5], a->byte() % 2 == 1);
    }
    case 4: return vx_tkh_select(w, a->byte() % 16);
    default: return vx_tkh_scroll(w, VX_SCROLL_THUMB_POSITION, a->value());
    }
}

void widget_action(int id)
{
    g_widget_calls = g_widget_calls + id;
    Args *a = g_args;
    if (a == nullptr || !a->more() || g_callback_depth >= kMostCallbackDepth) return;
    ++g_callback_depth;
    const uint8_t what = a->byte() % 10;
    trace_action("callback", what, id);
    char text[257];
    switch (what) {
    case 1:  // what a callback reads
        g_widget_calls = g_widget_calls + gwgbut(id) + gwglis(id);
        gwgtxt(id, text);
        break;
    case 2:  // the dialog's end from inside it
        wgfin();
        break;
    case 3:
        sendok();
        wgfin();
        break;
    case 4:
        sendok();
        break;
    case 5: {  // a nested dialog, its result never looked at
        const int m = wgini(a->byte() % 2 == 0 ? "VERT" : "HORI");
        swgcbk(wgpbut(m, "deeper"), widget_cb);
        if (a->byte() % 4 != 0) wgfin();
        break;
    }
    case 6:  // a ready-made dialog
        switch (a->byte() % 4) {
        case 0: std::free(dwgtxt("label", "text")); break;
        case 1: g_widget_calls = g_widget_calls + dwglis("label", "a|b|c", 2); break;
        case 2: g_widget_calls = g_widget_calls + dwgbut("question", 1); break;
        default: msgbox("message"); break;
        }
        break;
    case 7:
        delglb();
        break;
    case 8:
    case 9:  // any routines
        for (int k = a->byte() % 4; k > 0 && a->more(); --k) {
            const unsigned key = (a->byte() << 8) | a->byte();
            pick(kRoutines, key).call(*a);
        }
        break;
    default:
        break;
    }
    --g_callback_depth;
}

void setup_once()
{
    g_folder = vx_fuzz::scratch_folder("vexlar_api_fuzz_");
    if (chdir(g_folder.c_str()) != 0) std::abort();
    setenv("PATH", "", 1);
    // Windows and dialogs in memory, whatever the display.
    setenv("VEXLAR_WINDOWS", "headless", 1);
    vx_headless_set_idle_hook(user_acts, nullptr);
    setenv("VEXLAR_REGISTRY", (g_folder + "/registry").c_str(), 1);
#ifdef VEXLAR_DATA_DIR
    setenv("VEXLAR", VEXLAR_DATA_DIR, 1);
#endif
    g_trace = std::getenv("VEXLAR_FUZZ_TRACE") != nullptr;
    g_null_stream = std::fopen("/dev/null", "w");
    // The warnings of the library would drown the fuzzer's own report.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
}

// Each input starts from a fresh record in an empty folder.
void reset_library()
{
    g_surface_values = 0;
    g_user_actions = 0;
    g_callback_depth = 0;
    // The headless toolkit's log of message boxes would grow run after run.
    vx_tkh_clear_boxes();
    if (getlev() != 0) vxlfin();
    thrfin();
    delglb();
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(g_folder, ec)) std::filesystem::remove_all(e.path(), ec);
    if (chdir(g_folder.c_str()) != 0) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = (setup_once(), true);
    (void)ready;
    Args a(data, size);
    g_args = &a;
    for (int call = 0; call < kMaxCalls && a.more(); ++call) {
        const unsigned key = (a.byte() << 8) | a.byte();
        pick(kRoutines, key).call(a);
    }
    g_args = nullptr;
    reset_library();
    return 0;
}
