// Radiation vector of the piecewise-linear segment currents and the far field over each ground kind.
#include "farfield/farfield.h"

#include <cmath>
#include <vector>

#include "common/constants.h"
#include "common/sincos.h"
#include "ground/far.h"

// The four-lane kernels are instantiated from code compiled for two lanes and always
// inlined into their AVX2 callers, so the vector calling convention GCC warns about never
// comes into play (the warnings come at the end of the file, hence no push and pop).
#pragma GCC diagnostic ignored "-Wpsabi"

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
struct NAcc {
    double xr = 0, xi = 0, yr = 0, yi = 0, zr = 0, zi = 0;
};

// One segment's term of the radiation vector, added into acc.
inline void apot_seg(const FSeg& f, const double rhat[3], double k, double zs, double sig, NAcc& acc) {
    double dx = f.dir[0], dy = f.dir[1], dz = zs * f.dir[2];
    double L = f.len;
    double x = k * L * (rhat[0] * dx + rhat[1] * dy + rhat[2] * dz);
    // F0 = int_0^1 e^(jxt) dt, F1 = int_0^1 t e^(jxt) dt.
    double f0r, f0i, f1r, f1i;
    if (std::fabs(x) < 0.001) {
        f0r = 1 - x * x / 6;
        f0i = x / 2;
        f1r = 0.5 - x * x / 8;
        f1i = x / 3;
    } else {
        double sx, cx;
        sincos_fast(x, sx, cx);
        double ix = 1 / x, ix2 = ix * ix;
        f0r = sx * ix;
        f0i = (1 - cx) * ix;
        f1r = sx * ix + (cx - 1) * ix2;
        f1i = -cx * ix + sx * ix2;
    }
    double ar = f.i_const.real(), ai = f.i_const.imag(), br = f.i_lin.real(), bi = f.i_lin.imag();
    double qr = ar * f0r - ai * f0i + br * f1r - bi * f1i;
    double qi = ar * f0i + ai * f0r + br * f1i + bi * f1r;
    double ph = k * (rhat[0] * f.a[0] + rhat[1] * f.a[1] + rhat[2] * (zs * f.a[2]));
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
}  // namespace

namespace {

// The radiation vector's sums over segments, L segments per step in vector lanes (V and U
// of L doubles and L unsigned integers); groups with huge phases (or NaN) and the last
// count mod L segments go through apot_seg. Real arithmetic throughout: the pattern grid,
// the power integral and the summary spend nearly all their time here.
// a where mask is set, b elsewhere, lane by lane.
template <class V, class U>
inline __attribute__((always_inline)) V select_lanes(U mask, V a, V b) {
    return (V)(((U)a & mask) | ((U)b & ~mask));
}

template <class V, class U>
inline __attribute__((always_inline)) void apot_lanes(const FSeg* fsegs, int count, const double rhat[3], double k,
                                                      double zs, double sig, cd N[3]) {
    constexpr int L = sizeof(V) / sizeof(double);
    const V zero = {};
    V nxr = zero, nxi = zero, nyr = zero, nyi = zero, nzr = zero, nzi = zero;
    NAcc rest;
    int s = 0;
    for (; s + L <= count; s += L) {
        const FSeg* f = fsegs + s;
        V dx, dy, dz, L_, ax, ay, az, ar, ai, br, bi;
        for (int l = 0; l < L; l++) {
            dx[l] = f[l].dir[0];
            dy[l] = f[l].dir[1];
            dz[l] = zs * f[l].dir[2];
            L_[l] = f[l].len;
            ax[l] = f[l].a[0];
            ay[l] = f[l].a[1];
            az[l] = zs * f[l].a[2];
            ar[l] = f[l].i_const.real();
            ai[l] = f[l].i_const.imag();
            br[l] = f[l].i_lin.real();
            bi[l] = f[l].i_lin.imag();
        }
        const V x = k * L_ * (rhat[0] * dx + rhat[1] * dy + rhat[2] * dz);
        const V ph = k * (rhat[0] * ax + rhat[1] * ay + rhat[2] * az);
        bool tame = true;
        for (int l = 0; l < L; l++) tame = tame && std::fabs(ph[l]) < 1e6 && std::fabs(x[l]) < 1e6;
        if (!tame) {
            for (int l = 0; l < L; l++) apot_seg(f[l], rhat, k, zs, sig, rest);  // the library's sin/cos
            continue;
        }
        V sx, cx, sp, cp;
        sincos_lanes<V, U>(x, sx, cx);
        sincos_lanes<V, U>(ph, sp, cp);
        // Closed forms of F0, F1, replaced by their series in the lanes where |x| < 0.001
        // (the closed forms' 0/0 at x = 0 is discarded there).
        const V ix = 1.0 / x, ix2 = ix * ix, x2 = x * x;
        const U small = (U)((V)((U)x & 0x7fffffffffffffffULL) < 0.001);
        const V f0r = select_lanes<V, U>(small, 1.0 - x2 / 6.0, sx * ix);
        const V f0i = select_lanes<V, U>(small, x / 2.0, (1.0 - cx) * ix);
        const V f1r = select_lanes<V, U>(small, 0.5 - x2 / 8.0, sx * ix + (cx - 1.0) * ix2);
        const V f1i = select_lanes<V, U>(small, x / 3.0, -cx * ix + sx * ix2);
        const V qr = ar * f0r - ai * f0i + br * f1r - bi * f1i;
        const V qi = ar * f0i + ai * f0r + br * f1i + bi * f1r;
        const V w = sig * L_;
        const V sr = w * (cp * qr - sp * qi), si = w * (cp * qi + sp * qr);
        nxr += sr * dx;
        nxi += si * dx;
        nyr += sr * dy;
        nyi += si * dy;
        nzr += sr * dz;
        nzi += si * dz;
    }
    for (; s < count; s++) apot_seg(fsegs[s], rhat, k, zs, sig, rest);
    double sum[6] = {rest.xr, rest.xi, rest.yr, rest.yi, rest.zr, rest.zi};
    for (int l = 0; l < L; l++) {
        sum[0] += nxr[l];
        sum[1] += nxi[l];
        sum[2] += nyr[l];
        sum[3] += nyi[l];
        sum[4] += nzr[l];
        sum[5] += nzi[l];
    }
    N[0] = cd(sum[0], sum[1]);
    N[1] = cd(sum[2], sum[3]);
    N[2] = cd(sum[4], sum[5]);
}
using ApotFn = void (*)(const FSeg*, int, const double*, double, double, double, cd*);

void apot_2(const FSeg* fsegs, int count, const double* rhat, double k, double zs, double sig, cd* N) {
    apot_lanes<v2d, v2u>(fsegs, count, rhat, k, zs, sig, N);
}

#ifdef KELMO_AVX2_LANES
// Four lanes where the processor has AVX2.
__attribute__((target("avx2"))) void apot_4(const FSeg* fsegs, int count, const double* rhat, double k, double zs,
                                            double sig, cd* N) {
    apot_lanes<v4d, v4u>(fsegs, count, rhat, k, zs, sig, N);
}
#endif

ApotFn pick_apot() {
#ifdef KELMO_AVX2_LANES
    if (__builtin_cpu_supports("avx2")) return apot_4;
#endif
    return apot_2;
}

}  // namespace

void apot(const FSeg* fsegs, int count, const double rhat[3], double k, int image, cd N[3]) {
    // The image mirrors each segment in z = 0 as over a perfect conductor, so a horizontal
    // current is reversed (sig = -1).
    static const ApotFn lanes = pick_apot();
    lanes(fsegs, count, rhat, k, image ? -1.0 : 1.0, image ? -1.0 : 1.0, N);
}

void ff_eval(const Model& model, const FSeg* fsegs, int count, double f, double theta, double phi, cd& eth, cd& eph) {
    double w = 2 * PI * f;
    double k = w / C0;
    double st = std::sin(theta), ct = std::cos(theta);
    double sp = std::sin(phi), cp = std::cos(phi);
    double rhat[3] = {st * cp, st * sp, ct};
    const cd C = cd(0, -w * MU0 / FOUR_PI);

    // Transverse components of a radiation vector, scaled to r*E.
    auto project = [&](const cd N[3], cd& et, cd& ep) {
        et = C * (ct * cp * N[0] + ct * sp * N[1] - st * N[2]);
        ep = C * (-sp * N[0] + cp * N[1]);
    };

    cd N[3];
    apot(fsegs, count, rhat, k, 0, N);
    cd dt, dp;
    project(N, dt, dp);
    cd it = 0, ip = 0;
    if (ground_far_image(model, ct)) {
        apot(fsegs, count, rhat, k, 1, N);
        project(N, it, ip);
    }
    ground_far_field(model, k, w, st, ct, dt, dp, it, ip, eth, eph);
}

void farfield(const Model& model, const Mesh& mesh, double f, const cd* currents, double theta, double phi, cd& eth,
              cd& eph) {
    FSeg* fs = fseg_build(mesh, currents);
    ff_eval(model, fs, mesh.nseg, f, theta, phi, eth, eph);
    delete[] fs;
}
