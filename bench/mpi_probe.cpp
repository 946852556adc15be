// Stage times and memory of one frequency solve, spread over the processes of an mpirun
// launch ("spread") or through the single-process solve ("single"), for bench/mpi_bench.sh.
// Prints one line: processes, unknowns, fill, factor and total seconds, and the largest peak
// resident memory of any process in MB.
#include <mpi.h>
#include <sys/resource.h>

#include <chrono>
#include <complex>
#include <cstdio>
#include <cstring>
#include <vector>

#include "mesh/mesh.h"
#include "model/model.h"
#include "mom/dist.h"
#include "mom/solve.h"

int main(int argc, char** argv) {
    dist_init(&argc, &argv);
    if (argc < 3) return dist_finish(1);
    const bool spread = !std::strcmp(argv[2], "spread");
    Model model;
    Mesh mesh;
    char msg[512] = {0};
    if (model_read(argv[1], model, msg, sizeof msg) != 0 || mesh_build(model, mesh, model.f0, msg, sizeof msg) != 0) {
        std::printf("%s\n", msg);
        return dist_finish(1);
    }
    std::vector<std::complex<double>> cur((size_t)mesh.nunk);
    FreqSolution sol;
    SolveMonitor mon;
    MPI_Barrier(MPI_COMM_WORLD);
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = spread ? dist_solve_freq(model, mesh, model.f0, cur.data(), sol, nullptr, &mon)
                          : solve_freq(model, mesh, model.f0, cur.data(), sol, nullptr, &mon);
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    long rss = ru.ru_maxrss;
    MPI_Allreduce(MPI_IN_PLACE, &rss, 1, MPI_LONG, MPI_MAX, MPI_COMM_WORLD);
    std::printf("%d %d %.2f %.2f %.2f %.0f %s\n", spread ? dist_size() : 1, mon.n, mon.fill_s, mon.factor_s, total,
                rss / 1024.0, rc == SOLVE_OK ? "ok" : "failed");
    return dist_finish(rc);
}
