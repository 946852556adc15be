// The four thin-wire segment-pair integrals: product Gauss rule for distant pairs, exact
// static part plus Gauss remainder for near ones.
//
// The reduced kernel puts the source current on its segment's axis and adds the radius in
// quadrature to the distance. It is accurate while segments are long against the radius;
// as they shrink towards it the reduced equation has no solution left to converge to (its
// kernel is smooth, Fikioris and Wu, IEEE Trans. Antennas Propag. 49 (2001) 383) and the
// currents break up. Short segments on one axis are therefore integrated with the exact
// kernel of two tubes (Pocklington's; Werner, IEEE Trans. Antennas Propag. 46 (1998) 373):
// current spread evenly over the source tube's surface, field taken on the observing
// tube's surface, which averages 1/R over the angle psi between the two surface points.
// For the static part that average is taken around the rings with the source integral in
// closed form, the mean of ln(ring distance) by Jensen's formula. Its log-equivalent
// radius is the larger of the two radii, which is also what the reduced kernel uses for a
// pair of wires of different radius, so that either side of a step sees the same kernel.
#include "mom/quadrature.h"

#include <cmath>
#include <cstring>

#include "common/constants.h"
#include "common/gauss.h"
#include "common/sincos.h"
#include "common/vec3.h"

namespace {

// The far rule's n x n nodes as one list of (s, t, product weight), padded with zero
// weights at the first node to a whole number of four-lane steps.
struct FarRule {
    int count;
    alignas(32) double s[64], t[64], w[64];
};

struct FarRules {
    FarRule order[9];  // orders 3, 5 and 8 are used
    FarRules() {
        gauss_init();
        for (int n : {3, 5, 8}) {
            FarRule& r = order[n];
            r.count = (n * n + 3) / 4 * 4;
            for (int q = 0; q < r.count; q++) {
                const int i = q < n * n ? q / n : 0, j = q < n * n ? q % n : 0;
                r.s[q] = GX[n][i];
                r.t[q] = GX[n][j];
                r.w[q] = q < n * n ? GW[n][i] * GW[n][j] : 0;
            }
        }
    }
};

const FarRule& far_rule(int n) {
    static const FarRules rules;
    return rules.order[n];
}

// Far pair by the product rule, all nodes in vector lanes: the node distance is
// d0 + s u - t v (d0 from source start to observation start, u and v the two segments as
// vectors), G = e^(-jkR) / R with R^2 = d^2 + a2. out receives the sums of w G, s w G,
// t w G and s t w G as real/imaginary pairs. Every kR must stay below SINCOS_FAST_MAX.
struct FarLanes {
    template <class V, class U>
    static inline __attribute__((always_inline)) void run(const FarRule& rule, const double d0[3], const double u[3],
                                                          const double v[3], double a2, double k, double out[8]) {
        constexpr int L = sizeof(V) / sizeof(double);
        const V zero = {};
        V j0r = zero, j0i = zero, jsr = zero, jsi = zero, jtr = zero, jti = zero, jstr = zero, jsti = zero;
        for (int q = 0; q < rule.count; q += L) {
            V s, t, w;
            std::memcpy(&s, rule.s + q, sizeof s);
            std::memcpy(&t, rule.t + q, sizeof t);
            std::memcpy(&w, rule.w + q, sizeof w);
            const V dx = d0[0] + s * u[0] - t * v[0];
            const V dy = d0[1] + s * u[1] - t * v[1];
            const V dz = d0[2] + s * u[2] - t * v[2];
            const V r = vsqrt(dx * dx + dy * dy + dz * dz + a2);
            const V g = w / r;
            V sn, cs;
            sincos_lanes<V, U>(k * r, sn, cs);
            const V gr = g * cs, gi = g * sn;
            const V sgr = s * gr, sgi = s * gi;
            j0r += gr;
            j0i += gi;
            jsr += sgr;
            jsi += sgi;
            jtr += t * gr;
            jti += t * gi;
            jstr += t * sgr;
            jsti += t * sgi;
        }
        out[0] = hsum(j0r);
        out[1] = -hsum(j0i);
        out[2] = hsum(jsr);
        out[3] = -hsum(jsi);
        out[4] = hsum(jtr);
        out[5] = -hsum(jti);
        out[6] = hsum(jstr);
        out[7] = -hsum(jsti);
    }
};

using FarSum = void (*)(const FarRule&, const double*, const double*, const double*, double, double, double*);

// (e^-jkR - 1) / (4 pi R); the series for small kR avoids the cancellation.
inline void remainder(double k, double r, double& fr, double& fi) {
    double kr = k * r;
    if (kr < 0.001) {
        fr = -k * k * r / 2 / FOUR_PI;
        fi = (k * k * k * r * r / 6 - k) / FOUR_PI;
    } else {
        fr = (std::cos(kr) - 1) / (FOUR_PI * r);
        fi = -std::sin(kr) / (FOUR_PI * r);
    }
}

// The same in vector lanes; lanes with kR beyond SINCOS_FAST_MAX (or NaN) take the scalar form.
template <class V, class U>
inline __attribute__((always_inline)) void remainder_lanes(double k, V r, V& fr, V& fi) {
    constexpr int L = sizeof(V) / sizeof(double);
    const V kr = k * r;
    if (!all_below(kr, SINCOS_FAST_MAX)) {
        for (int l = 0; l < L; l++) {
            double a, b;
            remainder(k, r[l], a, b);
            fr[l] = a;
            fi[l] = b;
        }
        return;
    }
    V sn, cs;
    sincos_lanes<V, U>(kr, sn, cs);
    const V ir = 1.0 / (FOUR_PI * r);
    const U small = (U)(kr < 0.001);
    fr = select_lanes<V, U>(small, -k * k * r / 2.0 / FOUR_PI, (cs - 1.0) * ir);
    fi = select_lanes<V, U>(small, (k * k * k * r * r / 6.0 - k) / FOUR_PI, -sn * ir);
}

// The source side of a near pair: its 8 Gauss nodes and their weights w = w_j Ls and
// wt = t_j w_j Ls.
struct NearSource {
    alignas(32) double x[8], y[8], z[8], w[8], wt[8];
};

// Sums over the source nodes of w f and wt f, f the remainder (e^-jkR - 1) / (4 pi R) seen from
// the observation point p, as (re, im) pairs in out. R^2 = |p - q|^2 + rb2[i], averaged with
// weights rw[i] over the nr squared radii (one radius: no weighting).
struct NearLanes {
    template <class V, class U>
    static inline __attribute__((always_inline)) void run(const NearSource& src, const double p[3], const double* rb2,
                                                          const double* rw, int nr, double k, double out[4]) {
        constexpr int L = sizeof(V) / sizeof(double);
        V br = {}, bi = {}, ar = {}, ai = {};
        for (int j = 0; j < 8; j += L) {
            V qx, qy, qz, w, wt;
            std::memcpy(&qx, src.x + j, sizeof qx);
            std::memcpy(&qy, src.y + j, sizeof qy);
            std::memcpy(&qz, src.z + j, sizeof qz);
            std::memcpy(&w, src.w + j, sizeof w);
            std::memcpy(&wt, src.wt + j, sizeof wt);
            const V dx = p[0] - qx, dy = p[1] - qy, dz = p[2] - qz;
            const V d2 = dx * dx + dy * dy + dz * dz;
            V fr, fi;
            remainder_lanes<V, U>(k, vsqrt(d2 + rb2[0]), fr, fi);
            if (nr > 1) {
                fr *= rw[0];
                fi *= rw[0];
                for (int q = 1; q < nr; q++) {
                    V gr, gi;
                    remainder_lanes<V, U>(k, vsqrt(d2 + rb2[q]), gr, gi);
                    fr += rw[q] * gr;
                    fi += rw[q] * gi;
                }
            }
            br += w * fr;
            bi += w * fi;
            ar += wt * fr;
            ai += wt * fi;
        }
        out[0] = hsum(br);
        out[1] = hsum(bi);
        out[2] = hsum(ar);
        out[3] = hsum(ai);
    }
};

using NearSum = void (*)(const NearSource&, const double*, const double*, const double*, int, double, double*);

// Adds one observation node (weight c, position s along the segment) to J0, Js, Jt, Jst,
// given its source sums b = sum w G and a = sum w t G (real and imaginary parts).
// acc holds J0, Js, Jt, Jst as real/imaginary pairs.
inline void add_obs(double c, double s, double br, double bi, double ar, double ai, double acc[8]) {
    acc[0] += c * br;
    acc[1] += c * bi;
    acc[2] += c * s * br;
    acc[3] += c * s * bi;
    acc[4] += c * ar;
    acc[5] += c * ai;
    acc[6] += c * s * ar;
    acc[7] += c * s * ai;
}

// Segments on one axis up to TUBE_FULL times as long as the larger radius take the tube
// kernel; from there to TUBE_NONE the two kernels are blended linearly in length/radius,
// so that no segment length makes the integrals jump. Beyond it the reduced kernel is
// within about half a percent of the tube's in a segment's self term.
constexpr double TUBE_FULL = 6;
constexpr double TUBE_NONE = 16;

// Angle rules over psi in [0, pi] for the ring average. Near a ring (axial offset x below
// a quarter of the largest ring distance) the graded rule: Gauss on [pi/4, pi] and on
// geometrically shrinking intervals towards psi = 0, where the distance between two rings
// of equal radius vanishes; it holds the psi-averaged logarithm below to about 4e-5 for
// offsets down to 1e-4 radii. Farther out a plain 8-point rule is good to 2e-6, and beyond
// three ring distances the series in the moments of b^2 takes over.
constexpr int PSI_LEVELS = 8;
constexpr int PSI_PER_LEVEL = 4;
constexpr int PSI_OUTER = 8;
constexpr int NPSI = PSI_OUTER + PSI_LEVELS * PSI_PER_LEVEL;
constexpr int NPSI_PLAIN = 8;
// Angles for the smooth remainder (e^-jkR - 1)/R on wires thick against the wavelength.
constexpr int PSI_DYN = 4;

struct PsiRule {
    double cosv[NPSI];
    double w[NPSI];  // weights / pi, summing to 1
    double plain_cos[NPSI_PLAIN], plain_w[NPSI_PLAIN];
    PsiRule() {
        double hi = PI, lo = PI / 4;
        int m = 0;
        for (int i = 0; i < PSI_OUTER; i++, m++) {
            cosv[m] = std::cos(lo + (hi - lo) * GX[PSI_OUTER][i]);
            w[m] = (hi - lo) * GW[PSI_OUTER][i] / PI;
        }
        for (int l = 0; l < PSI_LEVELS; l++) {
            hi = lo;
            lo = hi / 4;
            for (int i = 0; i < PSI_PER_LEVEL; i++, m++) {
                cosv[m] = std::cos(lo + (hi - lo) * GX[PSI_PER_LEVEL][i]);
                w[m] = (hi - lo) * GW[PSI_PER_LEVEL][i] / PI;
            }
        }
        for (int i = 0; i < NPSI_PLAIN; i++) {
            plain_cos[i] = std::cos(PI * GX[NPSI_PLAIN][i]);
            plain_w[i] = GW[NPSI_PLAIN][i];
        }
    }
};

// Averages over psi of ln(x + sqrt(x^2 + b^2)) and of sqrt(x^2 + b^2) for x >= 0, with
// b^2 = c - d cos psi the squared distance between the two rings in a cross-section.
struct RingAverage {
    const PsiRule* rule;
    double bb[NPSI], bb_plain[NPSI_PLAIN];
    double bmax2, m2, m4, m6;  // (largest b)^2 and the means of b^2, b^4, b^6
    double lnb;                // mean of ln b

    void set(const PsiRule* r, double c, double d) {
        rule = r;
        for (int j = 0; j < NPSI; j++) bb[j] = c - d * r->cosv[j];
        for (int j = 0; j < NPSI_PLAIN; j++) bb_plain[j] = c - d * r->plain_cos[j];
        bmax2 = c + d;
        m2 = c;
        m4 = c * c + d * d / 2;
        m6 = c * c * c + 1.5 * c * d * d;
        lnb = 0.5 * std::log(0.5 * (c + std::sqrt(std::fmax(0.0, c * c - d * d))));
    }

    void at(double x, double& lnavg, double& sqavg) const {
        const double x2 = x * x;
        if (x2 >= 9 * bmax2) {
            const double i2 = 1 / x2;
            lnavg = std::log(2 * x) + i2 * (m2 / 4 + i2 * (-3 * m4 / 32 + i2 * 5 * m6 / 96));
            sqavg = x + (m2 / 2 + i2 * (-m4 / 8 + i2 * m6 / 16)) / x;
            return;
        }
        const bool plain = 16 * x2 >= bmax2;
        const int n = plain ? NPSI_PLAIN : NPSI;
        const double* b2 = plain ? bb_plain : bb;
        const double* w = plain ? rule->plain_w : rule->w;
        double l = 0, q = 0;
        for (int j = 0; j < n; j++) {
            const double t = std::sqrt(x2 + b2[j]);
            l += w[j] * std::log(x + t);
            q += w[j] * t;
        }
        lnavg = l;
        sqavg = q;
    }
};

inline double sgn(double x) { return (x > 0) - (x < 0); }

}  // namespace

void pair_int(const double obs_a[3], const double obs_dir[3], double obs_len, double obs_radius, const double src_a[3],
              const double src_dir[3], double src_len, double src_radius, double k, std::complex<double> result[4]) {
    const double lo = obs_len, ls = src_len, as = src_radius;
    const double big = std::fmax(obs_radius, src_radius);
    double pm[3], qm[3];
    for (int c = 0; c < 3; c++) {
        pm[c] = obs_a[c] + 0.5 * lo * obs_dir[c];
        qm[c] = src_a[c] + 0.5 * ls * src_dir[c];
    }
    double dmid = std::sqrt((pm[0] - qm[0]) * (pm[0] - qm[0]) + (pm[1] - qm[1]) * (pm[1] - qm[1]) +
                            (pm[2] - qm[2]) * (pm[2] - qm[2]));
    const double S = lo + ls;

    // Squared radius added to the distance: the larger of the two. A thin wire seen from a
    // thicker one is seen from that wire's surface, not from its axis; taking the larger
    // radius from either side keeps the pair symmetric across a step in radius (a junction
    // of tubes, a thin wire leaving a thick one). Equal radii give the source radius.
    const double a2 = big * big;

    double acc[8] = {0, 0, 0, 0, 0, 0, 0, 0};

    if (dmid > 1.2 * S + 20 * big) {
        // Far pair: the kernel is smooth, a product Gauss rule suffices.
        int n = (k * std::fmax(lo, ls) > 1.5) ? 8 : (dmid <= 4 * S ? 5 : 3);
        if (k * (dmid + S + big) < SINCOS_FAST_MAX) {
            static const FarSum far_sum = pick_lanes<FarLanes, FarSum>();
            double d0[3], u[3], v[3];
            for (int c = 0; c < 3; c++) {
                d0[c] = obs_a[c] - src_a[c];
                u[c] = lo * obs_dir[c];
                v[c] = ls * src_dir[c];
            }
            far_sum(far_rule(n), d0, u, v, a2, k, acc);
            const double scale = lo * ls / FOUR_PI;
            for (double& x : acc) x *= scale;
        } else {
            // Pairs too far apart in wavelengths for the fast sine and cosine.
            const double* x = GX[n];
            const double* w = GW[n];
            double qt[16][3];
            for (int j = 0; j < n; j++)
                for (int c = 0; c < 3; c++) qt[j][c] = src_a[c] + x[j] * ls * src_dir[c];
            for (int i = 0; i < n; i++) {
                double p[3];
                for (int c = 0; c < 3; c++) p[c] = obs_a[c] + x[i] * lo * obs_dir[c];
                double br = 0, bi = 0, ar = 0, ai = 0;
                for (int j = 0; j < n; j++) {
                    double dx = p[0] - qt[j][0], dy = p[1] - qt[j][1], dz = p[2] - qt[j][2];
                    double r = std::sqrt(dx * dx + dy * dy + dz * dz + a2);
                    double g = w[j] / (FOUR_PI * r);
                    double gr = g * std::cos(k * r), gi = -g * std::sin(k * r);
                    br += gr;
                    bi += gi;
                    ar += x[j] * gr;
                    ai += x[j] * gi;
                }
                add_obs(w[i] * lo * ls, x[i], br, bi, ar, ai, acc);
            }
        }
    } else {
        // Near pair: the 1/R singularity is integrated exactly over the source,
        // the smooth remainder (e^-jkR - 1)/R by Gauss; the observation segment
        // is split in halves for the log-type behaviour left after the t integral.
        const double* x8 = GX[8];
        const double* w8 = GW[8];
        NearSource src;
        for (int j = 0; j < 8; j++) {
            src.x[j] = src_a[0] + x8[j] * ls * src_dir[0];
            src.y[j] = src_a[1] + x8[j] * ls * src_dir[1];
            src.z[j] = src_a[2] + x8[j] * ls * src_dir[2];
            src.w[j] = w8[j] * ls;
            src.wt[j] = x8[j] * src.w[j];
        }

        // Short segments on one axis (the observation segment's ends within a hundredth
        // of the radius of the source axis) take the tube kernel's static part, blended
        // with the reduced one between TUBE_FULL and TUBE_NONE (share wt of the tube).
        const double lr = std::fmin(lo, ls) / big;
        double wt = 0;
        if (lr < TUBE_NONE && std::fabs(dot3(obs_dir, src_dir)) > 1 - 1e-9) {
            double d0[3], d1[3];
            for (int c = 0; c < 3; c++) {
                d0[c] = obs_a[c] - src_a[c];
                d1[c] = d0[c] + lo * obs_dir[c];
            }
            double v0 = dot3(d0, src_dir), v1 = dot3(d1, src_dir);
            double tol = 1e-4 * big * big;
            if (dot3(d0, d0) - v0 * v0 < tol && dot3(d1, d1) - v1 * v1 < tol)
                wt = std::fmin(1.0, (TUBE_NONE - lr) / (TUBE_NONE - TUBE_FULL));
        }
        const double ao = obs_radius;
        RingAverage ring{};
        // Squared radii (and weights) at which the smooth remainder is evaluated: the
        // reduced kernel's, or for the tube kernel the rings' mean square distance -- or,
        // on wires thick against the wavelength, a few angles around the rings.
        double rb2[1 + PSI_DYN], rw[1 + PSI_DYN];
        int nr = 1;
        rb2[0] = a2;
        rw[0] = 1;
        if (wt > 0) {
            static const PsiRule rule;
            const double c0 = ao * ao + as * as, d0 = 2 * ao * as;
            ring.set(&rule, c0, d0);
            if (k * (ao + as) < 0.1) {
                rb2[0] = wt * c0 + (1 - wt) * a2;
            } else {
                rw[0] = 1 - wt;
                for (int q = 0; q < PSI_DYN; q++, nr++) {
                    const double sh = std::sin(PI * GX[PSI_DYN][q] / 2);
                    rb2[nr] = (ao - as) * (ao - as) + 4 * ao * as * sh * sh;
                    rw[nr] = wt * GW[PSI_DYN][q];
                }
            }
        }

        for (int h = 0; h < 2; h++) {
            for (int i = 0; i < 8; i++) {
                const double s = (x8[i] + h) / 2;
                const double cw = w8[i] * lo / 2;
                double p[3];
                for (int c = 0; c < 3; c++) p[c] = obs_a[c] + s * lo * obs_dir[c];
                double d[3] = {p[0] - src_a[0], p[1] - src_a[1], p[2] - src_a[2]};
                double v = dot3(d, src_dir);
                double wl = ls - v;
                double s0 = 0, s1 = 0;
                if (wt < 1) {
                    // Static part, exact: integrals over t of 1/R and t/R, times Ls.
                    double u = std::fmax(0.0, dot3(d, d) - v * v) + a2;
                    double su = std::sqrt(u);
                    double r0 = std::asinh(wl / su) - std::asinh(-v / su);
                    s0 = (1 - wt) * r0;
                    s1 = (1 - wt) * (v * r0 + std::sqrt(wl * wl + u) - std::sqrt(v * v + u)) / ls;
                }
                if (wt > 0) {
                    // The same averaged over psi, with asinh(x / b) = sgn(x) (ln(|x| +
                    // sqrt(x^2 + b^2)) - ln b); the rings' mean of ln b is closed (Jensen).
                    double lw, qw, lv, qv;
                    ring.at(std::fabs(wl), lw, qw);
                    ring.at(std::fabs(v), lv, qv);
                    double t0 = sgn(wl) * (lw - ring.lnb) + sgn(v) * (lv - ring.lnb);
                    s0 += wt * t0;
                    s1 += wt * (v * t0 + qw - qv) / ls;
                }
                static const NearSum near_sum = pick_lanes<NearLanes, NearSum>();
                double rem[4];
                near_sum(src, p, rb2, rw, nr, k, rem);
                add_obs(cw, s, s0 / FOUR_PI + rem[0], rem[1], s1 / FOUR_PI + rem[2], rem[3], acc);
            }
        }
    }
    for (int m = 0; m < 4; m++) result[m] = {acc[2 * m], acc[2 * m + 1]};
}
