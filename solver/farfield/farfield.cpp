// Radiation vector of the piecewise-linear segment currents and the far field over each ground kind.
#include "farfield/farfield.h"

#include <cmath>
#include <vector>

#include "common/constants.h"
#include "common/sincos.h"
#include "ground/far.h"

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

void apot(const FSeg* fsegs, int count, const double rhat[3], double k, int image, cd N[3]) {
    // Real arithmetic, two segments per step in the vector lanes: the pattern grid and the
    // power integral spend nearly all their time here. The image mirrors each segment in
    // z = 0 as over a perfect conductor, so a horizontal current is reversed (sig = -1).
    const double zs = image ? -1.0 : 1.0;
    const double sig = image ? -1.0 : 1.0;
    const v2d zero = {0, 0};
    v2d nxr = zero, nxi = zero, nyr = zero, nyi = zero, nzr = zero, nzi = zero;
    NAcc rest;
    int s = 0;
    for (; s + 1 < count; s += 2) {
        const FSeg& f = fsegs[s];
        const FSeg& g = fsegs[s + 1];
        v2d dx = {f.dir[0], g.dir[0]}, dy = {f.dir[1], g.dir[1]}, dz = {zs * f.dir[2], zs * g.dir[2]};
        v2d L = {f.len, g.len};
        v2d x = k * L * (rhat[0] * dx + rhat[1] * dy + rhat[2] * dz);
        v2d ax = {f.a[0], g.a[0]}, ay = {f.a[1], g.a[1]}, az = {zs * f.a[2], zs * g.a[2]};
        v2d ph = k * (rhat[0] * ax + rhat[1] * ay + rhat[2] * az);
        if (!(std::fabs(ph[0]) < 1e6 && std::fabs(ph[1]) < 1e6 && std::fabs(x[0]) < 1e6 && std::fabs(x[1]) < 1e6)) {
            apot_seg(f, rhat, k, zs, sig, rest);  // huge phases (or NaN): the library's sin/cos
            apot_seg(g, rhat, k, zs, sig, rest);
            continue;
        }
        v2d sx, cx, sp, cp;
        sincos_v2(x, sx, cx);
        sincos_v2(ph, sp, cp);
        // Closed forms of F0, F1, replaced by their series in the lanes where |x| < 0.001
        // (the closed forms' 0/0 at x = 0 is discarded there).
        v2d ix = 1.0 / x, ix2 = ix * ix, x2 = x * x;
        v2u small = (v2u)((v2d)((v2u)x & 0x7fffffffffffffffULL) < 0.001);
        auto pick = [&](v2d series, v2d closed) { return (v2d)(((v2u)series & small) | ((v2u)closed & ~small)); };
        v2d f0r = pick(1.0 - x2 / 6.0, sx * ix);
        v2d f0i = pick(x / 2.0, (1.0 - cx) * ix);
        v2d f1r = pick(0.5 - x2 / 8.0, sx * ix + (cx - 1.0) * ix2);
        v2d f1i = pick(x / 3.0, -cx * ix + sx * ix2);
        v2d ar = {f.i_const.real(), g.i_const.real()}, ai = {f.i_const.imag(), g.i_const.imag()};
        v2d br = {f.i_lin.real(), g.i_lin.real()}, bi = {f.i_lin.imag(), g.i_lin.imag()};
        v2d qr = ar * f0r - ai * f0i + br * f1r - bi * f1i;
        v2d qi = ar * f0i + ai * f0r + br * f1i + bi * f1r;
        v2d w = sig * L;
        v2d sr = w * (cp * qr - sp * qi), si = w * (cp * qi + sp * qr);
        nxr += sr * dx;
        nxi += si * dx;
        nyr += sr * dy;
        nyi += si * dy;
        nzr += sr * dz;
        nzi += si * dz;
    }
    if (s < count) apot_seg(fsegs[s], rhat, k, zs, sig, rest);
    N[0] = cd(nxr[0] + nxr[1] + rest.xr, nxi[0] + nxi[1] + rest.xi);
    N[1] = cd(nyr[0] + nyr[1] + rest.yr, nyi[0] + nyi[1] + rest.yi);
    N[2] = cd(nzr[0] + nzr[1] + rest.zr, nzi[0] + nzi[1] + rest.zi);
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
