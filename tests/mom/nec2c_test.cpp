// Cross-check with the peer engine nec2c (different basis functions, so a few percent
// apart, not equal): a deck read and meshed by the full chain, solved at three frequencies.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mesh/mesh.h"
#include "model/model.h"
#include "mom/solve.h"
#include "nec2c_report.h"

using cd = std::complex<double>;

TEST(CrossCheck, DipoleImpedanceAgreesWithNec2c) {
    if (!nec2c::installed()) GTEST_SKIP() << "nec2c not installed";
    const std::string dir = testing::TempDir();
    for (double mhz : {280.0, 299.792458, 320.0}) {
        const std::string deck = dir + "mom_dipole.nec", report = dir + "mom_dipole.out";
        {
            std::ofstream d(deck);
            d << "CM dipole\nCE\nGW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 11 0 1 0\n"
              << "FR 0 1 0 0 " << mhz << " 0\nXQ\nEN\n";
        }
        ASSERT_TRUE(nec2c::run(deck, report));
        auto z = nec2c::source_impedances(report);
        ASSERT_EQ(z.size(), 1u);
        const cd zref = z[0];

        Model model;
        Mesh mesh;
        char msg[512] = {0};
        ASSERT_EQ(model_read(deck.c_str(), model, msg, sizeof msg), 0) << msg;
        ASSERT_EQ(mesh_build(model, mesh, mhz * 1e6, msg, sizeof msg), 0) << msg;
        std::vector<cd> cur((size_t)mesh.nunk);
        FreqSolution sol;
        ASSERT_EQ(solve_freq(model, mesh, mhz * 1e6, cur.data(), sol, nullptr), 0);
        mesh_free(mesh);
        // The feed models differ (a gap on a segment there, a node here): R agrees
        // closely, X within a few ohms.
        const double rerr = std::fabs(sol.zin.real() - zref.real()) / zref.real();
        const double xerr = std::fabs(sol.zin.imag() - zref.imag());
        std::printf("%.3f MHz: zin %.2f %+.2fj, nec2c %.2f %+.2fj, R diff %.1f %%, X diff %.1f ohm\n", mhz,
                    sol.zin.real(), sol.zin.imag(), zref.real(), zref.imag(), 100 * rerr, xerr);
        EXPECT_LT(rerr, 0.04) << mhz << " MHz";
        EXPECT_LT(xerr, 6.0) << mhz << " MHz";
        std::remove(deck.c_str());
        std::remove(report.c_str());
    }
}

namespace {

// Centre, length and radius of every segment in the "SEGMENTATION DATA" table of a report.
struct NecSeg {
    double x, y, z, len, radius;
};

std::vector<NecSeg> nec2c_segments(const std::string& report) {
    std::ifstream in(report);
    std::string line;
    std::vector<NecSeg> out;
    while (std::getline(in, line) && line.find("SEGMENTATION DATA") == std::string::npos) {
    }
    while (std::getline(in, line)) {
        std::istringstream row(line);
        int no;
        NecSeg s;
        double alpha, beta;
        if (!(row >> no >> s.x >> s.y >> s.z >> s.len >> alpha >> beta >> s.radius)) {
            if (!out.empty()) break;
            continue;
        }
        out.push_back(s);
    }
    return out;
}

}  // namespace

// GC cards taper a wire's segment lengths and radii geometrically; every segment of the
// mesh must lie, and be as long and as thick, as the peer engine places it -- for a
// tapered wire, its mirror image (which runs from the image of the original's first end, so
// its thick end is the image of the original's) and its scaled copy.
TEST(CrossCheck, TaperedWiresFollowTheDeckSegmentBySegment) {
    const char* exe = "/usr/bin/nec2c";
    if (std::system((std::string("test -x ") + exe).c_str()) != 0) GTEST_SKIP() << "nec2c not installed";
    const std::string dir = testing::TempDir();
    const std::string deck = dir + "mom_taper.nec", report = dir + "mom_taper.out";
    {
        std::ofstream d(deck);
        d << "CM tapered\nCE\nGW 1 5 0 0 0.1 0 0 1.1 0\nGC 0 0 1.5 0.001 0.016\n"
          << "GW 2 4 0.5 0 0.1 0.5 0 1.1 0\nGC 0 0 1 0.002 0.01\nGX 10 001\n"
          << "GW 30 3 1 0 -0.2 1 0 0.2 0.001\nGS 0 0 1.5\nGE 0\nEX 0 30 2 0 1 0\nFR 0 1 0 0 100 0\nXQ\nEN\n";
    }
    ASSERT_EQ(std::system((std::string(exe) + " -i " + deck + " -o " + report + " > /dev/null 2>&1").c_str()), 0);
    std::vector<NecSeg> ref = nec2c_segments(report);
    ASSERT_EQ(ref.size(), 21u);

    Model model;
    Mesh mesh;
    char msg[512] = {0};
    ASSERT_EQ(model_read(deck.c_str(), model, msg, sizeof msg), 0) << msg;
    ASSERT_EQ(mesh_build(model, mesh, 1e8, msg, sizeof msg), 0) << msg;
    int matched = 0;
    for (const Segment& s : mesh.segs) {
        if (s.tag == 30) continue;  // the fed wire, whose middle segment is respaced
        const NecSeg* hit = nullptr;
        for (const NecSeg& r : ref)
            if (std::fabs(r.x - s.mid[0]) < 1e-4 && std::fabs(r.y - s.mid[1]) < 1e-4 &&
                std::fabs(r.z - s.mid[2]) < 1e-4)
                hit = &r;
        ASSERT_NE(hit, nullptr) << "no segment of the deck is centred at " << s.mid[0] << " " << s.mid[1] << " "
                                << s.mid[2];
        EXPECT_NEAR(s.len, hit->len, 1e-4) << "at z = " << s.mid[2];
        EXPECT_NEAR(s.radius, hit->radius, 1e-4) << "at z = " << s.mid[2];
        matched++;
    }
    EXPECT_EQ(matched, 18);
    std::remove(deck.c_str());
    std::remove(report.c_str());
}
