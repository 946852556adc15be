// How far a frequency solve has come, and how long its stages took. The solve writes it;
// a thread of the caller may read the progress meanwhile (to show it), the times after.
#pragma once
#include <atomic>

enum SolveStage { STAGE_IDLE = 0, STAGE_FILL = 1, STAGE_FACTOR = 2 };

struct SolveMonitor {
    std::atomic<int> stage{STAGE_IDLE};
    std::atomic<long long> done{0};  // work done in the current stage, out of total
    std::atomic<long long> total{1};
    double fill_s = 0;    // wall time of the matrix fill (with loads and ports), seconds
    double factor_s = 0;  // wall time of the factorisation and the solution, seconds
    int n = 0;            // order of the system solved
};

// Wall time a solve of nseg segments and n equations is expected to take on threads
// threads, from conservative rates of the fill and the factorisation; a guide for
// deciding whether to show progress, not a measurement.
double solve_expected_seconds(int nseg, int n, int threads);
