// Sommerfeld integrals against an independent brute-force evaluation: the reflection
// coefficients from the transmission-line picture of the layers, Bessel functions from
// their integral representation, adaptive Gauss-Kronrod quadrature along a sine-shaped
// detour above the real axis and then along the real axis until the integrand has died
// away, without image subtraction or extrapolation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "ground/bessel.h"
#include "ground/somm_integrals.h"
#include "ground/spectral.h"
#include "ground/wynn.h"

using cd = std::complex<double>;

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double K0 = 2 * PI;  // wavelength 1 m

// J_n(x) = (1/2pi) integral over a full period of cos(n t - x sin t): the trapezoidal rule
// converges geometrically for this periodic analytic integrand.
cd bessel_trapezoid(int n, cd x) {
    const int m = 2 * (int)(std::abs(x) + 40);
    cd s = 0;
    for (int i = 0; i < m; i++) {
        const double t = 2 * PI * i / m;
        s += std::cos(double(n) * t - x * std::sin(t));
    }
    return s / double(m);
}

struct Layer {
    cd eps;
    int form;  // SlabForm
    double h;
};

cd root_decaying(cd v) {
    cd r = std::sqrt(v);
    return r.real() < 0 ? -r : r;
}

// Reflection coefficients from the input impedance of the layers seen from above:
// TE wave impedance ~ 1/gamma, TM ~ gamma/eps; the TM coefficient is that of the
// magnetic field (the negated voltage coefficient).
void reflection(const Layer& L, cd g0, cd g1, cd& rtm, cd& rte) {
    auto input = [&](cd z1, cd zair) {
        if (L.form == SLAB_HALFSPACE) return z1;
        // tanh through e^(-2x): std::tanh gives inf/inf for a thick layer.
        cd e = std::exp(-2.0 * g1 * L.h), t = (1.0 - e) / (1.0 + e);
        if (L.form == SLAB_GROUNDED) return z1 * t;
        return z1 * (zair + z1 * t) / (z1 + zair * t);
    };
    cd z0e = 1.0 / g0, z1e = 1.0 / g1;
    cd zin = input(z1e, z0e);
    rte = (zin - z0e) / (zin + z0e);
    cd z0m = g0, z1m = g1 / L.eps;
    zin = input(z1m, z0m);
    rtm = -(zin - z0m) / (zin + z0m);
}

// The seven integrands without the image terms, straight from their definitions.
void brute_integrand(const Layer& L, double rho, double z, cd lam, bool real_axis, cd s[7]) {
    cd g0 = root_decaying(lam * lam - K0 * K0), g1 = root_decaying(lam * lam - L.eps * K0 * K0);
    cd rtm, rte;
    reflection(L, g0, g1, rtm, rte);
    cd x = (rtm + rte) / (lam * lam);
    cd d = rte / g0 - x * g0;
    cd e0 = std::exp(-z * g0);
    cd arg = lam * rho, j0, j1;
    if (real_axis) {
        j0 = std::cyl_bessel_j(0.0, arg.real());
        j1 = std::cyl_bessel_j(1.0, arg.real());
    } else {
        j0 = bessel_trapezoid(0, arg);
        j1 = bessel_trapezoid(1, arg);
    }
    cd j1x = std::abs(arg) < 1e-8 ? 0.5 : j1 / arg;
    cd l2 = lam * lam;
    s[0] = l2 * lam * d * e0 * j1x;
    s[1] = l2 * lam * d * e0 * j0;
    s[2] = l2 * g0 * d * e0 * j1;
    s[3] = lam * rte / g0 * e0 * j0;
    s[4] = l2 * x * e0 * j1;
    s[5] = l2 * rtm * e0 * j1;
    s[6] = l2 * lam * rtm * e0 / g0 * j0;
}

// Adaptive Gauss-Kronrod (7, 15) of a 7-vector function of a real parameter; each
// component is refined until its error estimate is below rel times the integral of its
// modulus over the interval.
template <class F>
void gk_adaptive(const F& f, double a, double b, double rel, cd out[7], int depth = 0) {
    static const double xk[8] = {0.991455371120812639, 0.949107912342758525, 0.864864423359769073, 0.741531185599394440,
                                 0.586087235467691130, 0.405845151377397167, 0.207784955007898468, 0.0};
    static const double wk[8] = {0.022935322010529225, 0.063092092629978553, 0.104790010322250184,
                                 0.140653259715525919, 0.169004726639267903, 0.190350578064785410,
                                 0.204432940075298892, 0.209482141084727828};
    static const double wg[4] = {0.129484966168869693, 0.279705391489276668, 0.381830050505118945,
                                 0.417959183673469388};
    const double c = 0.5 * (a + b), hw = 0.5 * (b - a);
    cd K[7] = {}, G[7] = {};
    double A[7] = {};
    cd s[7];
    for (int i = 0; i < 15; i++) {
        const int k = i < 8 ? i : 14 - i;
        const double x = i < 8 ? -xk[k] : xk[k];
        f(c + hw * x, s);
        for (int m = 0; m < 7; m++) {
            K[m] += wk[k] * s[m];
            A[m] += wk[k] * std::abs(s[m]);
            if (k & 1) G[m] += wg[k / 2] * s[m];
        }
    }
    // A component far below the others (a reflection coefficient lost in rounding) is
    // held to the others' scale, not to its own noise.
    const double amax = *std::max_element(A, A + 7);
    bool ok = true;
    for (int m = 0; m < 7; m++) ok = ok && !(std::abs(K[m] - G[m]) > rel * A[m] + 1e-14 * amax);  // NaN ends it
    if (ok || depth > 30) {
        for (int m = 0; m < 7; m++) out[m] += hw * K[m];
        return;
    }
    gk_adaptive(f, a, c, rel, out, depth + 1);
    gk_adaptive(f, c, b, rel, out, depth + 1);
}

void brute_somm(const Layer& L, double rho, double z, cd out[7]) {
    for (int m = 0; m < 7; m++) out[m] = 0;
    // Detour height kept below 1/rho so that J0(lambda rho) stays moderate on it.
    const double beta = std::min(0.4 * K0, 0.8 / std::max(rho, 1e-9));
    const double l1 = std::abs(std::sqrt(L.eps)) * K0 + 1.7 * K0;
    auto detour = [&](double t, cd s[7]) {
        cd lam(t, beta * std::sin(PI * t / l1));
        cd dl(1, beta * PI / l1 * std::cos(PI * t / l1));
        brute_integrand(L, rho, z, lam, false, s);
        for (int m = 0; m < 7; m++) s[m] *= dl;
    };
    for (int p = 0; p < 8; p++) gk_adaptive(detour, l1 * p / 8, l1 * (p + 1) / 8, 1e-11, out);
    auto axis = [&](double t, cd s[7]) { brute_integrand(L, rho, z, cd(t, 0), true, s); };
    // Along the axis in chunks no longer than a half period of J0 or a decay length.
    const double end = l1 + 60 / z;
    double chunk = std::min(rho > 0 ? PI / rho : 1e30, 1 / z);
    if (L.form != SLAB_HALFSPACE) chunk = std::min(chunk, 1 / L.h);
    for (double t = l1; t < end; t += chunk) gk_adaptive(axis, t, std::min(t + chunk, end), 1e-11, out);
}

}  // namespace

TEST(Bessel, MatchesLibraryOnTheAxisAndIntegralRepresentationOffIt) {
    // Both sides of the switch from series to asymptotic expansion at |x| = 14.
    for (double x : {1e-7, 0.3, 2.4048255576957728, 7.0, 13.99, 14.01, 30.0, 250.0}) {
        cd j0, j1;
        bessel_j01(x, j0, j1);
        EXPECT_NEAR(j0.real(), std::cyl_bessel_j(0.0, x), 2e-11) << x;
        EXPECT_NEAR(j1.real(), std::cyl_bessel_j(1.0, x), 2e-11) << x;
        EXPECT_EQ(j0.imag(), 0) << x;
    }
    for (cd x : {cd(0.5, 0.5), cd(5, 1), cd(13.5, 0.8), cd(14.5, 0.8), cd(40, 1), cd(3, -2)}) {
        cd j0, j1;
        bessel_j01(x, j0, j1);
        EXPECT_LT(std::abs(j0 - bessel_trapezoid(0, x)), 1e-10 * std::max(1.0, std::abs(j0))) << x;
        EXPECT_LT(std::abs(j1 - bessel_trapezoid(1, x)), 1e-10 * std::max(1.0, std::abs(j1))) << x;
    }
}

TEST(Bessel, RealAxisPolynomialsHoldToRounding) {
    // J0 and J1 at 30 digits (mpmath), across the polynomials' intervals; J1 near 0 relative
    // to its size, and the sign of J1 for negative arguments (an odd function).
    struct Ref {
        double x, j0, j1;
    };
    const Ref refs[] = {
        {1e-9, 1.0, 5.0e-10},
        {0.3, 0.97762624653829609, 0.14831881627310401},
        {0.999999, 0.76519812660838972, 0.44005026059767013},
        {1.0, 0.76519768655796655, 0.44005058574493352},
        {2.404825557695773, -1.2011950073676858e-16, 0.51914749728946674},
        {7.5, 0.2663396578803784, 0.13524842757970551},
        {13.99, 0.17239912634702522, 0.13175250123166514},
        {14.01, 0.1697316713307013, 0.13498338492113524},
        {30.5, -0.019389754517762152, -0.14349430015097094},
        {47.999, -0.11472615003590757, -0.011214467725673476},
    };
    for (const Ref& r : refs) {
        double j0, j1;
        bessel_j01(r.x, j0, j1);
        EXPECT_NEAR(j0, r.j0, 4e-16) << r.x;
        EXPECT_NEAR(j1, r.j1, 4e-16) << r.x;
        if (r.x < 1) {
            EXPECT_NEAR(j1 / r.x, r.j1 / r.x, 1e-15 * (r.j1 / r.x)) << r.x;
        }
        double m0, m1;
        bessel_j01(-r.x, m0, m1);
        EXPECT_EQ(m0, j0) << r.x;
        EXPECT_EQ(m1, -j1) << r.x;
    }
}

TEST(Wynn, AcceleratesAlternatingSeries) {
    // ln 2 = 1 - 1/2 + 1/3 - ...: twenty partial sums are still 2e-2 off, the
    // extrapolation must reach the limit to 1e-12.
    std::vector<cd> s;
    double sum = 0;
    for (int k = 1; k <= 20; k++) {
        sum += (k & 1 ? 1.0 : -1.0) / k;
        s.push_back(sum);
    }
    cd v;
    wynn(v, s.data(), (int)s.size());
    EXPECT_NEAR(v.real(), std::log(2.0), 1e-12);
    // A complex alternating series: sum (-1)^k / (k + 1) e^(j k 0.3) (rotated terms).
    std::vector<cd> c;
    cd acc = 0;
    for (int k = 0; k < 24; k++) {
        acc += std::pow(-1.0, k) * std::exp(cd(0, 0.3 * k)) / double(k + 1);
        c.push_back(acc);
    }
    cd w = std::exp(cd(0, 0.3));
    cd want = std::log(1.0 + w) / w;
    wynn(v, c.data(), (int)c.size());
    EXPECT_LT(std::abs(v - want), 1e-12);
}

TEST(Wynn, ExactOrShortSequencesComeBackUnchanged) {
    // A sequence that has already converged must not divide by its zero differences.
    const cd same[5] = {2.5, 2.5, 2.5, 2.5, 2.5};
    cd v;
    wynn(v, same, 5);
    EXPECT_EQ(v, cd(2.5));
    const cd one[1] = {cd(1, 2)};
    wynn(v, one, 1);
    EXPECT_EQ(v, cd(1, 2));
}

TEST(ImageValues, AreDerivativesOfThePointImage) {
    // Finite differences of N e^(-jkR)/R in rho and z.
    const cd N(0.7, -0.1);
    const double rho = 0.3, z = 0.2, d = 1e-4;
    auto G = [&](double r, double zz) {
        double R = std::sqrt(r * r + zz * zz);
        return N * std::exp(cd(0, -K0 * R)) / R;
    };
    const cd gr = (G(rho + d, z) - G(rho - d, z)) / (2 * d);
    const cd grr = (G(rho + d, z) - 2.0 * G(rho, z) + G(rho - d, z)) / (d * d);
    const cd gzz = (G(rho, z + d) - 2.0 * G(rho, z) + G(rho, z - d)) / (d * d);
    const cd grz = (G(rho + d, z + d) - G(rho + d, z - d) - G(rho - d, z + d) + G(rho - d, z - d)) / (4 * d * d);
    cd K[7];
    kimg_integrals(K0, N, rho, z, K);
    const cd want[7] = {gr / rho, gr / rho + grr, -grz, 0, 0, grz, K0 * K0 * G(rho, z) + gzz};
    for (int c = 0; c < 7; c++) EXPECT_LT(std::abs(K[c] - want[c]), 1e-6 * std::abs(G(rho, z)) / (z * z)) << c;
}

TEST(SommerfeldIntegrals, AgreeWithBruteForceQuadrature) {
    struct Case {
        const char* name;
        Layer layer;
        double rho, z;
    };
    const Layer lossy{cd(13, -6), SLAB_HALFSPACE, 0};                 // average ground at 14 MHz
    const Layer dry{cd(13, -0.1), SLAB_HALFSPACE, 0};                 // low loss: the path must pass the branch point
    const Layer mw{cd(12, -100), SLAB_HALFSPACE, 0};                  // good ground at 1.8 MHz
    const Layer sea{cd(80, -12840), SLAB_HALFSPACE, 0};               // sea water at 7 MHz
    const Layer grounded{4.4 * cd(1, -0.02), SLAB_GROUNDED, 0.0128};  // FR4, 1.6 mm at 2.4 GHz
    const Layer freeslab{4.4 * cd(1, -0.02), SLAB_FREE, 0.0128};
    const Case cases[] = {
        {"lossy, on axis", lossy, 0, 0.05},
        {"lossy, near", lossy, 0.1, 0.05},
        {"lossy, extrapolated tail", lossy, 0.6, 0.04},
        {"lossy, far", lossy, 2.0, 0.5},
        {"low loss", dry, 0.3, 0.1},
        // A thousandth of a wavelength up, where the reflection coefficients still vary far
        // out along the tail that is extrapolated for these distances.
        {"good ground, low", mw, 0.003, 0.001},
        {"good ground, low, farther", mw, 0.01, 0.001},
        {"sea water, low", sea, 0.005, 0.0005},
        {"grounded slab, on axis", grounded, 0, 0.002},
        {"grounded slab", grounded, 0.05, 0.002},
        {"grounded slab, far", grounded, 0.3, 0.003},
        {"free slab", freeslab, 0.05, 0.002},
        {"free slab, far", freeslab, 0.3, 0.003},
    };
    for (const Case& c : cases) {
        cd got[7], want[7];
        somm_integrals(K0, c.layer.eps, c.layer.form, c.layer.h, c.rho, c.z, got);
        brute_somm(c.layer, c.rho, c.z, want);
        for (int k = 0; k < 7; k++) {
            double scale = std::abs(want[k]);
            if (c.rho == 0 && (k == 2 || k == 4 || k == 5)) {
                EXPECT_EQ(got[k], cd(0)) << c.name << " I" << k;  // odd in rho
                continue;
            }
            EXPECT_LT(std::abs(got[k] - want[k]), 1e-6 * scale)
                << c.name << " I" << k << " got " << got[k] << " want " << want[k];
        }
    }
}

TEST(SommerfeldIntegrals, ARowOfDistancesGivesEachDistancesOwnValues) {
    // Nodes of one height sum share the factors of the integrands wherever their paths meet
    // (same ellipse, same tail panels): that sharing must not change a single value, whichever
    // mix of ellipses and tail forms the row holds.
    struct Case {
        const char* name;
        cd eps;
        int form;
        double h, z;
        std::vector<double> rho;
    };
    const Case cases[] = {
        {"lossy ground", cd(13, -6), SLAB_HALFSPACE, 0, 0.05, {0, 0.01, 0.02, 0.1, 0.15, 0.6, 0.61, 2.0, 0.05}},
        {"low loss", cd(13, -0.1), SLAB_HALFSPACE, 0, 0.3, {0, 0.2, 0.5, 0.9, 1.5, 3.0}},
        {"grounded slab", 4.4 * cd(1, -0.02), SLAB_GROUNDED, 0.0128, 0.002, {0, 0.001, 0.003, 0.05, 0.3}},
    };
    for (const Case& c : cases) {
        const int n = (int)c.rho.size();
        std::vector<cd> row((size_t)n * 7);
        somm_integrals_row(K0, c.eps, c.form, c.h, c.rho.data(), n, c.z, row.data());
        for (int k = 0; k < n; k++) {
            cd one[7];
            somm_integrals(K0, c.eps, c.form, c.h, c.rho[(size_t)k], c.z, one);
            for (int v = 0; v < 7; v++) EXPECT_EQ(row[(size_t)k * 7 + v], one[v]) << c.name << " rho " << c.rho[(size_t)k] << " I" << v;
        }
    }
}

TEST(SommerfeldIntegrals, AGridOfNodesGivesEachNodesOwnValues) {
    // Nodes of one distance at different height sums share the Bessel values of their ellipse
    // where the half periods they span round alike (the first two heights here) and must not
    // where they do not (the third); nodes left out of the grid stay untouched.
    struct Case {
        const char* name;
        cd eps;
        int form;
        double h;
        std::vector<double> rho, z;
    };
    const Case cases[] = {
        {"lossy ground", cd(13, -6), SLAB_HALFSPACE, 0, {0, 0.02, 0.15, 0.6, 2.0}, {0.05, 0.06, 0.9}},
        {"low loss", cd(13, -0.1), SLAB_HALFSPACE, 0, {0, 0.2, 0.9, 3.0}, {0.3, 0.33, 1.2}},
        {"grounded slab", 4.4 * cd(1, -0.02), SLAB_GROUNDED, 0.0128, {0, 0.003, 0.05, 0.3}, {0.002, 0.0022, 0.2}},
    };
    const cd untouched(-7, 7);
    for (const Case& c : cases) {
        const int nr = (int)c.rho.size(), nz = (int)c.z.size();
        std::vector<char> want((size_t)nr * nz, 1);
        want[1] = want[(size_t)nr + nr - 1] = 0;  // one node in each of the first two height sums
        std::vector<cd> grid((size_t)nr * nz * 7, untouched);
        somm_integrals_grid(K0, c.eps, c.form, c.h, c.rho.data(), nr, c.z.data(), nz, want.data(), grid.data());
        for (int j = 0; j < nz; j++)
            for (int i = 0; i < nr; i++) {
                const size_t at = (size_t)j * nr + i;
                cd one[7];
                somm_integrals(K0, c.eps, c.form, c.h, c.rho[(size_t)i], c.z[(size_t)j], one);
                for (int v = 0; v < 7; v++)
                    EXPECT_EQ(grid[at * 7 + v], want[at] ? one[v] : untouched)
                        << c.name << " rho " << c.rho[(size_t)i] << " z " << c.z[(size_t)j] << " I" << v;
            }
    }
}
