// The toolkit thread and the table that hops to it. The hop itself is the
// one the GTK plug-in's toolkit thread makes (platform/toolkit_hop.h); here
// a thread of its own serves it.
#include "platform/toolkit_thread.h"

#include <mutex>
#include <thread>
#include <utility>

#include "platform/toolkit_hop.h"

namespace {

VxToolkitHop g_hop(nullptr, nullptr);

// Each thread started has a generation; a stop ends the threads up to it
// once no call is pending, and a thread started meanwhile (a later
// generation) stays.
std::mutex g_lock;
int g_generation = 0;
std::thread g_thread;

// A thread still running at the end of the process is ended first.
struct StopAtExit {
    ~StopAtExit();
} g_stop_at_exit;

void run_loop(int generation)
{
    g_hop.set_thread(std::this_thread::get_id());
    g_hop.serve(generation);
}

} // namespace

bool vx_tk_thread_is_current() { return g_hop.is_current(); }

void vx_tk_thread_call(void (*fn)(void *), void *arg)
{
    if (g_hop.is_current()) {
        fn(arg);
        return;
    }
    VxToolkitHop::Call call;
    call.fn = fn;
    call.arg = arg;
    {
        // Handed over together with the start, so that a stop cannot come
        // between them and leave the call without a thread.
        const std::lock_guard<std::mutex> hold(g_lock);
        if (!g_thread.joinable()) g_thread = std::thread(run_loop, ++g_generation);
        g_hop.post(&call);
    }
    g_hop.wait(&call);
}

void vx_tk_thread_stop()
{
    std::thread t;
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        if (!g_thread.joinable()) return;
        g_hop.stop(g_generation);
        t = std::move(g_thread);
    }
    t.join();
    // A call from another thread may have started a new one meanwhile.
    const std::lock_guard<std::mutex> hold(g_lock);
    if (!g_thread.joinable()) g_hop.set_thread(std::thread::id{});
}

StopAtExit::~StopAtExit() { vx_tk_thread_stop(); }

// ---- The hopping table --------------------------------------------------------

namespace {

// The inner tables by hopping table; a hopping call finds its inner one
// through the table it was called on, which the members cannot see, so
// each inner table gets its own instance of the members below: each runs
// its inner table's member on the toolkit thread and gives its result.
template <int N> struct Inner {
    static inline const VxToolkit *table = nullptr;
};
// The forwarder of one member, made from the member's type alone.
template <int N, auto Member> struct Forward;
template <int N, class Result, class... Parameters, Result (*VxToolkit::*Member)(Parameters...)>
struct Forward<N, Member> {
    static Result call(Parameters... arguments)
    {
        return vx_tk_thread_run([&]() -> Result { return (Inner<N>::table->*Member)(arguments...); });
    }
};
template <int N> struct Hop {
    static constexpr VxToolkit table = {
        .name = "on the toolkit thread",
#define VX_TK_MEMBER(result, name, parameters) .name = Forward<N, &VxToolkit::name>::call,
#include "platform/toolkit_members.def"
#undef VX_TK_MEMBER
    };
};
static_assert(vx_tk_unset_member(Hop<0>::table) == nullptr);

constexpr int kHopSlots = 4;
template <int... I> const VxToolkit *slot_table(int k, const VxToolkit *inner, std::integer_sequence<int, I...>)
{
    const VxToolkit *out = nullptr;
    ((I == k ? ((inner != nullptr ? (Inner<I>::table = inner) : nullptr), out = &Hop<I>::table, 0) : 0), ...);
    return out;
}

} // namespace

const VxToolkit *vx_tk_on_thread(const VxToolkit *inner)
{
    static std::mutex lock;
    static const VxToolkit *inners[kHopSlots] = {};
    const std::lock_guard<std::mutex> hold(lock);
    for (int k = 0; k < kHopSlots; ++k) {
        if (inners[k] == inner) return slot_table(k, nullptr, std::make_integer_sequence<int, kHopSlots>{});
        if (inners[k] == nullptr) {
            inners[k] = inner;
            return slot_table(k, inner, std::make_integer_sequence<int, kHopSlots>{});
        }
    }
    return nullptr;
}
