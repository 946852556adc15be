// Radiation vector of the piecewise-linear segment currents and the far field over each ground kind.
#include "farfield/farfield.h"

#include <cmath>

#include "ground/spectral.h"

using cd = std::complex<double>;

namespace {
constexpr double C0 = 299792458.0;
constexpr double MU0 = 1.2566370614359173e-6;
constexpr double EPS0 = 8.854187817620389e-12;
constexpr double PI = 3.14159265358979323846;
constexpr double FOUR_PI = 12.566370614359172;
}  // namespace

FSeg* fseg_build(const Mesh& mesh, const cd* currents)
{
    int n = mesh.nseg > 0 ? mesh.nseg : 0;
    FSeg* fs = new FSeg[n > 0 ? n : 1];
    for (int s = 0; s < n; s++) {
        const Segment& sg = mesh.segs[s];
        for (int c = 0; c < 3; c++) {
            fs[s].a[c] = sg.a[c];
            fs[s].dir[c] = sg.dir[c];
        }
        fs[s].len = sg.len;
        fs[s].i_const = 0;
        fs[s].i_lin = 0;
    }
    // Each part adds sign * I * shape, shape 1 - t at the a end and t at the b end.
    for (int k = 0; k < mesh.nunk; k++) {
        const Unknown& u = mesh.unks[k];
        for (int p = 0; p < u.npart; p++) {
            const UnkPart& pt = u.part[p];
            if (pt.seg < 0 || pt.seg >= n) continue;
            cd g = (double)pt.sign * currents[k];
            if (pt.end == 0) {
                fs[pt.seg].i_const += g;
                fs[pt.seg].i_lin -= g;
            } else {
                fs[pt.seg].i_lin += g;
            }
        }
    }
    return fs;
}

void apot(const FSeg* fsegs, int count, const double rhat[3], double k, int image, cd N[3])
{
    N[0] = N[1] = N[2] = 0;
    const cd J(0, 1);
    for (int s = 0; s < count; s++) {
        const FSeg& f = fsegs[s];
        double p0[3] = {f.a[0], f.a[1], f.a[2]};
        double d[3] = {f.dir[0], f.dir[1], f.dir[2]};
        double sig = 1;
        if (image) {
            // Mirror in z = 0 as over a perfect conductor: horizontal current reversed.
            p0[2] = -p0[2];
            d[2] = -d[2];
            sig = -1;
        }
        double L = f.len;
        double x = k * L * (rhat[0] * d[0] + rhat[1] * d[1] + rhat[2] * d[2]);
        cd F0, F1;
        if (std::fabs(x) < 0.001) {
            F0 = cd(1 - x * x / 6, x / 2);
            F1 = cd(0.5 - x * x / 8, x / 3);
        } else {
            cd ejx(std::cos(x), std::sin(x));
            F0 = (ejx - 1.0) / (J * x);
            F1 = ejx / (J * x) + (ejx - 1.0) / (x * x);
        }
        double ph = k * (rhat[0] * p0[0] + rhat[1] * p0[1] + rhat[2] * p0[2]);
        cd S = sig * cd(std::cos(ph), std::sin(ph)) * L * (f.i_const * F0 + f.i_lin * F1);
        N[0] += S * d[0];
        N[1] += S * d[1];
        N[2] += S * d[2];
    }
}

void ff_eval(const Model& model, const FSeg* fsegs, int count, double f, double theta, double phi,
             cd& eth, cd& eph)
{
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
    eth = dt;
    eph = dp;

    int g = model.ground;
    if (g == GND_FREE) return;
    bool freeboard = (g == GND_PCB && !model.pcb_gnd);
    if (ct < 0) {
        if (freeboard) {
            // Below a free-standing board only the wave transmitted through the slab arrives.
            cd epsc = model.pcb_eps * cd(1, -model.pcb_tand);
            cd rtm, rte, ttm, tte;
            layer_coef(k, epsc, 2, model.pcb_h, st, -ct, rtm, rte, ttm, tte);
            eth = ttm * dt;
            eph = tte * dp;
        } else {
            eth = 0;
            eph = 0;
        }
        return;
    }

    apot(fsegs, count, rhat, k, 1, N);
    cd it, ip;
    project(N, it, ip);
    if (g == GND_PERFECT) {
        eth = dt + it;
        eph = dp + ip;
    } else if (g == GND_REAL || g == GND_MININEC) {
        // Fresnel coefficients of the lossy half-space at grazing angle 90 deg - theta.
        cd er(model.gnd_eps, -model.gnd_sigma / (w * EPS0));
        cd z = std::sqrt(er - st * st);
        cd rv = (er * ct - z) / (er * ct + z);
        cd rh = (ct - z) / (ct + z);
        eth = dt + rv * it;
        eph = dp - rh * ip;
    } else if (g == GND_PCB) {
        cd epsc = model.pcb_eps * cd(1, -model.pcb_tand);
        cd rtm, rte, ttm, tte;
        layer_coef(k, epsc, model.pcb_gnd ? 1 : 2, model.pcb_h, st, ct, rtm, rte, ttm, tte);
        eth = dt + rtm * it;
        eph = dp - rte * ip;
    } else {
        eth = dt;
        eph = dp;
    }
}

void farfield(const Model& model, const Mesh& mesh, double f, const cd* currents, double theta, double phi,
              cd& eth, cd& eph)
{
    FSeg* fs = fseg_build(mesh, currents);
    ff_eval(model, fs, mesh.nseg, f, theta, phi, eth, eph);
    delete[] fs;
}
