// The Sommerfeld integrands in their parts, for the integration paths (somm_integrals.cpp) and
// for the values the nodes of a table share (somm_share.h).
//
// Every integrand is a product of one of J1(x)/x, J0(x), J1(x) (x = lambda rho) and a factor
// that depends on lambda and the height sum z only; the factor in turn is the ground's
// reflection at lambda, the same for every height sum, times the decay e^(-z gamma0) of the
// reflected field and the quasi-static image term N e^(-lambda z) it is rid of. lambda (the
// type L) is complex<double> on the ellipse and double on the real axis.
#pragma once
#include <cmath>
#include <complex>

#include "common/cmul.h"
#include "ground/bessel.h"
#include "ground/somm_integrals.h"
#include "ground/spectral.h"

namespace somm_integrand {

using cd = std::complex<double>;

// Root with non-negative real part: the field decays away from the interface. The principal
// root has it already.
inline cd decaying_sqrt(cd v) { return csqrt_principal(v); }

// Vertical wavenumber in air with non-negative real part. On the real-axis tail lambda > k0,
// so the root is real and the whole evaluation but the ground's own terms stays real.
inline double gamma0(double l2, double k02) { return std::sqrt(l2 - k02); }
inline cd gamma0(cd l2, double k02) { return decaying_sqrt(l2 - k02); }

// Real and complex overloads of the few operations the integrand needs in both forms.
inline double inv(double v) { return 1 / v; }
inline cd inv(cd v) { return crecip(v); }
inline double expo(double v) { return std::exp(v); }
inline cd expo(cd v) { return cexp_fast(v); }
inline double quot(double a, double b) { return a / b; }
inline cd quot(cd a, cd b) { return cdiv(a, b); }
inline cd quot(cd a, double b) { return a / b; }
inline double norm2(double v) { return v * v; }
inline double norm2(cd v) { return std::norm(v); }
// Products written out (cmul): the library's complex product checks every result for NaN,
// which these never are, and the ellipse's integrands make millions of them per table.
inline cd mul(cd a, cd b) { return cmul(a, b); }
inline cd mul(cd a, double b) { return a * b; }
inline cd mul(double a, cd b) { return a * b; }
inline double mul(double a, double b) { return a * b; }

// The factors of the seven integrands: f01 of s0 and s1, then those of s2 ... s6.
struct Factors {
    cd f01, f2, f3, f4, f5, f6;
};

// What the factors take from the ground's reflection at lambda.
template <class L>
struct Reflection {
    L l2, g0, inv_g0;
    cd ra, rb, x, rb_g0, d;
};

template <class L>
Reflection<L> reflection(const SommParams& p, L lambda) {
    const double k02 = p.k0 * p.k0;
    Reflection<L> r;
    r.l2 = lambda * lambda;
    r.g0 = gamma0(r.l2, k02);
    const cd g1 = decaying_sqrt(r.l2 - p.epsk2);
    spectral(p.form, p.h, p.epsc, r.g0, g1, r.ra, r.rb);
    // X = (Ra + Rb) / lambda^2. For the half-space the same quantity in a form that is
    // regular at lambda = 0 and free of the cancellation in g0 - g1 at large lambda:
    // g0 - g1 = (eps - 1) k0^2 / (g0 + g1).
    if (p.form == SLAB_HALFSPACE)
        r.x = cdiv(2.0 * (p.epsc - 1.0), (p.epsc * r.g0 + g1) * (r.g0 + g1));
    else
        r.x = quot(r.ra + r.rb, r.l2);
    r.inv_g0 = inv(r.g0);
    r.rb_g0 = r.rb * r.inv_g0;
    r.d = r.rb_g0 - r.x * r.g0;
    return r;
}

// The factors at height sum p.z from the reflection at lambda.
template <class L>
Factors factors(const SommParams& p, const Reflection<L>& r, L lambda) {
    const L l2 = r.l2, g0 = r.g0;
    const L e0 = expo(-p.z * g0);
    const L es = expo(-p.z * lambda);
    const cd nes = mul(p.nimg, es);
    const cd l2nes = mul(l2, nes);
    Factors f;
    f.f01 = mul(mul(mul(l2, lambda), e0), r.d) + l2nes;
    f.f2 = mul(mul(mul(l2, g0), e0), r.d) + l2nes;
    f.f3 = mul(mul(lambda, e0), r.rb_g0);
    f.f4 = mul(mul(l2, e0), r.x) - nes;
    f.f5 = mul(l2, mul(r.ra, e0) - nes);
    f.f6 = mul(mul(mul(mul(l2, lambda), e0), r.inv_g0), r.ra) - l2nes;
    return f;
}

template <class L>
Factors factors(const SommParams& p, L lambda) {
    return factors(p, reflection(p, lambda), lambda);
}

// J0, J1 and J1(x)/x at x = lambda rho, the three Bessel factors of the integrands.
template <class L>
struct Bessel3 {
    L j0, j1, j1x;
};

template <class L>
Bessel3<L> bessel3(L lambda, double rho) {
    const L arg = lambda * rho;
    Bessel3<L> b;
    bessel_j01(arg, b.j0, b.j1);
    b.j1x = norm2(arg) < 1e-12 ? 0.5 - arg * arg / 16.0 : quot(b.j1, arg);
    return b;
}

// The seven integrands from the factors and the Bessel functions.
template <class L>
void integrands(const Factors& f, const Bessel3<L>& b, cd s[SOMM_NVAL]) {
    s[0] = mul(f.f01, b.j1x);
    s[1] = mul(f.f01, b.j0);
    s[2] = mul(f.f2, b.j1);
    s[3] = mul(f.f3, b.j0);
    s[4] = mul(f.f4, b.j1);
    s[5] = mul(f.f5, b.j1);
    s[6] = mul(f.f6, b.j0);
}

template <class L>
void integrands(const Factors& f, L lambda, double rho, cd s[SOMM_NVAL]) {
    integrands(f, bessel3(lambda, rho), s);
}

}  // namespace somm_integrand
