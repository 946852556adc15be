#include "driver/conv_check.h"

#include <vector>

#include "driver/physical.h"
#include "driver/progress.h"
#include "mesh/mesh.h"
#include "mom/solve.h"

int conv_check(const Model& model, double f, std::complex<double> z1, std::complex<double>& z2, double& dz,
               int spread) {
    z2 = 0;
    dz = -1;
    // A value copy: the vectors of sources, loads and lines are the copy's own, so the finer
    // mesh's feed indices never reach the design model.
    Model fine = model;
    fine.segwl = model.segwl * 2;
    Mesh mesh;
    char msg[512] = {0};
    if (mesh_build(fine, mesh, f, msg, (int)sizeof msg) != 0) return -1;
    std::vector<std::complex<double>> cur((size_t)mesh.nunk);
    FreqSolution sol;
    if (solve_with_progress(fine, mesh, f, cur.data(), sol, nullptr, 1, spread) != 0) return -1;
    // A finer mesh whose solution is not physical proves nothing about the design mesh.
    if (check_physical(fine, mesh, cur.data(), sol, false, msg, (int)sizeof msg) != 0) return -1;
    z2 = sol.zin;
    dz = std::abs(z2 - z1) / std::abs(z2);
    return 0;
}
