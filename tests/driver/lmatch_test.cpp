// L-network matching: element values checked by transforming the load back through the network.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>

#include "driver/lmatch.h"

namespace {

using cd = std::complex<double>;

// Impedance seen from the line when the network (series xs, shunt bp) terminates in zl.
cd input_impedance(const MatchSolution& m, cd zl) {
    const cd j(0, 1);
    if (m.sh) {  // shunt across the antenna, then series toward the line
        const cd y = 1.0 / zl + j * m.bp;
        return 1.0 / y + j * m.xs;
    }
    const cd z = zl + j * m.xs;  // series at the antenna, shunt toward the line
    return 1.0 / (1.0 / z + j * m.bp);
}

}  // namespace

TEST(Lmatch, BothSolutionsTransformTheLoadToZ0) {
    struct Case {
        double r, x, z0;
    };
    const Case cases[] = {{25, 0, 50}, {100, 0, 50}, {12, -140, 50}, {300, 80, 50}, {50, 30, 50}, {73, 42.5, 75}};
    for (const Case& c : cases) {
        MatchSolution s[2];
        ASSERT_EQ(lmatch(c.r, c.x, c.z0, 14e6, s[0], s[1]), 2) << c.r << " " << c.x;
        for (const MatchSolution& m : s) {
            EXPECT_EQ(m.valid, 1);
            EXPECT_EQ(m.sh, c.r > c.z0 ? 1 : 0) << c.r;
            const cd zin = input_impedance(m, cd(c.r, c.x));
            EXPECT_LT(std::abs(zin - c.z0) / c.z0, 1e-9)
                << "R=" << c.r << " X=" << c.x << " gives " << zin.real() << "+j" << zin.imag();
        }
    }
}

TEST(Lmatch, ElementTextsAndOrder) {
    MatchSolution a, b;
    // 25 ohm into 50 ohm at 14 MHz: series L at the antenna, shunt C toward the line.
    ASSERT_EQ(lmatch(25, 0, 50, 14e6, a, b), 2);
    EXPECT_EQ(a.sh, 0);
    EXPECT_STREQ(a.at_antenna, "series L = 0.2842 uH");
    EXPECT_STREQ(a.toward_line, "shunt C = 227.4 pF");
    EXPECT_STREQ(b.at_antenna, "series C = 454.7 pF");
    EXPECT_STREQ(b.toward_line, "shunt L = 0.5684 uH");

    // 100 ohm: shunt at the antenna, B = +-0.01 S, the low-pass pair (B > 0, Xs > 0) first.
    ASSERT_EQ(lmatch(100, 0, 50, 14e6, a, b), 2);
    EXPECT_EQ(a.sh, 1);
    EXPECT_NEAR(a.bp, 0.01, 1e-12);
    EXPECT_NEAR(b.bp, -0.01, 1e-12);
    EXPECT_GT(a.xs, 0);
    EXPECT_EQ(strncmp(a.at_antenna, "shunt C", 7), 0) << a.at_antenna;
    EXPECT_EQ(strncmp(a.toward_line, "series L", 8), 0) << a.toward_line;

    // Already matched: zero-valued elements.
    ASSERT_EQ(lmatch(50, 0, 50, 14e6, a, b), 2);
    EXPECT_EQ(a.bp, 0);
    EXPECT_EQ(a.xs, 0);
    EXPECT_STREQ(a.at_antenna, "series L = 0 uH");
    EXPECT_STREQ(a.toward_line, "shunt C = 0 pF");
}

TEST(Lmatch, NoSolutionForNonPositiveResistanceOrLineImpedance) {
    MatchSolution a, b;
    const double rz[][2] = {{0.0, 50}, {-5.0, 50}, {std::nan(""), 50}, {25, 0}, {25, -50}, {100, -50}};
    for (const auto& c : rz) {
        EXPECT_EQ(lmatch(c[0], 10, c[1], 14e6, a, b), 0) << "R=" << c[0] << " Z0=" << c[1];
        EXPECT_EQ(a.valid, 0);
        EXPECT_EQ(b.valid, 0);
    }
}
