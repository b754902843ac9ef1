// The hop of a call from a library thread to a toolkit thread and back,
// as both toolkit threads make it: the core's (platform/toolkit_thread.cpp,
// where the headless toolkit can run) and the GTK plug-in's
// (platform/gtk/gtk_thread.cpp). It lives in this header alone because the
// plug-in cannot link against the core; the thread tests drive it through
// the core's toolkit thread.
//
// A caller hands a call over and waits until the toolkit thread has run
// it. The toolkit thread runs what was handed over either in a loop of its
// own (serve) or from its own main loop, which the wake given to the hop
// asks to call run_pending soon. The toolkit thread never waits for a
// library thread.
//
// Once the hop is lost (the display went away) calls fail without running,
// and those already handed over are finished without running. Once it has
// ended (its thread is gone) a caller still waiting is let go with a
// failure.
#ifndef VEXLAR_PLATFORM_TOOLKIT_HOP_H
#define VEXLAR_PLATFORM_TOOLKIT_HOP_H

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class VxToolkitHop {
public:
    // Asks the toolkit thread's own loop to call run_pending soon; called
    // from any thread, with no lock of the hop held. Null: a thread of the
    // hop's own serves it (serve).
    using Wake = void (*)(void *param);

    struct Call {
        void (*fn)(void *);
        void *arg;
        std::atomic<bool> done{false};  // set under the hop's lock
        bool ran = false;               // read once done
    };

    VxToolkitHop(Wake wake, void *param) : wake_(wake), wake_param_(param) {}
    VxToolkitHop(const VxToolkitHop &) = delete;
    VxToolkitHop &operator=(const VxToolkitHop &) = delete;

    // The toolkit thread; set by that thread before it runs any call.
    void set_thread(std::thread::id id) { thread_.store(id); }
    bool is_current() const { return thread_.load() == std::this_thread::get_id(); }

    // Runs fn(arg) on the toolkit thread and waits for it; on the toolkit
    // thread itself at once. False when it did not run (lost, or ended).
    bool call(void (*fn)(void *), void *arg)
    {
        if (lost()) return false;
        if (is_current()) {
            fn(arg);
            return true;
        }
        Call c;
        c.fn = fn;
        c.arg = arg;
        if (!post(&c)) return false;
        return wait(&c);
    }

    // The two halves of call, for a caller that must hand the call over
    // under a lock of its own (and wait outside it). post is false, and c
    // is not handed over, once the hop is lost or ended.
    bool post(Call *c)
    {
        if (lost()) return false;
        bool wake = false;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            if (ended_) return false;
            wake = queue_.empty() && !woken_;
            if (wake) woken_ = true;
            queue_.push_back(c);
            pending_.fetch_add(1, std::memory_order_release);
        }
        if (wake_ == nullptr) work_.notify_one();
        else if (wake) wake_(wake_param_);
        return true;
    }

    bool wait(Call *c)
    {
        // A short look before sleeping: a run of quick calls then costs no
        // wake-up of this thread each.
        const auto until = std::chrono::steady_clock::now() + kSpin;
        while (!c->done.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        std::unique_lock<std::mutex> hold(lock_);
        while (!c->done.load(std::memory_order_relaxed)) {
            if (ended_) {
                // Never run: the hop forgets it before the caller's frame goes.
                queue_.erase(std::remove(queue_.begin(), queue_.end(), c), queue_.end());
                return false;
            }
            // Bounded: a forked child's hop ends without a notice.
            finished_.wait_for(hold, std::chrono::milliseconds(100));
        }
        return c->ran;
    }

    // On the toolkit thread: runs the calls handed over so far, each
    // caller let go as soon as its call has run.
    void run_pending()
    {
        std::deque<Call *> batch;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            batch.swap(queue_);
            woken_ = false;
            pending_.fetch_sub(static_cast<int>(batch.size()), std::memory_order_relaxed);
        }
        for (Call *c : batch) {
            const bool run = !lost();
            if (run) c->fn(c->arg);
            {
                const std::lock_guard<std::mutex> hold(lock_);
                c->ran = run;
                c->done.store(true, std::memory_order_release);
            }
            finished_.notify_all();
        }
    }

    // The loop of a thread of the hop's own (a hop without a wake): runs
    // calls until stop names this generation of the thread and nothing is
    // left to run.
    void serve(int generation)
    {
        for (;;) {
            const auto until = std::chrono::steady_clock::now() + kSpin;
            while (pending_.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            {
                std::unique_lock<std::mutex> hold(lock_);
                work_.wait(hold, [&] { return !queue_.empty() || stopped_ >= generation; });
                if (queue_.empty()) return;
            }
            run_pending();
        }
    }
    void stop(int generation)
    {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            stopped_ = std::max(stopped_, generation);
        }
        work_.notify_all();
    }

    // The display went away: no call runs any more.
    void lose() { lost_.store(true); }
    bool lost() const { return lost_.load(); }
    // The toolkit thread is gone: waiting callers are let go.
    void end()
    {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            ended_ = true;
        }
        finished_.notify_all();
    }
    bool ended()
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return ended_;
    }
    // In a forked child, which has no toolkit thread: lost and ended
    // without the lock, which a thread that is not in the child may hold.
    void forked()
    {
        lost_.store(true);
        ended_ = true;
    }

    // An answer that a library thread awaits while the toolkit thread's
    // loop goes on (a message box's button): the toolkit thread finishes
    // it. Await is false when the hop ended first.
    struct Awaited {
        bool done = false;
        int value = 0;
    };
    void finish(Awaited *a, int value)
    {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            if (a->done) return;
            a->value = value;
            a->done = true;
        }
        finished_.notify_all();
    }
    bool await(Awaited *a)
    {
        std::unique_lock<std::mutex> hold(lock_);
        while (!a->done) {
            if (ended_) return false;
            finished_.wait_for(hold, std::chrono::milliseconds(100));
        }
        return true;
    }

private:
    static constexpr auto kSpin = std::chrono::microseconds(200);

    const Wake wake_;
    void *const wake_param_;
    std::atomic<std::thread::id> thread_{};
    std::atomic<bool> lost_{false};
    std::atomic<int> pending_{0};
    std::mutex lock_;
    std::condition_variable work_;      // a thread of its own: a call or the stop
    std::condition_variable finished_;  // callers: a call done, an answer, the end
    std::deque<Call *> queue_;
    bool woken_ = false;  // a wake is on its way and has not run yet
    bool ended_ = false;
    int stopped_ = 0;
};

#endif
