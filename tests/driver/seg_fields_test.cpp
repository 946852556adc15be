// The midpoint scalar potential of the segment charges.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "driver/seg_fields.h"
#include "driver_fixture.h"

namespace {
using cd = std::complex<double>;
constexpr double C0 = 299792458.0;
constexpr double FOUR_PI_EPS0 = 1.1126500554478704e-10;
}  // namespace

TEST(SegFields, DistantChargeActsAsAPointChargeWithRetardation) {
    // Two 1 cm segments 100 m apart along x; only the first carries charge.
    const Mesh mesh = test_mesh(
        {TestWire{{0, 0, -0.005}, {0, 0, 0.005}, 1, 1e-4}, TestWire{{100, 0, -0.005}, {100, 0, 0.005}, 1, 1e-4}});
    const double f = 3e6, w = 2 * M_PI * f, k = w / C0;
    std::vector<cd> i1 = {cd(2e-3, 1e-3), 0.0};
    const cd q = cd(0, 1) * i1[0] / (w * 0.01);  // charge per metre on the first segment
    const cd point = q * 0.01 * std::polar(1.0 / 100.0, -k * 100.0) / FOUR_PI_EPS0;

    for (int ground : {GND_FREE, GND_PERFECT}) {
        Model model;
        model.ground = ground;
        // Lift both segments so that the image exists but lies well apart.
        Mesh m = mesh;
        for (Segment& s : m.segs)
            for (double* p : {s.a, s.b, s.mid}) p[2] += 10;
        std::vector<cd> phi;
        seg_potential(model, m, f, i1, phi);
        cd expect = point;
        if (ground == GND_PERFECT) {
            // Image charge of opposite sign at z = -10, seen from the probe at z = +10.
            const double ri = std::sqrt(100.0 * 100.0 + 20.0 * 20.0);
            expect -= q * 0.01 * std::polar(1.0 / ri, -k * ri) / FOUR_PI_EPS0;
        }
        const double err = std::abs(phi[1] - expect) / std::abs(expect);
        EXPECT_LT(err, 1e-6) << "ground " << ground << " relative error " << err;
    }
}

TEST(SegFields, PotentialSkippedAboveSegmentLimit) {
    const Mesh mesh = test_mesh({TestWire{{0, 0, 0}, {80.01, 0, 0}, POTENTIAL_MAXSEG + 1, 0.001}});
    std::vector<cd> i1(mesh.nseg, cd(1, 0));
    Model model;
    std::vector<cd> phi;
    seg_potential(model, mesh, 1e6, i1, phi);
    ASSERT_EQ((int)phi.size(), mesh.nseg);
    for (const cd& p : phi) ASSERT_EQ(p, cd(0, 0));
}
