// Radiation vector of the piecewise-linear segment currents and the far field over each ground kind.
#include "farfield/farfield.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "common/constants.h"
#include "common/sincos.h"
#include "ground/far.h"
#include "ground/ground.h"

using cd = std::complex<double>;

FSeg* fseg_build(const Mesh& mesh, const cd* currents) {
    int n = mesh.nseg > 0 ? mesh.nseg : 0;
    std::vector<cd> i0, i1;
    seg_currents(mesh, currents, i0, i1);
    FSeg* fs = new FSeg[n > 0 ? n : 1];
    for (int s = 0; s < n; s++) {
        const Segment& sg = mesh.segs[s];
        for (int c = 0; c < 3; c++) {
            fs[s].a[c] = sg.a[c];
            fs[s].dir[c] = sg.dir[c];
        }
        fs[s].len = sg.len;
        fs[s].i_const = i0[s];
        fs[s].i_lin = i1[s];
    }
    return fs;
}

namespace {
// Units of rounding (of the end points' coordinates) within which consecutive segments count
// as equal in direction and length.
constexpr double RUN_ULPS = 16;
}  // namespace

FSegLanes fseg_lanes(const FSeg* fsegs, int count) {
    FSegLanes fl;
    count = count > 0 ? count : 0;
    // Padded with empty segments (no length, no current) to whole groups of four lanes, so that
    // no segment is left for the scalar path; they add exact zeros.
    fl.count = (count + 3) / 4 * 4;
    for (auto* v : {&fl.dx, &fl.dy, &fl.dz, &fl.len, &fl.ax, &fl.ay, &fl.az, &fl.ar, &fl.ai, &fl.br, &fl.bi})
        v->assign((size_t)fl.count, 0.0);
    for (int s = 0; s < count; s++) {
        const FSeg& f = fsegs[s];
        fl.dx[s] = f.dir[0];
        fl.dy[s] = f.dir[1];
        fl.dz[s] = f.dir[2];
        fl.len[s] = f.len;
        fl.ax[s] = f.a[0];
        fl.ay[s] = f.a[1];
        fl.az[s] = f.a[2];
        fl.ar[s] = f.i_const.real();
        fl.ai[s] = f.i_const.imag();
        fl.br[s] = f.i_lin.real();
        fl.bi[s] = f.i_lin.imag();
    }
    // The segments of an evenly cut wire differ in direction and length only by the rounding
    // of their end points; within a few units of that rounding they share their integrals.
    fl.run.resize((size_t)fl.count);
    for (int s = 0; s < fl.count; s++) {
        const int p = s - 1;
        bool same = s > 0;
        if (same) {
            const double size = std::fmax(std::fmax(std::fabs(fl.ax[s]), std::fabs(fl.ay[s])), std::fabs(fl.az[s]));
            const double tol = RUN_ULPS * DBL_EPSILON * (size + fl.len[s]), L = fl.len[s];
            same = std::fabs(fl.len[s] - fl.len[p]) <= tol && std::fabs(fl.dx[s] - fl.dx[p]) * L <= tol &&
                   std::fabs(fl.dy[s] - fl.dy[p]) * L <= tol && std::fabs(fl.dz[s] - fl.dz[p]) * L <= tol;
        }
        if (!same) fl.first.push_back(s);
        fl.run[s] = (int)fl.first.size() - 1;
    }
    return fl;
}

namespace {
struct NAcc {
    double xr = 0, xi = 0, yr = 0, yi = 0, zr = 0, zi = 0;
};

// The shape integrals F0 = int_0^1 e^(jxt) dt and F1 = int_0^1 t e^(jxt) dt as (Re F0, Im F0,
// Re F1, Im F1); the same operations as the lanes' closed forms and series.
inline void shape_integrals(double x, double F[4]) {
    if (std::fabs(x) < 0.001) {
        F[0] = 1 - x * x / 6;
        F[1] = x / 2;
        F[2] = 0.5 - x * x / 8;
        F[3] = x / 3;
    } else {
        double sx, cx;
        sincos_fast(x, sx, cx);
        double ix = 1 / x, ix2 = ix * ix;
        F[0] = sx * ix;
        F[1] = (1 - cx) * ix;
        F[2] = sx * ix + (cx - 1) * ix2;
        F[3] = -cx * ix + sx * ix2;
    }
}

// Segment s's term of the radiation vector, added into acc.
inline void apot_seg(const FSegLanes& f, int s, const double rhat[3], double k, double zs, double sig, NAcc& acc) {
    double dx = f.dx[s], dy = f.dy[s], dz = zs * f.dz[s];
    double L = f.len[s];
    double F[4];
    shape_integrals(k * L * (rhat[0] * dx + rhat[1] * dy + rhat[2] * dz), F);
    const double f0r = F[0], f0i = F[1], f1r = F[2], f1i = F[3];
    double ar = f.ar[s], ai = f.ai[s], br = f.br[s], bi = f.bi[s];
    double qr = ar * f0r - ai * f0i + br * f1r - bi * f1i;
    double qi = ar * f0i + ai * f0r + br * f1i + bi * f1r;
    double ph = k * (rhat[0] * f.ax[s] + rhat[1] * f.ay[s] + rhat[2] * (zs * f.az[s]));
    double sp, cp;
    sincos_fast(ph, sp, cp);
    double w = sig * L;
    double sr = w * (cp * qr - sp * qi), si = w * (cp * qi + sp * qr);
    acc.xr += sr * dx;
    acc.xi += si * dx;
    acc.yr += sr * dy;
    acc.yi += si * dy;
    acc.zr += sr * dz;
    acc.zi += si * dz;
}

// L consecutive entries of a field.
template <class V>
inline __attribute__((always_inline)) V load_lanes(const std::vector<double>& v, int s) {
    V x;
    __builtin_memcpy(&x, v.data() + s, sizeof x);
    return x;
}

// Radiation vector at -rhat from apot_seg, for segments that the lanes leave out.
inline void apot_seg_opposite(const FSegLanes& f, int s, const double rhat[3], double k, double zs, double sig,
                              NAcc& acc) {
    const double opp[3] = {-rhat[0], -rhat[1], -rhat[2]};
    apot_seg(f, s, opp, k, zs, sig, acc);
}

// The radiation vector's sums over segments, L segments per step in vector lanes (V and U
// of L doubles and L unsigned integers); groups with huge phases (or NaN), and segments past
// the last whole group (none in records padded by fseg_lanes), go through apot_seg. Real
// arithmetic throughout: the pattern grid,
// the power integral and the summary spend nearly all their time here. With Opposite the
// radiation vector at -rhat comes out too (into M): there every segment's phase and shape
// integrals are the complex conjugates of those at rhat, so it costs a few more
// multiply-adds instead of a second set of sines and cosines.
template <bool Opposite>
struct ApotLanes {
    template <class V, class U>
    static inline __attribute__((always_inline)) void run(const FSegLanes& f, const double rhat[3], double k, double zs,
                                                          double sig, cd N[3], cd M[3]) {
        constexpr int L = sizeof(V) / sizeof(double);
        const int count = f.count;
        const V zero = {};
        LaneAcc<V> n, m;  // at rhat and at -rhat
        NAcc rest, rest_m;
        // Shape integrals once per run where the runs are long enough to pay for the table. A
        // few runs keep it on the stack: this is called once per direction, tens of thousands of
        // times a run, where a heap allocation each time cost a few percent of a small deck.
        const int nrun = (int)f.first.size();
        constexpr int kStackRuns = 64;
        double stack_runF[4 * kStackRuns];
        std::vector<double> heap_runF;
        const double* runF = nullptr;
        if (nrun * 4 <= count) {
            double* table = stack_runF;
            if (nrun > kStackRuns) {
                heap_runF.resize((size_t)nrun * 4);
                table = heap_runF.data();
            }
            for (int r = 0; r < nrun; r++) {
                const int s0 = f.first[(size_t)r];
                shape_integrals(k * f.len[s0] * (rhat[0] * f.dx[s0] + rhat[1] * f.dy[s0] + rhat[2] * (zs * f.dz[s0])),
                                &table[(size_t)r * 4]);
            }
            runF = table;
        }
        int s = 0;
        for (; s + L <= count; s += L) {
            const V dx = load_lanes<V>(f.dx, s), dy = load_lanes<V>(f.dy, s), dz = zs * load_lanes<V>(f.dz, s);
            const V L_ = load_lanes<V>(f.len, s);
            const V ax = load_lanes<V>(f.ax, s), ay = load_lanes<V>(f.ay, s), az = zs * load_lanes<V>(f.az, s);
            const V x = k * L_ * (rhat[0] * dx + rhat[1] * dy + rhat[2] * dz);
            const V ph = k * (rhat[0] * ax + rhat[1] * ay + rhat[2] * az);
            if (!all_below(ph, SINCOS_FAST_MAX) || !all_below(x, SINCOS_FAST_MAX)) {
                for (int l = 0; l < L; l++) {
                    apot_seg(f, s + l, rhat, k, zs, sig, rest);  // the library's sin/cos
                    if constexpr (Opposite) apot_seg_opposite(f, s + l, rhat, k, zs, sig, rest_m);
                }
                continue;
            }
            const V ar = load_lanes<V>(f.ar, s), ai = load_lanes<V>(f.ai, s);
            const V br = load_lanes<V>(f.br, s), bi = load_lanes<V>(f.bi, s);
            V sp, cp, f0r, f0i, f1r, f1i;
            sincos_lanes<V, U>(ph, sp, cp);
            if (runF && f.run[(size_t)s] == f.run[(size_t)s + L - 1]) {
                const double* F = &runF[(size_t)f.run[(size_t)s] * 4];
                f0r = zero + F[0];
                f0i = zero + F[1];
                f1r = zero + F[2];
                f1i = zero + F[3];
            } else {
                V sx, cx;
                sincos_lanes<V, U>(x, sx, cx);
                // Closed forms of F0, F1, replaced by their series in the lanes where |x| < 0.001
                // (the closed forms' 0/0 at x = 0 is discarded there).
                const V ix = 1.0 / x, ix2 = ix * ix, x2 = x * x;
                const U small = (U)((V)((U)x & 0x7fffffffffffffffULL) < 0.001);
                f0r = select_lanes<V, U>(small, 1.0 - x2 / 6.0, sx * ix);
                f0i = select_lanes<V, U>(small, x / 2.0, (1.0 - cx) * ix);
                f1r = select_lanes<V, U>(small, 0.5 - x2 / 8.0, sx * ix + (cx - 1.0) * ix2);
                f1i = select_lanes<V, U>(small, x / 3.0, -cx * ix + sx * ix2);
            }
            const V qr = ar * f0r - ai * f0i + br * f1r - bi * f1i;
            const V qi = ar * f0i + ai * f0r + br * f1i + bi * f1r;
            const V w = sig * L_;
            n.add(w * (cp * qr - sp * qi), w * (cp * qi + sp * qr), dx, dy, dz);
            if constexpr (Opposite) {
                // At -rhat: F0, F1 and the phase factor conjugated.
                const V mr = ar * f0r + ai * f0i + br * f1r + bi * f1i;
                const V mi = ai * f0r - ar * f0i + bi * f1r - br * f1i;
                m.add(w * (cp * mr + sp * mi), w * (cp * mi - sp * mr), dx, dy, dz);
            }
        }
        for (; s < count; s++) {
            apot_seg(f, s, rhat, k, zs, sig, rest);
            if constexpr (Opposite) apot_seg_opposite(f, s, rhat, k, zs, sig, rest_m);
        }
        n.sum(rest, N);
        if constexpr (Opposite) m.sum(rest_m, M);
    }

    // A radiation vector's six real sums, lane by lane.
    template <class V>
    struct LaneAcc {
        V xr{}, xi{}, yr{}, yi{}, zr{}, zi{};
        // Adds the term (sr + j si) along (dx, dy, dz).
        inline __attribute__((always_inline)) void add(V sr, V si, V dx, V dy, V dz) {
            xr += sr * dx;
            xi += si * dx;
            yr += sr * dy;
            yi += si * dy;
            zr += sr * dz;
            zi += si * dz;
        }
        // The lanes' sums and the rest's, as three complex components.
        inline __attribute__((always_inline)) void sum(const NAcc& rest, cd N[3]) const {
            double s[6] = {rest.xr, rest.xi, rest.yr, rest.yi, rest.zr, rest.zi};
            for (unsigned l = 0; l < sizeof(V) / sizeof(double); l++) {
                s[0] += xr[l];
                s[1] += xi[l];
                s[2] += yr[l];
                s[3] += yi[l];
                s[4] += zr[l];
                s[5] += zi[l];
            }
            N[0] = cd(s[0], s[1]);
            N[1] = cd(s[2], s[3]);
            N[2] = cd(s[4], s[5]);
        }
    };
};

using ApotFn = void (*)(const FSegLanes&, const double*, double, double, double, cd*, cd*);

}  // namespace

void apot(const FSegLanes& fl, const double rhat[3], double k, int image, cd N[3]) {
    // The image mirrors each segment in z = 0 as over a perfect conductor, so a horizontal
    // current is reversed (sig = -1).
    static const ApotFn lanes = pick_lanes<ApotLanes<false>, ApotFn>();
    lanes(fl, rhat, k, image ? -1.0 : 1.0, image ? -1.0 : 1.0, N, nullptr);
}

void apot_pair(const FSegLanes& fl, const double rhat[3], double k, cd N[3], cd Nopp[3]) {
    static const ApotFn lanes = pick_lanes<ApotLanes<true>, ApotFn>();
    lanes(fl, rhat, k, 1.0, 1.0, N, Nopp);
}

void apot(const FSeg* fsegs, int count, const double rhat[3], double k, int image, cd N[3]) {
    apot(fseg_lanes(fsegs, count), rhat, k, image, N);
}

namespace {

// A direction's wavenumber, angles and unit vector, and the scale from a radiation vector to r*E.
struct FarFrame {
    double w, k, st, ct, sp, cp;
    double rhat[3];
    cd C;
    FarFrame(double f, double theta, double phi)
        : w(2 * PI * f),
          k(w / C0),
          st(std::sin(theta)),
          ct(std::cos(theta)),
          sp(std::sin(phi)),
          cp(std::cos(phi)),
          rhat{st * cp, st * sp, ct},
          C(0, -w * MU0 / FOUR_PI) {}
    // Transverse components of radiation vector N, scaled to r*E, in the direction of polar
    // cosine ct_ and azimuth (sp_, cp_) that shares this one's polar sine.
    void project(const cd N[3], double ct_, double sp_, double cp_, cd& et, cd& ep) const {
        et = C * (ct_ * cp_ * N[0] + ct_ * sp_ * N[1] - st * N[2]);
        ep = C * (-sp_ * N[0] + cp_ * N[1]);
    }
};

}  // namespace

void ff_eval(const Model& model, const FSegLanes& fl, double f, double theta, double phi, cd& eth, cd& eph) {
    const FarFrame d(f, theta, phi);
    cd N[3];
    apot(fl, d.rhat, d.k, 0, N);
    cd dt, dp;
    d.project(N, d.ct, d.sp, d.cp, dt, dp);
    cd it = 0, ip = 0;
    if (ground_far_image(model, d.ct)) {
        apot(fl, d.rhat, d.k, 1, N);
        d.project(N, d.ct, d.sp, d.cp, it, ip);
    }
    ground_far_field(model, d.k, d.w, d.st, d.ct, dt, dp, it, ip, eth, eph);
}

FFPair ff_pair_kind(const Model& model) {
    if (!ground_far_image(model, 1.0)) return FF_PAIR_OPPOSITE;  // no ground: the direct field alone
    if (ground_upper_only(model)) return FF_PAIR_AZIMUTH;
    return FF_PAIR_NONE;
}

void ff_eval_pair(const Model& model, const FSegLanes& fl, FFPair kind, double f, double theta, double phi, cd e[4]) {
    const FarFrame d(f, theta, phi);
    const double ct = d.ct, sp = d.sp, cp = d.cp;
    cd dt[2], dp[2], it[2] = {0, 0}, ip[2] = {0, 0};
    if (kind == FF_PAIR_OPPOSITE) {
        // The partner (pi - theta, phi + pi) is the opposite direction.
        cd N[3], Nopp[3];
        apot_pair(fl, d.rhat, d.k, N, Nopp);
        d.project(N, ct, sp, cp, dt[0], dp[0]);
        d.project(Nopp, -ct, -sp, -cp, dt[1], dp[1]);
        ground_far_field(model, d.k, d.w, d.st, ct, dt[0], dp[0], it[0], ip[0], e[0], e[1]);
        ground_far_field(model, d.k, d.w, d.st, -ct, dt[1], dp[1], it[1], ip[1], e[2], e[3]);
        return;
    }
    if (kind != FF_PAIR_AZIMUTH || !ground_far_image(model, ct)) {
        ff_eval(model, fl, f, theta, phi, e[0], e[1]);
        ff_eval(model, fl, f, theta, phi + PI, e[2], e[3]);
        return;
    }
    // The partner is (theta, phi + pi). The image of a direction is the direct radiation
    // vector at its mirror in z = 0, with the horizontal components reversed, and the mirror of
    // each of the two directions is the opposite of the other.
    const double rhat2[3] = {-d.rhat[0], -d.rhat[1], d.rhat[2]};
    cd N1[3], Nopp1[3], N2[3], Nopp2[3];
    apot_pair(fl, d.rhat, d.k, N1, Nopp1);
    apot_pair(fl, rhat2, d.k, N2, Nopp2);
    const cd I1[3] = {-Nopp2[0], -Nopp2[1], Nopp2[2]}, I2[3] = {-Nopp1[0], -Nopp1[1], Nopp1[2]};
    d.project(N1, ct, sp, cp, dt[0], dp[0]);
    d.project(I1, ct, sp, cp, it[0], ip[0]);
    d.project(N2, ct, -sp, -cp, dt[1], dp[1]);
    d.project(I2, ct, -sp, -cp, it[1], ip[1]);
    ground_far_field(model, d.k, d.w, d.st, ct, dt[0], dp[0], it[0], ip[0], e[0], e[1]);
    ground_far_field(model, d.k, d.w, d.st, ct, dt[1], dp[1], it[1], ip[1], e[2], e[3]);
}

void ff_eval(const Model& model, const FSeg* fsegs, int count, double f, double theta, double phi, cd& eth, cd& eph) {
    ff_eval(model, fseg_lanes(fsegs, count), f, theta, phi, eth, eph);
}

void farfield(const Model& model, const Mesh& mesh, double f, const cd* currents, double theta, double phi, cd& eth,
              cd& eph) {
    FSeg* fs = fseg_build(mesh, currents);
    ff_eval(model, fs, mesh.nseg, f, theta, phi, eth, eph);
    delete[] fs;
}
