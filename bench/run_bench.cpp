// Whole plain runs through run_main: a free-space 3-element Yagi at 30 segments per
// wavelength with an 11-point sweep, the pattern and the convergence check.
// Target on the 2-core reference machine: under 1 s per run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "driver/run.h"

static void BM_YagiRunWithConvergence(benchmark::State& state) {
    const std::string model = std::string(KELMO_SOURCE_DIR) + "/examples/yagi_3el.ant";
    const std::string out = (std::filesystem::temp_directory_path() / "kelmo_bench_yagi").string();
    std::string a0 = "kelmo", a2 = "-o", a4 = "-conv", a5 = "-q";
    std::string m = model, o = out;
    char* argv[] = {a0.data(), m.data(), a2.data(), o.data(), a4.data(), a5.data(), nullptr};
    for (auto _ : state) {
        const int rc = run_main(6, argv);
        if (rc != 0) {
            state.SkipWithError("run_main failed");
            break;
        }
    }
}
BENCHMARK(BM_YagiRunWithConvergence)->Unit(benchmark::kMillisecond)->MinTime(2.0);
