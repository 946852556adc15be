// Pattern grid and radiated-power integral on a 1000-segment structure.
// Targets: each under 0.3 s per call with both cores.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "common/constants.h"
#include "farfield/pattern.h"
#include "mesh/mesh.h"
#include "model/model.h"
#include "test_mesh.h"

namespace {
constexpr double F = C0;  // 1 m wavelength

// A 1000-segment helix (radius 0.1 m, 10 turns over 2 m) with triangle unknowns at the
// interior nodes and seeded random currents.
struct Helix {
    Mesh mesh;
    std::vector<std::complex<double>> cur;
    Helix() {
        const int n = 1000;
        // One single-segment wire per turn step; consecutive pieces share their end nodes.
        std::vector<TestWire> pieces((size_t)n);
        for (int i = 0; i <= n; i++) {
            const double t = (double)i / n;
            const double p[3] = {0.1 * std::cos(20 * PI * t), 0.1 * std::sin(20 * PI * t), 0.05 + 2.0 * t};
            for (int c = 0; c < 3; c++) {
                if (i < n) pieces[(size_t)i].a[c] = p[c];
                if (i > 0) pieces[(size_t)i - 1].b[c] = p[c];
            }
        }
        mesh = test_mesh(pieces);
        std::mt19937 rng(12345);
        std::uniform_real_distribution<double> u(-1, 1);
        for (int i = 0; i < mesh.nunk; i++) cur.emplace_back(u(rng), u(rng));
    }
};

const Helix& helix() {
    static Helix h;
    return h;
}

void BM_PatternGrid(benchmark::State& st) {
    const Helix& h = helix();
    Model m;
    m.ground = (int)st.range(0);
    int nth = (m.ground == GND_FREE ? 180 : 90) / 2 + 1, nph = 360 / 5 + 1;
    std::vector<float> g(5 * (size_t)nth * nph);
    size_t a = (size_t)nth * nph;
    for (auto _ : st) {
        pattern_grid(m, h.mesh, F, h.cur.data(), 1.0, nth, nph, 2, 5, &g[0], &g[a], &g[2 * a], &g[3 * a], &g[4 * a]);
        benchmark::DoNotOptimize(g.data());
    }
    st.counters["directions"] = nth * nph;
}
BENCHMARK(BM_PatternGrid)->Arg(GND_FREE)->Arg(GND_PERFECT)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PradIntegrate(benchmark::State& st) {
    const Helix& h = helix();
    Model m;
    m.ground = (int)st.range(0);
    double p = 0;
    for (auto _ : st) {
        p = prad_integrate(m, h.mesh, F, h.cur.data());
        benchmark::DoNotOptimize(p);
    }
    st.counters["directions"] = 6912;
}
BENCHMARK(BM_PradIntegrate)->Arg(GND_FREE)->Arg(GND_PERFECT)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
