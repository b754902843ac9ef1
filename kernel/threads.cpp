// State record life and thread mode.
#include "kernel/threads.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <unistd.h>

#include "include/vexlar.h"
#include "kernel/state.h"
#include "kernel/user_code.h"
#include "platform/thread.h"

namespace {

// The thread slot table: process-wide, never inside a PlotState.
struct ThreadTable {
    int ithrini = 0;          // 1 while thread mode is on
    int nthreads = 1;         // slots given to thrini
    int32_t *p_threads = nullptr;  // owning thread id per slot
    int32_t *i_threads = nullptr;  // 1 = slot in use
    PlotState **pp_vexlar = nullptr;
    PlotState *p_vexlar = nullptr; // the one record while thread mode is off
};
ThreadTable g_table;

// The thread module's own view: set only by a thrini that succeeded cleanly.
struct ThreadModule {
    int ithrini = 0;
    int nthreads = 0;
};
ThreadModule g_thr;

void put_stdout(const char *text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// Other threads may still be plotting: std::exit would run the static
// destructors under them. Every open stream (standard output, the error
// file) is flushed and the process ends at once.
[[noreturn]] void die(const char *text, int code)
{
    put_stdout(text);
    std::fflush(nullptr);
    _exit(code);
}

PlotState *allocate_record()
{
    void *p = std::calloc(1, sizeof(PlotState));
    if (p == nullptr) die("Not enough memory for global variables!\n", 1);
    return static_cast<PlotState *>(p);
}

void free_record(PlotState *s)
{
    if (s == nullptr) return;
    vx_state_release(s);
    std::free(s);
}

// Slot flags and ids are read without the lock by every thread looking for
// its own slot, so they are accessed atomically.
int32_t load(const int32_t *p) { return __atomic_load_n(p, __ATOMIC_ACQUIRE); }
void put(int32_t *p, int32_t v) { __atomic_store_n(p, v, __ATOMIC_RELEASE); }

PlotState *find_own_slot(int32_t id, int *slot)
{
    for (int k = 0; k < g_table.nthreads; ++k) {
        if (load(&g_table.i_threads[k]) == 1 && load(&g_table.p_threads[k]) == id) {
            if (slot) *slot = k;
            return g_table.pp_vexlar[k];
        }
    }
    return nullptr;
}

PlotState *get_or_create(int *status)
{
    if (g_table.ithrini == 0) {
        if (g_table.p_vexlar != nullptr) {
            *status = 1;
            return g_table.p_vexlar;
        }
        g_table.p_vexlar = allocate_record();
        *status = 0;
        return g_table.p_vexlar;
    }
    const int32_t id = vx_current_thread_id();
    int slot = -1;
    // A thread only ever finds its own id, and only it can write its slot,
    // so the lookup needs no lock.
    if (PlotState *s = find_own_slot(id, &slot)) {
        *status = 1;
        return s;
    }
    vx_lock_enter();
    for (int k = 0; k < g_table.nthreads; ++k) {
        if (load(&g_table.i_threads[k]) == 0) {
            slot = k;
            break;
        }
    }
    if (g_table.nthreads <= 0 || slot < 0) {
        vx_lock_leave();
        die(">>>> Too many threads!\n", 1);
    }
    g_table.pp_vexlar[slot] = nullptr;
    put(&g_table.p_threads[slot], id);
    put(&g_table.i_threads[slot], 1);
    vx_lock_leave();
    PlotState *s = allocate_record();
    g_table.pp_vexlar[slot] = s;
    *status = 0;
    return s;
}

void free_own()
{
    if (g_table.ithrini == 0) {
        free_record(g_table.p_vexlar);
        g_table.p_vexlar = nullptr;
        return;
    }
    const int32_t id = vx_current_thread_id();
    vx_lock_enter();
    int slot = -1;
    PlotState *s = find_own_slot(id, &slot);
    if (slot >= 0) {
        put(&g_table.i_threads[slot], 0);
        put(&g_table.p_threads[slot], 0);
        g_table.pp_vexlar[slot] = nullptr;
    }
    vx_lock_leave();
    free_record(s);
}

void free_arrays()
{
    std::free(g_table.p_threads);
    std::free(g_table.i_threads);
    std::free(g_table.pp_vexlar);
    g_table.p_threads = nullptr;
    g_table.i_threads = nullptr;
    g_table.pp_vexlar = nullptr;
}

int thread_mode_on(int n)
{
    auto *ids = static_cast<int32_t *>(std::calloc(static_cast<size_t>(n), sizeof(int32_t)));
    auto *use = static_cast<int32_t *>(std::calloc(static_cast<size_t>(n), sizeof(int32_t)));
    auto *recs = static_cast<PlotState **>(std::calloc(static_cast<size_t>(n), sizeof(PlotState *)));
    if (ids == nullptr || use == nullptr || recs == nullptr) {
        std::free(ids);
        std::free(use);
        std::free(recs);
        return 2;
    }
    vx_lock_init();
    g_table.p_threads = ids;
    g_table.i_threads = use;
    g_table.pp_vexlar = recs;
    g_table.ithrini = 1;
    g_table.nthreads = n;
    return g_table.p_vexlar != nullptr ? 3 : 0;
}

void thread_mode_off()
{
    g_table.ithrini = 0;
    if (g_table.pp_vexlar == nullptr) return;
    for (int k = 0; k < g_table.nthreads; ++k) {
        if (g_table.i_threads[k] == 1) {
            free_record(g_table.pp_vexlar[k]);
            g_table.pp_vexlar[k] = nullptr;
            g_table.i_threads[k] = 0;
        }
    }
    free_arrays();
    vx_lock_destroy();
}

} // namespace

PlotState *qqsglb(int mode, int *status)
{
    int dummy = 0;
    if (status == nullptr) status = &dummy;
    switch (mode) {
    case 0:
        return get_or_create(status);
    case 1:
        *status = 0;
        free_own();
        return nullptr;
    case 2:
        *status = thread_mode_on(*status);
        return nullptr;
    case 3:
        *status = 0;
        thread_mode_off();
        return nullptr;
    case 4: {
        const int k = *status;
        if (k >= 0 && k < g_table.nthreads && g_table.pp_vexlar != nullptr) {
            *status = 0;
            return g_table.i_threads[k] ? g_table.pp_vexlar[k] : nullptr;
        }
        *status = 1;
        return nullptr;
    }
    default:
        return nullptr;
    }
}

PlotState *qqgglb()
{
    if (g_table.ithrini == 0) return g_table.p_vexlar;
    return find_own_slot(vx_current_thread_id(), nullptr);
}

void qqmutex(int flag)
{
    if (g_table.ithrini == 0) return;
    if (flag == 0)
        vx_lock_enter();
    else
        vx_lock_leave();
}

bool vx_thread_mode_on() { return g_thr.ithrini == 1; }

bool vx_records_per_thread() { return g_table.ithrini == 1; }

extern "C" {

VXL_API void thrini(int n)
{
    // A thread mode switched on by an earlier call (also one that reported
    // a routine called before it) must not have its live slot table
    // replaced under running threads.
    if (g_thr.ithrini == 1 || g_table.ithrini == 1) {
        put_stdout(">>>> thrini is already called before!\n");
        return;
    }
    if (n <= 0) {
        put_stdout(">>>> Invalid parameter in thrini!\n");
        return;
    }
    int status = n;
    qqsglb(2, &status);
    if (status == 2) die(">>>> Not enough memory in thrini!\n", 1);
    if (status == 3) {
        put_stdout(">>>> A VEXLAR routine is called before thrini!\n");
        return;
    }
    g_thr.ithrini = 1;
    g_thr.nthreads = n;
}

VXL_API void thrfin(void)
{
    if (g_thr.ithrini == 0) {
        put_stdout(">>>> thrini is not called before!\n");
        return;
    }
    if (vx_refused_in_user_code(qqgglb(), "thrfin", true)) return;
    // The records themselves, with everything they own, are freed by
    // thread_mode_off through the release hooks.
    int status = 0;
    qqsglb(3, &status);
    g_thr.ithrini = 0;
}

VXL_API void delglb(void)
{
    PlotState *s = qqgglb();
    if (s == nullptr || vx_refused_in_user_code(s, "delglb", true) || s->plot_level != 0) return;
    int status = 0;
    qqsglb(1, &status);
}

VXL_API int getplv(void) { return 2; }

// Blocks that the library hands to its caller come from malloc.
VXL_API void freeptr(void *p) { std::free(p); }

} // extern "C"
