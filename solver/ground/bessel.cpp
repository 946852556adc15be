// J0 and J1 of complex argument. Small arguments use the ascending series
// (Abramowitz & Stegun 9.1.10); large ones Hankel's asymptotic expansion
// (A&S 9.2.5, 9.2.9, 9.2.10), truncated after 15 terms or at the first term
// below 1e-16. The switch at |x| = 14 keeps the series' cancellation to about
// five digits and the asymptotic truncation error near 1e-11.
#include "ground/bessel.h"

#include <cmath>

using cd = std::complex<double>;

namespace {

constexpr double kPi = 3.14159265358979323846;

void series(cd x, cd& j0, cd& j1)
{
    const cd q = -0.25 * x * x;
    cd t = 1, u = 1, s0 = 1, s1 = 1;
    for (int i = 1; i <= 79; i++) {
        t *= q * (1.0 / double(i * i));
        u *= q * (1.0 / double(i * (i + 1)));
        s0 += t;
        s1 += u;
        // Squared moduli: |t| < 1e-17 |s| without the square roots.
        if (i >= 5 && std::norm(t) < 1e-34 * std::norm(s0) && std::norm(u) < 1e-34 * std::norm(s1)) break;
    }
    j0 = s0;
    j1 = 0.5 * x * s1;
}

// P and Q of order nu (0 or 1): P = a0 - a2 + a4 - ..., Q = a1 - a3 + ...
void hankel_pq(int nu, cd inv8x, cd& p, cd& q)
{
    const double mu = 4.0 * nu * nu;
    cd a = 1;
    p = 1;
    q = 0;
    for (int i = 1; i <= 15; i++) {
        a *= inv8x * ((mu - double((2 * i - 1) * (2 * i - 1))) / i);
        switch (i & 3) {
        case 0: p += a; break;
        case 1: q += a; break;
        case 2: p -= a; break;
        default: q -= a; break;
        }
        if (std::norm(a) < 1e-32) break;
    }
}

}  // namespace

void bessel_j01(cd x, cd& j0, cd& j1)
{
    if (std::norm(x) < 14.0 * 14.0) {
        series(x, j0, j1);
        return;
    }
    const cd inv8x = 1.0 / (8.0 * x);
    cd p0, q0, p1, q1;
    hankel_pq(0, inv8x, p0, q0);
    hankel_pq(1, inv8x, p1, q1);
    // chi0 = x - pi/4 and chi1 = chi0 - pi/2, so cos chi1 = sin chi0 and sin chi1 = -cos chi0;
    // both from one pair of exponentials e^(+-j chi0).
    const cd chi = x - 0.25 * kPi;
    const cd ep = std::polar(std::exp(-chi.imag()), chi.real());
    const cd em = std::polar(std::exp(chi.imag()), -chi.real());
    const cd c = 0.5 * (ep + em), s = cd(0, -0.5) * (ep - em);
    const cd amp = std::sqrt(2.0 / (kPi * x));
    j0 = amp * (p0 * c - q0 * s);
    j1 = amp * (p1 * s + q1 * c);
}
