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
// Trans. AP-46, 1998) once the ground's reflection coefficients have settled. Every
// integrand carries the quasi-static image term N e^(-lambda z) with the opposite sign,
// which cancels the slowly decaying large-lambda part; its exact integral is added back in
// closed form. The integrand's parts are in somm_integrand.h; what the nodes of a table share
// across height sums is in somm_share.h.
#include "ground/somm_integrals.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "common/cmul.h"
#include "common/constants.h"
#include "common/gauss.h"
#include "ground/somm_integrand.h"
#include "ground/somm_share.h"
#include "ground/spectral.h"
#include "ground/wynn.h"

using cd = std::complex<double>;
using namespace somm_integrand;

namespace {

constexpr double kHuge = 1e30;
constexpr int kMaxSums = 78;  // partial sums kept for the extrapolated tail
constexpr int kMaxWalk = 64;  // panels of a walked tail beyond the slab's fine region

inline void add_scaled(cd acc[SOMM_NVAL], const cd s[SOMM_NVAL], cd w) {
    for (int c = 0; c < SOMM_NVAL; c++) acc[c] += mul(s[c], w);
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

// A node's walk along its tail: the share of its distance (or none) and the panel it is at.
struct TailWalk {
    DistanceShare* share = nullptr;
    ShareBudget* budget = nullptr;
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
        const std::vector<EllipsePoint>& pts =
            share.points(minor[k], cycles[k], [&] { return ellipse_points(path, minor[k], cycles[k]); });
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
    if (share.failed) throw std::bad_alloc();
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
    if (own && own->failed) throw std::bad_alloc();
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
