// A reporting thread reads the solve's monitor a few times a second and rewrites one line
// on standard error; the solve itself only counts.
#include "driver/progress.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "common/parallel.h"
#include "mom/dist.h"
#include "mom/solve.h"

#ifdef _WIN32
#include <io.h>
#define KELMO_ISATTY _isatty
#define KELMO_FILENO _fileno
#else
#include <unistd.h>
#define KELMO_ISATTY isatty
#define KELMO_FILENO fileno
#endif

namespace {

constexpr double SHOW_AFTER_S = 3.0;  // solves expected to be shorter show nothing

class ProgressLine {
public:
    ProgressLine(const SolveMonitor& mon, double f) : mon_(mon), mhz_(f / 1e6), th_([this] { loop(); }) {}
    ~ProgressLine() {
        {
            std::lock_guard<std::mutex> lock(mu_);
            stop_ = true;
        }
        cv_.notify_one();
        th_.join();
        if (shown_) std::fprintf(stderr, "\r%60s\r", "");
        std::fflush(stderr);
    }

private:
    void loop() {
        std::unique_lock<std::mutex> lock(mu_);
        while (!cv_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stop_; })) show();
    }

    void show() {
        // Acquire: the order of the system (n) is written before the stage is set.
        const int stage = mon_.stage.load(std::memory_order_acquire);
        const long long total = mon_.total.load(std::memory_order_relaxed);
        const int pct = (int)(100 * mon_.done.load(std::memory_order_relaxed) / (total > 0 ? total : 1));
        if (stage == STAGE_FILL)
            std::fprintf(stderr, "\r%.6g MHz: matrix fill %3d %%%20s", mhz_, pct, "");
        else if (stage == STAGE_FACTOR)
            std::fprintf(stderr, "\r%.6g MHz: factorisation of %d unknowns %3d %%", mhz_, mon_.n, pct);
        else
            return;
        std::fflush(stderr);
        shown_ = true;
    }

    const SolveMonitor& mon_;
    double mhz_;
    std::mutex mu_;
    std::condition_variable cv_;
    bool stop_ = false;
    bool shown_ = false;
    std::thread th_;  // last: starts once the rest is set up
};

}  // namespace

int solve_with_progress(const Model& model, const Mesh& mesh, double f, std::complex<double>* cur, FreqSolution& sol,
                        std::complex<double>* src_cur, int quiet, int spread) {
    auto solve = spread ? dist_solve_freq : solve_freq;
    const int procs = spread ? dist_size() : 1;
    if (quiet || dist_rank() != 0 ||
        solve_expected_seconds(mesh.nseg, mesh.nunk, par_threads() * procs) < SHOW_AFTER_S ||
        !KELMO_ISATTY(KELMO_FILENO(stderr)))
        return solve(model, mesh, f, cur, sol, src_cur, nullptr);
    SolveMonitor mon;
    ProgressLine line(mon, f);
    return solve(model, mesh, f, cur, sol, src_cur, &mon);
}
