// Frequency solve of wire antennas against closed forms, published impedances and reciprocity.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include "common/parallel.h"
#include "farfield/pattern.h"
#include "mom/fill.h"
#include "mom/lu/backend.h"
#include "mom/lu/textbook.h"
#include "mom/solve.h"
#include "mom/solve_alloc.h"
#include "mom_fixture.h"

using namespace momtest;
using cd = std::complex<double>;

namespace {

const double kF = C0;  // wavelength 1 m

struct Solved {
    int rc = 0;
    FreqSolution sol;
    std::vector<cd> cur, src;
};

Solved run(const Model& model, const Mesh& mesh, double f = kF, int want_prad = 0) {
    Solved r;
    r.cur.assign((size_t)mesh.nunk, 0);
    r.src.assign((size_t)model.nsrc(), 0);
    r.rc = solve_freq(model, mesh, f, r.cur.data(), r.sol, r.src.data());
    if (want_prad && r.rc == 0) prad_record(model, mesh, r.cur.data(), r.sol);
    return r;
}

// Feed impedance of a centre-fed dipole of half-length h (wavelengths) and radius a.
cd dipole_z(double h, double a, int nseg, int ground = GND_FREE) {
    Model model;
    model.ground = ground;
    Mesh mesh;
    if (ground == GND_FREE) {
        mesh = test_mesh({dipole(h, a, nseg)});
        model.sources.push_back(source_at(unk_at(mesh, 0, 0, 0)));
    } else {
        mesh = test_mesh({TestWire{{0, 0, 0}, {0, 0, h}, nseg / 2, a}}, true);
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
            std::printf("Omega %.0f, %d segments: Z = %.2f %+.2fj ohm, R error %.2f %%, X error %.2f ohm\n", tc.omega,
                        nseg, z.real(), z.imag(), 100 * rerr, xerr);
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
        std::printf("Omega %.0f: Z = %.2f %+.2fj, distance to 73.1+j42.5 = %.2f ohm\n", omega, z.real(), z.imag(),
                    dist);
        EXPECT_LT(dist, prev) << "Omega " << omega;
        prev = dist;
    }
    // The approach is slow (about 1/Omega); at Omega = 30 it is within a few ohms.
    EXPECT_LT(prev, 4.0);
}

TEST(Monopole, QuarterWaveOnPerfectGroundIsHalfTheDipole) {
    // Thin, and thick enough (segments of 1.25 radii) for the base segment and its image to
    // meet end to end as two tubes on one axis.
    const double h = 0.25;
    for (double a : {1e-3, 1e-2})
        for (int ground : {GND_PERFECT, GND_MININEC}) {
            cd zd = dipole_z(h, a, 40);
            cd zm = dipole_z(h, a, 40, ground);
            double err = std::abs(2.0 * zm - zd) / std::abs(zd);
            std::printf("radius %g, ground %d: monopole %.3f %+.3fj, dipole/2 %.3f %+.3fj, rel diff %.2e\n", a, ground,
                        zm.real(), zm.imag(), zd.real() / 2, zd.imag() / 2, err);
            EXPECT_LT(err, 0.01) << "radius " << a << ", ground kind " << ground;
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
        Mesh mesh = test_mesh(
            {TestWire{{0, 0, 0.4}, {0, 0.1, 0.9}, 12, 1e-3}, TestWire{{0.3, 0.2, 0.5}, {0.7, 0.3, 0.8}, 10, 2e-3}},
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
    Mesh mesh = test_mesh({dipole(0.25, 1e-3, 20)});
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
    Mesh mesh = test_mesh({dipole(0.25, 1e-3, 20)});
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
    // A negative resistance that cancels the radiation resistance leaves a pure reactance:
    // total reflection, and the ratio is held at the finite 2 / 1e-12 instead of infinity.
    l.r = -s.sol.zin.real();
    l.l = 0;
    model.loads = {l};
    Solved r = run(model, mesh);
    EXPECT_NEAR(r.sol.swr / 2e12, 1.0, 1e-3) << "zin " << r.sol.zin << " swr " << r.sol.swr;
}

TEST(Solve, FeedImpedanceAgreesWithTextbookElimination) {
    // The same matrix, with its loads, solved by the textbook elimination: the backend's
    // feed impedance agrees to rounding. Three loaded, unequal elements over real ground
    // and a dipole in free space; the larger model spans several factorisation panels.
    const struct {
        int ground, nseg;
        double feed_z, load_x;  // feed at (0, 0, feed_z), a lumped load at (load_x, 0, feed_z)
    } cases[] = {{GND_FREE, 40, 0, 0}, {GND_REAL, 160, 0.3, 0.2}};
    for (const auto& tc : cases) {
        Model model;
        model.ground = tc.ground;
        model.gnd_eps = 13;
        model.gnd_sigma = 0.005;
        Mesh mesh = tc.ground == GND_FREE
                        ? test_mesh({dipole(0.25, 1e-3, tc.nseg)})
                        : test_mesh({TestWire{{0, -0.26, 0.3}, {0, 0.26, 0.3}, tc.nseg, 2e-3, 3.5e7},
                                      TestWire{{0.2, -0.25, 0.3}, {0.2, 0.25, 0.3}, tc.nseg, 2e-3},
                                      TestWire{{0.35, -0.23, 0.3}, {0.35, 0.23, 0.3}, tc.nseg, 1e-3}});
        model.sources = {source_at(unk_at(mesh, 0, 0, tc.feed_z), cd(1, 0.5))};
        Load l;
        l.kind = 0;
        l.r = 5;
        l.l = 1e-9;
        l.unk = unk_at(mesh, tc.load_x, 0, tc.feed_z);
        model.loads = {l};
        Solved s = run(model, mesh);
        ASSERT_EQ(s.rc, 0);

        const int n = mesh.nunk;
        std::vector<cd> z((size_t)n * n, 0.0), rhs((size_t)n, 0.0);
        FillContext ctx;
        ctx.mesh = &mesh;
        ctx.z = z.data();
        ctx.ld = n;
        const double w = 2 * PI * kF;
        ctx.ground = ground_image(model, w);
        ctx.k = w / C0;
        ctx.jwmu = cd(0, w * MU0);
        ctx.inv_jweps = 1.0 / cd(0, w * EPS0);
        fill_matrix(ctx);
        fill_distributed(model, mesh, kF, z.data(), n);
        fill_lumped(model, kF, z.data(), n, n);
        rhs[(size_t)model.sources[0].unk] = model.sources[0].v;
        ASSERT_EQ(lu_solve(z.data(), rhs.data(), n), LU_OK);
        const cd zref = model.sources[0].v / rhs[(size_t)model.sources[0].unk];
        const double err = std::abs(s.sol.zin - zref) / std::abs(zref);
        std::printf("%s, %d unknowns: zin %.9f %+.9fj, textbook %.9f %+.9fj, rel diff %.1e\n", lu_backend_name(), n,
                    s.sol.zin.real(), s.sol.zin.imag(), zref.real(), zref.imag(), err);
        EXPECT_LT(err, 1e-9) << "ground kind " << tc.ground;
    }
}

TEST(Solve, CurrentsDoNotDependOnThreadCount) {
    // Three parallel wires over real ground: colour classes in the fill and several
    // factorisation panels, every stage split differently on 1, 2 and 3 threads.
    Model model;
    model.ground = GND_REAL;
    model.gnd_eps = 13;
    model.gnd_sigma = 0.005;
    Mesh mesh = test_mesh({TestWire{{0, -0.26, 0.3}, {0, 0.26, 0.3}, 200, 2e-3},
                            TestWire{{0.2, -0.25, 0.3}, {0.2, 0.25, 0.3}, 200, 2e-3},
                            TestWire{{0.35, -0.23, 0.3}, {0.35, 0.23, 0.3}, 200, 1e-3}});
    model.sources = {source_at(unk_at(mesh, 0, 0, 0.3))};
    std::vector<cd> first;
    for (int threads : {1, 2, 3}) {
        set_threads(threads);
        Solved s = run(model, mesh);
        ASSERT_EQ(s.rc, 0);
        if (first.empty())
            first = s.cur;
        else
            EXPECT_TRUE(s.cur == first) << lu_backend_name() << ", " << threads << " threads";
    }
    set_threads(0);
}

TEST(Solve, SingularSystemReturnsMinusTwoAndKeepsOutputs) {
    // An unknown whose basis carries no current gives an all-zero row and column.
    Mesh mesh = test_mesh({dipole(0.25, 1e-3, 4)});
    mesh.unks[0].part[0].sign = 0;
    mesh.unks[0].part[1].sign = 0;
    Model model;
    model.sources = {source_at(1)};
    std::vector<cd> cur((size_t)mesh.nunk, cd(7, 7));
    FreqSolution sol;
    sol.zin = cd(5, 5);
    EXPECT_EQ(solve_freq(model, mesh, kF, cur.data(), sol, nullptr), SOLVE_SINGULAR);
    EXPECT_EQ(cur[1], cd(7, 7));
    EXPECT_EQ(sol.zin, cd(5, 5));
}

TEST(Solve, MatrixTooLargeReturnsMinusOne) {
    Mesh mesh = test_mesh({dipole(0.25, 1e-3, 20)});
    Model model;
    model.sources = {source_at(unk_at(mesh, 0, 0, 0))};
    std::vector<cd> cur((size_t)mesh.nunk, cd(7, 7));
    FreqSolution sol;
    // A ceiling below the 19 x 19 matrix stands in for a structure too large for memory.
    solve_set_alloc_limit(100);
    int rc = solve_freq(model, mesh, kF, cur.data(), sol, nullptr);
    solve_set_alloc_limit(0);
    EXPECT_EQ(rc, SOLVE_NOMEM);
    EXPECT_EQ(cur[0], cd(7, 7));
    EXPECT_EQ(solve_freq(model, mesh, kF, cur.data(), sol, nullptr), 0);
}

namespace {

// A short stub fed at its centre: a small wire end for a line port.
TestWire stub(double x, double y) { return TestWire{{x, y, -0.01}, {x, y, 0.01}, 2, 1e-4}; }

cd alone_z(const TestWire& w) {
    Mesh mesh = test_mesh({w});
    Model model;
    model.sources = {source_at(unk_at(mesh, (w.a[0] + w.b[0]) / 2, (w.a[1] + w.b[1]) / 2, (w.a[2] + w.b[2]) / 2))};
    Solved s = run(model, mesh);
    EXPECT_EQ(s.rc, 0);
    return s.sol.zin;
}

}  // namespace

TEST(Lines, LosslessLineTransformsItsLoadAsTheTextbookSays) {
    // Source on a small stub, line to the centre of a half-wave dipole 5 wavelengths
    // away; the dipole's own feed impedance is the line's load.
    const TestWire st = stub(0, 0), dp = dipole(0.24, 1e-3, 24, 5, 0, 0);
    const cd zs = alone_z(st), zl = alone_z(dp);
    const struct { double z0, len, vf; } cases[] = {{300, 0.3, 1}, {50, 0.7, 0.66}, {75, 0.125, 1}};
    for (const auto& tc : cases) {
        Mesh mesh = test_mesh({st, dp});
        Model model;
        const int u1 = unk_at(mesh, 0, 0, 0), u2 = unk_at(mesh, 5, 0, 0);
        model.sources = {source_at(u1)};
        TLine t;
        t.unk1 = u1;
        t.unk2 = u2;
        t.z0 = tc.z0;
        t.len = tc.len;
        t.vf = tc.vf;
        model.tlines = {t};
        Solved s = run(model, mesh);
        ASSERT_EQ(s.rc, 0);
        const double bl = 2 * PI * tc.len / tc.vf;
        const cd j(0, 1);
        const cd zline = tc.z0 * (zl + j * tc.z0 * std::tan(bl)) / (tc.z0 + j * zl * std::tan(bl));
        const cd expect = 1.0 / (1.0 / zs + 1.0 / zline);
        double err = std::abs(s.sol.zin - expect) / std::abs(expect);
        std::printf("z0 %.0f len %.3f vf %.2f: zin %.3f %+.3fj, textbook %.3f %+.3fj, rel err %.2e\n", tc.z0, tc.len,
                    tc.vf, s.sol.zin.real(), s.sol.zin.imag(), expect.real(), expect.imag(), err);
        EXPECT_LT(err, 2e-3);
    }
}

TEST(Lines, AdmittanceOfLossyReversedAndNodeLengthLines) {
    // Both ends sourced (the far end by a 0 V source, i.e. shorted): the line adds no
    // equation and its admittances appear only in the source currents.
    const double z0 = 50;
    const struct {
        const char* name;
        double len, loss;
        int rev;
        double expect_db;  // matched attenuation
    } cases[] = {{"3 dB per 100 m, 100 m", 100, 3, 0, 3.0},
                 {"reversed", 100, 3, 1, 3.0},
                 {"length from the nodes (2.3 m)", 0, 0, 0, 0.0},
                 {"lossless 2.3 m", 2.3, 0, 0, 0.0}};
    cd y11_ref, y21_ref;
    for (const auto& tc : cases) {
        Mesh mesh = test_mesh({stub(0, 0), stub(2.3, 0)});
        Model model;
        const int u1 = unk_at(mesh, 0, 0, 0), u2 = unk_at(mesh, 2.3, 0, 0);
        model.sources = {source_at(u1, 1.0), source_at(u2, 0.0)};
        TLine t;
        t.unk1 = u1;
        t.unk2 = u2;
        t.z0 = z0;
        t.len = tc.len;
        t.loss = tc.loss;
        t.rev = tc.rev;
        model.tlines = {t};
        Solved s = run(model, mesh);
        ASSERT_EQ(s.rc, 0);
        // The line's share of each source current: y11 V1 at the near end, y21 V1 at the far end.
        const cd y11 = s.src[0] - s.cur[(size_t)u1], y21 = s.src[1] - s.cur[(size_t)u2];
        // Symmetric line: cosh(gl) = -y11/y21, sinh(gl) = -1/(z0 y21) (sign of y21 undone for rev).
        const cd y21n = tc.rev ? -y21 : y21;
        const cd egl = -y11 / y21n - 1.0 / (z0 * y21n);
        const double db = 20 * std::log10(std::abs(egl));
        std::printf("%s: y11 %.5f %+.5fj, y21 %.5f %+.5fj, matched loss %.4f dB\n", tc.name, y11.real(), y11.imag(),
                    y21.real(), y21.imag(), db);
        EXPECT_NEAR(db, tc.expect_db, 1e-6) << tc.name;
        if (tc.rev) {
            EXPECT_LT(std::abs(y11 - y11_ref), 1e-12 * std::abs(y11_ref)) << "rev keeps y11";
            EXPECT_LT(std::abs(y21 + y21_ref), 1e-12 * std::abs(y21_ref)) << "rev flips y21";
        } else if (tc.loss > 0) {
            y11_ref = y11;
            y21_ref = y21;
        }
        if (tc.len == 0) {
            y11_ref = y11;
            y21_ref = y21;
        } else if (tc.len == 2.3) {
            EXPECT_LT(std::abs(y11 - y11_ref), 1e-9 * std::abs(y11_ref)) << "len 0 = node distance";
            EXPECT_LT(std::abs(y21 - y21_ref), 1e-9 * std::abs(y21_ref)) << "len 0 = node distance";
        }
    }
}

TEST(Lines, TwoPortNetworkAsShuntLoad) {
    // A network with y11 = 1/R only and both ends on one node is a shunt resistor
    // there, in parallel with the far stub; the line transforms that termination.
    Mesh mesh = test_mesh({stub(0, 0), stub(3, 0)});
    Model model;
    const int u1 = unk_at(mesh, 0, 0, 0), u2 = unk_at(mesh, 3, 0, 0);
    model.sources = {source_at(u1)};
    TLine line;
    line.unk1 = u1;
    line.unk2 = u2;
    line.z0 = 50;
    line.len = 0.37;
    TLine net;
    net.unk1 = u2;
    net.unk2 = u2;
    net.y11r = 1 / 50.0;
    model.tlines = {line, net};
    Solved s = run(model, mesh);
    ASSERT_EQ(s.rc, 0);
    const cd line_z = 1.0 / (s.src[0] - s.cur[(size_t)u1]);
    const cd zl = 1.0 / (1.0 / 50.0 + 1.0 / alone_z(stub(3, 0)));
    const double t = std::tan(2 * PI * 0.37);
    const cd j(0, 1), expect = 50.0 * (zl + j * 50.0 * t) / (50.0 + j * zl * t);
    const double err = std::abs(line_z - expect) / std::abs(expect);
    EXPECT_LT(err, 1e-3) << "line input impedance " << line_z << " textbook " << expect;
}

TEST(Power, EnergyBalance) {
    // Lossless dipole: all input power is radiated. A 50 ohm series load at the
    // feed takes its share as the power divider predicts; a copper wire loses a little.
    Mesh mesh = test_mesh({dipole(0.25, 1e-3, 40)});
    const int u = unk_at(mesh, 0, 0, 0);
    Model model;
    model.sources = {source_at(u)};
    Solved s = run(model, mesh, kF, 1);
    ASSERT_EQ(s.rc, 0);
    std::printf("lossless: pin %.6e W prad %.6e W eff %.4f\n", s.sol.pin, s.sol.prad, s.sol.eff);
    EXPECT_NEAR(s.sol.eff, 1.0, 0.01);
    EXPECT_NEAR(s.sol.pin, 0.5 * std::real(1.0 / std::conj(s.sol.zin)), 1e-12 * s.sol.pin);
    EXPECT_EQ(s.sol.eff, s.sol.agt);

    Load l;
    l.kind = 0;
    l.r = 50;
    l.unk = u;
    model.loads = {l};
    Solved ld = run(model, mesh, kF, 1);
    ASSERT_EQ(ld.rc, 0);
    const double ra = s.sol.zin.real(), expect = ra / (ra + 50);
    std::printf("50 ohm load: eff %.4f, divider %.4f\n", ld.sol.eff, expect);
    EXPECT_NEAR(ld.sol.eff / expect, 1.0, 0.01);
    EXPECT_NEAR(ld.sol.zin.real() - ra, 50.0, 1e-6);
}

TEST(Ground, LimitsOfTheImageCoupling) {
    // A very good conductor reflects like a perfect ground (the quasi-static image only
    // through its vertical factor, so a vertical dipole there); a board of permittivity
    // 1 is air and leaves free space unchanged.
    const TestWire horiz{{-0.24, 0, 0.2}, {0.24, 0, 0.2}, 24, 1e-3};
    const TestWire vert = dipole(0.24, 1e-3, 24, 0, 0, 0.4);
    const struct {
        const char* name;
        TestWire w;
        int ground, somm;
        double eps, sigma;
        int ref_ground;
        double tol;
    } cases[] = {
        {"reflection coefficients, sigma 1e8, horizontal", horiz, GND_REAL, 0, 10, 1e8, GND_PERFECT, 1e-4},
        {"reflection coefficients, sigma 1e8, vertical", vert, GND_REAL, 0, 10, 1e8, GND_PERFECT, 1e-4},
        {"quasi-static image, sigma 1e8, vertical", vert, GND_REAL, 1, 10, 1e8, GND_PERFECT, 1e-4},
        {"board of permittivity 1", horiz, GND_PCB, 0, 1, 0, GND_FREE, 1e-12},
        // The mininec ground keeps a perfect image in the matrix whatever its constants.
        {"mininec ground", horiz, GND_MININEC, 0, 4, 0.01, GND_PERFECT, 1e-15},
    };
    for (const auto& tc : cases) {
        Mesh mesh = test_mesh({tc.w});
        const double* c = mesh.segs[12].a;
        const int u = unk_at(mesh, c[0], c[1], c[2]);
        Model model;
        model.sources = {source_at(u)};
        model.ground = tc.ref_ground;
        Solved ref = run(model, mesh);
        model.ground = tc.ground;
        model.somm = tc.somm;
        model.gnd_eps = tc.eps;
        model.gnd_sigma = tc.sigma;
        model.pcb_eps = tc.eps;
        Solved s = run(model, mesh);
        ASSERT_EQ(ref.rc, 0);
        ASSERT_EQ(s.rc, 0);
        const double err = std::abs(s.sol.zin - ref.sol.zin) / std::abs(ref.sol.zin);
        std::printf("%s: zin %.3f %+.3fj, limit %.3f %+.3fj, rel diff %.1e\n", tc.name, s.sol.zin.real(),
                    s.sol.zin.imag(), ref.sol.zin.real(), ref.sol.zin.imag(), err);
        EXPECT_LT(err, tc.tol) << tc.name;
    }
}

TEST(Ground, DistantImageCarriesTheNormalIncidenceReflection) {
    // Far above a lossless dielectric every segment pair sees its image almost straight
    // down, so the image coupling of a horizontal dipole is the perfect-ground one times
    // -Rh(normal) = (sqrt(eps) - 1) / (sqrt(eps) + 1); the shape change of the current is
    // second order in the small image coupling.
    const double h = 4.0;
    Mesh mesh = test_mesh({TestWire{{-0.24, 0, h}, {0.24, 0, h}, 24, 1e-3}});
    Model model;
    model.sources = {source_at(unk_at(mesh, 0, 0, h))};
    const cd zfree = run(model, mesh).sol.zin;
    model.ground = GND_PERFECT;
    const cd zperf = run(model, mesh).sol.zin;
    for (double eps : {4.0, 16.0}) {
        model.ground = GND_REAL;
        model.gnd_eps = eps;
        model.gnd_sigma = 0;
        const cd zreal = run(model, mesh).sol.zin;
        const double expect = (std::sqrt(eps) - 1) / (std::sqrt(eps) + 1);
        const cd ratio = (zreal - zfree) / (zperf - zfree);
        std::printf("eps %.0f: image share %.4f %+.4fj, Fresnel %.4f\n", eps, ratio.real(), ratio.imag(), expect);
        EXPECT_LT(std::abs(ratio - expect), 0.02 * expect) << "eps " << eps;
    }
}

TEST(Dipole, ResonanceLiesAFewPercentBelowHalfWave) {
    // End effect: a half-wave dipole is electrically a little long, so X crosses zero
    // a few percent below the frequency at which it is exactly half a wavelength.
    const double h = 0.25, a = 2 * h * std::exp(-10.0);  // Omega = 20
    Mesh mesh = test_mesh({dipole(h, a, 40)});
    Model model;
    model.sources = {source_at(unk_at(mesh, 0, 0, 0))};
    double lo = 0.85 * kF, hi = kF;
    ASSERT_LT(run(model, mesh, lo).sol.zin.imag(), 0);
    ASSERT_GT(run(model, mesh, hi).sol.zin.imag(), 0);
    for (int it = 0; it < 30; it++) {
        const double mid = (lo + hi) / 2;
        (run(model, mesh, mid).sol.zin.imag() < 0 ? lo : hi) = mid;
    }
    const double ratio = lo / kF;
    std::printf("resonance at %.4f of the half-wave frequency\n", ratio);
    EXPECT_GT(ratio, 0.93);
    EXPECT_LT(ratio, 0.99);
}
