// Resonance and resistance-peak estimates from sweep rows.
#include <gtest/gtest.h>

#include <cmath>

#include "driver/sweep_figures.h"

TEST(SweepFigures, ResonanceInterpolatesFirstSignChange) {
    const double f2[] = {14.0e6, 14.2e6};
    const double x2[] = {-30, 20};
    EXPECT_NEAR(sweep_fres(f2, x2, 2), 14.12, 1e-12);

    // Falling through zero counts too, and only the first crossing is taken.
    const double f4[] = {10e6, 11e6, 12e6, 13e6};
    const double x4[] = {40, -10, -5, 30};
    EXPECT_NEAR(sweep_fres(f4, x4, 4), 10.8, 1e-12);

    // A point exactly at zero reactance ends a crossing from below.
    const double x0[] = {-10, 0};
    EXPECT_NEAR(sweep_fres(f2, x0, 2), 14.2, 1e-12);

    const double xs[] = {5, 7};
    EXPECT_EQ(sweep_fres(f2, xs, 2), -1);
    EXPECT_EQ(sweep_fres(f2, x2, 1), -1);
}

TEST(SweepFigures, PeakOfAParabolaIsExact) {
    // R(f) = 500 - 20 (f - 7.13)^2 sampled at 7.0, 7.1, ..., 7.4 MHz: the vertex is 7.13 MHz.
    double f[5], r[5];
    for (int i = 0; i < 5; ++i) {
        f[i] = (7.0 + 0.1 * i) * 1e6;
        const double d = 7.0 + 0.1 * i - 7.13;
        r[i] = 500 - 20 * d * d;
    }
    EXPECT_NEAR(sweep_fpeak(f, r, 5), 7.13, 1e-9);

    // A peak at either end of the sweep, or too short a sweep, has no estimate.
    const double rising[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(sweep_fpeak(f, rising, 5), -1);
    const double falling[] = {5, 4, 3, 2, 1};
    EXPECT_EQ(sweep_fpeak(f, falling, 5), -1);
    EXPECT_EQ(sweep_fpeak(f, r, 1), -1);

    // Equal maxima: the first one is refined with the parabola through 1, 3, 3 (vertex 7.15 MHz).
    const double flat[] = {1, 3, 3, 3, 1};
    EXPECT_NEAR(sweep_fpeak(f, flat, 5), 7.15, 1e-9);
}
