// One process: the solve is the ordinary one and nothing travels.
#include <complex>
#include <cstdio>

#include "mom/dist.h"
#include "mom/solve.h"

void dist_init(int*, char***) {}
int dist_finish(int rc) { return rc; }
int dist_rank() { return 0; }
int dist_size() { return 1; }
bool dist_spread_sweep(int) { return false; }

int dist_solve_freq(const Model& model, const Mesh& mesh, double f, std::complex<double>* cur, FreqSolution& sol,
                    std::complex<double>* src_cur, SolveMonitor* monitor) {
    return solve_freq(model, mesh, f, cur, sol, src_cur, monitor);
}

void dist_nomem_text(int n, int, char* msg, int len) {
    const double gb = (double)n * n * sizeof(std::complex<double>) / 1e9;
    std::snprintf(msg, (size_t)len, "the matrix of %d unknowns needs %.3g GB and could not be allocated", n, gb);
}

void dist_send_point(int, const FreqSolution&) {}
int dist_recv_point(int, FreqSolution&) { return SOLVE_OK; }
