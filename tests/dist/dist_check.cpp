// Run under mpirun: every model named is solved at its design frequency twice, with the
// matrix spread over all processes and by the first process alone through the ordinary
// solve. The feed impedances must agree to 1e-9 relative and every current to 1e-9 of the
// largest: the block-cyclic factorisation pivots like the single-process one, so only
// rounding may separate them. Exit 0 when all models agree, on every process.
#include <algorithm>
#include <complex>
#include <cstdio>
#include <vector>

#include "mesh/mesh.h"
#include "model/model.h"
#include "mom/dist.h"
#include "mom/solve.h"

namespace {

using cd = std::complex<double>;

int check(const char* path) {
    Model model;
    Mesh mesh;
    char msg[512] = {0};
    if (model_read(path, model, msg, sizeof msg) != 0 || mesh_build(model, mesh, model.f0, msg, sizeof msg) != 0) {
        std::printf("%s: %s\n", path, msg);
        return 1;
    }
    std::vector<cd> cur((size_t)mesh.nunk), ref((size_t)mesh.nunk);
    FreqSolution sol, sref;
    if (dist_solve_freq(model, mesh, model.f0, cur.data(), sol, nullptr, nullptr) != SOLVE_OK) {
        std::printf("%s: the spread solve failed\n", path);
        return 1;
    }
    if (dist_rank() != 0) return 0;
    if (solve_freq(model, mesh, model.f0, ref.data(), sref, nullptr) != SOLVE_OK) {
        std::printf("%s: the single-process solve failed\n", path);
        return 1;
    }
    double imax = 0, dmax = 0;
    for (size_t u = 0; u < ref.size(); u++) {
        imax = std::max(imax, std::abs(ref[u]));
        dmax = std::max(dmax, std::abs(cur[u] - ref[u]));
    }
    const double dz = std::abs(sol.zin - sref.zin) / std::abs(sref.zin), di = dmax / imax;
    std::printf(
        "%s, %d unknowns on %d processes: Z %.12g %+.12gj, single process %.12g %+.12gj, relative %.1e; "
        "currents %.1e\n",
        path, mesh.nunk, dist_size(), sol.zin.real(), sol.zin.imag(), sref.zin.real(), sref.zin.imag(), dz, di);
    return dz < 1e-9 && di < 1e-9 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    dist_init(&argc, &argv);
    int bad = 0;
    for (int i = 1; i < argc; i++) bad |= check(argv[i]);
    std::fflush(stdout);
    return dist_finish(bad);
}
