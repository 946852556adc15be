// One candidate of the optimizer: read with the candidate's values imposed, mesh, solve at
// the design frequency, and score the goals.
#include <cmath>
#include <complex>
#include <vector>

#include "common/constants.h"
#include "driver/physical.h"
#include "farfield/pattern.h"
#include "mesh/mesh.h"
#include "mom/solve.h"
#include "optim/optim.h"

namespace {

bool needs_summary(const Model& model) {
    for (int i = 0; i < model.ngoal; i++)
        if (model.goals[i].kind == GOAL_FB || model.goals[i].kind == GOAL_GMAX) return true;
    return false;
}

// Achieved value of one goal for a solved candidate.
double goal_value(const Goal& g, const Model& m, const Mesh& mesh, const std::complex<double>* cur,
                  const FreqSolution& sol) {
    switch (g.kind) {
        case GOAL_GAIN: {
            const double gain = gain_dir(m, mesh, m.f0, cur, sol.pin, g.theta * DEG, g.phi * DEG);
            return 10 * std::log10(std::fmax(gain, 1e-30));
        }
        case GOAL_FB: return sol.ps.fb;
        case GOAL_SWR: return sol.swr;
        case GOAL_R: return sol.zin.real();
        case GOAL_X: return sol.zin.imag();
        case GOAL_GMAX: return sol.ps.gmax;
        default: return 0;
    }
}

}  // namespace

int opt_eval(OptResult& r, const char* path, const Model& model, const double* values) {
    r = OptResult{};
    r.cost = OPT_FAIL_COST;
    model_clear_overrides();
    for (int k = 0; k < model.noptvar; k++) model_set_override(model.optvars[k].name, values[k]);

    Model m;
    Mesh mesh;
    char msg[512];
    if (model_read(path, m, msg, (int)sizeof msg) != 0) return -1;
    if (mesh_build(m, mesh, m.f0, msg, (int)sizeof msg) != 0) return -1;
    std::vector<std::complex<double>> cur((size_t)mesh.nunk);
    FreqSolution sol;
    if (solve_freq(m, mesh, m.f0, cur.data(), sol, nullptr) != SOLVE_OK) return -1;
    // An unphysical candidate (input power below 0, say) could score best on its goals.
    if (check_physical(m, mesh, cur.data(), sol, false, msg, (int)sizeof msg) != 0) return -1;
    if (needs_summary(model)) pattern_summary(m, mesh, m.f0, cur.data(), sol.pin, sol, nullptr, nullptr);

    double cost = 0;
    for (int i = 0; i < model.ngoal; i++) {
        const Goal& g = model.goals[i];
        r.gval[i] = goal_value(g, m, mesh, cur.data(), sol);
        cost += goal_term(g, r.gval[i]);
    }
    // A cost that is no number compares false both ways, so a member holding one could
    // never be replaced; such a candidate counts as failed instead.
    r.cost = std::isfinite(cost) ? cost : OPT_FAIL_COST;
    r.zr = sol.zin.real();
    r.zi = sol.zin.imag();
    r.swr = sol.swr;
    r.gmax = sol.ps.gmax;
    r.fb = sol.ps.fb;
    r.valid = 1;
    return 0;
}
