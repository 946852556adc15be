// Moment-method speed: pair integrals, matrix fill (one and two threads), elimination,
// whole frequency solve, and the same structure through nec2c when it is installed.
// Structures: rows of 25-segment half-wave dipoles (24 unknowns each) in free space.
// The 4000-unknown cases take minutes; they run only with KELMO_BENCH_LARGE=1, e.g.
//   KELMO_BENCH_LARGE=1 kelmo_bench --benchmark_filter='Mom.*/4008'
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/constants.h"
#include "common/gauss.h"
#include "common/parallel.h"
#include "mesh/mesh.h"
#include "model/model.h"
#include "mom/fill.h"
#include "mom/lu/textbook.h"
#include "mom/quadrature.h"
#include "mom/solve.h"
#include "test_mesh.h"

namespace {

using cd = std::complex<double>;
constexpr double F = C0;  // 1 m wavelength
constexpr int SEG_PER_DIPOLE = 25;

// A row of z-directed half-wave dipoles 0.5 m apart along x, each a chain of segments
// with triangle unknowns at its inner nodes; the first dipole is fed at its centre.
struct DipoleRow {
    Mesh mesh;
    Model model;
    explicit DipoleRow(int ndip) {
        std::vector<TestWire> row;
        for (int d = 0; d < ndip; d++) row.push_back({{0.5 * d, 0, -0.25}, {0.5 * d, 0, 0.25}, SEG_PER_DIPOLE, 0.001});
        mesh = test_mesh(row);
        Source src;
        src.unk = SEG_PER_DIPOLE / 2 - 1;  // node between segments 12 and 13
        model.sources.push_back(src);
    }
};

int dipoles_for(int nunk) { return nunk / (SEG_PER_DIPOLE - 1); }

// Fills the caller's zeroed N x N matrix; allocating and zeroing it stay outside the
// timed part, since they are serial page-touching work and not the fill itself.
void fill(const Mesh& mesh, std::vector<cd>& z) {
    FillContext ctx;
    ctx.mesh = &mesh;
    ctx.z = z.data();
    ctx.ld = mesh.nunk;
    const double w = 2 * PI * F;
    ctx.k = w / C0;
    ctx.jwmu = cd(0, w * MU0);
    ctx.inv_jweps = 1.0 / cd(0, w * EPS0);
    fill_matrix(ctx);
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

bool large_ok(benchmark::State& state, int nunk) {
    if (nunk < 4000 || std::getenv("KELMO_BENCH_LARGE")) return true;
    state.SkipWithError("4000 unknowns: set KELMO_BENCH_LARGE=1");
    return false;
}

// Pair integrals of 0.02 m segments at 1 m wavelength, the source starting at b; radius
// 1 mm unless given (a segment as long as 20 radii: the reduced kernel).
void pair_int_rate(benchmark::State& state, const double b[3], double radius = 0.001) {
    gauss_init();
    const double a[3] = {0, 0, 0}, d[3] = {0, 0, 1};
    cd r[4];
    for (auto _ : state) {
        pair_int(a, d, 0.02, radius, b, d, 0.02, radius, 2 * PI, r);
        benchmark::DoNotOptimize(r);
    }
    state.counters["pairs/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

// A distant pair (far rule) and an adjacent one (near rule).
void Mom_PairIntFar(benchmark::State& state) {
    const double b[3] = {0.7, 0.2, 0.1};
    pair_int_rate(state, b);
}
BENCHMARK(Mom_PairIntFar);

void Mom_PairIntNear(benchmark::State& state) {
    const double b[3] = {0, 0, 0.02};
    pair_int_rate(state, b);
}
BENCHMARK(Mom_PairIntNear);

// The adjacent pair on a wire as thick as 5 mm: segments of 4 radii take the tube kernel.
void Mom_PairIntNearThick(benchmark::State& state) {
    const double b[3] = {0, 0, 0.02};
    pair_int_rate(state, b, 0.005);
}
BENCHMARK(Mom_PairIntNearThick);

// Fill on one thread and on two, alternately, three times each; the best time of each
// is kept so that a stray job on the shared machine does not decide the speed-up.
void Mom_FillSpeedup(benchmark::State& state) {
    DipoleRow row(dipoles_for((int)state.range(0)));
    if (!large_ok(state, row.mesh.nunk)) return;
    double t1 = 1e300, t2 = 1e300;
    std::vector<cd> z((size_t)row.mesh.nunk * row.mesh.nunk, 0.0);
    for (auto _ : state) {
        for (int rep = 0; rep < 3; rep++) {
            for (int threads = 1; threads <= 2; threads++) {
                std::fill(z.begin(), z.end(), cd(0.0));
                set_threads(threads);
                auto t0 = std::chrono::steady_clock::now();
                fill(row.mesh, z);
                benchmark::DoNotOptimize(z.data());
                double& best = threads == 1 ? t1 : t2;
                best = std::min(best, seconds_since(t0));
            }
        }
    }
    set_threads(0);
    state.counters["N"] = row.mesh.nunk;
    state.counters["fill_1thr_s"] = t1;
    state.counters["fill_2thr_s"] = t2;
    state.counters["speedup"] = t1 / t2;
}
BENCHMARK(Mom_FillSpeedup)->Arg(504)->Arg(1008)->Arg(2016)->Arg(4008)->Unit(benchmark::kSecond)->Iterations(1);

// Fill, elimination and the whole solve_freq with the default thread count.
void Mom_Solve(benchmark::State& state) {
    DipoleRow row(dipoles_for((int)state.range(0)));
    if (!large_ok(state, row.mesh.nunk)) return;
    const int n = row.mesh.nunk;
    double tf = 0, te = 0, tt = 0;
    std::vector<cd> cur((size_t)n);
    for (auto _ : state) {
        std::vector<cd> z((size_t)n * n, 0.0);
        auto t0 = std::chrono::steady_clock::now();
        fill(row.mesh, z);
        tf += seconds_since(t0);
        std::vector<cd> rhs((size_t)n, 0.0);
        rhs[(size_t)row.model.sources[0].unk] = 1;
        t0 = std::chrono::steady_clock::now();
        lu_solve(z.data(), rhs.data(), n);
        te += seconds_since(t0);
        z.clear();
        z.shrink_to_fit();
        FreqSolution sol;
        t0 = std::chrono::steady_clock::now();
        solve_freq(row.model, row.mesh, F, cur.data(), sol, nullptr);
        tt += seconds_since(t0);
    }
    const double it = (double)state.iterations();
    state.counters["N"] = n;
    state.counters["fill_s"] = tf / it;
    state.counters["elim_s"] = te / it;
    state.counters["elim_GFLOPs"] = 8.0 / 3 * n * (double)n * n / (te / it) / 1e9;
    state.counters["total_s"] = tt / it;
}
BENCHMARK(Mom_Solve)->Arg(504)->Arg(1008)->Arg(2016)->Arg(4008)->Unit(benchmark::kSecond)->Iterations(1);

// The same row of dipoles through nec2c: its whole run, and the fill and factor times it reports.
void Mom_Nec2c(benchmark::State& state) {
    const char* exe = "/usr/bin/nec2c";
    if (std::FILE* f = std::fopen(exe, "rb")) {
        std::fclose(f);
    } else {
        state.SkipWithError("nec2c not installed");
        return;
    }
    const int ndip = dipoles_for((int)state.range(0));
    if (!large_ok(state, ndip * (SEG_PER_DIPOLE - 1))) return;
    char dir[] = "/tmp/kelmo_nec2c_XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string deck = std::string(dir) + "/row.nec", out = std::string(dir) + "/row.out";
    std::FILE* f = std::fopen(deck.c_str(), "w");
    std::fprintf(f, "CM row of dipoles\nCE\n");
    for (int d = 0; d < ndip; d++)
        std::fprintf(f, "GW %d %d %.4f 0 -0.25 %.4f 0 0.25 0.001\n", d + 1, SEG_PER_DIPOLE, 0.5 * d, 0.5 * d);
    std::fprintf(f, "GE 0\nEX 0 1 13 0 1 0\nFR 0 1 0 0 299.792458 0\nXQ\nEN\n");
    std::fclose(f);
    const std::string cmd = std::string(exe) + " -i " + deck + " -o " + out + " > /dev/null 2>&1";
    double t = 0, tfill = 0, tfactor = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        int rc = std::system(cmd.c_str());
        t += seconds_since(t0);
        if (rc != 0) state.SkipWithError("nec2c failed");
        // Its own timing line, "FILL: <n> msec  FACTOR: <n> msec", separates the elimination.
        if (std::FILE* o = std::fopen(out.c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, o)) {
                double fm = 0, xm = 0;
                if (const char* p = std::strstr(line, "FILL:"))
                    if (std::sscanf(p, "FILL: %lf msec FACTOR: %lf msec", &fm, &xm) == 2) {
                        tfill += fm / 1000;
                        tfactor += xm / 1000;
                    }
            }
            std::fclose(o);
        }
    }
    std::remove(deck.c_str());
    std::remove(out.c_str());
    std::remove(dir);
    state.counters["N"] = ndip * (SEG_PER_DIPOLE - 1);
    state.counters["nec2c_unknowns"] = ndip * SEG_PER_DIPOLE;  // one per segment in its basis
    state.counters["nec2c_total_s"] = t / (double)state.iterations();
    state.counters["nec2c_fill_s"] = tfill / (double)state.iterations();
    state.counters["nec2c_factor_s"] = tfactor / (double)state.iterations();
}
BENCHMARK(Mom_Nec2c)->Arg(504)->Arg(1008)->Arg(2016)->Arg(4008)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
