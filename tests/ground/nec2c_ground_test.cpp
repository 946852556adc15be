// Cross-check of the Sommerfeld ground with the peer engine nec2c and its Sommerfeld-Norton
// ground (GN 2): dipoles low over average ground and a ground-plane vertical with radials
// just above it. Both engines read the same deck; the feed models differ (a voltage on a
// segment there, at a node here), so impedances agree to a few percent, not exactly; the
// change that the ground makes to a dipole's impedance agrees to a few tenths of an ohm.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/constants.h"
#include "farfield/pattern.h"
#include "mesh/mesh.h"
#include "model/model.h"
#include "mom/solve.h"

using cd = std::complex<double>;

namespace {

const char* NEC2C = "/usr/bin/nec2c";

// Feed impedance and the largest total gain (dBi) of the radiation-pattern table.
bool nec2c_results(const std::string& report, cd& z, double& gmax) {
    std::ifstream in(report);
    std::string line;
    bool have_z = false, in_pattern = false;
    gmax = -1e9;
    while (std::getline(in, line)) {
        if (line.find("ANTENNA INPUT PARAMETERS") != std::string::npos) {
            for (int k = 0; k < 3 && std::getline(in, line);) k++;
            std::istringstream row(line);
            double v[8];
            for (double& x : v)
                if (!(row >> x)) return false;
            z = cd(v[6], v[7]);
            have_z = true;
        }
        if (line.find("RADIATION PATTERNS") != std::string::npos) in_pattern = true;
        if (!in_pattern) continue;
        std::istringstream row(line);
        double th, ph, gv, gh, gt;
        if (row >> th >> ph >> gv >> gh >> gt) gmax = std::max(gmax, gt);
    }
    return have_z && gmax > -999;
}

}  // namespace

TEST(CrossCheck, SommerfeldGroundAgreesWithNec2c) {
    if (access(NEC2C, X_OK) != 0) GTEST_SKIP() << "nec2c not installed";
    const std::string ground = "GE 1\nGN 2 0 0 0 13 0.005\n";
    const std::string tail = "FR 0 1 0 0 14.2 0\nRP 0 19 37 1000 0 0 5 10\nXQ\nEN\n";
    const std::string centre_feed = "EX 0 1 21 0 1 0\n";
    auto dipole = [](const char* h) { return std::string("GW 1 41 -5.15 0 ") + h + " 5.15 0 " + h + " 0.001\n"; };
    const auto dir = std::filesystem::temp_directory_path() / ("kelmo_nec2c_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    struct Cleanup {
        std::filesystem::path d;
        ~Cleanup() { std::filesystem::remove_all(d); }
    } cleanup{dir};
    const double f = 14.2e6;

    // Feed impedance and largest gain of one deck from both engines.
    struct Both {
        cd z, zref;
        double g = 0, gref = 0;
    };
    auto run = [&](const char* name, const std::string& cards, Both& r) {
        const std::string deck = (dir / "ground.nec").string(), report = (dir / "ground.out").string();
        std::ofstream(deck) << "CM " << name << "\nCE\n" << cards << tail;
        ASSERT_EQ(std::system((std::string(NEC2C) + " -i " + deck + " -o " + report + " > /dev/null 2>&1").c_str()), 0);
        ASSERT_TRUE(nec2c_results(report, r.zref, r.gref)) << name;

        Model model;
        Mesh mesh;
        char msg[512] = {0};
        ASSERT_EQ(model_read(deck.c_str(), model, msg, sizeof msg), 0) << msg;
        ASSERT_EQ(model.somm, cards.find("GN 2") != std::string::npos ? 1 : 0) << name;
        ASSERT_EQ(mesh_build(model, mesh, f, msg, sizeof msg), 0) << msg;
        std::vector<cd> cur((size_t)mesh.nunk);
        FreqSolution sol;
        ASSERT_EQ(solve_freq(model, mesh, f, cur.data(), sol, nullptr), 0);
        r.z = sol.zin;
        // Largest gain on the same 5 x 10 degree grid of the upper half-space.
        double g = 0;
        for (int i = 0; i <= 18; i++)
            for (int j = 0; j <= 36; j++)
                g = std::max(g, gain_dir(model, mesh, f, cur.data(), sol.pin, 5 * i * DEG, 10 * j * DEG));
        r.g = 10 * std::log10(g);
    };

    // The same dipole in free space: the feed models differ (a voltage on a segment there, at a
    // node here), which moves both impedances alike, so the change that the ground brings must
    // agree far closer than the impedances themselves.
    Both free;
    run("dipole in free space", dipole("10") + "GE 0\n" + centre_feed, free);
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        const char* name;
        std::string cards;
        bool dipole;
    } cases[] = {
        {"dipole 0.5 m", dipole("0.5") + ground + centre_feed, true},
        {"dipole 2 m", dipole("2") + ground + centre_feed, true},
        {"dipole 10 m", dipole("10") + ground + centre_feed, true},
        {"vertical with radials 0.1 m",
         "GW 1 21 0 0 0.1 0 0 5.38 0.005\n"
         "GW 2 21 0 0 0.1 5.28 0 0.1 0.001\n"
         "GW 3 21 0 0 0.1 0 5.28 0.1 0.001\n"
         "GW 4 21 0 0 0.1 -5.28 0 0.1 0.001\n"
         "GW 5 21 0 0 0.1 0 -5.28 0.1 0.001\n" +
             ground + "EX 0 1 1 0 1 0\n",
         false},
    };
    for (const auto& c : cases) {
        Both r;
        run(c.name, c.cards, r);
        ASSERT_FALSE(HasFatalFailure());
        const double dz = std::abs(r.z - r.zref) / std::abs(r.zref);
        std::printf("%s: zin %.2f %+.2fj, nec2c %.2f %+.2fj (%.1f %%); gain %.2f dBi, nec2c %.2f dBi\n", c.name,
                    r.z.real(), r.z.imag(), r.zref.real(), r.zref.imag(), 100 * dz, r.g, r.gref);
        EXPECT_LT(dz, 0.04) << c.name;
        EXPECT_LT(std::fabs(r.g - r.gref), 0.3) << c.name;
        if (c.dipole) {
            const cd dk = r.z - free.z, dn = r.zref - free.zref;
            std::printf("  ground's part: %.2f %+.2fj, nec2c %.2f %+.2fj\n", dk.real(), dk.imag(), dn.real(),
                        dn.imag());
            EXPECT_LT(std::abs(dk - dn), 0.03 * std::abs(dn)) << c.name;
        }
    }
}
