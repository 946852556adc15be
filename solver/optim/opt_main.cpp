// The "-opt" mode: settings, initial population, generations with their progress lines,
// the result table, the optimised model and the final plain run on it.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/run.h"
#include "ground/ground.h"
#include "model/expr.h"
#include "optim/optim.h"

namespace {

// Reasons to refuse a model before any candidate is solved; 0, or -1 with the line printed.
int check_setup(const Model& m) {
    if (m.noptvar == 0 || m.ngoal == 0) {
        std::printf("ERROR: the model needs OPTVAR and GOAL lines\n");
        return -1;
    }
    for (int k = 0; k < m.noptvar; k++) {
        const OptVar& v = m.optvars[k];
        if (v.lo > v.hi) {
            std::printf("ERROR: OPTVAR %s has its lower limit %g above its upper limit %g\n", v.name, v.lo, v.hi);
            return -1;
        }
    }
    for (int i = 0; i < m.ngoal; i++) {
        const Goal& g = m.goals[i];
        // Only gain goals aim at a direction; theta counts from the zenith.
        if (g.kind != GOAL_GAIN) continue;
        if (!(g.theta >= 0 && g.theta <= 180)) {
            std::printf("ERROR: GOAL gain at theta=%g (elevation %g): theta must lie between 0 and 180 degrees\n",
                        g.theta, 90 - g.theta);
            return -1;
        }
        // Below a ground plane there is no field: the goal could only ever score the floor.
        if (g.theta > 90 && ground_upper_only(m)) {
            std::printf(
                "ERROR: GOAL gain at theta=%g (elevation %g) points below the ground, where nothing is radiated\n",
                g.theta, 90 - g.theta);
            return -1;
        }
    }
    if (m.pop > OPT_MAX_POP) {
        std::printf("ERROR: OPTSET pop=%d is above the largest population, %d\n", m.pop, OPT_MAX_POP);
        return -1;
    }
    return 0;
}

// Lowest cost, the lowest index among equal costs.
int best_member(const std::vector<OptResult>& res) {
    int best = 0;
    for (size_t j = 1; j < res.size(); j++)
        if (res[j].cost < res[(size_t)best].cost) best = (int)j;
    return best;
}

void print_header(const char* path, const Model& m, int pop, int gen) {
    std::printf("Vantrel %s - optimizer (differential evolution)\n\n", KELMO_VERSION);
    std::printf("Model      : %s\nVariables  :", path);
    for (int k = 0; k < m.noptvar; k++)
        std::printf(" %s [%g, %g]", m.optvars[k].name, m.optvars[k].lo, m.optvars[k].hi);
    std::printf("\nGoals      :");
    for (int i = 0; i < m.ngoal; i++)
        std::printf(" %s(w=%g%s)", goal_name(m.goals[i].kind), m.goals[i].weight,
                    m.goals[i].kind == GOAL_GAIN ? ", direction" : "");
    std::printf("\nPopulation : %d, generations %d (%lld evaluations)\n\n", pop, gen, ((long long)gen + 1) * pop);
}

}  // namespace

int opt_main(int argc, char** argv) {
    const char* path = argv[2];
    const char* outdir = ".";
    for (int i = 3; i + 1 < argc; i++)
        if (!std::strcmp(argv[i], "-o")) outdir = argv[++i];

    model_clear_overrides();
    Model model;
    char msg[512];
    if (model_read(path, model, msg, (int)sizeof msg) != 0) {
        std::printf("ERROR: %s\n", msg);
        return EXIT_MODEL;
    }
    if (check_setup(model) != 0) return EXIT_MODEL;

    const int nvar = model.noptvar;
    int pop = model.pop;
    if (pop < 1) pop = std::max(15, 10 * nvar);
    const int asked_pop = pop;
    if (pop < OPT_MIN_POP) pop = OPT_MIN_POP;
    const int gen = model.gen < 1 ? 40 : model.gen;
    rng_s = model.seed == 0 ? 1u : (uint32_t)model.seed;

    print_header(path, model, pop, gen);
    if (asked_pop != pop)
        std::printf("Note: population %d raised to %d: each trial needs three members besides the one it replaces\n\n",
                    asked_pop, pop);
    for (int k = 0; k < nvar; k++)
        if (model.optvars[k].lo == model.optvars[k].hi)
            std::printf("Note: OPTVAR %s has equal limits and stays at %g\n\n", model.optvars[k].name,
                        model.optvars[k].lo);
    std::fflush(stdout);

    // Member 0 starts at the file's own values where they lie within the limits; the
    // variable table still holds them from the read above.
    std::vector<double> x((size_t)pop * nvar), trial((size_t)nvar);
    for (int j = 0; j < pop; j++) {
        for (int k = 0; k < nvar; k++) {
            const OptVar& v = model.optvars[k];
            double start;
            double& xk = x[(size_t)j * nvar + k];
            if (j == 0 && expr_getvar(v.name, &start) && start >= v.lo && start <= v.hi)
                xk = start;
            else
                xk = v.lo + (v.hi - v.lo) * rng_uniform();
        }
    }
    std::vector<OptResult> res((size_t)pop);
    for (int j = 0; j < pop; j++) opt_eval(res[(size_t)j], path, model, &x[(size_t)j * nvar]);
    const OptResult start = res[0];

    for (int g = 1; g <= gen; g++) {
        for (int j = 0; j < pop; j++) {
            opt_trial(x.data(), pop, nvar, j, model.optvars, trial.data());
            OptResult r;
            opt_eval(r, path, model, trial.data());
            if (r.cost <= res[(size_t)j].cost) {
                std::copy(trial.begin(), trial.end(), x.begin() + (ptrdiff_t)j * nvar);
                res[(size_t)j] = r;
            }
        }
        const OptResult& b = res[(size_t)best_member(res)];
        std::printf("gen %3d  cost %10.4f  Z %8.2f %+8.2fj  SWR %6.3f  Gmax %6.2f dBi  F/B %6.2f dB\n", g, b.cost, b.zr,
                    b.zi, b.swr, b.gmax, b.fb);
        std::fflush(stdout);
    }

    const int bi = best_member(res);
    const OptResult& best = res[(size_t)bi];
    const double* bx = &x[(size_t)bi * nvar];
    std::printf("\nResult (start -> optimized):\n");
    for (int i = 0; i < model.ngoal; i++)
        std::printf("  %-5s %10.4g -> %10.4g\n", goal_name(model.goals[i].kind), start.gval[i], best.gval[i]);

    const std::string opt_path = opt_model_path(path);
    // A model that cannot be written is not reported here: the final run names the missing file.
    opt_write_model(path, opt_path.c_str(), model, bx, best.cost);
    std::printf("\nOptimized variables:");
    for (int k = 0; k < nvar; k++) std::printf(" %s=%.6g", model.optvars[k].name, bx[k]);
    std::printf("\nOptimized model written to %s\n\n", opt_path.c_str());
    std::fflush(stdout);

    model_clear_overrides();
    std::string a0 = "kelmo", a1 = "-o", a2 = outdir, a3 = opt_path;
    char* args[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
    return run_main(4, args);
}
