// An independent reference for thick straight wires: the exact kernel of a tube (current
// spread evenly over its surface, field taken on the surface), integrated by brute force,
// and a centre-fed tubular dipole solved with it.
#pragma once
#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "common/constants.h"
#include "common/gauss.h"
#include "mom/lu/textbook.h"

namespace tuberef {

using cd = std::complex<double>;

// Nodes and weights on [lo, hi] of a composite 16-point Gauss rule whose pieces shrink
// geometrically (factor 1/2, down to 1e-9 of the span) towards the point c in [lo, hi],
// or, not graded, of the two plain pieces either side of c.
inline void graded_towards(double lo, double hi, double c, std::vector<double>& x, std::vector<double>& w,
                           bool graded = true) {
    gauss_init();
    std::vector<double> cuts = {lo, hi, c};
    if (graded)
        for (double side : {lo, hi}) {
            if (side == c) continue;
            for (double e = 0.5; e > 1e-9; e /= 2) cuts.push_back(c + (side - c) * e);
        }
    std::sort(cuts.begin(), cuts.end());
    x.clear();
    w.clear();
    for (size_t i = 0; i + 1 < cuts.size(); i++) {
        double a = cuts[i], b = cuts[i + 1];
        if (b - a <= 0) continue;
        for (int q = 0; q < 16; q++) {
            x.push_back(a + (b - a) * GX[16][q]);
            w.push_back((b - a) * GW[16][q]);
        }
    }
}

// The four integrals (weights 1, s, t, st) of two coaxial tubes of equal length L,
// observation radius ao, source radius as, the source shifted by d lengths along the
// common axis, with the exact kernel. By symmetry the two circumferential angles enter
// only through their difference psi, and on the unit square the weights integrate along
// each line s - t = u to polynomials P(u); what is left is a plain two-dimensional
// integral over u and psi of P(u) e^(-jkR) / (4 pi R),
// R^2 = L^2 (u - d)^2 + (ao - as)^2 + 4 ao as sin^2(psi/2), taken with composite Gauss
// rules graded towards the singular point u = d, psi = 0 when the tubes meet.
inline void tube_pair(double L, double d, double ao, double as, double k, cd r[4]) {
    const bool touching = std::fabs(d) <= 1;
    // P(u) changes form at u = 0: each half gets its own rule.
    std::vector<double> ux, uw, px, pw, hx, hw;
    graded_towards(-1, 0, std::clamp(d, -1.0, 0.0), ux, uw, touching && d <= 0);
    graded_towards(0, 1, std::clamp(d, 0.0, 1.0), hx, hw, touching && d >= 0);
    ux.insert(ux.end(), hx.begin(), hx.end());
    uw.insert(uw.end(), hw.begin(), hw.end());
    graded_towards(0, PI, 0, px, pw, touching);
    for (int i = 0; i < 4; i++) r[i] = 0;
    for (size_t i = 0; i < ux.size(); i++) {
        const double u = ux[i], z = L * (u - d);
        double p[4];
        if (u >= 0) {
            p[0] = 1 - u;
            p[1] = (1 - u * u) / 2;
            p[2] = (1 - u) * (1 - u) / 2;
            p[3] = (1 - u) * (1 - u) * (1 - u) / 3 + u * (1 - u) * (1 - u) / 2;
        } else {
            p[0] = 1 + u;
            p[1] = (1 + u) * (1 + u) / 2;
            p[2] = (1 - u * u) / 2;
            p[3] = (1 + u * u * u) / 3 + u * (1 - u * u) / 2;
        }
        cd g = 0;
        for (size_t j = 0; j < px.size(); j++) {
            const double sh = std::sin(px[j] / 2);
            const double R = std::sqrt(z * z + (ao - as) * (ao - as) + 4 * ao * as * sh * sh);
            g += pw[j] / PI * std::exp(cd(0, -k * R)) / (4 * PI * R);
        }
        for (int m = 0; m < 4; m++) r[m] += uw[i] * L * L * p[m] * g;
    }
}

// Feed impedance of a centre-fed tubular dipole of total length len and radius a at
// wavenumber k: Galerkin's method with triangle functions on n equal segments (n even),
// voltage 1 across the centre node, every segment pair integrated with tube_pair.
inline cd tube_dipole_z(double len, double a, int n, double k) {
    const double D = len / n, c0 = 299792458.0, w = k * c0;
    const cd jwmu(0, w * 1.2566370614359173e-6), inv_jweps = 1.0 / cd(0, w * 8.854187817620389e-12);
    std::vector<std::vector<cd>> J((size_t)(2 * n + 1), std::vector<cd>(4));
    for (int d = -(n - 1); d <= n - 1; d++) tube_pair(D, d, a, a, k, J[(size_t)(d + n)].data());
    const int m = n - 1;  // one unknown per inner node; unknown i sits between segments i and i + 1
    std::vector<cd> Z((size_t)m * m), V((size_t)m, 0.0);
    for (int i = 0; i < m; i++)
        for (int j = 0; j < m; j++) {
            cd z = 0;
            for (int pi = 0; pi < 2; pi++)
                for (int pj = 0; pj < 2; pj++) {
                    // Part 0 rises along segment i (shape t), part 1 falls along i + 1 (1 - t).
                    const int si = i + pi, sj = j + pj;
                    const double ui = pi, vi = pi ? -1 : 1, uj = pj, vj = pj ? -1 : 1;
                    const cd* q = J[(size_t)(sj - si + n)].data();
                    const cd B = ui * uj * q[0] + vi * uj * q[1] + ui * vj * q[2] + vi * vj * q[3];
                    z += jwmu * B + inv_jweps * (vi / D) * (vj / D) * q[0];
                }
            Z[(size_t)i * m + j] = z;
        }
    V[(size_t)(m / 2)] = 1;
    lu_solve(Z.data(), V.data(), m);
    return 1.0 / V[(size_t)(m / 2)];
}

}  // namespace tuberef
