// End-to-end runs of the kelmo program: report, result files, exit codes and their errors.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run.h"
#include "driver_fixture.h"
#include "kelmo_run.h"
#include "mom/solve_alloc.h"

using json = nlohmann::json;

namespace {

std::string fixture(const char* name) { return std::string(KELMO_FIXTURES) + "/driver/fixtures/" + name; }

bool is_number(const std::string& t, double& v) {
    char* end = nullptr;
    v = strtod(t.c_str(), &end);
    return !t.empty() && end && *end == 0;
}

// Numbers agree within rel (relative) plus abs (absolute); other tokens must be equal.
::testing::AssertionResult tokens_match(const std::string& got, const std::string& want, double rel, double abs) {
    std::istringstream g(got), w(want);
    std::string a, b;
    int k = 0;
    while (true) {
        const bool ga = (bool)(g >> a), wb = (bool)(w >> b);
        if (!ga && !wb) return ::testing::AssertionSuccess();
        if (ga != wb) return ::testing::AssertionFailure() << "token count differs at token " << k;
        double x, y;
        if (is_number(a, x) && is_number(b, y)) {
            if (std::fabs(x - y) > rel * std::max(std::fabs(x), std::fabs(y)) + abs)
                return ::testing::AssertionFailure() << "token " << k << ": " << a << " vs " << b;
        } else if (a != b) {
            return ::testing::AssertionFailure() << "token " << k << ": '" << a << "' vs '" << b << "'";
        }
        ++k;
    }
}

// JSON values agree, numbers within the tolerances; path names the place of a difference.
void json_match(const json& got, const json& want, const std::string& path, double rel, double abs) {
    if (got.is_number() && want.is_number()) {
        const double x = got.get<double>(), y = want.get<double>();
        EXPECT_LE(std::fabs(x - y), rel * std::max(std::fabs(x), std::fabs(y)) + abs)
            << path << ": " << x << " vs " << y;
        return;
    }
    ASSERT_EQ(got.type_name(), want.type_name()) << path;
    if (got.is_object()) {
        std::vector<std::string> kg, kw;
        for (auto it = got.begin(); it != got.end(); ++it) kg.push_back(it.key());
        for (auto it = want.begin(); it != want.end(); ++it) kw.push_back(it.key());
        ASSERT_EQ(kg, kw) << path;
        for (auto it = want.begin(); it != want.end(); ++it) {
            if (it.key() == "runtime" || it.key() == "input") continue;
            // Gains far down in a null swing widely with tiny changes; compare them loosely.
            const bool gains = path == "/pattern";
            json_match(got[it.key()], it.value(), path + "/" + it.key(), rel, gains ? 0.05 : abs);
        }
    } else if (got.is_array()) {
        ASSERT_EQ(got.size(), want.size()) << path;
        for (size_t i = 0; i < got.size(); ++i) {
            if (path.rfind("/pattern/", 0) == 0 && want[i].is_number() && want[i].get<double>() < -40) continue;
            json_match(got[i], want[i], path + "/" + std::to_string(i), rel, abs);
        }
    } else {
        EXPECT_EQ(got, want) << path;
    }
}

using ojson = nlohmann::ordered_json;

}  // namespace

// A free-space half-wave dipole with a reflector (a unique beam direction, so the stored
// direction and beam widths are not ties): console report and results.json against the
// stored run, and the physics that run must show whatever the stored numbers.
// After a deliberate change of the solver's numbers, store a new run (from tests/driver/fixtures):
//   kelmo golden.ant -o DIR -conv -dth 10 -dph 15 | grep -v -E '^  Run time|^Results written to' > golden_report.txt
//   cp DIR/results.json golden_results.json
TEST(Run, GoldenDipoleWithReflector) {
    const std::string dir = fixture_tmpdir("golden");
    const RunOut r = kelmo({fixture("golden.ant"), "-o", dir, "-conv", "-dth", "10", "-dph", "15"});
    ASSERT_EQ(r.code, 0) << r.out;

    // Report: every line but the run time and the output path.
    std::string report;
    {
        std::istringstream in(r.out);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("  Run time", 0) != 0 && line.rfind("Results written to", 0) != 0) report += line + "\n";
    }
    const std::string want_report = fixture_read(fixture("golden_report.txt"));
    ASSERT_FALSE(want_report.empty());
    EXPECT_TRUE(tokens_match(report, want_report, 2e-3, 2e-3)) << report;
    EXPECT_NE(r.out.find("\nResults written to " + dir + "/results.json\n"), std::string::npos) << r.out;

    const std::string text = fixture_read(dir + "/results.json");
    const ojson j = ojson::parse(text);  // a parse error fails the test
    const ojson want = ojson::parse(fixture_read(fixture("golden_results.json")));
    json_match(json::parse(text), json::parse(want.dump()), "", 2e-3, 1e-6);
    std::vector<std::string> keys, want_keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    for (auto it = want.begin(); it != want.end(); ++it) want_keys.push_back(it.key());
    EXPECT_EQ(keys, want_keys);

    // The title keeps its quotes and backslash escaped and loses its tab.
    EXPECT_NE(text.find("\"title\":\"Dipole \\\"golden\\\" \\\\ reflectorwith tab\""), std::string::npos)
        << text.substr(0, 120);
    EXPECT_EQ(j["input"], fixture("golden.ant"));

    // Physics: a lossless antenna radiates all its input (average gain 1); the reflector
    // turns the dipole's 2.15 dBi into a beam of a few dB more along +x, away from it.
    const ojson& d = j["design"];
    EXPECT_NEAR(d["agt"].get<double>(), 1.0, 0.02);
    EXPECT_GT(d["gmax"].get<double>(), 4.5);
    EXPECT_LT(d["gmax"].get<double>(), 7.5);
    EXPECT_GT(d["fb"].get<double>(), 6);
    EXPECT_NEAR(d["thmax"].get<double>(), 90, 1e-9);
    EXPECT_NEAR(d["phmax"].get<double>(), 0, 1e-9);
    // The finer mesh moves the impedance by a few percent at most, and the design feed
    // point is still the centre node of the design mesh.
    EXPECT_GE(d["convdz"].get<double>(), 0);
    EXPECT_LT(d["convdz"].get<double>(), 0.05);
    EXPECT_NEAR(j["sources"][0]["x"].get<double>(), 0, 1e-9);
    EXPECT_NEAR(j["sources"][0]["y"].get<double>(), 0, 1e-9);
    EXPECT_NEAR(std::hypot(d["convzr"].get<double>() - d["zr"].get<double>(),
                           d["convzi"].get<double>() - d["zi"].get<double>()),
                0, 0.05 * std::hypot(d["zr"].get<double>(), d["zi"].get<double>()));

    // The source current is the one that makes the feed impedance.
    const std::complex<double> zs(j["sources"][0]["zr"].get<double>(), j["sources"][0]["zi"].get<double>());
    EXPECT_LT(std::abs(zs - std::complex<double>(d["zr"].get<double>(), d["zi"].get<double>())), 1e-3 * std::abs(zs));

    // results.s1p: one row per sweep point, reading back to the sweep's impedances.
    std::ifstream s1p(dir + "/results.s1p");
    ASSERT_TRUE(s1p.good());
    std::string line;
    size_t row = 0;
    double z0 = 0;
    while (std::getline(s1p, line)) {
        if (line.empty() || line[0] == '!') continue;
        if (line[0] == '#') {
            EXPECT_EQ(line, "# MHZ S RI R 50");
            z0 = 50;
            continue;
        }
        double f, gr, gi;
        ASSERT_EQ(sscanf(line.c_str(), "%lf %lf %lf", &f, &gr, &gi), 3) << line;
        ASSERT_LT(row, j["sweep"].size());
        const ojson& sw = j["sweep"][row++];
        const std::complex<double> g(gr, gi), z = z0 * (1.0 + g) / (1.0 - g);
        const std::complex<double> zj(sw[1].get<double>(), sw[2].get<double>());
        EXPECT_NEAR(f * 1e6, sw[0].get<double>(), 1e-3);
        EXPECT_LT(std::abs(z - zj), 1e-5 * std::abs(zj)) << "row " << row;
    }
    EXPECT_EQ(row, 5u);
}

TEST(Run, PatternGridSizes) {
    struct Case {
        const char* model;
        std::vector<std::string> extra;
        int nth, nph;
    };
    const std::string vert = fixture_tmpdir("vert_model") + "/vertical.ant";
    {
        std::ofstream f(vert);
        f << "TITLE quarter-wave vertical\nFREQ 290 MHz\nWIRE 0 0 0 0 0 0.25 r=0.001\nSOURCE 1 0\nGROUND perfect\n";
    }
    const Case cases[] = {
        {"dipole", {}, 91, 73},   {"dipole", {"-dth", "5"}, 37, 73},   {"dipole", {"-dth", "0", "-dph", "10"}, 91, 37},
        {"vertical", {}, 46, 73}, {"vertical", {"-dth", "5"}, 19, 73},
    };
    for (const Case& c : cases) {
        const std::string dir = fixture_tmpdir("pattern");
        std::vector<std::string> args = {std::string(c.model) == "dipole" ? fixture("dipole.ant") : vert, "-q", "-o",
                                         dir};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const RunOut r = kelmo(args);
        ASSERT_EQ(r.code, 0) << c.model << r.out;
        EXPECT_EQ(r.out, "") << "-q prints nothing on success";
        const json j = json::parse(fixture_read(dir + "/results.json"));
        const json& p = j["pattern"];
        EXPECT_EQ(p["nth"], c.nth) << c.model;
        EXPECT_EQ(p["nph"], c.nph) << c.model;
        for (const char* k : {"gt", "gv", "gh", "gr", "gl"}) EXPECT_EQ(p[k].size(), (size_t)(c.nth * c.nph)) << k;
    }
    // Steps so fine that the grid could not be held end with a model error before any solve.
    const std::string dir = fixture_tmpdir("pattern_huge");
    const RunOut r = kelmo({fixture("dipole.ant"), "-q", "-o", dir, "-dth", "1e-6", "-dph", "1e-6"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out.rfind("ERROR: pattern steps dth 1e-06, dph 1e-06 need more than", 0), 0u) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir + "/results.json"));
}

TEST(Run, DesignFrequencyInTheSweepIsSolvedOnceForBoth) {
    // 290 MHz is the middle of the fixture's three sweep points, so one solve serves the
    // sweep row and the design block. Swept at two points instead, the design frequency
    // gets a solve of its own: the design figures, currents and pattern must be the same
    // bit for bit, and the shared sweep row must show the design solve's figures.
    const std::string text = fixture_read(fixture("dipole.ant"));
    const std::string two = fixture_tmpdir("design_apart") + "/dipole.ant";
    {
        std::ofstream f(two);
        f << std::string(text).replace(text.find("SWEEP 280 300 3"), 15, "SWEEP 280 300 2");
    }
    json runs[2];
    const std::string models[2] = {fixture("dipole.ant"), two};
    for (int m = 0; m < 2; m++) {
        const std::string dir = fixture_tmpdir(m ? "design_apart_out" : "design_shared_out");
        const RunOut r = kelmo({models[m], "-q", "-o", dir});
        ASSERT_EQ(r.code, 0) << r.out;
        runs[m] = json::parse(fixture_read(dir + "/results.json"));
    }
    for (const char* k :
         {"f", "zr", "zi", "swr", "pin", "prad", "eff", "agt", "gmax", "thmax", "phmax", "fb", "bwaz", "bwel"})
        EXPECT_EQ(runs[0]["design"][k], runs[1]["design"][k]) << k;
    EXPECT_EQ(runs[0]["segs"], runs[1]["segs"]);
    EXPECT_EQ(runs[0]["pattern"], runs[1]["pattern"]);
    // The row is printed with fewer digits: f, R, X, SWR, gain, front/back.
    const json& row = runs[0]["sweep"][1];
    const char* keys[] = {"f", "zr", "zi", "swr", "gmax", "fb"};
    for (int c = 0; c < 6; c++) {
        const double want = runs[0]["design"][keys[c]].get<double>();
        EXPECT_NEAR(row[c].get<double>(), want, 1e-3 * std::fabs(want)) << keys[c];
    }
}

TEST(Run, NecDeckSkipsTheConvergenceCheck) {
    const std::string dir = fixture_tmpdir("nec");
    const RunOut r = kelmo({fixture("dipole.nec"), "-o", dir, "-conv"});
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out.find("Mesh convergence"), std::string::npos) << r.out;
    const std::string text = fixture_read(dir + "/results.json");
    EXPECT_NE(text.find("\"convdz\":-1,\"convzr\":0,\"convzi\":0"), std::string::npos);
    // No SWEEP: one table row, no resonance or peak estimate, no Touchstone file.
    const json j = json::parse(text);
    EXPECT_EQ(j["sweep"].size(), 1u);
    EXPECT_EQ(j["design"]["fres"], -1);
    EXPECT_EQ(j["design"]["fpeak"], -1);
    EXPECT_FALSE(std::filesystem::exists(dir + "/results.s1p"));
}

TEST(Run, UnwritableOutputEndsWithExitFive) {
    const std::string base = fixture_tmpdir("unwritable");
    // A plain file where the folder should be: neither the folder nor the file can be made.
    { std::ofstream(base + "/file") << "x"; }
    const std::string overlong = base + "/" + std::string(1100, 'd');
    const std::string blocked = base + "/file/out";
    for (const std::string& dir : {blocked, overlong}) {
        const RunOut r = kelmo({fixture("dipole.ant"), "-q", "-o", dir});
        EXPECT_EQ(r.code, 5) << dir.size();
        EXPECT_EQ(r.out, "ERROR: cannot write " + dir + "/results.json\n") << r.out.substr(0, 200);
        // The preview ends with the same code but prints nothing.
        const RunOut p = kelmo({fixture("dipole.ant"), "-mesh", "-o", dir});
        EXPECT_EQ(p.code, 5) << dir.size();
        EXPECT_EQ(p.out, "") << p.out.substr(0, 200);
    }
    // A read-only folder (root writes anyway, so only checked for other users).
    if (geteuid() != 0) {
        const std::string ro = base + "/ro";
        std::filesystem::create_directory(ro);
        std::filesystem::permissions(ro, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        const RunOut r = kelmo({fixture("dipole.ant"), "-q", "-o", ro});
        EXPECT_EQ(r.code, 5);
        EXPECT_EQ(r.out, "ERROR: cannot write " + ro + "/results.json\n");
        std::filesystem::permissions(ro, std::filesystem::perms::owner_all);
    }
}

TEST(Run, MeshPreviewAndItsErrorForm) {
    const std::string dir = fixture_tmpdir("preview");
    RunOut r = kelmo({fixture("dipole.ant"), "-mesh", "-o", dir});
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "Mesh written to " + dir + "/mesh.json\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "/results.json")) << "nothing is solved in preview";
    const json m = json::parse(fixture_read(dir + "/mesh.json"));
    // The segments tile the 0.5 m wire end to end.
    const int nseg = m["mesh"]["nseg"];
    ASSERT_EQ((int)m["segs"].size(), nseg);
    EXPECT_NEAR(m["segs"][0][1].get<double>(), -0.25, 1e-9);
    EXPECT_NEAR(m["segs"][nseg - 1][4].get<double>(), 0.25, 1e-9);
    for (int i = 1; i < nseg; ++i) EXPECT_NEAR(m["segs"][i][1].get<double>(), m["segs"][i - 1][4].get<double>(), 1e-6);
    EXPECT_NEAR(m["sources"][0]["y"].get<double>(), 0, 1e-9);

    struct Case {
        const char* model;
        int code;
        const char* message;
    };
    const Case cases[] = {{"no_freq.ant", 2, "no frequency (FREQ) given"}, {"zero_wire.ant", 3, "zero length"}};
    for (const Case& c : cases) {
        const std::string edir = fixture_tmpdir("preview_err") + "/sub";
        r = kelmo({fixture(c.model), "-mesh", "-q", "-o", edir});
        EXPECT_EQ(r.code, c.code) << c.model;
        EXPECT_EQ(r.out.rfind("ERROR: ", 0), 0u) << r.out;
        const json e = json::parse(fixture_read(edir + "/mesh.json"));
        ASSERT_EQ(e.size(), 1u);
        EXPECT_NE(e["error"].get<std::string>().find(c.message), std::string::npos) << e.dump();
        EXPECT_EQ(r.out, "ERROR: " + e["error"].get<std::string>() + "\n");
    }
}

// A solve that finds no memory for its matrix ends with exit 4 and says how large the matrix
// is: the wire unknowns plus one voltage unknown for each line port without a source. The
// solve's allocation ceiling stands in for a machine without the memory; the run goes
// through run_main in a child process so that the ceiling stays there.
TEST(Run, OutOfMemorySolveNamesTheMatrixSize) {
    const std::string dir = fixture_tmpdir("nomem");
    const std::string model = dir + "/line.ant";
    {
        std::ofstream(model) << "FREQ 300\nSWEEP 290 310 3\nWIRE 0 -0.25 0 0 0.25 0 r=0.001\n"
                                "WIRE 1 -0.25 0 1 0.25 0 r=0.001\nSOURCE 1 50\nTL 1 25 2 50 Z0=50 len=1\n";
    }
    const RunOut plain = kelmo({model, "-q", "-o", dir});
    ASSERT_EQ(plain.code, 0) << plain.out;
    const int nunk = json::parse(fixture_read(dir + "/results.json"))["mesh"]["nunk"];

    const std::string out = dir + "/stdout.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen(out.c_str(), "w", stdout)) _exit(127);
        solve_set_alloc_limit(1);
        std::vector<std::string> args = {"kelmo", model, "-q", "-o", dir};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        const int rc = run_main((int)argv.size(), argv.data());
        std::fflush(stdout);
        _exit(rc);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 4);
    const int n = nunk + 2;  // both line ends are on unsourced nodes
    char want[160];
    std::snprintf(want, sizeof want, "ERROR: the matrix of %d unknowns needs %.3g GB and could not be allocated\n", n,
                  n * n * 16 / 1e9);
    EXPECT_EQ(fixture_read(out), want);
}
