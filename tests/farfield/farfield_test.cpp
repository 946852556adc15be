// Far fields of prescribed currents against closed forms, image theory and ground limits.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>

#include "common/gauss.h"
#include "farfield/farfield.h"
#include "farfield/pattern.h"
#include "wire_fixture.h"

using cd = std::complex<double>;
using namespace wf;

namespace {

struct Field {
    cd th, ph;
    double mag2() const { return std::norm(th) + std::norm(ph); }
};

Field field(const Model& m, const Antenna& an, double th_deg, double ph_deg) {
    Field e;
    farfield(m, an.mesh, F, an.cur.data(), th_deg * DEG, ph_deg * DEG, e.th, e.ph);
    return e;
}

Model ground_model(int kind) {
    Model m;
    m.ground = kind;
    return m;
}

// A printed board of relative permittivity eps and loss tangent tand, h thick, with or
// without a ground plane under it.
Model board_model(double eps, double tand, double h, int gnd) {
    Model m = ground_model(GND_PCB);
    m.pcb_eps = eps;
    m.pcb_tand = tand;
    m.pcb_h = h;
    m.pcb_gnd = gnd;
    return m;
}

// A slanted, off-centre half-wave wire: radiates both polarisations in most directions.
Antenna slanted(int nseg) {
    const double c[3] = {0.05, -0.1, 0.45};
    double d[3] = {0.6, 0.3, 0.5};
    double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (double& x : d) x /= n;
    return sin_dipole(c, d, 0.5, nseg);
}

const double DIRS[][2] = {{0, 0}, {10, 40}, {35, 200}, {60, 95}, {75, 310}, {85, 10}, {89, 170}, {90, 33}};
}  // namespace

TEST(FarField, ShortUniformSegmentIsHertzianDipole) {
    // I L = 1 mA * 1 mm, arbitrarily placed and oriented: |rE| = w mu0 I L sin(psi) / (4 pi)
    // with psi the angle from the wire; the power is 40 pi^2 (I L / lambda)^2 and the gain 1.5 broadside.
    const double L = 1e-3, I = 1e-3;
    const double orient[][3] = {{0, 0, 1}, {1, 0, 0}, {0.48, -0.6, 0.64}};
    for (const auto& d : orient) {
        Antenna an;
        double a[3] = {0.3, -0.2, 0.1}, b[3];
        for (int c = 0; c < 3; c++) b[c] = a[c] + L * d[c];
        add_uniform(an.mesh, a, b);
        finish(an.mesh);
        an.cur.assign(2, I);
        Model fs;
        double amp = 2 * PI * F * MU0 * I * L / (4 * PI);
        for (const auto& dir : DIRS) {
            double th = dir[0] * DEG, ph = dir[1] * DEG;
            double r[3] = {std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
            double cpsi = r[0] * d[0] + r[1] * d[1] + r[2] * d[2];
            double want = amp * std::sqrt(std::max(0.0, 1 - cpsi * cpsi));
            Field e = field(fs, an, dir[0], dir[1]);
            EXPECT_NEAR(std::sqrt(e.mag2()), want, 1e-5 * amp) << "theta " << dir[0] << " phi " << dir[1];
        }
        double prad = prad_integrate(fs, an.mesh, F, an.cur.data());
        double want = 40 * PI * PI * std::pow(I * L / 1.0, 2);
        EXPECT_NEAR(prad / want, 1.0, 1e-3) << "prad " << prad << " closed form " << want;
    }
    // Polarisation of a z-directed element: pure E-theta, and nothing along its axis.
    Antenna an;
    double a[3] = {0, 0, -L / 2}, b[3] = {0, 0, L / 2};
    add_uniform(an.mesh, a, b);
    finish(an.mesh);
    an.cur.assign(2, I);
    Model fs;
    Field e = field(fs, an, 70, 123);
    EXPECT_EQ(std::abs(e.ph), 0.0);
    EXPECT_EQ(field(fs, an, 0, 0).mag2(), 0.0);
    double prad = prad_integrate(fs, an.mesh, F, an.cur.data());
    double d = gain_dir(fs, an.mesh, F, an.cur.data(), prad, PI / 2, 0.7);
    EXPECT_NEAR(d / 1.5, 1.0, 1e-3) << "directivity " << d;
}

TEST(FarField, HalfWaveDipoleConvergesToClassicalValues) {
    // Thin half-wave dipole with sinusoidal current: R_rad = 73.08 ohm, D = 1.641 (2.15 dBi).
    const double RRAD = 73.0795, DMAX = 1.64085;
    const double c[3] = {0, 0, 0}, d[3] = {0, 0, 1};
    Model fs;
    double prev = 1e9;
    for (int n : {4, 8, 16, 32, 64}) {
        Antenna an = sin_dipole(c, d, 0.5, n);
        double prad = prad_integrate(fs, an.mesh, F, an.cur.data());
        double rrad = 2 * prad;  // feed current 1 A peak
        double dmax = gain_dir(fs, an.mesh, F, an.cur.data(), prad, PI / 2, 0);
        double err = std::fabs(rrad / RRAD - 1) + std::fabs(dmax / DMAX - 1);
        std::printf("n=%d  R_rad=%.4f  D=%.5f  err=%.2e\n", n, rrad, dmax, err);
        EXPECT_LT(err, prev) << "no convergence at n = " << n;
        prev = err;
        if (n == 64) {
            EXPECT_NEAR(rrad / RRAD, 1.0, 2e-3) << "R_rad " << rrad;
            EXPECT_NEAR(10 * std::log10(dmax), 2.1506, 0.01) << "D " << dmax;
        }
    }
}

TEST(FarField, PerfectGroundIsTheImage) {
    // A quarter-wave monopole on the plane radiates above it exactly like the half-wave dipole
    // made of it and its image, twice what the monopole alone gives on the horizon, and nothing below.
    const double c[3] = {0, 0, 0}, d[3] = {0, 0, 1};
    Antenna mono = sin_monopole(0.25, 16);
    Antenna dip = sin_dipole(c, d, 0.5, 32);
    Model pg = ground_model(GND_PERFECT), fs;
    for (const auto& dir : DIRS) {
        Field em = field(pg, mono, dir[0], dir[1]), ed = field(fs, dip, dir[0], dir[1]);
        EXPECT_LT(std::abs(em.th - ed.th) + std::abs(em.ph - ed.ph), 1e-12 * std::sqrt(ed.mag2()) + 1e-15)
            << "theta " << dir[0] << " phi " << dir[1];
        Field below = field(pg, mono, 180 - dir[0] + 1e-3, dir[1]);
        EXPECT_EQ(below.mag2(), 0.0) << "theta " << 180 - dir[0];
    }
    Field horizon = field(pg, mono, 90, 0), alone = field(fs, mono, 90, 0);
    EXPECT_NEAR(std::abs(horizon.th / alone.th), 2.0, 1e-12);
    double pm = prad_integrate(pg, mono.mesh, F, mono.cur.data());
    double pd = prad_integrate(fs, dip.mesh, F, dip.cur.data());
    EXPECT_NEAR(pm / (pd / 2), 1.0, 1e-6) << "monopole " << pm << " dipole " << pd;

    // A horizontal dipole at any height is shorted out along the plane.
    for (double h : {0.05, 0.3, 0.77}) {
        const double ch[3] = {0.1, 0.2, h}, dx[3] = {1, 0, 0};
        Antenna hd = sin_dipole(ch, dx, 0.5, 10);
        double peak = field(pg, hd, 0, 0).mag2() + field(pg, hd, 45, 90).mag2();
        for (double ph : {0.0, 30.0, 90.0, 222.0}) {
            EXPECT_LT(field(pg, hd, 90, ph).mag2(), 1e-24 * peak) << "h " << h << " phi " << ph;
        }
    }
}

TEST(FarField, ConductiveRealGroundApproachesPerfectGround) {
    Antenna an = slanted(12);
    Model pg = ground_model(GND_PERFECT);
    double prev = 1e9;
    for (double sigma : {1e1, 1e4, 1e7, 1e10}) {
        for (int kind : {GND_REAL, GND_MININEC}) {
            Model rg = ground_model(kind);
            rg.gnd_eps = 10;
            rg.gnd_sigma = sigma;
            double worst = 0;
            for (const auto& dir : DIRS) {
                if (dir[0] > 80) continue;  // grazing angles converge last
                Field er = field(rg, an, dir[0], dir[1]), ep = field(pg, an, dir[0], dir[1]);
                double diff = std::sqrt((std::norm(er.th - ep.th) + std::norm(er.ph - ep.ph)) / ep.mag2());
                worst = std::max(worst, diff);
                EXPECT_EQ(field(rg, an, 180 - dir[0] + 1e-3, dir[1]).mag2(), 0.0);
            }
            if (kind == GND_REAL) {
                std::printf("sigma=%g  worst relative difference %.2e\n", sigma, worst);
                EXPECT_LT(worst, prev) << "sigma " << sigma;
                prev = worst;
            }
        }
    }
    EXPECT_LT(prev, 1e-4);
}

TEST(FarField, PrintedBoardLimits) {
    Antenna an = slanted(12);
    Model fs, pg = ground_model(GND_PERFECT);
    // An air board without ground plane is invisible, above and below.
    Model air = board_model(1, 0, 0.0016, 0);
    // A vanishing board on a ground plane is the ground plane.
    Model thin = board_model(4.4, 0.02, 1e-10, 1);
    for (const auto& dir : DIRS) {
        for (double th : {dir[0], 180 - dir[0]}) {
            Field ea = field(air, an, th, dir[1]), ef = field(fs, an, th, dir[1]);
            EXPECT_LT(std::abs(ea.th - ef.th) + std::abs(ea.ph - ef.ph), 1e-9 * std::sqrt(ef.mag2()) + 1e-15)
                << "air board, theta " << th << " phi " << dir[1];
        }
        // Exactly at grazing any dielectric coating gives R_TM = -1, so the limit holds above it.
        if (dir[0] >= 90) continue;
        Field et = field(thin, an, dir[0], dir[1]), ep = field(pg, an, dir[0], dir[1]);
        EXPECT_LT(std::abs(et.th - ep.th) + std::abs(et.ph - ep.ph), 1e-6 * std::sqrt(ep.mag2()) + 1e-15)
            << "thin grounded board, theta " << dir[0] << " phi " << dir[1];
        EXPECT_EQ(field(thin, an, 180 - dir[0] + 1e-3, dir[1]).mag2(), 0.0);
    }
    // A real board without ground plane lets some power through to the lower half-space.
    Model fr4 = air;
    fr4.pcb_eps = 4.4;
    EXPECT_GT(field(fr4, an, 150, 30).mag2(), 0.0);
}

TEST(FarField, EmptyStructureRadiatesNothing) {
    Mesh m;
    Model pg = ground_model(GND_PERFECT);
    cd et = 1, ep = 1;
    farfield(pg, m, F, nullptr, 0.3, 0.4, et, ep);
    EXPECT_EQ(et, cd(0));
    EXPECT_EQ(ep, cd(0));
    EXPECT_EQ(prad_integrate(pg, m, F, nullptr), 0.0);
}

TEST(FarField, RadiationVectorIsTheIntegralOfTheSegmentCurrents) {
    // N = sum over segments of d * int I(s) e^(jk rhat.r(s)) ds, here by a 16-point rule per
    // segment, against the closed forms of the radiation vector: straight wires cut evenly
    // (whose segments share their shape integrals), a short odd one between them so that
    // vector groups straddle the wires, segments seen end-on and broadside, and the image.
    Antenna an;
    an.mesh = test_mesh({TestWire{{0.1, -0.2, 0.3}, {0.7, 0.1, 0.8}, 13, 1e-4},
                         TestWire{{-0.4, 0.2, 0.2}, {-0.4, 0.2, 0.25}, 1, 1e-4},
                         TestWire{{-0.3, 0.5, 0.1}, {-0.3, 0.5, 0.9}, 10, 1e-4},
                         TestWire{{0.2, 0.6, 0.4}, {0.25, 0.9, 0.5}, 3, 1e-4}});
    for (int u = 0; u < an.mesh.nunk; u++) an.cur.push_back(cd(std::cos(1.3 * u), 0.4 * std::sin(0.7 * u + 1)));
    FSeg* fs = fseg_build(an.mesh, an.cur.data());
    const FSegLanes fl = fseg_lanes(fs, an.mesh.nseg);
    gauss_init();
    const double dirs[][3] = {{0, 0, 1}, {1, 0, 0}, {0.6, 0.3, 0.5}, {-0.48, 0.6, -0.64}, {0.2, -0.9, 0.1}};
    for (const auto& d0 : dirs) {
        const double n = std::sqrt(d0[0] * d0[0] + d0[1] * d0[1] + d0[2] * d0[2]);
        const double rhat[3] = {d0[0] / n, d0[1] / n, d0[2] / n};
        for (int image = 0; image < 2; image++) {
            // The image mirrors the segments in z = 0 and reverses their horizontal currents.
            const double zs = image ? -1 : 1;
            cd want[3] = {0, 0, 0};
            double scale = 0;
            for (int s = 0; s < an.mesh.nseg; s++) {
                const FSeg& f = fs[s];
                const double d[3] = {f.dir[0], f.dir[1], zs * f.dir[2]}, a[3] = {f.a[0], f.a[1], zs * f.a[2]};
                cd integral = 0;
                for (int q = 0; q < 16; q++) {
                    const double t = GX[16][q];
                    double ph = 0;
                    for (int c = 0; c < 3; c++) ph += rhat[c] * (a[c] + t * f.len * d[c]);
                    integral += GW[16][q] * f.len * (f.i_const + t * f.i_lin) * std::polar(1.0, K * ph);
                }
                for (int c = 0; c < 3; c++) want[c] += (image ? -d[c] : d[c]) * integral;
                scale += f.len * (std::abs(f.i_const) + std::abs(f.i_lin));
            }
            cd got[3];
            apot(fl, rhat, K, image, got);
            for (int c = 0; c < 3; c++)
                EXPECT_LT(std::abs(got[c] - want[c]), 1e-13 * scale)
                    << "direction " << d0[0] << " " << d0[1] << " " << d0[2] << " image " << image << " component " << c;
            if (image) continue;
            // The paired evaluation gives this direction's vector and the opposite one's, which
            // the same rule with -rhat must reproduce.
            cd want_opp[3] = {0, 0, 0};
            for (int s = 0; s < an.mesh.nseg; s++) {
                const FSeg& f = fs[s];
                cd integral = 0;
                for (int q = 0; q < 16; q++) {
                    const double t = GX[16][q];
                    double ph = 0;
                    for (int c = 0; c < 3; c++) ph -= rhat[c] * (f.a[c] + t * f.len * f.dir[c]);
                    integral += GW[16][q] * f.len * (f.i_const + t * f.i_lin) * std::polar(1.0, K * ph);
                }
                for (int c = 0; c < 3; c++) want_opp[c] += f.dir[c] * integral;
            }
            cd pair[3], opp[3];
            apot_pair(fl, rhat, K, pair, opp);
            for (int c = 0; c < 3; c++) {
                EXPECT_LT(std::abs(pair[c] - want[c]), 1e-13 * scale) << "paired, component " << c;
                EXPECT_LT(std::abs(opp[c] - want_opp[c]), 1e-13 * scale) << "opposite, component " << c;
            }
        }
    }
    delete[] fs;
}

TEST(FarField, PairedDirectionsGiveTheFieldsOfEachAlone) {
    // Two directions evaluated together (a direction and its opposite in free space; a
    // direction and its azimuth + 180 deg over a ground, whose images are each other's
    // opposite) against each evaluated on its own, over every ground that pairs them.
    Antenna an = slanted(12);
    Model real = ground_model(GND_REAL);
    real.gnd_eps = 13;
    real.gnd_sigma = 0.005;
    Model grounded = board_model(4.4, 0.02, 0.0016, 1), board = board_model(4.4, 0.02, 0.0016, 0);
    const struct {
        const char* name;
        Model m;
        FFPair kind;
    } cases[] = {{"free space", ground_model(GND_FREE), FF_PAIR_OPPOSITE},
                 {"perfect ground", ground_model(GND_PERFECT), FF_PAIR_AZIMUTH},
                 {"real ground", real, FF_PAIR_AZIMUTH},
                 {"board on a ground plane", grounded, FF_PAIR_AZIMUTH},
                 {"board without ground plane", board, FF_PAIR_NONE}};
    FSeg* fs = fseg_build(an.mesh, an.cur.data());
    const FSegLanes fl = fseg_lanes(fs, an.mesh.nseg);
    for (const auto& c : cases) {
        ASSERT_EQ(ff_pair_kind(c.m), c.kind) << c.name;
        for (const auto& dir : DIRS) {
            const double th = dir[0] * DEG, ph = dir[1] * DEG;
            cd e[4];
            ff_eval_pair(c.m, fl, c.kind, F, th, ph, e);
            const double th2 = c.kind == FF_PAIR_OPPOSITE ? PI - th : th, ph2 = ph + PI;
            cd want[4];
            ff_eval(c.m, fl, F, th, ph, want[0], want[1]);
            ff_eval(c.m, fl, F, th2, ph2, want[2], want[3]);
            const double scale =
                std::sqrt(std::norm(want[0]) + std::norm(want[1]) + std::norm(want[2]) + std::norm(want[3]));
            for (int i = 0; i < 4; i++)
                EXPECT_LT(std::abs(e[i] - want[i]), 1e-12 * scale)
                    << c.name << ", theta " << dir[0] << " phi " << dir[1] << ", component " << i;
        }
    }
    delete[] fs;
}
