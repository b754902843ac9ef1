// The toolkit thread: one thread of the process on which a toolkit runs
// (the GTK plug-in's main loop lives there). A library thread hands it a
// call and waits for the answer; the toolkit thread itself never waits for
// a library thread, so user input goes back through the owning thread's
// event queue instead.
#ifndef VEXLAR_PLATFORM_TOOLKIT_THREAD_H
#define VEXLAR_PLATFORM_TOOLKIT_THREAD_H

#include <type_traits>
#include <utility>

#include "platform/toolkit.h"

// Runs fn(arg) on the toolkit thread (started at the first call) and
// returns when it has run. On the toolkit thread itself it runs at once.
void vx_tk_thread_call(void (*fn)(void *), void *arg);
bool vx_tk_thread_is_current();
// Ends the toolkit thread once its pending calls have run (the next call
// starts it again). Not from the toolkit thread.
void vx_tk_thread_stop();

// Runs f() on the toolkit thread and gives its result.
template <class F> auto vx_tk_thread_run(F &&f) -> decltype(f())
{
    using R = decltype(f());
    if constexpr (std::is_void_v<R>) {
        vx_tk_thread_call([](void *p) { (*static_cast<F *>(p))(); }, &f);
    } else {
        struct Job {
            F *f;
            R result;
        } job{&f, R{}};
        vx_tk_thread_call([](void *p) { auto *j = static_cast<Job *>(p); j->result = (*j->f)(); }, &job);
        return job.result;
    }
}

// The toolkit inner with every call made on the toolkit thread (the table
// lives as long as the process; one per inner table).
const VxToolkit *vx_tk_on_thread(const VxToolkit *inner);

#endif
