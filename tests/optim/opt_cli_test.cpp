// kelmo -opt as a user meets it: settings, progress, result table, the optimised model,
// the final run, and the refusals of models it cannot optimise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <vector>

#include "optim_fixture.h"

using namespace optest;
using json = nlohmann::json;

namespace {

// The "gen" progress lines: generation number and best cost.
std::vector<double> gen_costs(const std::string& out) {
    std::vector<double> costs;
    std::istringstream in(out);
    std::string line;
    int expect = 1;
    while (std::getline(in, line)) {
        int g;
        double c;
        if (std::sscanf(line.c_str(), "gen %d cost %lf", &g, &c) == 2) {
            EXPECT_EQ(g, expect++);
            costs.push_back(c);
        }
    }
    return costs;
}

std::string without_run_time(const std::string& out) {
    return std::regex_replace(out, std::regex("Run time[^\n]*\n"), "");
}

}  // namespace

TEST(OptRun, DipoleTunesToResonanceWithFallingCost) {
    Scratch s("tune");
    s.write("dip.ant", dipole_model("OPTVAR L 9 11\nGOAL r target=50\nGOAL x target=0\nOPTSET gen=12\n"));
    const Outcome r = kelmo(s.dir.string(), "-opt dip.ant -o out");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(
        r.out.find("Vantrel 1.1 - optimizer (differential evolution)\n\nModel      : dip.ant\nVariables  : L [9, 11]\n"
                   "Goals      : r(w=1) x(w=1)\nPopulation : 15, generations 12 (195 evaluations)\n\n"),
        std::string::npos)
        << r.out;
    const std::vector<double> costs = gen_costs(r.out);
    ASSERT_EQ(costs.size(), 12u);
    for (size_t g = 1; g < costs.size(); g++) EXPECT_LE(costs[g], costs[g - 1]) << "generation " << g + 1;

    // The final run is a plain run of the optimised model, into the -o folder.
    const json res = json::parse(read_text(s.path("out/results.json")));
    EXPECT_EQ(res["input"], "dip_opt.ant");
    const double zr = res["design"]["zr"], zi = res["design"]["zi"];
    EXPECT_LT(std::fabs(zi), 1.0) << "resonance: the reactance is tuned out";
    EXPECT_GT(zr, 65) << "a resonant thin dipole has 65-75 ohm; the r goal cannot pull it to 50";
    EXPECT_LT(zr, 75);

    // The written model carries the printed value, and the printed table the start and end.
    std::smatch mv;
    ASSERT_TRUE(std::regex_search(r.out, mv, std::regex("Optimized variables: L=([0-9.]+)\n")));
    const std::string text = read_text(s.path("dip_opt.ant"));
    EXPECT_EQ(text.rfind("# optimized by Vantrel 1.1: cost ", 0), 0u);
    EXPECT_NE(text.find("\nVAR L=" + mv[1].str() + "  # start short\n"), std::string::npos) << text;
    EXPECT_NE(r.out.find("\nOptimized model written to dip_opt.ant\n\n"), std::string::npos);
    EXPECT_TRUE(
        std::regex_search(r.out, std::regex("\nResult \\(start -> optimized\\):\n  r     +[-0-9.e+]+ -> +[-0-9.e+]+\n"
                                            "  x     +[-0-9.e+]+ -> +[-0-9.e+]+\n")))
        << r.out;
}

TEST(OptRun, SeedZeroIsSeedOneAndReproducesTheRunExactly) {
    Scratch s("seed");
    std::string outs[3];
    const char* seeds[] = {"seed=0", "seed=1", "seed=1"};
    const char* subs[] = {"r0", "r1", "r2"};
    for (int i = 0; i < 3; i++) {
        const std::string sub = subs[i];
        s.write(sub + "/dip.ant",
                dipole_model(std::string("OPTVAR L 9 11\nGOAL swr\nOPTSET pop=6 gen=4 ") + seeds[i] + "\n"));
        const Outcome r = kelmo(s.path(sub), "-opt dip.ant");
        ASSERT_EQ(r.code, 0);
        outs[i] = without_run_time(r.out);
    }
    EXPECT_EQ(outs[0], outs[1]);
    EXPECT_EQ(outs[1], outs[2]);
    s.write("r3/dip.ant", dipole_model("OPTVAR L 9 11\nGOAL swr\nOPTSET pop=6 gen=4 seed=7\n"));
    EXPECT_NE(without_run_time(kelmo(s.path("r3"), "-opt dip.ant").out), outs[1]) << "another seed, another run";
}

TEST(OptRun, StartMemberTakesTheFileValueOnlyWithinTheLimits) {
    // The start column of the result table is member 0's figure; compare it with a plain
    // run of the same file.
    Scratch s("start");
    for (const char* var : {"VAR L=9.8", "VAR L=12"}) {
        s.write("dip.ant", dipole_model("OPTVAR L 9 11\nGOAL r target=50\nOPTSET pop=4 gen=1\n", var));
        const Outcome opt = kelmo(s.dir.string(), "-opt dip.ant -o o");
        ASSERT_EQ(opt.code, 0);
        ASSERT_EQ(kelmo(s.dir.string(), "dip.ant -q -o plain").code, 0);
        const double plain_r = json::parse(read_text(s.path("plain/results.json")))["design"]["zr"];
        std::smatch m;
        ASSERT_TRUE(std::regex_search(opt.out, m, std::regex("\n  r +([-0-9.e+]+) ->")));
        const double start_r = std::stod(m[1].str());
        if (std::string(var) == "VAR L=9.8")
            EXPECT_NEAR(start_r, plain_r, 1e-3 * plain_r) << "inside the limits: starts exactly there";
        else
            EXPECT_GT(std::fabs(start_r - plain_r), 1.0) << "outside the limits: a random start within them";
    }
}

TEST(OptRun, SettingsAndFailingCandidates) {
    // Every candidate fails to mesh (negative radius): each costs 1e9, the generations run
    // on, and the final run of the optimised model ends with the mesh's exit code.
    Scratch s("settings");
    const struct {
        const char* lines;
        const char* header;
        const char* note;
    } cases[] = {
        {"OPTVAR a 1 2\n", "Population : 15, generations 40 (615 evaluations)\n", nullptr},
        {"OPTVAR a 1 2\nOPTVAR b 1 2\nOPTSET pop=-3 gen=0\n", "Population : 20, generations 40 (820 evaluations)\n",
         nullptr},
        {"OPTVAR a 1 2\nOPTVAR b 1 2\nOPTVAR c 1 2\nOPTSET gen=2\n",
         "Population : 30, generations 2 (90 evaluations)\n", nullptr},
        {"OPTVAR a 1 2\nOPTSET pop=2 gen=3\n", "Population : 4, generations 3 (16 evaluations)\n",
         "Note: population 2 raised to 4"},
        {"OPTVAR a 1 1\nOPTSET gen=2\n", "Population : 15, generations 2 (45 evaluations)\n",
         "Note: OPTVAR a has equal limits and stays at 1\n"},
    };
    for (const auto& tc : cases) {
        s.write("bad.ant",
                std::string("VAR a=1.5\nFREQ 14\nWIRE 0 0 0 0 0 a r=-1\nSOURCE 1 50\nGOAL gmax\n") + tc.lines);
        const Outcome r = kelmo(s.dir.string(), "-opt bad.ant");
        EXPECT_EQ(r.code, 3) << tc.lines << r.out;
        EXPECT_NE(r.out.find(tc.header), std::string::npos) << tc.lines << r.out;
        if (tc.note) {
            EXPECT_NE(r.out.find(tc.note), std::string::npos) << r.out;
        }
        const std::vector<double> costs = gen_costs(r.out);
        ASSERT_FALSE(costs.empty());
        for (double c : costs) EXPECT_EQ(c, 1e9);
        EXPECT_NE(r.out.find("ERROR: wire 1 has a radius of"), std::string::npos) << "the final run's mesh error";
    }
}

TEST(OptRun, ModelsThatCannotBeOptimisedAreRefused) {
    Scratch s("refuse");
    const std::string base = "VAR L=10\nFREQ 14.2\nWIRE 0 0 -L/2 0 0 L/2\nSOURCE 1 50\n";
    const struct {
        const char* lines;
        const char* error;
    } cases[] = {
        {"", "ERROR: the model needs OPTVAR and GOAL lines\n"},
        {"OPTVAR L 9 11\n", "ERROR: the model needs OPTVAR and GOAL lines\n"},
        {"GOAL swr\n", "ERROR: the model needs OPTVAR and GOAL lines\n"},
        {"OPTVAR L 11 9\nGOAL swr\n", "ERROR: OPTVAR L has its lower limit 11 above its upper limit 9\n"},
        {"OPTVAR L 9 11\nGOAL gain theta=200\n",
         "ERROR: GOAL gain at theta=200 (elevation -110): theta must lie between 0 and 180 degrees\n"},
        {"OPTVAR L 9 11\nGOAL gain elev=120\n",
         "ERROR: GOAL gain at theta=-30 (elevation 120): theta must lie between 0 and 180 degrees\n"},
        {"OPTVAR L 9 11\nGOAL gain theta=120\nGROUND perfect\n",
         "ERROR: GOAL gain at theta=120 (elevation -30) points below the ground, where nothing is radiated\n"},
        {"OPTVAR L 9 11\nGOAL swr\nOPTSET pop=2000000000\n",
         "ERROR: OPTSET pop=2000000000 is above the largest population, 100000\n"},
        {"OPTVAR L 9 11\nGOAL swr\nFROB\n", "ERROR: line 7: unknown keyword 'FROB'\n"},
    };
    for (const auto& tc : cases) {
        s.write("m.ant", base + tc.lines);
        const Outcome r = kelmo(s.dir.string(), "-opt m.ant");
        EXPECT_EQ(r.code, 2) << tc.lines;
        EXPECT_EQ(r.out, tc.error) << tc.lines;
    }
    const Outcome missing = kelmo(s.dir.string(), "-opt absent.ant -o x");
    EXPECT_EQ(missing.code, 2);
    EXPECT_EQ(missing.out, "ERROR: cannot open absent.ant\n");
    EXPECT_FALSE(fs::exists(s.path("x"))) << "nothing is written for a refused model";
}

TEST(OptRun, VariableWithoutVarLineNeverReachesTheOptimisedModel) {
    // L exists only as an optimizer variable: candidates see it through the override, the
    // written model does not define it, and the final run of that model fails.
    Scratch s("novar");
    s.write("m.ant",
            "FREQ 14.2\nWIRE 0 0 -L/2 0 0 L/2\nSOURCE 1 50\nOPTVAR L 9 11\nGOAL x target=0\nOPTSET pop=4 gen=2\n");
    const Outcome r = kelmo(s.dir.string(), "-opt m.ant");
    EXPECT_NE(r.code, 0);
    const std::vector<double> costs = gen_costs(r.out);
    ASSERT_EQ(costs.size(), 2u);
    EXPECT_LT(costs[1], 1e9) << "the candidates themselves were solved";
    EXPECT_EQ(read_text(s.path("m_opt.ant")).find("L="), std::string::npos);
    EXPECT_NE(r.out.find("ERROR: "), std::string::npos);
}
