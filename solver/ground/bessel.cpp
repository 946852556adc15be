// J0 and J1 of complex argument. Small arguments use the ascending series
// (Abramowitz & Stegun 9.1.10); large ones Hankel's asymptotic expansion
// (A&S 9.2.5, 9.2.9, 9.2.10), truncated after 15 terms or at the first term
// below 1e-16. The switch at |x| = 14 keeps the series' cancellation to about
// five digits and the asymptotic truncation error near 1e-11.
#include "ground/bessel.h"

#include <cmath>

#include "common/constants.h"

using cd = std::complex<double>;

namespace {

inline double sq(double v) { return v * v; }
inline double sq(cd v) { return std::norm(v); }

// T is double or complex<double>; both run the same operations.
template <class T>
void series(T x, T& j0, T& j1) {
    const T q = -0.25 * x * x;
    T t = 1, u = 1, s0 = 1, s1 = 1;
    for (int i = 1; i <= 79; i++) {
        t *= q * (1.0 / double(i * i));
        u *= q * (1.0 / double(i * (i + 1)));
        s0 += t;
        s1 += u;
        // Squared moduli: |t| < 1e-17 |s| without the square roots.
        if (i >= 5 && sq(t) < 1e-34 * sq(s0) && sq(u) < 1e-34 * sq(s1)) break;
    }
    j0 = s0;
    j1 = 0.5 * x * s1;
}

// P and Q of order nu (0 or 1): P = a0 - a2 + a4 - ..., Q = a1 - a3 + ...
template <class T>
void hankel_pq(int nu, T inv8x, T& p, T& q) {
    const double mu = 4.0 * nu * nu;
    T a = 1;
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
        if (sq(a) < 1e-32) break;
    }
}

// cos and sin of chi0 = x - pi/4. For complex x both come from the pair e^(+-j chi0).
inline void cos_sin(double chi, double& c, double& s) {
    c = std::cos(chi);
    s = std::sin(chi);
}
inline void cos_sin(cd chi, cd& c, cd& s) {
    const cd ep = std::polar(std::exp(-chi.imag()), chi.real());
    const cd em = std::polar(std::exp(chi.imag()), -chi.real());
    c = 0.5 * (ep + em);
    s = cd(0, -0.5) * (ep - em);
}

template <class T>
void j01(T x, T& j0, T& j1) {
    if (sq(x) < 14.0 * 14.0) {
        series(x, j0, j1);
        return;
    }
    const T inv8x = 1.0 / (8.0 * x);
    T p0, q0, p1, q1;
    hankel_pq(0, inv8x, p0, q0);
    hankel_pq(1, inv8x, p1, q1);
    // chi1 = chi0 - pi/2, so cos chi1 = sin chi0 and sin chi1 = -cos chi0.
    T c, s;
    cos_sin(x - 0.25 * PI, c, s);
    const T amp = std::sqrt(2.0 / (PI * x));
    j0 = amp * (p0 * c - q0 * s);
    j1 = amp * (p1 * s + q1 * c);
}

}  // namespace

void bessel_j01(cd x, cd& j0, cd& j1) { j01(x, j0, j1); }
void bessel_j01(double x, double& j0, double& j1) { j01(x, j0, j1); }
