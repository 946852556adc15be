// Grid and node values of the Sommerfeld interpolation table.
//
// The ground correction (Sommerfeld integrals minus the quasi-static image) varies
// fastest close to the interface and the source, so the height sums are spaced
// geometrically from the structure's lowest height sum (from a floor of a thousandth of a
// wavelength when it stands on the ground; on a board never below the lesser of that and a
// tenth of its thickness), and the horizontal distances geometrically out to a fraction of a wavelength (or eight board
// thicknesses) and linearly beyond. The remaining phase e^(-j k0 R) is divided out of
// every node so that the interpolated values are smooth.
#include "ground/somm_table.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "common/constants.h"
#include "common/gauss.h"
#include "common/parallel.h"
#include "ground/somm_share.h"
#include "ground/spectral.h"

using cd = std::complex<double>;

namespace {

constexpr int kMaxZ = 160;
constexpr int kMaxGeomRho = 599;
constexpr int kMaxLinRho = 1000;

// Least horizontal distance between two segments: zero when their plan views cross, else that
// of the nearest end point to the other segment.
double plan_distance(const double* s, const double* p) {
    auto cross = [](double ax, double ay, double bx, double by) { return ax * by - ay * bx; };
    const double sx = s[3] - s[0], sy = s[4] - s[1], px = p[3] - p[0], py = p[4] - p[1];
    const double d1 = cross(px, py, s[0] - p[0], s[1] - p[1]), d2 = cross(px, py, s[3] - p[0], s[4] - p[1]);
    const double d3 = cross(sx, sy, p[0] - s[0], p[1] - s[1]), d4 = cross(sx, sy, p[3] - s[0], p[4] - s[1]);
    if (((d1 < 0 && d2 > 0) || (d1 > 0 && d2 < 0)) && ((d3 < 0 && d4 > 0) || (d3 > 0 && d4 < 0))) return 0;
    auto to_seg = [](const double* q, const double* a) {
        const double ux = a[3] - a[0], uy = a[4] - a[1], l2 = ux * ux + uy * uy;
        double u = l2 > 0 ? ((q[0] - a[0]) * ux + (q[1] - a[1]) * uy) / l2 : 0;
        u = std::clamp(u, 0.0, 1.0);
        return std::hypot(q[0] - a[0] - u * ux, q[1] - a[1] - u * uy);
    };
    return std::min({to_seg(s, p), to_seg(s + 3, p), to_seg(p, s), to_seg(p + 3, s)});
}

// Nodes that a query between points of two of the segments can read. A pair's points span a
// box of horizontal distances (from the plan distance to the farthest pair of end points) and
// of height sums (queries below zmin read the first z nodes); the interpolation stencils of the
// box's corners bound those of every point inside, since a stencil never moves back as the
// query grows. One node of margin on each side absorbs the rounding of the query's distance.
std::vector<char> reached_nodes(const SommTable& t, const double* ends, int nseg) {
    std::vector<char> hit((size_t)t.nrho * t.nz, 0);
    auto span = [](const std::vector<double>& nodes, double lo, double hi, int& first, int& last) {
        const int n = (int)nodes.size();
        first = std::max(tab_stencil_start(nodes.data(), n, lo) - 1, 0);
        last = std::min(tab_stencil_start(nodes.data(), n, hi) + 4, n - 1);
    };
    for (int i = 0; i < nseg; i++) {
        const double* s = ends + 6 * (size_t)i;
        for (int j = i; j < nseg; j++) {
            const double* p = ends + 6 * (size_t)j;
            double rho_hi = 0;
            for (int a = 0; a < 2; a++)
                for (int b = 0; b < 2; b++)
                    rho_hi = std::max(rho_hi, std::hypot(s[3 * a] - p[3 * b], s[3 * a + 1] - p[3 * b + 1]));
            const double z_lo = std::min(s[2], s[5]) + std::min(p[2], p[5]);
            const double z_hi = std::max(s[2], s[5]) + std::max(p[2], p[5]);
            int r0, r1, z0, z1;
            span(t.rho_nodes, plan_distance(s, p), rho_hi, r0, r1);
            span(t.z_nodes, std::max(z_lo, t.zmin), std::max(z_hi, t.zmin), z0, z1);
            for (int r = r0; r <= r1; r++)
                std::fill(hit.begin() + (ptrdiff_t)r * t.nz + z0, hit.begin() + (ptrdiff_t)r * t.nz + z1 + 1, 1);
        }
    }
    return hit;
}

// Reciprocal Lagrange denominators of every four-node stencil along one axis.
std::vector<double> stencil_denominators(const std::vector<double>& nodes) {
    std::vector<double> inv(4 * nodes.size(), 0.0);
    for (size_t s = 0; s + 3 < nodes.size(); s++)
        for (int a = 0; a < 4; a++) {
            double den = 1;
            for (int b = 0; b < 4; b++)
                if (b != a) den *= nodes[s + a] - nodes[s + b];
            inv[4 * s + a] = 1 / den;
        }
    return inv;
}

// Nodes are computed in blocks of up to kBlockRho distances by a few height sums, cut small
// enough to leave a few dozen for the workers to balance. The nodes of one height sum in a
// block share the factors of their integrands; those of one distance share the Bessel values
// of their ellipses and the panels of their tails with every block.
constexpr int kBlockRho = 16;

struct Blocks {
    SommTable* table;
    const std::vector<char>* hit;  // the nodes to compute, (i, j) at i * nz + j
    SommShare* share;              // what nodes share across blocks
    int nrho_blocks;
    int zspan;  // height sums per block
};

// Stores node (i, j) from its Sommerfeld integrals.
void store_node(SommTable& t, int i, int j, const cd I[SOMM_NVAL]) {
    const double rho = t.rho_nodes[(size_t)i], z = t.z_nodes[(size_t)j];
    cd K[SOMM_NVAL];
    kimg_integrals(t.k0, t.img_factor, rho, z, K);
    const cd unphase = std::conj(somm_phase(t.k0, rho, z));
    cd* out = &t.values[((size_t)i * t.nz + j) * SOMM_NVAL];
    for (int c = 0; c < SOMM_NVAL; c++) out[c] = (I[c] - K[c]) * unphase;
}

}  // namespace

void tab_node(int r, void* blocks_record) {
    const Blocks& b = *static_cast<const Blocks*>(blocks_record);
    SommTable& t = *b.table;
    // Blocks of the lowest height sums, whose tails are the longest, come first.
    const int i0 = (r % b.nrho_blocks) * kBlockRho, j0 = (r / b.nrho_blocks) * b.zspan;
    const int ni = std::min(kBlockRho, t.nrho - i0), nj = std::min(b.zspan, t.nz - j0);
    std::vector<char> want;
    std::vector<cd> I;
    try {
        want.resize((size_t)ni * nj);
        I.resize((size_t)ni * nj * SOMM_NVAL);
    } catch (const std::bad_alloc&) {
        b.share->failed = true;  // a worker must not throw; the build gives up
        return;
    }
    bool any = false;
    for (int j = 0; j < nj; j++)
        for (int i = 0; i < ni; i++) {
            want[(size_t)j * ni + i] = (*b.hit)[(size_t)(i0 + i) * t.nz + j0 + j];
            any = any || want[(size_t)j * ni + i];
        }
    if (!any) return;
    somm_integrals_grid(t.k0, t.eps, t.slab_form, t.thickness, &t.rho_nodes[(size_t)i0], ni, &t.z_nodes[(size_t)j0], nj,
                        want.data(), I.data(), b.share, i0);
    for (int j = 0; j < nj; j++)
        for (int i = 0; i < ni; i++)
            if (want[(size_t)j * ni + i]) store_node(t, i0 + i, j0 + j, &I[((size_t)j * ni + i) * SOMM_NVAL]);
}

SommTable* somm_table(double f, cd epsc, int form, double thickness, double rhomax_req, double zmin_req,
                      double zmax_req, const double* seg_ends, int nseg) {
    if (!(f > 0) || !std::isfinite(f)) return nullptr;
    SommTable* t = new (std::nothrow) SommTable;
    if (!t) return nullptr;
    const double lambda = C0 / f;
    const bool slab = form != SLAB_HALFSPACE;
    // A board without thickness (the model reader refuses one) keeps the wavelength's scales.
    const double hb = slab && thickness > 0 ? thickness : 0;
    t->k0 = 2 * PI * f / C0;
    t->omega = 2 * PI * f;
    t->eps = epsc;
    t->img_factor = (epsc - 1.0) / (epsc + 1.0);
    t->slab_form = form;
    t->thickness = hb;
    const double q = slab ? 1.06 : 1.12;

    // Height sums. Over the half-space the table starts at the structure's own lowest height
    // sum however low: below the table the correction is held at zmin, which for a wire lying
    // under a fixed floor would take its horizontal image, and with it the earth-return
    // inductance, at the floor's height. The floor serves a structure standing on the ground
    // (zmin_req 0; its contact is idealised anyway) and the board, which extrapolates below
    // it; 1e-7 wavelengths only keeps the grid finite.
    const double z0 = hb > 0 ? std::min(0.001 * lambda, 0.1 * hb) : 0.001 * lambda;
    t->zmin = slab || !(zmin_req > 0) ? std::max(z0, zmin_req) : std::max(zmin_req, 1e-7 * lambda);
    const double zmax = std::max(1.2 * t->zmin, zmax_req);
    const int r = (int)std::min(std::ceil(std::log(zmax / t->zmin) / std::log(q)), double(kMaxZ - 2));
    t->nz = r + 2;

    // Horizontal distances: 0, a geometric run, then equal steps past the farthest pair. A
    // structure hundreds of wavelengths wide gets longer steps rather than an unbounded table.
    const double extent = std::max(3 * lambda / 40, 8 * hb);
    double step = hb > 0 ? std::min(lambda / 40, 0.5 * hb) : lambda / 40;
    const double target = std::max(0.001 * lambda, rhomax_req);
    try {
        t->z_nodes.resize((size_t)t->nz);
        for (int i = 0; i < t->nz; i++) t->z_nodes[(size_t)i] = t->zmin * std::pow(zmax / t->zmin, double(i) / (r + 1));
        t->z_nodes[(size_t)t->nz - 1] = zmax;
        std::vector<double>& rn = t->rho_nodes;
        rn.reserve(4096);
        rn.push_back(0);
        for (double v = 0.25 * t->zmin; v < extent && (int)rn.size() - 1 < kMaxGeomRho; v *= q) rn.push_back(v);
        step = std::max(step, (target - rn.back()) / kMaxLinRho);
        // The cubic interpolation needs four nodes along each axis.
        while (rn.back() < target || rn.size() < 4) rn.push_back(rn.back() + step);
        t->nrho = (int)rn.size();
        t->values.assign((size_t)t->nrho * t->nz * SOMM_NVAL, cd(0));
        t->rho_wden = stencil_denominators(t->rho_nodes);
        t->z_wden = stencil_denominators(t->z_nodes);
    } catch (const std::bad_alloc&) {
        delete t;
        return nullptr;
    }
    gauss_init();  // read by the workers
    std::vector<char> hit;
    std::shared_ptr<SommShare> share;
    try {
        hit = seg_ends ? reached_nodes(*t, seg_ends, nseg) : std::vector<char>((size_t)t->nrho * t->nz, 1);
        share = somm_share(t->nrho);
    } catch (const std::bad_alloc&) {
        delete t;
        return nullptr;
    }
    Blocks blocks;
    blocks.table = t;
    blocks.hit = &hit;
    blocks.share = share.get();
    blocks.nrho_blocks = (t->nrho + kBlockRho - 1) / kBlockRho;
    const int ntask = std::max(32, 8 * par_threads());
    blocks.zspan = std::clamp((t->nz * blocks.nrho_blocks + ntask - 1) / ntask, 1, t->nz);
    const int nz_blocks = (t->nz + blocks.zspan - 1) / blocks.zspan;
    par_for(nz_blocks * blocks.nrho_blocks, tab_node, &blocks);
    if (share->failed) {
        delete t;  // some nodes could not be computed for want of memory
        return nullptr;
    }
    return t;
}

void somm_free(SommTable* table) { delete table; }
