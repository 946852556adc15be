// Scalar potential at the segment midpoints from the line charges of the design currents.
#include "driver/seg_fields.h"

#include <cmath>

#include "common/cmul.h"
#include "common/constants.h"
#include "common/gauss.h"
#include "common/parallel.h"
#include "common/sincos.h"
#include "ground/ground.h"

namespace {

struct PotentialJob {
    const Mesh* mesh;
    const std::complex<double>* q;
    const double *px, *py, *pz, *pw;
    std::complex<double>* phi;
    double k;
    bool image;
};

// e^(-jkr)/r summed over the quadrature points i .. i+1 as seen from c, each with its
// weight; the distances come from the horizontal part rh2 (with the radius) and dz.
inline void add_pair(const PotentialJob& j, size_t id, v2d rh2, v2d dz, v2d& re, v2d& im) {
    v2d r2 = rh2 + dz * dz;
    v2d r = {std::sqrt(r2[0]), std::sqrt(r2[1])};
    v2d w;
    __builtin_memcpy(&w, j.pw + id, sizeof w);
    w /= r;
    const v2d kr = j.k * r;
    v2d sn, cs;
    if (std::fabs(kr[0]) < 1e6 && std::fabs(kr[1]) < 1e6) {
        sincos_v2(kr, sn, cs);
    } else {
        // Far beyond any mesh's size: the library's values (lanes are not addressable, hence
        // the scalars).
        double s0, c0, s1, c1;
        sincos_fast(kr[0], s0, c0);
        sincos_fast(kr[1], s1, c1);
        sn = v2d{s0, s1};
        cs = v2d{c0, c1};
    }
    re += w * cs;
    im -= w * sn;
}

// Potential at the midpoint of segment m from the charges of all segments (and their images);
// the quadrature points go two at a time through the vector sine and cosine.
void potential_row(int m, void* user) {
    const PotentialJob& j = *(const PotentialJob*)user;
    const Mesh& mesh = *j.mesh;
    const double* c = mesh.segs[m].mid;
    std::complex<double> sum = 0;
    for (int s = 0; s < mesh.nseg; ++s) {
        const double a2 = mesh.segs[s].radius * mesh.segs[s].radius;
        v2d re = {0, 0}, im = {0, 0};
        for (int g = 0; g < 8; g += 2) {
            const size_t id = (size_t)s * 8 + g;
            v2d px, py, pz;
            __builtin_memcpy(&px, j.px + id, sizeof px);
            __builtin_memcpy(&py, j.py + id, sizeof py);
            __builtin_memcpy(&pz, j.pz + id, sizeof pz);
            const v2d dx = c[0] - px, dy = c[1] - py;
            const v2d rh2 = dx * dx + dy * dy + a2;
            add_pair(j, id, rh2, c[2] - pz, re, im);
            if (j.image) {
                // minus the same from the image point below the ground plane
                v2d ire = {0, 0}, iim = {0, 0};
                add_pair(j, id, rh2, c[2] + pz, ire, iim);
                re -= ire;
                im -= iim;
            }
        }
        sum += cmul(j.q[s], std::complex<double>(re[0] + re[1], im[0] + im[1]));
    }
    j.phi[m] = sum / (FOUR_PI * EPS0);
}

}  // namespace

void seg_potential(const Model& model, const Mesh& mesh, double f, const std::vector<std::complex<double>>& i1,
                   std::vector<std::complex<double>>& phi) {
    const int n = mesh.nseg;
    phi.assign(n, 0.0);
    if (n > POTENTIAL_MAXSEG || n == 0) return;
    const double w = 2 * PI * f;
    const double k = w / C0;
    // A ground that shuts off the lower half-space mirrors every charge with opposite sign.
    const bool image = ground_upper_only(model);
    const std::complex<double> j(0, 1);

    // Charge per unit length from continuity: dI/dl = -j w q.
    std::vector<std::complex<double>> q(n);
    for (int s = 0; s < n; ++s) q[s] = j * i1[s] / (w * mesh.segs[s].len);

    // Quadrature points of every source segment (8-point Gauss), with their weights times length.
    gauss_init();
    std::vector<double> px((size_t)n * 8), py((size_t)n * 8), pz((size_t)n * 8), pw((size_t)n * 8);
    for (int s = 0; s < n; ++s) {
        const Segment& sg = mesh.segs[s];
        for (int g = 0; g < 8; ++g) {
            const double t = GX[8][g];
            const size_t id = (size_t)s * 8 + g;
            px[id] = sg.a[0] + t * (sg.b[0] - sg.a[0]);
            py[id] = sg.a[1] + t * (sg.b[1] - sg.a[1]);
            pz[id] = sg.a[2] + t * (sg.b[2] - sg.a[2]);
            pw[id] = GW[8][g] * sg.len;
        }
    }

    PotentialJob job{&mesh, q.data(), px.data(), py.data(), pz.data(), pw.data(), phi.data(), k, image};
    // Rows are independent and each writes only its own entry, so they spread over the workers.
    par_for(n, potential_row, &job);
}
