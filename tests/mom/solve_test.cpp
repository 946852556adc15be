// Frequency solve of wire antennas against closed forms, published impedances and reciprocity.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include "mom/solve.h"
#include "mom/solve_alloc.h"
#include "mom_fixture.h"

using namespace momtest;
using cd = std::complex<double>;

namespace {

const double kF = kC0;  // wavelength 1 m

struct Solved {
    int rc = 0;
    FreqSolution sol;
    std::vector<cd> cur, src;
};

Solved run(const Model& model, const Mesh& mesh, double f = kF, int want_prad = 0) {
    Solved r;
    r.cur.assign((size_t)mesh.nunk, 0);
    r.src.assign((size_t)model.nsrc(), 0);
    r.rc = solve_freq(model, mesh, f, r.cur.data(), r.sol, want_prad, r.src.data());
    return r;
}

// Feed impedance of a centre-fed dipole of half-length h (wavelengths) and radius a.
cd dipole_z(double h, double a, int nseg, int ground = GND_FREE) {
    Model model;
    model.ground = ground;
    Mesh mesh;
    if (ground == GND_FREE) {
        mesh = build_mesh({dipole(h, a, nseg)});
        model.sources.push_back(source_at(unk_at(mesh, 0, 0, 0)));
    } else {
        mesh = build_mesh({WireSpec{{0, 0, 0}, {0, 0, h}, nseg / 2, a}}, true);
        model.sources.push_back(source_at(unk_at(mesh, 0, 0, 0)));
    }
    Solved s = run(model, mesh);
    EXPECT_EQ(s.rc, 0);
    return s.sol.zin;
}

}  // namespace

TEST(Dipole, HalfWaveMatchesKingsTables) {
    const struct {
        double omega;
        cd king;
    } cases[] = {{15, {81.5, 43.4}}, {20, {78.1, 43.6}}};
    for (const auto& tc : cases) {
        const double h = 0.25, a = 2 * h * std::exp(-tc.omega / 2);
        for (int nseg : {20, 40, 80}) {
            cd z = dipole_z(h, a, nseg);
            double rerr = (z.real() - tc.king.real()) / tc.king.real();
            double xerr = z.imag() - tc.king.imag();
            std::printf("Omega %.0f, %d segments: Z = %.2f %+.2fj ohm, R error %.2f %%, X error %.2f ohm\n",
                        tc.omega, nseg, z.real(), z.imag(), 100 * rerr, xerr);
            EXPECT_LT(std::fabs(rerr), 0.04) << "Omega " << tc.omega << " nseg " << nseg;
            EXPECT_LT(std::fabs(xerr), 4.0) << "Omega " << tc.omega << " nseg " << nseg;
        }
    }
}

TEST(Dipole, ThinWireLimit) {
    const double h = 0.25;
    double prev = 1e9;
    for (double omega : {15.0, 20.0, 25.0, 30.0}) {
        cd z = dipole_z(h, 2 * h * std::exp(-omega / 2), 60);
        double dist = std::abs(z - cd(73.1, 42.5));
        std::printf("Omega %.0f: Z = %.2f %+.2fj, distance to 73.1+j42.5 = %.2f ohm\n", omega, z.real(), z.imag(), dist);
        EXPECT_LT(dist, prev) << "Omega " << omega;
        prev = dist;
    }
    // The approach is slow (about 1/Omega); at Omega = 30 it is within a few ohms.
    EXPECT_LT(prev, 4.0);
}

TEST(Monopole, QuarterWaveOnPerfectGroundIsHalfTheDipole) {
    const double h = 0.25, a = 1e-3;
    for (int ground : {GND_PERFECT, GND_MININEC}) {
        cd zd = dipole_z(h, a, 40);
        cd zm = dipole_z(h, a, 40, ground);
        double err = std::abs(2.0 * zm - zd) / std::abs(zd);
        std::printf("ground %d: monopole %.3f %+.3fj, dipole/2 %.3f %+.3fj, rel diff %.2e\n", ground, zm.real(),
                    zm.imag(), zd.real() / 2, zd.imag() / 2, err);
        EXPECT_LT(err, 0.01) << "ground kind " << ground;
    }
}

TEST(Reciprocity, TransferImpedanceIsTheSameBothWays) {
    // Two unequal dipoles, tilted and offset, over free space and over real ground:
    // the short-circuit current at one feed due to 1 V at the other is symmetric.
    for (int ground : {GND_FREE, GND_REAL}) {
        Model model;
        model.ground = ground;
        model.gnd_eps = 10;
        model.gnd_sigma = 0.01;
        Mesh mesh = build_mesh({WireSpec{{0, 0, 0.4}, {0, 0.1, 0.9}, 12, 1e-3},
                                WireSpec{{0.3, 0.2, 0.5}, {0.7, 0.3, 0.8}, 10, 2e-3}},
                               ground != GND_FREE);
        int u1 = unk_at(mesh, 0, 0.05, 0.65), u2 = unk_at(mesh, 0.5, 0.25, 0.65);
        ASSERT_GE(u1, 0);
        ASSERT_GE(u2, 0);
        model.sources = {source_at(u1)};
        Solved s1 = run(model, mesh);
        model.sources = {source_at(u2)};
        Solved s2 = run(model, mesh);
        ASSERT_EQ(s1.rc, 0);
        ASSERT_EQ(s2.rc, 0);
        cd y21 = s1.cur[(size_t)u2], y12 = s2.cur[(size_t)u1];
        double err = std::abs(y21 - y12) / std::abs(y12);
        std::printf("ground %d: y21 %.6e %+.6ej, y12 %.6e %+.6ej, rel diff %.2e\n", ground, y21.real(), y21.imag(),
                    y12.real(), y12.imag(), err);
        EXPECT_LT(err, 1e-4) << "ground kind " << ground;
    }
}

TEST(Sources, TwoSourcesOnOneUnknownAdd) {
    Mesh mesh = build_mesh({dipole(0.25, 1e-3, 20)});
    const int u = unk_at(mesh, 0, 0, 0);
    Model one, two;
    one.sources = {source_at(u, 1.0)};
    two.sources = {source_at(u, cd(0.6, 0.1)), source_at(u, cd(0.4, -0.1))};
    Solved a = run(one, mesh), b = run(two, mesh);
    ASSERT_EQ(a.rc, 0);
    ASSERT_EQ(b.rc, 0);
    EXPECT_LT(std::abs(b.src[0] - a.src[0]) / std::abs(a.src[0]), 1e-12);
    EXPECT_EQ(b.src[0], b.src[1]);
    EXPECT_LT(std::fabs(b.sol.pin - a.sol.pin) / a.sol.pin, 1e-12) << "input powers of the sources add";
    EXPECT_LT(std::abs(b.sol.zin - cd(0.6, 0.1) / a.src[0]) / std::abs(b.sol.zin), 1e-12) << "zin uses source 0";
    // Without lines the source current is the current of its unknown.
    EXPECT_EQ(a.src[0], a.cur[(size_t)u]);
    EXPECT_EQ(a.sol.iin, a.src[0]);
}

TEST(Sources, StandingWaveRatio) {
    // A series reactance at the feed that cancels the dipole's own reactance, and
    // z0ref equal to its resistance, make the feed matched.
    Mesh mesh = build_mesh({dipole(0.25, 1e-3, 20)});
    Model model;
    model.sources = {source_at(unk_at(mesh, 0, 0, 0))};
    Solved s = run(model, mesh);
    ASSERT_EQ(s.rc, 0);
    model.z0ref = s.sol.zin.real();
    const double x = s.sol.zin.imag();
    Load l;
    l.kind = 4;
    l.l = -x;
    l.unk = model.sources[0].unk;
    model.loads = {l};
    Solved m = run(model, mesh);
    EXPECT_NEAR(m.sol.swr, 1.0, 1e-9) << "zin " << m.sol.zin;
}

TEST(Solve, SingularSystemReturnsMinusTwoAndKeepsOutputs) {
    // An unknown whose basis carries no current gives an all-zero row and column.
    Mesh mesh = build_mesh({dipole(0.25, 1e-3, 4)});
    mesh.unks[0].part[0].sign = 0;
    mesh.unks[0].part[1].sign = 0;
    Model model;
    model.sources = {source_at(1)};
    std::vector<cd> cur((size_t)mesh.nunk, cd(7, 7));
    FreqSolution sol;
    sol.zin = cd(5, 5);
    EXPECT_EQ(solve_freq(model, mesh, kF, cur.data(), sol, 0, nullptr), -2);
    EXPECT_EQ(cur[1], cd(7, 7));
    EXPECT_EQ(sol.zin, cd(5, 5));
}

TEST(Solve, MatrixTooLargeReturnsMinusOne) {
    Mesh mesh = build_mesh({dipole(0.25, 1e-3, 20)});
    Model model;
    model.sources = {source_at(unk_at(mesh, 0, 0, 0))};
    std::vector<cd> cur((size_t)mesh.nunk, cd(7, 7));
    FreqSolution sol;
    // A ceiling below the 19 x 19 matrix stands in for a structure too large for memory.
    solve_set_alloc_limit(100);
    int rc = solve_freq(model, mesh, kF, cur.data(), sol, 0, nullptr);
    solve_set_alloc_limit(0);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(cur[0], cd(7, 7));
    EXPECT_EQ(solve_freq(model, mesh, kF, cur.data(), sol, 0, nullptr), 0);
}
