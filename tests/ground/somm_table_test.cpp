// Sommerfeld interpolation table: grid, interpolation against direct evaluation, and the
// correction field against reciprocity and the perfect-conductor limit.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <vector>

#include "common/constants.h"
#include "common/parallel.h"
#include "ground/somm_table.h"
#include "ground/spectral.h"

using cd = std::complex<double>;

namespace {

constexpr double F14 = 14.2e6;

cd earth(double eps, double sigma, double f) { return cd(eps, -sigma / (2 * PI * f * EPS0)); }

struct TableDeleter {
    void operator()(SommTable* t) const { somm_free(t); }
};
using TablePtr = std::unique_ptr<SommTable, TableDeleter>;

// Largest deviation of the interpolated correction from a direct evaluation, relative to the
// largest of the seven values.
double interp_error(const SommTable& t, double rho, double z) {
    cd v[SOMM_NVAL], I[SOMM_NVAL], K[SOMM_NVAL];
    tab_interp(t, rho, z, v);
    somm_integrals(t.k0, t.eps, t.slab_form, t.thickness, rho, z, I);
    kimg_integrals(t.k0, t.img_factor, rho, z, K);
    double num = 0, den = 0;
    for (int c = 0; c < SOMM_NVAL; c++) {
        num = std::max(num, std::abs(v[c] - (I[c] - K[c])));
        den = std::max(den, std::abs(I[c] - K[c]));
    }
    return num / den;
}

}  // namespace

TEST(SommTable, GridOfAHorizontalWire) {
    // A wire 2 m up at 14.2 MHz: height sums from 4 m (2H) to 4.8 m (1.2 zmin beats 2.02 H),
    // hence the minimum of four z nodes; rho geometric from H/2 up to 3 lambda/40, then
    // lambda/40 steps past the requested 10 m.
    const double lambda = C0 / F14, H = 2;
    TablePtr t(somm_table(F14, earth(13, 0.005, F14), SLAB_HALFSPACE, 0, 10, 2 * H, 2.02 * H));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->nz, 4);
    EXPECT_DOUBLE_EQ(t->zmin, 2 * H);
    EXPECT_DOUBLE_EQ(t->z_nodes.back(), 2.4 * H);
    EXPECT_EQ(t->rho_nodes[0], 0);
    EXPECT_DOUBLE_EQ(t->rho_nodes[1], 0.5 * H);
    EXPECT_DOUBLE_EQ(t->rho_nodes[2], 0.5 * H * 1.12);
    int ngeo = 0;
    while (t->rho_nodes[(size_t)ngeo + 1] < 3 * lambda / 40) ngeo++;
    EXPECT_NEAR(t->rho_nodes[(size_t)ngeo + 2] - t->rho_nodes[(size_t)ngeo + 1], lambda / 40, 1e-9);
    EXPECT_GE(t->rho_nodes.back(), 10);
    EXPECT_LT(t->rho_nodes[t->rho_nodes.size() - 2], 10);
    EXPECT_EQ((int)t->values.size(), t->nrho * t->nz * SOMM_NVAL);
}

TEST(SommTable, InterpolatesTheDirectEvaluation) {
    struct Case {
        const char* name;
        double f;
        cd eps;
        int form;
        double h, rhomax, zlo, zhi;
    };
    const Case cases[] = {
        {"dipole 2 m over average ground", F14, earth(13, 0.005, F14), SLAB_HALFSPACE, 0, 10.4, 4, 4.04},
        {"vertical over average ground", F14, earth(13, 0.005, F14), SLAB_HALFSPACE, 0, 10.7, 0.2, 10.5},
        {"traces on grounded FR4", 2.4e9, 4.4 * cd(1, -0.02), SLAB_GROUNDED, 0.0016, 0.03, 0, 0},
        {"traces on bare FR4", 2.4e9, 4.4 * cd(1, -0.02), SLAB_FREE, 0.0016, 0.03, 0, 0},
    };
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(0, 1);
    for (const Case& c : cases) {
        TablePtr t(somm_table(c.f, c.eps, c.form, c.h, c.rhomax, c.zlo, c.zhi));
        ASSERT_TRUE(t) << c.name;
        const double zlast = t->z_nodes.back();
        for (int i = 0; i < 12; i++) {
            const double rho = c.rhomax * u(gen), z = t->zmin + (zlast - t->zmin) * u(gen);
            EXPECT_LT(interp_error(*t, rho, z), 1e-3) << c.name << " rho " << rho << " z " << z;
        }
    }
}

TEST(SommTable, ParallelBuildEqualsSerialBuild) {
    const cd eps = earth(13, 0.005, F14);
    set_threads(1);
    TablePtr serial(somm_table(F14, eps, SLAB_HALFSPACE, 0, 6, 1, 8));
    set_threads(2);
    TablePtr parallel(somm_table(F14, eps, SLAB_HALFSPACE, 0, 6, 1, 8));
    set_threads(0);
    ASSERT_TRUE(serial && parallel);
    ASSERT_EQ(serial->values.size(), parallel->values.size());
    for (size_t i = 0; i < serial->values.size(); i++) ASSERT_EQ(serial->values[i], parallel->values[i]) << i;
}

TEST(SommTable, NodesOutOfReachOfTheSegmentsChangeNoQueryBetweenThem) {
    // A tall vertical wire beside a low horizontal one far off (and, on a board, traces lying
    // on it): large height sums occur only at short horizontal distances, so part of the table
    // is never read. Every query between points of the segments must see exactly the values
    // of the full table.
    struct Case {
        const char* name;
        double f;
        cd eps;
        int form;
        double h, scale;
    };
    const Case cases[] = {
        {"average ground", F14, earth(13, 0.005, F14), SLAB_HALFSPACE, 0, 1},
        {"grounded FR4", 2.4e9, 4.4 * cd(1, -0.02), SLAB_GROUNDED, 0.0016, 0.005},
    };
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(0, 1);
    for (const Case& c : cases) {
        const double ends[][6] = {
            {0, 0, 0.5, 0, 0, 8},     {0, 0, 8, 0, 0, 9},      {6, 0, 0.5, 8, 0, 0.5},
            {8, 0, 0.5, 10, 1, 0.5}, {3, -2, 0, 3.5, -3, 0},
        };
        const int nseg = 5;
        std::vector<double> flat;
        for (const auto& e : ends)
            for (double v : e) flat.push_back(v * c.scale);
        const double rhomax = 1.01 * std::hypot(10, 5) * c.scale;
        TablePtr full(somm_table(c.f, c.eps, c.form, c.h, rhomax, 0, 2.02 * 9 * c.scale));
        TablePtr part(somm_table(c.f, c.eps, c.form, c.h, rhomax, 0, 2.02 * 9 * c.scale, flat.data(), nseg));
        ASSERT_TRUE(full && part);
        ASSERT_EQ(full->values.size(), part->values.size());
        size_t skipped = 0;
        for (size_t n = 0; n < part->values.size(); n += SOMM_NVAL) skipped += part->values[n] == cd(0);
        EXPECT_GT(skipped, part->values.size() / SOMM_NVAL / 5) << c.name;
        for (int s = 0; s < nseg; s++)
            for (int p = 0; p < nseg; p++)
                for (int i = 0; i < 40; i++) {
                    // End points included: the extremes of the pair's span.
                    const double ts = i == 0 ? 0 : i == 1 ? 1 : u(gen), tp = i == 0 ? 1 : i == 1 ? 0 : u(gen);
                    double a[3], b[3];
                    for (int k = 0; k < 3; k++) {
                        a[k] = flat[6 * s + k] + ts * (flat[6 * s + 3 + k] - flat[6 * s + k]);
                        b[k] = flat[6 * p + k] + tp * (flat[6 * p + 3 + k] - flat[6 * p + k]);
                    }
                    const double dir[3] = {0.6, 0, 0.8};
                    cd ef[3], ep[3];
                    somm_corr_field(*full, a, b, dir, ef);
                    somm_corr_field(*part, a, b, dir, ep);
                    for (int k = 0; k < 3; k++) ASSERT_EQ(ef[k], ep[k]) << c.name << " pair " << s << "," << p;
                }
    }
}

TEST(SommCorrField, IsReciprocal) {
    // E at a along da from a unit element at b along db equals E at b along db from a along da:
    // the seven values must combine into a symmetric dyad for any pair of directions.
    struct Case {
        const char* name;
        double f;
        cd eps;
        int form;
        double h, scale, zlo, zhi;  // horizontal spread and range of heights
    };
    const Case cases[] = {
        {"average ground", F14, earth(13, 0.005, F14), SLAB_HALFSPACE, 0, 5, 0.5, 1.5},
        {"grounded FR4", 2.4e9, 4.4 * cd(1, -0.02), SLAB_GROUNDED, 0.0016, 0.02, 0, 1e-4},
        {"bare FR4", 2.4e9, 4.4 * cd(1, -0.02), SLAB_FREE, 0.0016, 0.02, 0, 1e-4},
    };
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> u(-1, 1);
    auto unit = [&](double d[3]) {
        double n = 0;
        for (int k = 0; k < 3; k++) {
            d[k] = u(gen);
            n += d[k] * d[k];
        }
        for (int k = 0; k < 3; k++) d[k] /= std::sqrt(n);
    };
    for (const Case& c : cases) {
        TablePtr t(somm_table(c.f, c.eps, c.form, c.h, 2.9 * c.scale, 2 * c.zlo, 2.02 * c.zhi));
        ASSERT_TRUE(t);
        auto height = [&] { return c.zlo + (c.zhi - c.zlo) * 0.5 * (1 + u(gen)); };
        for (int i = 0; i < 20; i++) {
            // On a board every fourth source lies on the surface, below the table's first node.
            double a[3] = {c.scale * u(gen), c.scale * u(gen), height()};
            double b[3] = {c.scale * u(gen), c.scale * u(gen), i % 4 == 0 ? c.zlo : height()};
            double da[3], db[3];
            unit(da);
            unit(db);
            cd ea[3], eb[3];
            somm_corr_field(*t, a, b, db, ea);
            somm_corr_field(*t, b, a, da, eb);
            const cd va = ea[0] * da[0] + ea[1] * da[1] + ea[2] * da[2];
            const cd vb = eb[0] * db[0] + eb[1] * db[1] + eb[2] * db[2];
            const double mag = std::max({std::abs(ea[0]), std::abs(ea[1]), std::abs(ea[2])});
            EXPECT_LT(std::abs(va - vb), 1e-9 * mag) << c.name << " pair " << i;
        }
    }
}

TEST(SommCorrField, PerfectConductorLimitIsTheReversedHorizontalImage) {
    // Over a perfect conductor the exact image reverses horizontal currents; the quasi-static
    // image that the fill adds has no horizontal current at all (factor N = 1 on the vertical
    // current and the charges only), so the correction must be the field -j omega A of a
    // horizontal current -1 at the mirror point: E = j omega mu0 / (4 pi) e^(-jkR')/R' d_h.
    const double omega = 2 * PI * F14, k0 = omega / C0;
    TablePtr t(somm_table(F14, earth(1, 1e9, F14), SLAB_HALFSPACE, 0, 8, 2, 6));
    ASSERT_TRUE(t);
    const double src[3] = {0, 0, 1.5};
    const double obs[][3] = {{0.7, 0.2, 1.2}, {3, -2, 2.5}, {0, 0, 2.2}, {6, 4, 1.0}};
    const double dirs[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.6, 0, 0.8}};
    for (const auto& o : obs) {
        for (const auto& d : dirs) {
            cd e[3];
            somm_corr_field(*t, o, src, d, e);
            const double dx = o[0] - src[0], dy = o[1] - src[1], dz = o[2] + src[2];
            const double R = std::sqrt(dx * dx + dy * dy + dz * dz);
            const cd g = cd(0, omega * MU0 / FOUR_PI) * std::exp(cd(0, -k0 * R)) / R;
            const cd want[3] = {g * d[0], g * d[1], 0};
            for (int k = 0; k < 3; k++)
                EXPECT_LT(std::abs(e[k] - want[k]), 1e-3 * std::abs(g)) << "component " << k << " obs " << o[0];
        }
    }
}

TEST(SommTable, StencilStartsOneNodeBeforeTheIntervalOfTheQuery) {
    // Against a linear scan: on, between, below and beyond the nodes, for axes of 4 to 70 nodes.
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> u(0, 1);
    for (int n = 4; n <= 70; n += 3) {
        std::vector<double> nodes = {0};
        for (int i = 1; i < n; i++) nodes.push_back(nodes.back() + 0.1 + u(gen));
        std::vector<double> queries = {-1.0, nodes.back() + 1, std::nan("")};
        for (double x : nodes) queries.insert(queries.end(), {x, std::nextafter(x, -1.0), std::nextafter(x, 1e9)});
        for (int i = 0; i < 50; i++) queries.push_back(nodes.back() * u(gen));
        for (double v : queries) {
            int i = 0;  // last node at or below v, and the next to last when v is beyond the axis
            while (i + 1 < n - 1 && nodes[(size_t)i + 1] <= v) i++;
            const int want = std::min(std::max(i - 1, 0), n - 4);
            EXPECT_EQ(tab_stencil_start(nodes.data(), n, v), want) << n << " nodes, v " << v;
        }
    }
}

TEST(SommRow, ReadsTheTableAsPointQueriesDo) {
    // Points at one height sum read through a row (the z interpolation done once) must give the
    // point queries' field to rounding: over the half-space also below the table, where both
    // hold the correction at zmin; a board below its first node refuses the row.
    struct Case {
        const char* name;
        int form;
        double h, z;  // board thickness, height sum of the row
        bool row;     // a row can be made
    };
    const Case cases[] = {
        {"half-space", SLAB_HALFSPACE, 0, 2.7, true},
        {"half-space, below the table", SLAB_HALFSPACE, 0, 1.1, true},
        {"board", SLAB_GROUNDED, 0.0016, 0.004, true},
        {"board, on its surface", SLAB_GROUNDED, 0.0016, 0, false},
    };
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-1, 1);
    for (const Case& c : cases) {
        const double f = c.form == SLAB_HALFSPACE ? F14 : 2.4e9;
        const bool half = c.form == SLAB_HALFSPACE;
        const double scale = half ? 6 : 0.01;
        const cd eps = half ? earth(13, 0.005, f) : cd(4.4, -0.088);
        TablePtr t(somm_table(f, eps, c.form, c.h, 3 * scale, half ? 2.0 : 0.002, half ? 4.0 : 0.008));
        ASSERT_TRUE(t);
        double obs[8][3], src[8][3], lo = HUGE_VAL, hi = 0;
        for (int i = 0; i < 8; i++) {
            obs[i][0] = scale * u(gen), obs[i][1] = scale * u(gen), obs[i][2] = 0.3 * c.z;
            src[i][0] = scale * u(gen), src[i][1] = scale * u(gen), src[i][2] = 0.7 * c.z;
        }
        for (int i = 0; i < 8; i++)
            for (int j = 0; j < 8; j++) {
                const double dx = obs[i][0] - src[j][0], dy = obs[i][1] - src[j][1];
                lo = std::min(lo, std::sqrt(dx * dx + dy * dy));
                hi = std::max(hi, std::sqrt(dx * dx + dy * dy));
            }
        SommRow row;
        ASSERT_EQ(somm_row(*t, c.z, lo, hi, 1000, row), c.row) << c.name;
        if (!c.row) continue;
        const double dir[3] = {0.6, 0.8, 0};
        for (int i = 0; i < 8; i++)
            for (int j = 0; j < 8; j++) {
                cd er[3], ep[3];
                somm_row_field(*t, row, obs[i], src[j], dir, er);
                somm_corr_field(*t, obs[i], src[j], dir, ep);
                const double mag = std::max({std::abs(ep[0]), std::abs(ep[1]), std::abs(ep[2])});
                for (int k = 0; k < 3; k++) EXPECT_LT(std::abs(er[k] - ep[k]), 1e-12 * mag) << c.name << " " << i << j;
            }
    }
}
