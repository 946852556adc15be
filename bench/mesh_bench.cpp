// Meshing time against the segment count; time should grow about as n log n: a square wire
// grid (one segment per grid edge, 100 000 segments < 2 s), many short wires beside one very
// long wire (the junction and crossing searches must not depend on similar wire sizes), and
// a loop of very many sides.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "mesh/mesh.h"

namespace {

Model wire_grid(int target_segments) {
    // An m x m grid of nodes has 2 m (m - 1) edges.
    int m = (int)std::ceil(0.5 + std::sqrt(0.25 + 0.5 * target_segments));
    const double s = 0.05;
    Model mod;
    mod.fmax = 299792458.0 / 10;  // lambda 10 m: every 5 cm edge is one segment
    mod.f0 = mod.fmax;
    auto wire = [&](double x0, double y0, double x1, double y1) {
        Wire w;
        w.a[0] = x0;
        w.a[1] = y0;
        w.b[0] = x1;
        w.b[1] = y1;
        w.tag = mod.nwire() + 1;
        w.sigma = 0;
        mod.wires.push_back(w);
    };
    for (int i = 0; i < m; i++)
        for (int j = 0; j + 1 < m; j++) {
            wire(j * s, i * s, (j + 1) * s, i * s);
            wire(i * s, j * s, i * s, (j + 1) * s);
        }
    Source src;
    src.wire = mod.nwire() / 2;
    src.pos = 0.5;
    mod.sources.push_back(src);
    return mod;
}

void BM_MeshWireGrid(benchmark::State& state) {
    Model model = wire_grid((int)state.range(0));
    char err[512] = {0};
    int nseg = 0;
    for (auto _ : state) {
        Mesh mesh;
        if (mesh_build(model, mesh, 0, err, sizeof err) != 0) {
            state.SkipWithError(err);
            break;
        }
        nseg = mesh.nseg;
        mesh_free(mesh);
    }
    state.counters["segments"] = nseg;
    state.SetComplexityN(nseg);
}

// n short vertical wires on a 0.5 m grid and one wire two million kilometres long beside them.
Model short_wires_and_a_long_one(int n) {
    Model mod;
    mod.fmax = 14e6;
    mod.f0 = mod.fmax;
    for (int i = 0; i <= n; i++) {
        Wire w;
        if (i < n) {
            w.a[0] = w.b[0] = 0.5 * (i % 100);
            w.a[1] = w.b[1] = 0.5 * (i / 100);
            w.b[2] = 0.1;
        } else {
            w.a[0] = -1e9;
            w.b[0] = 1e9;
            w.a[1] = w.b[1] = -5;
        }
        w.nseg = i < n ? 1 : 3;
        w.tag = i + 1;
        w.sigma = 0;
        mod.wires.push_back(w);
    }
    Source src;
    src.wire = n;
    src.pos = 0.5;
    mod.sources.push_back(src);
    return mod;
}

// A LOOP of n sides of radius 10 m at 14 MHz, built by the reader as in a model file.
Model many_sided_loop(int n) {
    Model mod;
    mod.fmax = 14e6;
    mod.f0 = mod.fmax;
    for (int k = 0; k < n; k++) {
        Wire w;
        double a0 = 2 * M_PI * k / n, a1 = 2 * M_PI * (k + 1) / n;
        w.a[0] = 10 * std::cos(a0);
        w.a[1] = 10 * std::sin(a0);
        w.b[0] = 10 * std::cos(a1);
        w.b[1] = 10 * std::sin(a1);
        w.tag = k + 1;
        w.sigma = 0;
        mod.wires.push_back(w);
    }
    Source src;
    src.wire = 0;
    src.pos = 0.5;
    mod.sources.push_back(src);
    return mod;
}

void mesh_loop(benchmark::State& state, const Model& model) {
    char err[512] = {0};
    int nseg = 0;
    for (auto _ : state) {
        Mesh mesh;
        Model m = model;
        if (mesh_build(m, mesh, 0, err, sizeof err) != 0) {
            state.SkipWithError(err);
            break;
        }
        nseg = mesh.nseg;
        mesh_free(mesh);
    }
    state.counters["segments"] = nseg;
    state.SetComplexityN(nseg);
}

void BM_MeshShortWiresAndALongOne(benchmark::State& state) {
    mesh_loop(state, short_wires_and_a_long_one((int)state.range(0)));
}

void BM_MeshManySidedLoop(benchmark::State& state) { mesh_loop(state, many_sided_loop((int)state.range(0))); }

}  // namespace

BENCHMARK(BM_MeshShortWiresAndALongOne)
    ->Arg(2500)
    ->Arg(10000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_MeshManySidedLoop)
    ->Arg(125000)
    ->Arg(250000)
    ->Arg(500000)
    ->Arg(999999)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_MeshWireGrid)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
