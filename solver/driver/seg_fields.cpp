// Scalar potential at the segment midpoints from the line charges of the design currents.
#include "driver/seg_fields.h"

#include <cmath>

#include "common/constants.h"
#include "common/gauss.h"
#include "common/parallel.h"
#include "common/sincos.h"
#include "ground/ground.h"

namespace {

struct PotentialJob {
    const Mesh* mesh;
    // Per quadrature point: position, squared radius of its segment, and the segment's
    // charge times the point's weight (real and imaginary parts).
    const double *px, *py, *pz, *pa2, *qr, *qi;
    std::complex<double>* phi;
    double k;
};

// q e^(-jkr)/r at the L quadrature points held in the lanes, added to (re, im); the
// distances come from the horizontal part rh2 (with the radius) and dz, sg = -1 subtracts.
template <class V, class U>
inline __attribute__((always_inline)) void kernel_lanes(const double* qr, const double* qi, double k, V rh2, V dz,
                                                        double sg, V& re, V& im) {
    const V r = vsqrt(rh2 + dz * dz);
    V wr, wi;
    __builtin_memcpy(&wr, qr, sizeof wr);
    __builtin_memcpy(&wi, qi, sizeof wi);
    const V inv = sg / r;
    const V kr = k * r;
    V sn, cs;
    sincos_lanes_any<V, U>(kr, sn, cs);
    // (wr + j wi)(cos - j sin) / r
    re += (wr * cs + wi * sn) * inv;
    im += (wi * cs - wr * sn) * inv;
}

// Potential at the midpoint of segment m from the charges of all segments (and their
// images, subtracted when IMAGE is set). The 8 quadrature points of a source segment go L at
// a time through the kernel.
template <bool IMAGE>
struct PotentialLanes {
    template <class V, class U>
    static inline __attribute__((always_inline)) void run(int m, void* user) {
        const PotentialJob& j = *(const PotentialJob*)user;
        constexpr int L = sizeof(V) / sizeof(double);
        const Mesh& mesh = *j.mesh;
        const double* c = mesh.segs[m].mid;
        V re = {}, im = {};
        const size_t npt = (size_t)mesh.nseg * 8;
        for (size_t id = 0; id < npt; id += L) {
            V px, py, pz, a2;
            __builtin_memcpy(&px, j.px + id, sizeof px);
            __builtin_memcpy(&py, j.py + id, sizeof py);
            __builtin_memcpy(&pz, j.pz + id, sizeof pz);
            __builtin_memcpy(&a2, j.pa2 + id, sizeof a2);
            const V dx = c[0] - px, dy = c[1] - py;
            const V rh2 = dx * dx + dy * dy + a2;
            kernel_lanes<V, U>(j.qr + id, j.qi + id, j.k, rh2, c[2] - pz, 1.0, re, im);
            // minus the same from the image point below the ground plane
            if (IMAGE) kernel_lanes<V, U>(j.qr + id, j.qi + id, j.k, rh2, c[2] + pz, -1.0, re, im);
        }
        j.phi[m] = std::complex<double>(hsum(re), hsum(im)) / (FOUR_PI * EPS0);
    }
};

using PotentialRow = void (*)(int, void*);

PotentialRow pick_potential_row(bool image) {
    return image ? pick_lanes<PotentialLanes<true>, PotentialRow>() : pick_lanes<PotentialLanes<false>, PotentialRow>();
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

    // Quadrature points of every source segment (8-point Gauss), with the segment's charge
    // times the weight and length.
    gauss_init();
    const size_t np = (size_t)n * 8;
    std::vector<double> px(np), py(np), pz(np), pa2(np), qr(np), qi(np);
    for (int s = 0; s < n; ++s) {
        const Segment& sg = mesh.segs[s];
        for (int g = 0; g < 8; ++g) {
            const double t = GX[8][g];
            const size_t id = (size_t)s * 8 + g;
            px[id] = sg.a[0] + t * (sg.b[0] - sg.a[0]);
            py[id] = sg.a[1] + t * (sg.b[1] - sg.a[1]);
            pz[id] = sg.a[2] + t * (sg.b[2] - sg.a[2]);
            pa2[id] = sg.radius * sg.radius;
            const std::complex<double> w = q[s] * (GW[8][g] * sg.len);
            qr[id] = w.real();
            qi[id] = w.imag();
        }
    }

    PotentialJob job{&mesh, px.data(), py.data(), pz.data(), pa2.data(), qr.data(), qi.data(), phi.data(), k};
    // Rows are independent and each writes only its own entry, so they spread over the workers.
    par_for(n, pick_potential_row(image), &job);
}
