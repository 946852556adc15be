// Thick wires: a tubular dipole against the exact kernel of the tube, stepped-diameter
// elements against their published resonant lengths, and a loop of thick and thin wires
// against the size at which the built antenna resonated; the feed gap's susceptance against
// the capacitance of a slit in a tube, and GC-tapered decks under refinement.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include "mesh/mesh.h"
#include "model/model.h"
#include "mom/solve.h"
#include "mom_fixture.h"
#include "tube_reference.h"

using namespace momtest;
using cd = std::complex<double>;

namespace {

constexpr double kInch = 0.0254;

struct V3 {
    double x, y, z;
};

void add_gw(Model& m, int tag, int nseg, V3 a, V3 b, double radius) {
    Wire w;
    w.tag = tag;
    w.nseg = nseg;
    w.a[0] = a.x, w.a[1] = a.y, w.a[2] = a.z;
    w.b[0] = b.x, w.b[1] = b.y, w.b[2] = b.z;
    w.radius = radius;
    w.sigma = 0;
    m.wires.push_back(w);
}

// Feed impedance at f of a model meshed as a NEC deck: every wire keeps its segment count
// and the source sits at the middle of segment seg of tag.
cd deck_z(Model m, int tag, int seg, double f) {
    m.is_nec = 1;
    m.fmax = m.f0 = f;
    Source s;
    s.tag = tag;
    s.seg = seg;
    m.sources.push_back(s);
    Mesh mesh;
    char msg[512] = {0};
    EXPECT_EQ(mesh_build(m, mesh, f, msg, sizeof msg), 0) << msg;
    std::vector<cd> cur((size_t)mesh.nunk);
    FreqSolution sol;
    EXPECT_EQ(solve_freq(m, mesh, f, cur.data(), sol, nullptr), SOLVE_OK);
    return sol.zin;
}

// The thick dipole of the cross-check with the peer engine: 10.3 m of 50 mm radius at
// 14.2 MHz (Omega = 2 ln(2h/a) = 10.7), fed at its centre.
constexpr double kLen = 10.3, kRad = 0.05, kF = 14.2e6;

}  // namespace

// With the same equal segments, Galerkin's method with the solver's integrals must give
// the tube's answer: closely where segments of 5 radii and less take the tube kernel,
// within a few tenths of a percent at 9 radii, where it is blended with the reduced one.
TEST(Thick, DipoleMatchesTheExactKernelOfTheTube) {
    const double k = 2 * PI * kF / C0;
    const struct {
        int n;
        double tol;
    } cases[] = {{22, 5e-3}, {42, 1e-3}, {82, 1e-3}};
    for (const auto& c : cases) {
        Model model;
        Mesh mesh = test_mesh({dipole(kLen / 2, kRad, c.n)});
        model.sources.push_back(source_at(unk_at(mesh, 0, 0, 0)));
        std::vector<cd> cur((size_t)mesh.nunk);
        FreqSolution sol;
        ASSERT_EQ(solve_freq(model, mesh, kF, cur.data(), sol, nullptr), SOLVE_OK);
        const cd ref = tuberef::tube_dipole_z(kLen, kRad, c.n, k);
        const double err = std::abs(sol.zin - ref) / std::abs(ref);
        std::printf("%d segments (length/radius %.1f): Z = %.2f %+.2fj, tube %.2f %+.2fj, %.3f %%\n", c.n,
                    kLen / c.n / kRad, sol.zin.real(), sol.zin.imag(), ref.real(), ref.imag(), 100 * err);
        EXPECT_LT(err, c.tol) << c.n << " segments";
    }
}

// The same dipole as a NEC deck refined from 11 to 161 segments (length/radius 18.7 down to
// 1.3): the impedance settles with ever smaller steps, onto the exact tube's value.
TEST(Thick, DeckConvergesOnTheTube) {
    const double k = 2 * PI * kF / C0;
    const cd ref = tuberef::tube_dipole_z(kLen, kRad, 162, k);
    double prev_step = 1e300;
    cd prev = 0;
    for (int n : {11, 21, 41, 81, 161}) {
        Model m;
        add_gw(m, 1, n, {0, 0, -kLen / 2}, {0, 0, kLen / 2}, kRad);
        const cd z = deck_z(m, 1, (n + 1) / 2, kF);
        std::printf("%3d segments: Z = %.2f %+.2fj ohm (tube, 162 segments: %.2f %+.2fj)\n", n, z.real(), z.imag(),
                    ref.real(), ref.imag());
        if (n > 11) {
            const double step = std::abs(z - prev);
            EXPECT_LT(step, prev_step) << n << " segments";
            prev_step = step;
        }
        prev = z;
    }
    EXPECT_LT(std::abs(prev - ref) / std::abs(ref), 0.02);
}

// Aluminium dipoles for 14.0 MHz stepped in diameter, whose lengths Cebik gives as
// resonant after the stepped-diameter correction (Leeson, Physical Design of Yagi
// Antennas, ARRL 1992, calibrated on a method-of-moments code that handles steps): a
// uniform 1-inch element of 201.25 inches per side and four stepped ones (L. B. Cebik,
// "Within the lines: NEC-2", table of tapered-diameter 14 MHz dipoles; sections from the
// centre outwards, lengths and diameters in inches). Each must resonate within 1 % of
// 14.0 MHz: its reactance changes sign between 13.86 and 14.14 MHz.
TEST(Thick, SteppedElementsResonateWherePublished) {
    const struct {
        const char* name;
        std::vector<double> ends, diameters;
    } cases[] = {
        {"uniform 1 inch", {201.25}, {1.0}},
        {"one step, far out", {150, 204}, {1.0, 0.75}},
        {"one step, near the centre", {50, 204}, {1.0, 0.75}},
        {"two steps, modest taper", {20, 100, 205.75}, {1.25, 1.0, 0.75}},
        {"two steps, extreme taper", {20, 100, 208.5}, {2.5, 1.0, 0.75}},
    };
    const double seg = 0.1;  // m
    for (const auto& c : cases) {
        Model m;
        // The centre section is one wire with an odd count, fed in its middle segment.
        const double e0 = c.ends[0] * kInch;
        int n0 = (int)std::lround(2 * e0 / seg) | 1;
        add_gw(m, 1, n0, {0, -e0, 0}, {0, e0, 0}, c.diameters[0] * kInch / 2);
        for (size_t i = 1; i < c.ends.size(); i++) {
            const double lo = c.ends[i - 1] * kInch, hi = c.ends[i] * kInch, r = c.diameters[i] * kInch / 2;
            const int n = std::max(1, (int)std::lround((hi - lo) / seg));
            add_gw(m, (int)(2 * i), n, {0, lo, 0}, {0, hi, 0}, r);
            add_gw(m, (int)(2 * i + 1), n, {0, -hi, 0}, {0, -lo, 0}, r);
        }
        const cd below = deck_z(m, 1, (n0 + 1) / 2, 13.86e6), above = deck_z(m, 1, (n0 + 1) / 2, 14.14e6);
        const double f0 = 13.86 + 0.28 * -below.imag() / (above.imag() - below.imag());
        std::printf("%s: X = %+.2f ohm at 13.86 MHz, %+.2f at 14.14 MHz; resonance near %.3f MHz\n", c.name,
                    below.imag(), above.imag(), f0);
        EXPECT_LT(below.imag(), 0) << c.name;
        EXPECT_GT(above.imag(), 0) << c.name;
    }
}

// Cebik's loop for 146 MHz of 0.75-inch horizontal bars 16 inches long and #14 (0.064 inch)
// vertical wires, fed in the middle of the lower bar, was built and resonated with the
// vertical wires 33.75 inches long, +-3/8 inch ("Within the lines: NEC-2"; NEC-2 puts the
// resonance at 29.15 inches, NEC-4 at 32.2). Segments of a quarter inch are shorter than
// the bars' radius, so the junctions of thick and thin wires and the short thick segments
// both count.
TEST(Thick, MeasuredLoopOfThickAndThinWires) {
    const double w = 16 * kInch, rb = 0.375 * kInch, rv = 0.032 * kInch, seg = 0.25 * kInch;
    double x[2];
    const double heights[2] = {(33.75 - 0.375) * kInch, (33.75 + 0.375) * kInch};
    for (int i = 0; i < 2; i++) {
        const double h = heights[i];
        Model m;
        const int nb = (int)std::lround(w / seg) | 1, nv = (int)std::lround(h / seg);
        add_gw(m, 1, nb, {-w / 2, 0, 0}, {w / 2, 0, 0}, rb);
        add_gw(m, 2, nv, {w / 2, 0, 0}, {w / 2, 0, h}, rv);
        add_gw(m, 3, nb, {w / 2, 0, h}, {-w / 2, 0, h}, rb);
        add_gw(m, 4, nv, {-w / 2, 0, h}, {-w / 2, 0, 0}, rv);
        const cd z = deck_z(m, 1, (nb + 1) / 2, 146e6);
        std::printf("verticals %.3f in: Z = %.2f %+.2fj ohm\n", h / kInch, z.real(), z.imag());
        x[i] = z.imag();
    }
    EXPECT_LT(x[0], 0);
    EXPECT_GT(x[1], 0);
}

// Why the reactance of a thick dipole keeps moving as its mesh is refined: the feed is a
// voltage across a gap as wide as the segments at the feed, and a narrow slit of width w
// cut round a tube of radius a holds a charge that grows like ln(1/w). In the slit's
// cross-section the two edges are half-planes at +-V/2 whose field V/(pi x) reaches
// both faces of the wall, so each edge carries 2 eps0 V ln(x/w) / pi per unit of
// circumference: a capacitance of 4 eps0 a ln(1/w), which adds 4 eps0 a omega ln 2 of
// susceptance per halving of the segments. The conductance, which a shunt across the
// terminals leaves alone, settles; the susceptance steps settle onto the slit's figure.
TEST(Thick, FeedGapSusceptanceGrowsLikeTheSlitCapacitance) {
    const double lambda = 1, f = C0 / lambda, k = 2 * PI / lambda;
    const double a = 0.009525 * lambda, h = 1.7 / k;  // Omega = 2 ln(2h/a) = 8.1
    const double slit = 4 * EPS0 * a * 2 * PI * f * std::log(2.0);
    cd prev_y = 0;
    double prev_dg = 1e300;
    for (int n : {20, 40, 80, 160}) {
        Model model;
        Mesh mesh = test_mesh({dipole(h, a, n)});
        model.sources.push_back(source_at(unk_at(mesh, 0, 0, 0)));
        std::vector<cd> cur((size_t)mesh.nunk);
        FreqSolution sol;
        ASSERT_EQ(solve_freq(model, mesh, f, cur.data(), sol, nullptr), SOLVE_OK);
        const cd y = 1.0 / sol.zin;
        if (n > 20) {
            const double db = y.imag() - prev_y.imag(), dg = std::fabs(y.real() - prev_y.real());
            std::printf("%3d segments: G %.4f mS (step %.4f), B %+.4f mS (step %+.4f, slit %.4f)\n", n, 1e3 * y.real(),
                        1e3 * dg, 1e3 * y.imag(), 1e3 * db, 1e3 * slit);
            EXPECT_LT(dg, 0.75 * prev_dg) << n << " segments";
            EXPECT_NEAR(db / slit, 1, 0.08) << n << " segments";
            prev_dg = dg;
        }
        prev_y = y;
    }
    EXPECT_LT(prev_dg / prev_y.real(), 0.01);
}

// A GC card tapers a deck's wire segment by segment. Refined, the steps between segments
// shrink and the impedance of a dipole tapered from 20 mm at the centre to 2 mm at the
// tips settles with steps that halve as the segments do (a staircase of radii approaches
// the smooth taper to first order), far from what one mean radius for the whole wire
// gives: the thin tips load the element like the stepped elements above.
TEST(Thick, TaperedDeckConverges) {
    cd prev = 0, mean_radius = 0;
    double prev_step = 1e300;
    for (int n : {5, 10, 20, 40}) {
        Model m;
        add_gw(m, 1, n, {0, 0, 0}, {0, 0, 5.15}, 0.011);
        add_gw(m, 2, n, {0, 0, 0}, {0, 0, -5.15}, 0.011);
        if (n == 5) mean_radius = deck_z(m, 1, 1, 14.2e6);
        for (Wire& w : m.wires) {
            w.rad1 = 0.02;
            w.rad2 = 0.002;
        }
        const cd z = deck_z(m, 1, 1, 14.2e6);
        std::printf("%2d segments a side: Z = %.2f %+.2fj ohm (one mean radius: %.2f %+.2fj)\n", n, z.real(), z.imag(),
                    mean_radius.real(), mean_radius.imag());
        if (n > 5) {
            const double step = std::abs(z - prev);
            if (n > 10) {
                EXPECT_NEAR(step / prev_step, 0.5, 0.1) << n << " segments a side";
            }
            prev_step = step;
        }
        prev = z;
    }
    EXPECT_GT(std::abs(prev - mean_radius), 50);
}
