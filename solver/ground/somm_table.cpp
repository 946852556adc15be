// Grid and node values of the Sommerfeld interpolation table.
//
// The ground correction (Sommerfeld integrals minus the quasi-static image) varies
// fastest close to the interface and the source, so the height sums are spaced
// geometrically from a floor of about a thousandth of a wavelength (or a tenth of a
// board's thickness), and the horizontal distances geometrically out to a fraction of
// a wavelength (or eight board thicknesses) and linearly beyond. The remaining phase
// e^(-j k0 R) is divided out of every node so that the interpolated values are smooth.
#include "ground/somm_table.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "common/constants.h"
#include "common/gauss.h"
#include "common/parallel.h"
#include "ground/spectral.h"

using cd = std::complex<double>;

namespace {

constexpr int kMaxZ = 160;
constexpr int kMaxGeomRho = 599;
constexpr int kMaxLinRho = 1000;

}  // namespace

SommTable* somm_table(double f, cd epsc, int form, double thickness, double rhomax_req, double zmin_req,
                      double zmax_req) {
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

    // Height sums.
    const double z0 = hb > 0 ? std::min(0.001 * lambda, 0.1 * hb) : 0.001 * lambda;
    t->zmin = std::max(z0, zmin_req);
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
    } catch (const std::bad_alloc&) {
        delete t;
        return nullptr;
    }
    gauss_init();  // read by the workers
    par_for(t->nrho * t->nz, tab_node, t);
    return t;
}

void somm_free(SommTable* table) { delete table; }

void tab_node(int index, void* table) {
    SommTable& t = *static_cast<SommTable*>(table);
    const double rho = t.rho_nodes[(size_t)(index / t.nz)];
    const double z = t.z_nodes[(size_t)(index % t.nz)];
    cd I[SOMM_NVAL], K[SOMM_NVAL];
    somm_integrals(t.k0, t.eps, t.slab_form, t.thickness, rho, z, I);
    kimg_integrals(t.k0, t.img_factor, rho, z, K);
    const cd phase = std::exp(cd(0, t.k0 * std::sqrt(rho * rho + z * z)));
    cd* out = &t.values[(size_t)index * SOMM_NVAL];
    for (int c = 0; c < SOMM_NVAL; c++) out[c] = (I[c] - K[c]) * phase;
}
