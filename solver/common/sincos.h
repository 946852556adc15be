// Sine and cosine together, scalar and several lanes at once: the far field, the fill and
// the segment potentials spend most of their time on them.
#pragma once
#include <cmath>

#include "common/lanes.h"

// Cody-Waite reduction of a by pi/2 in three exact parts, then the minimax kernels on
// [-pi/4, pi/4]: sin and cos of the remainder, and t, whose rounding yields the quadrant
// n = t - 1.5 * 2^52 (adding 1.5 * 2^52 rounds to an integer). T is double or a vector of
// doubles; all take the same operations, lane by lane.
template <class T>
inline __attribute__((always_inline)) void sincos_kernel(T a, T& t, T& sr, T& cr) {
    constexpr double RND = 6755399441055744.0;
    t = a * 6.36619772367581382433e-01 + RND;
    T n = t - RND;
    // pi/2 as its first 33 bits, the next 33 bits and the rest.
    T r = ((a - n * 1.57079632673412561417e+00) - n * 6.07710050630396597660e-11) - n * 2.02226624871116645580e-21;
    T z = r * r, z2 = z * z, z4 = z2 * z2;
    // Estrin's scheme: shorter dependency chains than Horner's for the same coefficients.
    T ps = (-1.66666666666666324348e-01 + z * 8.33333333332248946124e-03) +
           z2 * (-1.98412698298579493134e-04 + z * 2.75573137070700676789e-06) +
           z4 * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10);
    T pc = (4.16666666666666019037e-02 + z * -1.38888888888741095749e-03) +
           z2 * (2.48015872894767294178e-05 + z * -2.75573143513906633035e-07) +
           z4 * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11);
    sr = r + r * z * ps;
    cr = 1.0 - 0.5 * z + z2 * pc;
}

// Arguments below this in magnitude go through the reduction and kernels above, accurate to an
// ulp or two there; larger ones (and infinities and NaN) take the library's sin and cos.
constexpr double SINCOS_FAST_MAX = 1e6;

// sin and cos of one argument, within an ulp or two of libm for |a| < SINCOS_FAST_MAX (the
// library's own beyond that, and for infinities and NaN).
inline void sincos_fast(double a, double& s, double& c) {
    if (!(std::fabs(a) < SINCOS_FAST_MAX)) {
        s = std::sin(a);
        c = std::cos(a);
        return;
    }
    double t, sr, cr;
    sincos_kernel(a, t, sr, cr);
    switch ((long long)(t - 6755399441055744.0) & 3) {
        case 0:
            s = sr;
            c = cr;
            break;
        case 1:
            s = cr;
            c = -sr;
            break;
        case 2:
            s = -sr;
            c = -cr;
            break;
        default:
            s = -cr;
            c = sr;
            break;
    }
}

// sincos_fast on every lane of V (v2d or v4d, U the matching unsigned vector); the caller
// keeps the arguments below SINCOS_FAST_MAX in magnitude. Always inlined, so that a caller
// compiled for wider vector registers gets it in those.
template <class V, class U>
inline __attribute__((always_inline)) void sincos_lanes(V a, V& s, V& c) {
    V t, srd, crd;
    sincos_kernel(a, t, srd, crd);
    U q = (U)t;  // the low mantissa bits of t hold n mod 4
    U sr = (U)srd, cr = (U)crd;
    // Odd quadrants swap sine and cosine; quadrants 2, 3 negate the sine, 1, 2 the cosine.
    U swap = -(q & 1);
    U si = (cr & swap) | (sr & ~swap);
    U ci = (sr & swap) | (cr & ~swap);
    s = (V)(si ^ ((q & 2) << 62));
    c = (V)(ci ^ (((q + 1) & 2) << 62));
}

// sincos_fast on every lane for arguments of any size: when a lane is beyond the fast range
// (or NaN), each lane goes through the scalar sincos_fast, which gives the library's values
// there.
template <class V, class U>
inline __attribute__((always_inline)) void sincos_lanes_any(V a, V& s, V& c) {
    if (all_below(a, SINCOS_FAST_MAX)) {
        sincos_lanes<V, U>(a, s, c);
        return;
    }
    for (unsigned l = 0; l < sizeof(V) / sizeof(double); l++) {
        double sl, cl;
        sincos_fast(a[l], sl, cl);
        s[l] = sl;
        c[l] = cl;
    }
}
