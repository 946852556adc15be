// Index loops on a persistent set of worker threads sharing one atomic counter.
//
// The workers are started on the first loop that needs them and then sleep on a condition
// variable between loops, so a loop costs a wake-up instead of thread starts, and an idle
// pool takes no processor time from the LU library's own threads. The calling thread takes
// indices too. Which thread runs which index does not change any result: every callback
// writes only memory of its own index.
#include "common/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

int g_threads = 0;

void set_threads(int count) { g_threads = count > 0 ? count : 0; }

int par_threads() {
    int t = g_threads;
    if (t <= 0) t = (int)std::thread::hardware_concurrency();
    return std::clamp(t, 1, 64);
}

namespace {

class Pool {
public:
    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(mu_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& th : threads_) th.join();
    }

    // Runs the loop on the caller and up to helpers pool threads; false when the pool is
    // already running a loop (a callback that loops itself, or a second caller).
    bool run(int n, void (*fn)(int, void*), void* user, int helpers) {
        std::unique_lock<std::mutex> busy(run_mu_, std::try_to_lock);
        if (!busy.owns_lock()) return false;
        grow(helpers);
        helpers = std::min(helpers, (int)threads_.size());
        {
            std::lock_guard<std::mutex> lock(mu_);
            fn_ = fn;
            user_ = user;
            n_ = n;
            next_.store(0, std::memory_order_relaxed);
            wanted_ = helpers;
            active_ = helpers;
            ++generation_;
        }
        if (helpers > 0) wake_.notify_all();
        take(fn, user, n);
        std::unique_lock<std::mutex> lock(mu_);
        done_.wait(lock, [this] { return active_ == 0; });
        return true;
    }

private:
    void take(void (*fn)(int, void*), void* user, int n) {
        for (;;) {
            const int i = next_.fetch_add(1, std::memory_order_relaxed);
            if (i >= n) return;
            fn(i, user);
        }
    }

    void grow(int count) {
        while ((int)threads_.size() < count) {
            try {
                threads_.emplace_back(&Pool::worker, this, (int)threads_.size());
            } catch (const std::system_error&) {
                return;  // no more threads: the caller and the ones there do the work
            }
        }
    }

    void worker(int rank) {
        unsigned long long seen = 0;
        std::unique_lock<std::mutex> lock(mu_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || (generation_ != seen && rank < wanted_); });
            if (stop_) return;
            seen = generation_;
            void (*fn)(int, void*) = fn_;
            void* user = user_;
            const int n = n_;
            lock.unlock();
            take(fn, user, n);
            lock.lock();
            if (--active_ == 0) done_.notify_one();
        }
    }

    std::mutex run_mu_;  // one loop at a time
    std::mutex mu_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    bool stop_ = false;
    unsigned long long generation_ = 0;
    int wanted_ = 0;  // workers of rank below this join the current loop
    int active_ = 0;  // workers of the current loop still busy
    void (*fn_)(int, void*) = nullptr;
    void* user_ = nullptr;
    int n_ = 0;
    std::atomic<int> next_{0};
};

Pool& pool() {
    static Pool p;
    return p;
}

}  // namespace

void par_for(int n, void (*fn)(int i, void* user), void* user) {
    if (n <= 0) return;
    const int t = std::min(par_threads(), n);
    if (t > 1 && pool().run(n, fn, user, t - 1)) return;
    for (int i = 0; i < n; i++) fn(i, user);
}
