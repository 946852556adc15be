#include "driver/sweep_figures.h"

double sweep_fres(const double* f_hz, const double* x, int n) {
    for (int i = 0; i + 1 < n; ++i) {
        const double xa = x[i], xb = x[i + 1];
        if ((xa < 0 && xb >= 0) || (xa > 0 && xb <= 0)) {
            const double fa = f_hz[i], fb = f_hz[i + 1];
            return (fa - (fb - fa) * xa / (xb - xa)) / 1e6;
        }
    }
    return -1;
}

double sweep_fpeak(const double* f_hz, const double* r, int n) {
    if (n < 2) return -1;
    int best = -1;
    double rbest = -1;
    for (int i = 0; i < n; ++i)
        if (r[i] > rbest) {
            rbest = r[i];
            best = i;
        }
    if (best <= 0 || best >= n - 1) return -1;
    const double p = r[best - 1] - 2 * r[best] + r[best + 1];
    double f = f_hz[best];
    if (p != 0) f += (r[best - 1] - r[best + 1]) * (f_hz[best + 1] - f_hz[best]) * 0.5 / p;
    return f / 1e6;
}
