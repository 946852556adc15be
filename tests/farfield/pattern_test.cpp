// Pattern summary, gain grid and radiated power on antennas with closed-form patterns.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "farfield/farfield.h"
#include "farfield/pattern.h"
#include "wire_fixture.h"

using cd = std::complex<double>;
using namespace wf;

namespace {

struct Summary {
    PatternSummary ps;
    double bwaz = -1, bwel = -1;
};

Summary summarise(const Model& m, const Antenna& an, double pin) {
    FreqSolution sol;
    Summary s;
    pattern_summary(m, an.mesh, F, an.cur.data(), pin, sol, &s.bwaz, &s.bwel);
    s.ps = sol.ps;
    return s;
}

double prad(const Model& m, const Antenna& an) { return prad_integrate(m, an.mesh, F, an.cur.data()); }

// First 0.25-degree step at which a normalised pattern falls strictly below one half.
template <class Fn>
double half_power_step(Fn ratio) {
    for (int n = 1; n <= 720; n++)
        if (ratio(0.25 * n) < 0.5) return 0.25 * n;
    return 0;
}

// Two short vertical elements on the x axis, d apart, phased for end-fire towards +x:
// horizontal-plane pattern cos^2(k d (1 - cos phi) / 2), elevation sin^2(theta) times the same.
Antenna endfire_pair(double d) {
    Antenna an;
    const double L = 1e-3;
    for (double x : {0.0, d}) {
        double a[3] = {x, 0, -L / 2}, b[3] = {x, 0, L / 2};
        add_uniform(an.mesh, a, b);
    }
    finish(an.mesh);
    cd i2 = std::polar(1.0, -K * d);
    an.cur = {1.0, 1.0, i2, i2};
    return an;
}
}  // namespace

TEST(PatternSummary, HalfWaveDipoleInFreeSpace) {
    const double c[3] = {0, 0, 0}, d[3] = {0, 0, 1};
    Antenna an = sin_dipole(c, d, 0.5, 32);
    Model fs;
    Summary s = summarise(fs, an, prad(fs, an));
    EXPECT_NEAR(s.ps.gmax, 2.1506, 0.01);
    EXPECT_NEAR(s.ps.thmax, 90, 1e-12);
    // Every azimuth gives exactly the same gain; the first one scanned must be kept.
    EXPECT_EQ(s.ps.phmax, 0);
    EXPECT_NEAR(s.ps.fb, 0, 1e-9);
    EXPECT_EQ(s.bwaz, 360);
    // Half power of the half-wave dipole at 39.04 degrees either side of the broadside plane.
    double el = half_power_step([](double a) {
        double t = (90 + a) * DEG;
        return std::pow(std::cos(PI / 2 * std::cos(t)) / std::sin(t), 2);
    });
    EXPECT_EQ(el, 39.25);
    EXPECT_EQ(s.bwel, 2 * el);
}

TEST(PatternSummary, EqualMaximaKeepTheFirstScannedWhateverTheRounding) {
    // A dipole along y has its maximum all round the xz plane; the gains there differ only in
    // their last digits, which vary with the machine's arithmetic, and the summary must still
    // keep the first direction scanned, the zenith. With the back direction on the same circle
    // and the zenith's azimuth cut a single point, nothing drops by 3 dB.
    for (int nseg : {31, 32}) {
        const double c[3] = {0.01, 0.02, -0.03}, d[3] = {0, 1, 0};
        Antenna an = sin_dipole(c, d, 0.5, nseg);
        Model fs;
        Summary s = summarise(fs, an, prad(fs, an));
        EXPECT_NEAR(s.ps.gmax, 2.1506, 0.01) << nseg;
        EXPECT_EQ(s.ps.thmax, 0) << nseg;
        EXPECT_EQ(s.ps.phmax, 0) << nseg;
        EXPECT_EQ(s.bwaz, 360) << nseg;
    }
}

TEST(PatternSummary, MonopoleOnPerfectGroundStaysAboveHorizon) {
    const double c[3] = {0, 0, 0}, d[3] = {0, 0, 1};
    Antenna mono = sin_monopole(0.25, 16), dip = sin_dipole(c, d, 0.5, 32);
    Model pg, fs;
    pg.ground = GND_PERFECT;
    Summary sm = summarise(pg, mono, prad(pg, mono));
    Summary sd = summarise(fs, dip, prad(fs, dip));
    // Same field as the dipole into half the space: 3 dB more gain.
    EXPECT_NEAR(sm.ps.gmax - sd.ps.gmax, 10 * std::log10(2.0), 1e-3);
    // The horizon itself is not searched: the refinement stops just short of it.
    EXPECT_NEAR(sm.ps.thmax, 89.9, 1e-9);
    // All azimuths tie, so each refinement pass keeps the first improving probe, at phi0 - 2s:
    // 0 - 5 - 2 - 0.8 degrees.
    EXPECT_NEAR(sm.ps.phmax, 352.2, 1e-9);
    EXPECT_NEAR(sm.ps.fb, 0, 1e-9);  // the back direction stays in the upper half-space
    EXPECT_EQ(sm.bwaz, 360);
    EXPECT_EQ(sm.bwel, 0);  // the upward search reaches the horizon
    EXPECT_EQ(gain_dir(pg, mono.mesh, F, mono.cur.data(), 1.0, 91 * DEG, 0), 0.0);
}

TEST(PatternSummary, EndFireBeamsAgainstClosedForm) {
    const double kd2 = K * 0.3 / 2;
    auto af = [&](double cpsi) { return std::pow(std::cos(kd2 * (1 - cpsi)), 2); };
    Model fs;

    // Horizontal beam towards +x.
    Antenna h = endfire_pair(0.3);
    Summary s = summarise(fs, h, prad(fs, h));
    EXPECT_NEAR(s.ps.thmax, 90, 1e-12);
    EXPECT_NEAR(s.ps.phmax, 0, 1e-12);
    EXPECT_NEAR(s.ps.fb, -10 * std::log10(af(-1)), 1e-4);
    double az = half_power_step([&](double a) { return af(std::cos(a * DEG)); });
    double el = half_power_step([&](double a) { return std::pow(std::cos(a * DEG), 2) * af(std::cos(a * DEG)); });
    EXPECT_EQ(s.bwaz, 2 * az);
    EXPECT_EQ(s.bwel, 2 * el);
    // Steered backwards: the maximum at phi = 180 is reported in [0, 360).
    for (cd& i : h.cur) i = std::conj(i);
    Summary b = summarise(fs, h, prad(fs, h));
    EXPECT_NEAR(b.ps.phmax, 180, 1e-9);
    EXPECT_EQ(b.bwaz, 2 * az);

    // The same pair stood on end (horizontal elements along x, stacked along z) fires at the
    // zenith: the downward elevation search continues past it on the far side (phi + 180).
    Antenna z;
    for (double zz : {0.0, 0.3}) {
        double a[3] = {-5e-4, 0, zz}, bb[3] = {5e-4, 0, zz};
        add_uniform(z.mesh, a, bb);
    }
    finish(z.mesh);
    z.cur = h.cur;
    for (cd& i : z.cur) i = std::conj(i);
    Summary sz = summarise(fs, z, prad(fs, z));
    EXPECT_EQ(sz.ps.thmax, 0);
    EXPECT_NEAR(sz.ps.fb, -10 * std::log10(af(-1)), 1e-4);  // back = nadir on the whole sphere
    // At the zenith the azimuth is a rounding-level tie; the beam widths belong to its plane.
    double cph = std::cos(sz.ps.phmax * DEG);
    double elz = half_power_step([&](double a) {
        double sa = std::sin(a * DEG);
        return (1 - sa * sa * cph * cph) * af(std::cos(a * DEG));
    });
    EXPECT_EQ(sz.bwel, 2 * elz);
    EXPECT_EQ(sz.bwaz, 360);
}

TEST(PatternSummary, WithoutInputPowerReportsTheFloor) {
    Antenna an = endfire_pair(0.3);
    Model fs;
    Summary s = summarise(fs, an, 0.0);
    EXPECT_EQ(s.ps.gmax, -300);
    EXPECT_EQ(s.ps.fb, -300);
    EXPECT_EQ(s.ps.thmax, 0);
    EXPECT_EQ(s.ps.phmax, 0);
    EXPECT_EQ(s.bwaz, 360);
    EXPECT_EQ(s.bwel, 0);
    EXPECT_EQ(gain_dir(fs, an.mesh, F, an.cur.data(), 0.0, PI / 2, 0), 0.0);

    std::vector<float> g(5 * 4 * 3, 1.0f);
    pattern_grid(fs, an.mesh, F, an.cur.data(), 0.0, 4, 3, 60, 180, &g[0], &g[12], &g[24], &g[36], &g[48]);
    for (float v : g) EXPECT_EQ(v, -300.0f);

    // Without the beam-width outputs the search is skipped and nothing is written.
    FreqSolution sol;
    double bwel = 123;
    pattern_summary(fs, an.mesh, F, an.cur.data(), 1.0, sol, nullptr, &bwel);
    EXPECT_EQ(bwel, 123);
    EXPECT_NEAR(sol.ps.thmax, 90, 1e-12);
}

TEST(PatternGrid, CellsPolarisationsAndFloor) {
    // Slanted half-wave wire over perfect ground, 7-degree steps: 13 rows up to 84 degrees,
    // 52 columns up to 357 degrees.
    const double c[3] = {0.05, -0.1, 0.45};
    double d[3] = {0.6, 0.3, 0.5};
    double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (double& x : d) x /= n;
    Antenna an = sin_dipole(c, d, 0.5, 12);
    Model pg;
    pg.ground = GND_PERFECT;
    const int nth = 13, nph = 52;
    const double pin = 0.02;
    std::vector<float> gt(nth * nph), gv(nth * nph), gh(nth * nph), gr(nth * nph), gl(nth * nph);
    pattern_grid(pg, an.mesh, F, an.cur.data(), pin, nth, nph, 7, 7, gt.data(), gv.data(), gh.data(), gr.data(),
                 gl.data());
    auto lin = [](float db) { return std::pow(10.0, db / 10.0); };
    for (int i = 0; i < nth; i++) {
        for (int j = 0; j < nph; j++) {
            int at = i * nph + j;
            double want = gain_dir(pg, an.mesh, F, an.cur.data(), pin, i * 7 * DEG, j * 7 * DEG);
            ASSERT_NEAR(gt[at], 10 * std::log10(want), 1e-4) << "theta " << i * 7 << " phi " << j * 7;
            // Two linear or two circular polarisations share the total power.
            EXPECT_NEAR((lin(gv[at]) + lin(gh[at])) / want, 1.0, 1e-5) << "theta " << i * 7 << " phi " << j * 7;
            EXPECT_NEAR((lin(gr[at]) + lin(gl[at])) / want, 1.0, 1e-5) << "theta " << i * 7 << " phi " << j * 7;
        }
    }

    // A vertical dipole has an exact null along its axis (row 0); a linearly polarised
    // field splits evenly between the two circular senses. Without the right-circular
    // array the left-circular one is left alone.
    const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    Antenna v = sin_dipole(o, z, 0.5, 8);
    Model fs;
    const int nr = 3, nc = 4;
    std::vector<float> t(nr * nc), tv(nr * nc), th(nr * nc), tl(nr * nc, 7.0f);
    pattern_grid(fs, v.mesh, F, v.cur.data(), 1.0, nr, nc, 45, 90, t.data(), tv.data(), th.data(), nullptr, tl.data());
    for (int j = 0; j < nc; j++) {
        EXPECT_EQ(t[j], -300.0f);
        EXPECT_EQ(tv[j], -300.0f);
    }
    for (int at = nc; at < nr * nc; at++) {
        EXPECT_GT(t[at], -50.0f);
        EXPECT_EQ(th[at], -300.0f);  // no horizontal component at all
    }
    for (float x : tl) EXPECT_EQ(x, 7.0f);
    std::vector<float> r(nr * nc), l(nr * nc);
    pattern_grid(fs, v.mesh, F, v.cur.data(), 1.0, nr, nc, 45, 90, t.data(), tv.data(), th.data(), r.data(), l.data());
    for (int at = nc; at < nr * nc; at++) {
        EXPECT_NEAR(r[at], t[at] - 10 * std::log10(2.0), 1e-4);
        EXPECT_NEAR(l[at], t[at] - 10 * std::log10(2.0), 1e-4);
    }
}

TEST(RadiatedPower, HemisphereFollowsTheGround) {
    // Below a board without ground plane the lower half-space counts; an air board changes nothing.
    const double c[3] = {0, 0, 0.2}, d[3] = {0.6, 0, 0.8};
    Antenna an = sin_dipole(c, d, 0.5, 12);
    Model fs, air;
    air.ground = GND_PCB;
    air.pcb_eps = 1;
    air.pcb_h = 0.0016;
    EXPECT_NEAR(prad(air, an) / prad(fs, an), 1.0, 1e-9);
}
