// Sommerfeld integrals of a dipole over a lossy half-space or a dielectric slab.
//
// The reflected field of vertical and horizontal current elements is written as
// Hankel-transform integrals over the radial spectral variable lambda of the TM and TE
// reflection coefficients, from Sommerfeld's Hertz potentials (A. Sommerfeld, Ann. Phys.
// 28, 1909; A. Banos, Dipole Radiation in the Presence of a Conducting Half-Space,
// Pergamon, 1966); a slab's coefficients take the place of Fresnel's. The path leaves
// the real axis over a semi-ellipse in the upper half plane, clear of the branch
// points and surface-wave poles (J. R. Mosig and F. E. Gardiol, Adv. Electron.
// Electron Phys. 59, 1982), and returns to it beyond them. From there the tail
// is integrated panel by panel when it decays faster than it oscillates, and
// otherwise half-period by half-period with the partial sums extrapolated by
// Wynn's epsilon algorithm (integration then summation, K. A. Michalski, IEEE
// Trans. AP-46, 1998) once the ground's reflection coefficients have settled. Every integrand carries the quasi-static image term
// N e^(-lambda z) with the opposite sign, which cancels the slowly decaying
// large-lambda part; its exact integral is added back in closed form.
#include "ground/somm_integrals.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "common/cmul.h"
#include "common/constants.h"
#include "common/gauss.h"
#include "ground/bessel.h"
#include "ground/spectral.h"
#include "ground/wynn.h"

using cd = std::complex<double>;

namespace {

constexpr double kHuge = 1e30;
constexpr int kMaxSums = 78;  // partial sums kept for the extrapolated tail
constexpr int kMaxWalk = 64;  // panels of a walked tail beyond the slab's fine region

// Root with non-negative real part: the field decays away from the interface. The principal
// root has it already.
inline cd decaying_sqrt(cd v) { return csqrt_principal(v); }

inline void add_scaled(cd acc[SOMM_NVAL], const cd s[SOMM_NVAL], cd w) {
    for (int c = 0; c < SOMM_NVAL; c++) acc[c] += s[c] * w;
}
// A real weight (the real axis) scales both parts alike.
inline void add_scaled(cd acc[SOMM_NVAL], const cd s[SOMM_NVAL], double w) {
    for (int c = 0; c < SOMM_NVAL; c++) acc[c] += s[c] * w;
}

double max_rel_diff(const cd a[SOMM_NVAL], const cd b[SOMM_NVAL]) {
    double m = 0;
    for (int c = 0; c < SOMM_NVAL; c++) m = std::max(m, std::abs(a[c] - b[c]) / (std::abs(a[c]) + 1e-30));
    return m;
}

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

// Every integrand is a product of one of J1(x)/x, J0(x), J1(x) (x = lambda rho) and a factor
// that depends on lambda and z only; nodes of one height sum share the factors wherever their
// paths run through the same lambda.
struct Factors {
    cd f01, f2, f3, f4, f5, f6;  // of s0 and s1, s2, ..., s6
};

// What the factors take from the ground's reflection at lambda, the same for every height sum.
template <class L>
struct Reflection {
    L l2, g0, inv_g0;
    cd ra, rb, x, rb_g0, d;
};

// L is complex<double> on the ellipse and double on the real axis.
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
    const cd nes = p.nimg * es;
    const cd l2nes = l2 * nes;
    Factors f;
    f.f01 = (l2 * lambda * e0) * r.d + l2nes;
    f.f2 = (l2 * g0 * e0) * r.d + l2nes;
    f.f3 = (lambda * e0) * r.rb_g0;
    f.f4 = (l2 * e0) * r.x - nes;
    f.f5 = l2 * (r.ra * e0 - nes);
    f.f6 = (l2 * lambda * e0 * r.inv_g0) * r.ra - l2nes;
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
    s[0] = f.f01 * b.j1x;
    s[1] = f.f01 * b.j0;
    s[2] = f.f2 * b.j1;
    s[3] = f.f3 * b.j0;
    s[4] = f.f4 * b.j1;
    s[5] = f.f5 * b.j1;
    s[6] = f.f6 * b.j0;
}

template <class L>
void integrands(const Factors& f, L lambda, double rho, cd s[SOMM_NVAL]) {
    integrands(f, bessel3(lambda, rho), s);
}

// One Gauss panel [start, start + len] of the real axis for every node of a row: each node's
// seven accumulators (acc + 7 k for node k) get the rule with their own distance rho[k].
void panel_row(const SommParams& p, double start, double len, const double* rho, int count, cd* acc) {
    cd s[SOMM_NVAL];
    for (int i = 0; i < 8; i++) {
        const double lambda = start + len * GX[8][i];
        const Factors f = factors(p, lambda);
        for (int k = 0; k < count; k++) {
            integrands(f, lambda, rho[k], s);
            add_scaled(acc + SOMM_NVAL * k, s, len * GW[8][i]);
        }
    }
}

}  // namespace

void integrand(const SommParams& p, cd lambda, cd s[SOMM_NVAL]) { integrands(factors(p, lambda), lambda, p.rho, s); }

void panel(const SommParams& p, double start, double len, cd acc[SOMM_NVAL]) { panel_row(p, start, len, &p.rho, 1, acc); }

namespace {

// Bytes that the shared values of one table may take; beyond them values are computed again
// where they are needed.
class Budget {
public:
    bool take(size_t bytes) {
        if (used_.fetch_add(bytes) + bytes <= kBytes) return true;
        used_.fetch_sub(bytes);
        return false;
    }
    void give(size_t bytes) { used_.fetch_sub(bytes); }

private:
    static constexpr size_t kBytes = size_t(128) << 20;
    std::atomic<size_t> used_{0};
};

// The reflection and Bessel values at one point of a real-axis panel.
struct TailPoint {
    Reflection<double> r;
    Bessel3<double> b;
};

// What the nodes of one distance share across height sums: the panels of their real-axis tail
// and the Bessel values of their ellipses. A node's own tail steps by the half period of its
// distance and by the clearance of the branch points, never by its height sum (that bound is
// the shared tail's), so nodes of one distance walk the same panels until each of them stops.
// Several workers use one of these at once: additions and ellipse lookups hold its lock, while
// reading a tail panel that is already there takes none (panels never move or change once
// counted).
class DistanceShare {
public:
    // The eight points of the k-th panel of a tail at distance p.rho, [start, start + len]; null
    // when the share neither holds that panel nor can add it.
    const TailPoint* tail_panel(const SommParams& p, size_t k, double start, double len, Budget& budget) {
        size_t n = npanel_.load(std::memory_order_acquire);
        if (k < n) return held(k, start, len);
        std::lock_guard<std::mutex> lock(m_);
        n = npanel_.load(std::memory_order_relaxed);
        if (k < n) return held(k, start, len);
        if (k > n || k >= kChunk * kMaxChunks) return nullptr;
        std::unique_ptr<Panel[]>& chunk = chunks_[k / kChunk];
        if (!chunk) {
            if (!budget.take(kChunk * sizeof(Panel))) return nullptr;
            // A worker thread must not throw: without memory the caller computes the values.
            chunk.reset(new (std::nothrow) Panel[kChunk]);
            if (!chunk) {
                budget.give(kChunk * sizeof(Panel));
                return nullptr;
            }
        }
        Panel& pn = chunk[k % kChunk];
        pn.start = start;
        pn.len = len;
        for (int i = 0; i < 8; i++) {
            const double lambda = start + len * GX[8][i];
            pn.pts[i] = {reflection(p, lambda), bessel3(lambda, p.rho)};
        }
        npanel_.store(n + 1, std::memory_order_release);
        return pn.pts;
    }

    // J0, J1 and J1(x)/x at distance rho over the points of an ellipse (its address names
    // it); null when they would not fit the budget.
    template <class Pts>
    const Bessel3<cd>* ellipse_bessel(const Pts& pts, double rho, Budget& budget) {
        std::lock_guard<std::mutex> lock(m_);
        for (const Ellipse& e : ellipses_)
            if (e.pts == &pts) return e.b.get();
        const size_t n = pts.size();
        if (!budget.take(n * sizeof(Bessel3<cd>))) return nullptr;
        // A worker thread must not throw: without memory the caller computes the values.
        std::unique_ptr<Bessel3<cd>[]> b(new (std::nothrow) Bessel3<cd>[n]);
        if (b) {
            try {
                ellipses_.push_back({&pts, nullptr});
            } catch (const std::bad_alloc&) {
                b.reset();
            }
        }
        if (!b) {
            budget.give(n * sizeof(Bessel3<cd>));
            return nullptr;
        }
        for (size_t i = 0; i < n; i++) b[i] = bessel3(pts[i].lambda, rho);
        ellipses_.back().b = std::move(b);
        return ellipses_.back().b.get();
    }

private:
    static constexpr size_t kChunk = 64, kMaxChunks = 32;
    struct Panel {
        double start, len;
        TailPoint pts[8];
    };
    struct Ellipse {
        const void* pts;
        std::unique_ptr<Bessel3<cd>[]> b;
    };

    const TailPoint* held(size_t k, double start, double len) const {
        const Panel& pn = chunks_[k / kChunk][k % kChunk];
        return pn.start == start && pn.len == len ? pn.pts : nullptr;
    }
    std::mutex m_;
    std::atomic<size_t> npanel_{0};
    std::unique_ptr<Panel[]> chunks_[kMaxChunks];
    std::deque<Ellipse> ellipses_;
};

// A node's walk along its tail: the share of its distance (or none) and the panel it is at.
struct TailWalk {
    DistanceShare* share = nullptr;
    Budget* budget = nullptr;
    size_t next = 0;
};

// panel() for the next panel of a walk, from the share where it holds that panel.
void tail_panel(const SommParams& p, double start, double len, cd acc[SOMM_NVAL], TailWalk& walk) {
    const TailPoint* pt = walk.share ? walk.share->tail_panel(p, walk.next, start, len, *walk.budget) : nullptr;
    walk.next++;
    if (!pt) {
        panel(p, start, len, acc);
        return;
    }
    cd s[SOMM_NVAL];
    for (int i = 0; i < 8; i++) {
        const double lambda = start + len * GX[8][i];
        integrands(factors(p, pt[i].r, lambda), pt[i].b, s);
        add_scaled(acc, s, len * GW[8][i]);
    }
}

}  // namespace

namespace {

// Oscillating tail from lambda0 on: intervals of one half period P, partial sums
// extrapolated until two estimates two intervals apart agree, or lambda_end is passed.
void tail_extrapolated(const SommParams& p, double lambda0, double P, double lambda_end, cd acc[SOMM_NVAL],
                       TailWalk& walk) {
    cd sums[SOMM_NVAL][kMaxSums];
    cd run[SOMM_NVAL];
    for (int c = 0; c < SOMM_NVAL; c++) run[c] = 0;
    double lam = lambda0;
    cd e1[SOMM_NVAL], e2[SOMM_NVAL];
    for (int j = 0; j < kMaxSums; j++) {
        tail_panel(p, lam, 0.5 * P, run, walk);
        tail_panel(p, lam + 0.5 * P, 0.5 * P, run, walk);
        lam += P;
        for (int c = 0; c < SOMM_NVAL; c++) sums[c][j] = run[c];
        if (lam >= lambda_end) {
            add_scaled(acc, run, 1.0);
            return;
        }
        if ((j & 1) && j >= 9) {
            // The estimate from two sums fewer is the previous check's.
            for (int c = 0; c < SOMM_NVAL; c++) {
                if (j > 9)
                    e2[c] = e1[c];
                else
                    wynn(e2[c], sums[c], j - 1);
                wynn(e1[c], sums[c], j + 1);
            }
            if (max_rel_diff(e1, e2) < 1e-10) {
                add_scaled(acc, e1, 1.0);
                return;
            }
        }
    }
    for (int c = 0; c < SOMM_NVAL; c++) wynn(e1[c], sums[c], kMaxSums);
    add_scaled(acc, e1, 1.0);
}

}  // namespace

namespace {

// The path's shape, fixed by the ground and the frequency: ellipse end a, and for the slabs
// the inverse thickness H that limits the tail's steps up to lfine; the branch points k0 and k1
// of the air and the ground.
struct Path {
    double a, H, lfine;
    bool slab;
    double k0;
    cd k1;
};

// Distance from lambda on the real-axis tail to the nearest singularity of the integrands: the
// branch points k0 and k1, and for a slab its surface-wave poles, which lie below Re k1. A Gauss
// panel no longer than this distance converges to rounding (its Bernstein ellipse clears the
// singularity) however close to the axis the ground puts it, so the tail's first panels, where
// the reflection coefficients still vary on the scale of k0 and k1, are cut to it.
double clearance(const Path& path, double lam) {
    double d = std::min(lam - path.k0, std::abs(lam - path.k1));
    if (path.slab) d = std::min(d, lam - path.k1.real());
    return d;
}

// Step of the tail at lambda for a half period P: one panel spans at most half a period of the
// Bessel functions (phase pi), a fall of e^(-lambda z) by e^fall (e^2 unless given), and the
// clearance; in a slab's fine region also half its thickness scale. Eight Gauss points then
// leave below 1e-10.
double tail_step(const Path& path, double lam, double P, double z, double fall = 2) {
    const double fine = lam < path.lfine ? 0.5 * path.H : kHuge;
    return std::min({fine, P, fall / z, clearance(path, lam)});
}

// Real-axis tail from a of one node; walk holds the share of its distance, if any.
void tail(const SommParams& p, const Path& path, cd acc[SOMM_NVAL], TailWalk walk) {
    const double z = p.z;
    const double P = p.rho > 0 ? PI / p.rho : kHuge;
    const double lend = path.a + 40 / z;
    if (P > 0.5 * std::min(path.H, 1 / z)) {
        double lam = path.a;
        while (lam < lend) {
            const bool fine = lam < path.lfine;
            const double base = std::min(P, 1 / z);
            // A slab much thicker than the height sum leaves a long tail that oscillates
            // faster than it decays once the fine region is behind: extrapolate it instead
            // of walking thousands of panels. (Over the half-space the walk is at most about
            // 100 panels.)
            if (path.slab && !fine && P < 1 / z && (lend - lam) > kMaxWalk * 0.5 * base) {
                tail_extrapolated(p, lam, P, lend, acc, walk);
                break;
            }
            double step = tail_step(path, lam, P, z);
            if (lam + step > lend) step = lend - lam;
            tail_panel(p, lam, step, acc, walk);
            lam += step;
        }
    } else {
        // Wynn's extrapolation needs partial sums of a smooth amplitude times the Bessel
        // oscillation. Over the half-space the reflection coefficients still bend it up to
        // about 2 |k1|, and extrapolating from a left errors of percents at heights of a
        // thousandth of a wavelength, so the tail is walked up to there first. (A slab's
        // tail, extrapolated from a, matches adaptive quadrature to 1e-9.)
        const double lx = path.slab ? path.a : std::min(lend, std::max(path.a, 2 * std::abs(path.k1)));
        double lam = path.a;
        while (lam < lx) {
            double step = tail_step(path, lam, P, z);
            if (lam + step > lx) step = lx - lam;
            tail_panel(p, lam, step, acc, walk);
            lam += step;
        }
        if (lam < lend) tail_extrapolated(p, lam, P, lend, acc, walk);
    }
}

// The same tail for nodes whose half period P is at least 2/z: their steps are set by the
// height sum, the ground (and a slab's thickness) alone, so all of them walk the same panels and
// share every factor. Without oscillation to resolve, a panel may span a fall by e^3, and the
// tail ends at a + 30/z: what lies beyond, e^-30 (lambda z)^3 of the integrands' scale, is below
// 1e-9 of the integrals.
void tail_shared(const SommParams& p, const Path& path, const double* rho, int count, cd* acc) {
    const double z = p.z;
    const double lend = path.a + 30 / z;
    double lam = path.a;
    while (lam < lend) {
        double step = tail_step(path, lam, kHuge, z, 3);
        if (lam + step > lend) step = lend - lam;
        panel_row(p, lam, step, rho, count, acc);
        lam += step;
    }
}

// Closed-form integrals of the image terms N e^(-lambda z), taken back out.
void closed_forms(cd N, double rho, double z, const cd acc[SOMM_NVAL], cd out[SOMM_NVAL]) {
    const double R2 = rho * rho + z * z, R = std::sqrt(R2), R3 = R2 * R, R5 = R3 * R2;
    out[0] = acc[0] - N / R3;
    out[1] = acc[1] - N * (2 * z * z - rho * rho) / R5;
    out[2] = acc[2] - 3.0 * N * rho * z / R5;
    out[3] = acc[3];
    out[4] = acc[4] + N * rho / ((R + z) * R);
    out[5] = acc[5] + 3.0 * N * rho * z / R5;
    out[6] = acc[6] + N * (2 * z * z - rho * rho) / R5;
}

// One point of an ellipse's quadrature: lambda and its weight, d lambda / d phi times the Gauss
// weight of its panel.
struct EllipsePoint {
    cd lambda, w;
};

// The ellipse from 0 to a in the upper half plane with minor axis b, for nodes whose distance
// and height sum span `cycles` half periods of the oscillation over it. Over a slab the panels
// are equal in phi, 8 per half period and 24 more for the surface-wave poles close to the
// ellipse; over the half-space they are graded (below). Both agree with adaptive quadrature to
// 1e-9 of the largest value (2e-7 over sea water) down to heights of a thousandth of a
// wavelength.
std::vector<EllipsePoint> ellipse_points(const Path& path, double b, int cycles) {
    const double a = path.a, k0 = path.k0;
    std::vector<EllipsePoint> pts;
    auto ellipse_panel = [&](double phi0, double dphi) {
        for (int i = 0; i < 8; i++) {
            const double phi = phi0 + GX[8][i] * dphi;
            double sp, cp;
            sincos_fast(phi, sp, cp);
            const cd lambda(0.5 * a * (1 - cp), b * sp);
            const cd dl(0.5 * a * sp, b * cp);
            pts.push_back({lambda, dl * (GW[8][i] * dphi)});
        }
    };
    if (path.slab) {
        const int n = std::min(8 * cycles, 3976) + 24;
        for (int q = 0; q < n; q++) ellipse_panel(q * PI / n, PI / n);
        return pts;
    }
    // Graded panels: each spans at most a half period of the oscillation (a / cycles in
    // lambda) and 0.4 of its start's distance to the branch points k0 and k1, so it keeps
    // three half-lengths clear of them (Gauss error below 1e-12) and the panels are fine
    // only where the ellipse passes close over k0. Measured along lambda with the
    // ellipse's largest speed, which bounds every panel's length.
    const double losc = a / cycles;
    const double vmax = std::max(0.5 * a, b);  // largest |d lambda / d phi| on the ellipse
    double phi = 0;
    while (phi < PI) {
        double sp, cp;
        sincos_fast(phi, sp, cp);
        const cd lambda(0.5 * a * (1 - cp), b * sp);
        const double d = std::min(std::abs(lambda - k0), std::abs(lambda - path.k1));
        // The floor only keeps a degenerate ellipse (no height at all) from stalling at k0.
        const double dphi = std::min(std::max(std::min(losc, 0.4 * d) / vmax, 1e-7), PI - phi);
        ellipse_panel(phi, dphi);
        phi += dphi;
    }
    return pts;
}

}  // namespace

// What the nodes of one table share: the points of every ellipse shape met, and per distance
// the Bessel values of its ellipses and its tail's panels. Nodes of one distance at different
// height sums run through the same ellipse wherever the half periods they span round alike,
// and recomputing its complex Bessel functions for every height sum took a fifth of a table's
// time.
struct SommShare {
    explicit SommShare(int nrho) : dist(new DistanceShare[nrho > 0 ? nrho : 1]) {}

    // The points of the ellipse of minor axis b spanning `cycles` half periods; they stay in
    // place for the share's life.
    const std::vector<EllipsePoint>& points(const Path& path, double b, int cycles) {
        std::lock_guard<std::mutex> lock(m);
        for (const Shape& e : shapes)
            if (e.b == b && e.cycles == cycles) return e.pts;
        shapes.push_back({b, cycles, ellipse_points(path, b, cycles)});
        return shapes.back().pts;
    }

    struct Shape {
        double b;
        int cycles;
        std::vector<EllipsePoint> pts;
    };
    std::mutex m;
    std::deque<Shape> shapes;  // a deque keeps the points' address as shapes are added
    std::unique_ptr<DistanceShare[]> dist;
    Budget budget;
};

std::shared_ptr<SommShare> somm_share(int nrho) { return std::make_shared<SommShare>(nrho); }

namespace {

// Up to kRow nodes of one height sum.
constexpr int kRow = 32;

// dist: the share of each node's distance, or null where nodes share nothing across height sums.
void row(const SommParams& p0, const Path& path, const double* rho, int count, cd* out, SommShare& share,
         DistanceShare* const* dist) {
    const double a = path.a, k0 = p0.k0, z = p0.z;
    cd acc[kRow * SOMM_NVAL];
    for (int c = 0; c < count * SOMM_NVAL; c++) acc[c] = 0;

    // Ellipse from 0 to a. Its minor axis and panels depend on the distance through the half
    // periods of the oscillation it spans ("cycles"); nodes with the same minor axis and count
    // run through the same lambda and share the factors there.
    int cycles[kRow];
    double minor[kRow];
    for (int k = 0; k < count; k++) {
        minor[k] = std::min(k0 / 2, rho[k] > 0 ? 1 / rho[k] : kHuge);
        cycles[k] = (int)std::min(std::ceil((rho[k] + z) * a / PI), 2500.0);
    }
    bool done[kRow] = {};
    int group[kRow];
    cd s[SOMM_NVAL];
    for (int k = 0; k < count; k++) {
        if (done[k]) continue;
        int ng = 0;
        for (int l = k; l < count; l++)
            if (!done[l] && cycles[l] == cycles[k] && minor[l] == minor[k]) {
                group[ng++] = l;
                done[l] = true;
            }
        const std::vector<EllipsePoint>& pts = share.points(path, minor[k], cycles[k]);
        const Bessel3<cd>* bes[kRow];
        for (int g = 0; g < ng; g++)
            bes[g] = dist ? dist[group[g]]->ellipse_bessel(pts, rho[group[g]], share.budget) : nullptr;
        for (size_t i = 0; i < pts.size(); i++) {
            const Factors f = factors(p0, pts[i].lambda);
            for (int g = 0; g < ng; g++) {
                if (bes[g])
                    integrands(f, bes[g][i], s);
                else
                    integrands(f, pts[i].lambda, rho[group[g]], s);
                add_scaled(acc + SOMM_NVAL * group[g], s, pts[i].w);
            }
        }
    }

    // Real-axis tail from a: shared by the nodes close enough for it to decay before it
    // oscillates, one by one for the others.
    double rho_sh[kRow];
    cd acc_sh[kRow * SOMM_NVAL];
    int nsh = 0;
    for (int k = 0; k < count; k++) {
        const double P = rho[k] > 0 ? PI / rho[k] : kHuge;
        if (P >= 2 / z) {
            group[nsh] = k;
            rho_sh[nsh] = rho[k];
            for (int c = 0; c < SOMM_NVAL; c++) acc_sh[SOMM_NVAL * nsh + c] = acc[SOMM_NVAL * k + c];
            nsh++;
        } else {
            SommParams p = p0;
            p.rho = rho[k];
            tail(p, path, acc + SOMM_NVAL * k, TailWalk{dist ? dist[k] : nullptr, &share.budget});
        }
    }
    if (nsh > 0) {
        tail_shared(p0, path, rho_sh, nsh, acc_sh);
        for (int g = 0; g < nsh; g++)
            for (int c = 0; c < SOMM_NVAL; c++) acc[SOMM_NVAL * group[g] + c] = acc_sh[SOMM_NVAL * g + c];
    }

    for (int k = 0; k < count; k++) closed_forms(p0.nimg, rho[k], z, acc + SOMM_NVAL * k, out + SOMM_NVAL * k);
}

}  // namespace

namespace {

// The integrand's inputs and the path's shape for a ground at one frequency.
void setup(double k0, cd epsc, int form, double h, SommParams& p, Path& path) {
    gauss_init();
    p.k0 = k0;
    p.epsc = epsc;
    p.epsk2 = epsc * (k0 * k0);
    p.nimg = (epsc - 1.0) / (epsc + 1.0);
    p.form = form;
    p.h = h;
    // Over a low-loss ground or a slab the ellipse must reach past the ground's own
    // wavenumber (branch point, surface-wave poles); over a lossy half-space those lie well
    // below the real axis.
    const cd k1 = std::sqrt(p.epsk2);
    path.a = (form != SLAB_HALFSPACE || 0.3 * k0 > std::fabs(k1.imag())) ? std::max(std::fabs(k1.real()) + k0, 2 * k0)
                                                                          : 2 * k0;
    path.slab = form != SLAB_HALFSPACE;
    path.H = path.slab ? 1 / h : kHuge;
    path.lfine = path.slab ? path.a + 30 / h : 0;
    path.k0 = k0;
    path.k1 = k1;
}

}  // namespace

void somm_integrals_row(double k0, cd epsc, int form, double h, const double* rho, int count, double z, cd* out) {
    SommParams p;
    Path path;
    setup(k0, epsc, form, h, p, path);
    p.z = z;
    SommShare share(0);
    for (int first = 0; first < count; first += kRow)
        row(p, path, rho + first, std::min(kRow, count - first), out + (size_t)SOMM_NVAL * first, share, nullptr);
}

void somm_integrals_grid(double k0, cd epsc, int form, double h, const double* rho, int nrho, const double* z, int nz,
                         const char* want, cd* out, SommShare* share, int share_first) {
    SommParams p;
    Path path;
    setup(k0, epsc, form, h, p, path);
    std::unique_ptr<SommShare> own;
    if (!share) {
        own = std::make_unique<SommShare>(nrho);
        share = own.get();
        share_first = 0;
    }
    DistanceShare* sub_dist[kRow];
    double sub[kRow];
    int idx[kRow];
    cd res[kRow * SOMM_NVAL];
    for (int j = 0; j < nz; j++) {
        p.z = z[j];
        const char* w = want + (size_t)j * nrho;
        cd* o = out + (size_t)j * nrho * SOMM_NVAL;
        for (int first = 0; first < nrho;) {
            int n = 0;
            for (; first < nrho && n < kRow; first++)
                if (w[first]) {
                    idx[n] = first;
                    sub_dist[n] = &share->dist[(size_t)(share_first + first)];
                    sub[n++] = rho[first];
                }
            if (n == 0) continue;
            row(p, path, sub, n, res, *share, sub_dist);
            for (int k = 0; k < n; k++)
                for (int c = 0; c < SOMM_NVAL; c++) o[(size_t)idx[k] * SOMM_NVAL + c] = res[SOMM_NVAL * k + c];
        }
    }
}

void somm_integrals(double k0, cd epsc, int form, double h, double rho, double z, cd out[SOMM_NVAL]) {
    somm_integrals_row(k0, epsc, form, h, &rho, 1, z, out);
}

void kimg_integrals(double k0, cd nimg, double rho, double z, cd out[SOMM_NVAL]) {
    const double R2 = rho * rho + z * z, R = std::sqrt(R2);
    const cd jk(0, k0);
    const cd G = std::exp(-jk * R) / R;
    const cd t = jk + 1 / R;
    const cd G1 = -t * G;
    const cd G2 = (t * t + 1 / R2) * G;
    const double R3 = R2 * R;
    const cd Grr = G2 * (rho * rho / R2) + G1 * (1 / R - rho * rho / R3);
    const cd Grz = z * rho * (G2 - G1 / R) / R2;
    const cd Gzz = G2 * (z * z / R2) + G1 * (1 / R - z * z / R3);
    out[0] = nimg * G1 / R;
    out[1] = nimg * (G1 / R + Grr);
    out[2] = -nimg * Grz;
    out[3] = 0;
    out[4] = 0;
    out[5] = nimg * Grz;
    out[6] = nimg * (k0 * k0 * G + Gzz);
}
