// The optimizer's generator, its draw order within one generation, the goal costs and the
// evaluation of one candidate against the physics of short and half-wave dipoles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/parallel.h"
#include "optim/optim.h"
#include "optim_fixture.h"

using namespace optest;

TEST(Rng, FirstNumbersOfSeedOneAndWrapAround) {
    // s1 = 1 * 1103515245 + 12345 = 1103527590; uniform = (s >> 8) / 2^24.
    rng_s = 1;
    const struct {
        uint32_t state;
        uint32_t high24;
    } want[] = {{1103527590u, 4310654u}, {2524885223u, 9862832u}, {662824084u, 2589156u}};
    for (const auto& w : want) {
        EXPECT_EQ(rng_uniform(), w.high24 / 16777216.0);
        EXPECT_EQ(rng_s, w.state);
    }
    // (2^32 - 1) * 1103515245 + 12345 wraps to 3191464396; its top 24 bits are
    // 12466657, so an index below 1000 is floor(12466657 / 2^24 * 1000) = 743.
    rng_s = 0xFFFFFFFFu;
    EXPECT_EQ(rng_index(1000), 743);
    EXPECT_EQ(rng_s, 3191464396u);
}

TEST(Trial, DrawOrderOfOneGenerationMatchesHandComputation) {
    // Four members of two variables in [0, 10]; seed 1. Member 0 by hand, from the
    // uniforms .25694 .58787 .15433 .76727 .97381 .58587 .85112 .61322 .74739 .06236:
    //   a = floor(.25694*4) = 1; b = floor(.58787*4) = 2; c = floor(.15433*4) = 0 is j,
    //   redrawn: floor(.76727*4) = 3; forced k* = floor(.97381*2) = 1; F = .5 + .3*.58587.
    //   k=0: .85112 < .9: v = 1 + F*(2 - 8) = -3.05 < 0, so v = 0 + .61322*(5 - 0) = 3.06608.
    //   k=1: .74739 < .9: v = 8 + F*(9 - 1) = 13.41 > 10, so v = 10 - .06236*(10 - 5) = 9.68820.
    // Members 1-3 continue the same stream; member 2 keeps its own first value (its
    // crossover draw .96576 is above .9 and k = 0 is not the forced variable).
    const double x[] = {5, 5, 1, 8, 2, 9, 8, 1};
    OptVar vars[2];
    vars[0].hi = vars[1].hi = 10;
    const struct {
        double t0, t1;
        uint32_t state_after;
    } want[] = {{3.066076636314392, 9.68819946050644, 267834847u},
                {0.518174254894257, 8.177048683166504, 3914758370u},
                {2, 9.120800256729126, 3776134388u},
                {5.569528275728226, 5.569528275728226, 271520213u}};
    rng_s = 1;
    for (int j = 0; j < 4; j++) {
        double trial[2];
        opt_trial(x, 4, 2, j, vars, trial);
        EXPECT_NEAR(trial[0], want[j].t0, 1e-12) << "member " << j;
        EXPECT_NEAR(trial[1], want[j].t1, 1e-12) << "member " << j;
        EXPECT_EQ(rng_s, want[j].state_after) << "draws consumed by member " << j;
    }
}

TEST(Goals, CostTermsAndNames) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto goal = [](int kind, double target, double weight) {
        Goal g;
        g.kind = kind;
        g.target = target;
        g.weight = weight;
        return g;
    };
    const struct {
        Goal g;
        double c, term;
        const char* name;
    } cases[] = {
        {goal(GOAL_GAIN, 0, 2), 7.5, -15, "gain"},
        {goal(GOAL_FB, 0, 1), 45, -30, "fb"},   // no target: credit capped at 30 dB
        {goal(GOAL_FB, 20, 1), 45, -20, "fb"},  // the target is the cap
        {goal(GOAL_FB, 20, 1), 12, -12, "fb"},
        {goal(GOAL_FB, 0, 2), nan, -60, "fb"},    // not a number: full credit of the cap
        {goal(GOAL_SWR, 1.5, 1), 1.2, 0, "swr"},  // below the target costs nothing
        {goal(GOAL_SWR, 1.5, 2), 2.5, 20, "swr"},
        {goal(GOAL_R, 50, 1), 30, 2, "r"},
        {goal(GOAL_X, 0, 3), -40, 12, "x"},
        {goal(GOAL_GMAX, 0, 1), 8, -8, "gmax"},
        {goal(9, 0, 1), 8, 0, "x"},  // an unknown code costs nothing and shows as x
    };
    for (const auto& tc : cases) {
        EXPECT_DOUBLE_EQ(goal_term(tc.g, tc.c), tc.term) << tc.name << " c=" << tc.c;
        EXPECT_STREQ(goal_name(tc.g.kind), tc.name);
    }
}

namespace {

constexpr double kLambda = 299792458.0 / 14.2e6;

Model goals_model(std::initializer_list<Goal> goals) {
    Model m;
    m.noptvar = 1;
    std::snprintf(m.optvars[0].name, sizeof m.optvars[0].name, "L");
    m.optvars[0].hi = 100;
    for (const Goal& g : goals) m.goals[m.ngoal++] = g;
    return m;
}

Goal goal_of(int kind, double theta = 90) {
    Goal g;
    g.kind = kind;
    g.theta = theta;
    g.target = kind == GOAL_R ? 50 : 0;  // the reader's default targets
    return g;
}

}  // namespace

TEST(Eval, ShortDipoleMatchesTheHertzianDipole) {
    // A short dipole along z radiates 1.5 times isotropic broadside (1.76 dBi), nothing
    // along its axis, and the same to the front and back.
    Scratch s("short");
    const std::string path =
        s.write("d.ant", "VAR L=1\nFREQ 14.2\nWIRE 0 0 -L/2 0 0 L/2 d=0.001 seg=20\nSOURCE 1 50\n");
    const Model m = goals_model({goal_of(GOAL_GAIN, 90), goal_of(GOAL_GAIN, 0), goal_of(GOAL_GMAX), goal_of(GOAL_FB),
                                 goal_of(GOAL_R), goal_of(GOAL_X)});
    const double L = 0.02 * kLambda;
    OptResult r;
    ASSERT_EQ(opt_eval(r, path.c_str(), m, &L), 0);
    EXPECT_EQ(r.valid, 1);
    EXPECT_NEAR(r.gval[0], 10 * std::log10(1.5), 0.005);
    EXPECT_LT(r.gval[1], -40) << "no radiation along the axis";
    EXPECT_NEAR(r.gval[2], 10 * std::log10(1.5), 0.005);
    EXPECT_NEAR(r.gval[3], 0, 0.01);
    EXPECT_EQ(r.gval[4], r.zr);
    EXPECT_EQ(r.gval[5], r.zi);
    EXPECT_LT(r.zi, -1000) << "a short dipole is strongly capacitive";
    EXPECT_EQ(r.gmax, r.gval[2]);
}

TEST(Eval, ValuesReachTheGeometryAndSummaryOnlyWhenAsked) {
    // The candidate's value replaces the file's L: a half-wave dipole instead of 1 m.
    Scratch s("half");
    const std::string path = s.write("d.ant", "VAR L=1\nFREQ 14.2\nWIRE 0 0 -L/2 0 0 L/2 d=0.002\nSOURCE 1 50\n");
    const Model m = goals_model({goal_of(GOAL_R), goal_of(GOAL_X)});
    const double L = 0.5 * kLambda;
    OptResult r;
    ASSERT_EQ(opt_eval(r, path.c_str(), m, &L), 0);
    EXPECT_GT(r.zr, 70);
    EXPECT_LT(r.zr, 90);
    EXPECT_GT(r.zi, 30) << "a dipole of exactly half a wavelength is inductive";
    EXPECT_EQ(r.gmax, 0) << "no fb or gmax goal: no pattern summary";
    EXPECT_EQ(r.fb, 0);
    EXPECT_DOUBLE_EQ(r.cost, std::fabs(r.zr - 50) / 10 + std::fabs(r.zi) / 10);
}

TEST(Eval, CandidateThatCannotBeBuiltCostsTheFailureValue) {
    // The radius follows the candidate: below 10 it is not positive and the mesh refuses it.
    Scratch s("fail");
    const std::string path = s.write("d.ant", "VAR L=10.2\nFREQ 14.2\nWIRE 0 0 -5 0 0 5 r=(L-10)/100\nSOURCE 1 50\n");
    const Model m = goals_model({goal_of(GOAL_R), goal_of(GOAL_GMAX)});
    for (double L : {9.0, 10.0}) {
        OptResult r;
        r.zr = 5;
        EXPECT_EQ(opt_eval(r, path.c_str(), m, &L), -1) << L;
        EXPECT_EQ(r.cost, OPT_FAIL_COST);
        EXPECT_EQ(r.valid, 0);
        EXPECT_EQ(r.zr, 0);
        EXPECT_EQ(r.gval[0], 0);
    }
    const double ok = 10.2;
    OptResult r;
    EXPECT_EQ(opt_eval(r, path.c_str(), m, &ok), 0);
    const double missing = 10.2;
    EXPECT_EQ(opt_eval(r, s.path("nothing.ant").c_str(), m, &missing), -1);
    EXPECT_EQ(r.cost, OPT_FAIL_COST);
}

TEST(Eval, ThreadCountLeavesEveryFigureUnchanged) {
    // Each matrix element is written by one thread in a fixed order, so a candidate scores
    // the same, bit for bit, on one thread and on several.
    const std::string path = std::string(KELMO_SOURCE_DIR) + "/examples/yagi_20m_tune.ant";
    Model m;
    char msg[512];
    ASSERT_EQ(model_read(path.c_str(), m, msg, (int)sizeof msg), 0) << msg;
    ASSERT_EQ(m.noptvar, 3);
    const double values[] = {10.7, 10.15, 9.58};
    const int saved = g_threads;
    OptResult r[3];
    for (int t = 1; t <= 3; t++) {
        set_threads(t);
        ASSERT_EQ(opt_eval(r[t - 1], path.c_str(), m, values), 0);
    }
    set_threads(saved);
    for (int t = 1; t < 3; t++) {
        EXPECT_EQ(r[t].cost, r[0].cost) << t + 1 << " threads";
        EXPECT_EQ(r[t].zr, r[0].zr);
        EXPECT_EQ(r[t].zi, r[0].zi);
        EXPECT_EQ(r[t].gmax, r[0].gmax);
        EXPECT_EQ(r[t].fb, r[0].fb);
    }
}
