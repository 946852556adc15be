// Exact-ground speed: the Sommerfeld table of one frequency (size, build time on one and on
// two threads, time per node), the matrix fill with its ground correction, and whole runs.
// Cases: a 10.3 m dipole 2 m over average ground at 14.2 MHz (Sommerfeld option) and the
// 2.4 GHz printed inverted-F on FR4 of examples/pcb_ifa_2g4.ant. nec2c runs the same dipole
// over its Sommerfeld-Norton ground (GN 2) for comparison when it is installed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/constants.h"
#include "common/gauss.h"
#include "common/parallel.h"
#include "driver/run.h"
#include "ground/image.h"
#include "ground/somm_table.h"
#include "mesh/mesh.h"
#include "model/model.h"
#include "mom/fill.h"

namespace {

using cd = std::complex<double>;

const char* DIPOLE_ANT =
    "TITLE 10.3 m dipole 2 m over average ground\n"
    "FREQ 14.2 MHz\n"
    "WIRE 0 -5.15 2 0 5.15 2 d=0.002\n"
    "SOURCE 1 50\n"
    "GROUND real eps=13 sigma=0.005 sommerfeld\n";

std::string scratch(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("kelmo_bench_" + std::to_string(getpid()) + "_" + name)).string();
}

// The model of a case, meshed at its design frequency.
struct Case {
    Model model;
    Mesh mesh;
    bool ok = false;
    explicit Case(int which) {
        std::string path;
        if (which == 0) {
            path = scratch("dipole.ant");
            std::ofstream(path) << DIPOLE_ANT;
        } else {
            path = std::string(KELMO_SOURCE_DIR) + "/examples/pcb_ifa_2g4.ant";
        }
        char msg[512] = {0};
        ok = model_read(path.c_str(), model, msg, sizeof msg) == 0 &&
             mesh_build(model, mesh, model.f0, msg, sizeof msg) == 0;
        if (which == 0) std::filesystem::remove(path);
    }
};

const char* case_name(int which) { return which == 0 ? "dipole over ground" : "IFA on FR4"; }

// Table of the case's design frequency; argument 1 is the thread count.
void BM_SommTable(benchmark::State& state) {
    Case c((int)state.range(0));
    if (!c.ok) {
        state.SkipWithError("model");
        return;
    }
    set_threads((int)state.range(1));
    int nrho = 0, nz = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        SommTable* t = fill_somm_table(c.model, c.mesh, c.model.f0);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        nrho = t->nrho;
        nz = t->nz;
        somm_free(t);
    }
    set_threads(0);
    state.SetLabel(case_name((int)state.range(0)));
    state.counters["nrho"] = nrho;
    state.counters["nz"] = nz;
    state.counters["nodes"] = nrho * nz;
    // Wall time per node: with two threads, the time a node costs the whole build.
    state.counters["us_per_node"] = 1e6 * seconds / (double)state.iterations() / (nrho * nz);
}
BENCHMARK(BM_SommTable)->ArgsProduct({{0, 1}, {1, 2}})->Unit(benchmark::kMillisecond)->UseRealTime();

// Matrix fill with the table of the design frequency (built once, outside the timing).
void BM_SommFill(benchmark::State& state) {
    Case c((int)state.range(0));
    if (!c.ok) {
        state.SkipWithError("model");
        return;
    }
    const double f = c.model.f0, omega = 2 * PI * f;
    SommTable* table = fill_somm_table(c.model, c.mesh, f);
    std::vector<cd> z((size_t)c.mesh.nunk * c.mesh.nunk);
    for (auto _ : state) {
        FillContext ctx;
        ctx.mesh = &c.mesh;
        ctx.z = z.data();
        ctx.ld = c.mesh.nunk;
        ctx.ground = ground_image(c.model, omega);
        ctx.k = omega / C0;
        ctx.jwmu = cd(0, omega * MU0);
        ctx.inv_jweps = 1.0 / cd(0, omega * EPS0);
        ctx.somm = table;
        fill_matrix(ctx);
        benchmark::DoNotOptimize(z.data());
    }
    somm_free(table);
    state.SetLabel(case_name((int)state.range(0)));
    state.counters["unknowns"] = c.mesh.nunk;
}
BENCHMARK(BM_SommFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Whole plain runs of the dipole through run_main: the design frequency alone, and with a
// 5-point sweep (six solves, each with its own table, then the pattern).
void BM_SommRun(benchmark::State& state) {
    const std::string model = scratch("run.ant"), out = scratch("run_out");
    std::ofstream(model) << DIPOLE_ANT << (state.range(0) ? "SWEEP 13.8 14.6 5\n" : "");
    std::string a0 = "kelmo", m = model, a2 = "-o", o = out, a4 = "-q";
    char* argv[] = {a0.data(), m.data(), a2.data(), o.data(), a4.data(), nullptr};
    for (auto _ : state)
        if (run_main(5, argv) != 0) {
            state.SkipWithError("run_main failed");
            break;
        }
    std::filesystem::remove(model);
    std::filesystem::remove_all(out);
    state.SetLabel(state.range(0) ? "dipole, 5-point sweep" : "dipole, one frequency");
}
BENCHMARK(BM_SommRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same dipole through nec2c with its Sommerfeld-Norton ground.
void BM_SommNec2c(benchmark::State& state) {
    const char* exe = "/usr/bin/nec2c";
    if (access(exe, X_OK) != 0) {
        state.SkipWithError("nec2c not installed");
        return;
    }
    const std::string deck = scratch("dipole.nec"), report = scratch("dipole.out");
    std::ofstream(deck) << "CM dipole\nCE\nGW 1 21 0 -5.15 2 0 5.15 2 0.001\nGE 1\nGN 2 0 0 0 13 0.005\n"
                        << "EX 0 1 11 0 1 0\nFR 0 1 0 0 14.2 0\nRP 0 19 37 1000 0 0 5 10\nXQ\nEN\n";
    const std::string cmd = std::string(exe) + " -i " + deck + " -o " + report + " > /dev/null 2>&1";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("nec2c failed");
            break;
        }
    std::filesystem::remove(deck);
    std::filesystem::remove(report);
}
BENCHMARK(BM_SommNec2c)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
