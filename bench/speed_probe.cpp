// Stage times for bench/side_by_side.sh, printed as one line of "key value" pairs:
//   kelmo_speed_probe lu N      our factorisation and the library's own zgetrf (with its
//                               own threads) on one random N x N matrix (same entries),
//                               seconds and GFLOP/s
//   kelmo_speed_probe solve F [T]  fill and factorisation of the model file F at its design
//                               frequency, as the plain run does them (on T threads)
#include <algorithm>
#include <chrono>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#ifdef KELMO_HAVE_OPENBLAS
#define lapack_complex_float std::complex<float>
#define lapack_complex_double std::complex<double>
#include <cblas.h>
#include <lapack.h>
#endif

#include "common/parallel.h"
#include "mesh/mesh.h"
#include "model/model.h"
#include "mom/lu/backend.h"
#include "mom/solve.h"

namespace {

using cd = std::complex<double>;

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void random_fill(std::vector<cd>& a) {
    std::mt19937 rng(20261216);
    std::normal_distribution<double> g(0, 1);
    for (auto& v : a) v = cd(g(rng), g(rng));
}

// Best of two runs each, alternating, after a small warm-up that starts the libraries'
// threads: a shared machine then decides less of the ratio.
int lu_rates(int n) {
    std::vector<cd> a((size_t)n * n);
    std::vector<int> piv((size_t)n);
    double ours = 1e300, lib = 1e300;
    for (int rep = 0; rep < 3; rep++) {
        const int m = rep == 0 ? std::min(n, 300) : n;
        random_fill(a);
        auto t0 = std::chrono::steady_clock::now();
        if (lu_factor(a.data(), m, piv.data(), nullptr, nullptr) != LU_OK) return 1;
        if (rep > 0) ours = std::min(ours, seconds_since(t0));
#ifdef KELMO_HAVE_OPENBLAS
        random_fill(a);
        openblas_set_num_threads(par_threads());  // the library's own threading
        t0 = std::chrono::steady_clock::now();
        int info = 0;
        LAPACK_zgetrf(&m, &m, a.data(), &m, piv.data(), &info);
        if (info != 0) return 1;
        if (rep > 0) lib = std::min(lib, seconds_since(t0));
#endif
    }
    std::printf("n %d ours_s %.3f ours_gflops %.1f", n, ours, lu_flops(n) / ours / 1e9);
#ifdef KELMO_HAVE_OPENBLAS
    std::printf(" zgetrf_s %.3f zgetrf_gflops %.1f", lib, lu_flops(n) / lib / 1e9);
#else
    (void)lib;
    std::printf(" zgetrf_s - zgetrf_gflops -");
#endif
    std::printf(" backend %s\n", lu_backend_name());
    return 0;
}

int solve_times(const char* path) {
    Model model;
    Mesh mesh;
    char msg[512] = {0};
    if (model_read(path, model, msg, sizeof msg) != 0 || mesh_build(model, mesh, model.f0, msg, sizeof msg) != 0) {
        std::fprintf(stderr, "%s\n", msg);
        return 1;
    }
    std::vector<cd> cur((size_t)mesh.nunk);
    FreqSolution sol;
    SolveMonitor mon;
    if (solve_freq(model, mesh, model.f0, cur.data(), sol, nullptr, &mon) != 0) return 1;
    std::printf("n %d segments %d fill_s %.3f factor_s %.3f\n", mon.n, mesh.nseg, mon.fill_s, mon.factor_s);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && !std::strcmp(argv[1], "lu")) return lu_rates(std::atoi(argv[2]));
    if ((argc == 3 || argc == 4) && !std::strcmp(argv[1], "solve")) {
        if (argc == 4) set_threads(std::atoi(argv[3]));
        return solve_times(argv[2]);
    }
    std::fprintf(stderr, "usage: kelmo_speed_probe lu N | solve MODEL [THREADS]\n");
    return 2;
}
