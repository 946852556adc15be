// Interpolation of the Sommerfeld table and the ground correction field it gives.
//
// Values are interpolated with tensor-product cubic Lagrange polynomials on a 4 x 4
// stencil of nodes; the phase e^(-j k0 R) divided out at the nodes is restored with the
// query's own distance. The field of a unit current element is the field of Sommerfeld's
// reflected Hertz potentials: V3 is the horizontal potential (along the element), V5 and V6
// give the radial and vertical field of the element's vertical part, and V0, V1, V2, V4 the
// field of its horizontal part, split along and across the direction to the observer
// (E = k0^2 Pi + grad div Pi, divided by j 4 pi omega eps0).
#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "common/lanes.h"
#include "common/sincos.h"
#include "ground/somm_table.h"
#include "ground/spectral.h"

using cd = std::complex<double>;

namespace {

// Four-node stencil along one axis: its first node and the cubic Lagrange weights.
struct Stencil {
    int start;
    double w[4];
};

// The stencil at v among nodes[0 .. n-1], and the weights at v clamped into the node range;
// inv_den holds the weights' reciprocal denominators (SommTable::rho_wden, z_wden).
Stencil stencil(const std::vector<double>& axis, const std::vector<double>& inv_den, double v) {
    const double* nodes = axis.data();
    const int n = (int)axis.size();
    Stencil st;
    st.start = tab_stencil_start(nodes, n, v);
    const double x = std::clamp(v, nodes[0], nodes[n - 1]);
    const double* xs = nodes + st.start;
    const double* inv = inv_den.data() + 4 * st.start;
    const double d0 = x - xs[0], d1 = x - xs[1], d2 = x - xs[2], d3 = x - xs[3];
    st.w[0] = d1 * d2 * d3 * inv[0];
    st.w[1] = d0 * d2 * d3 * inv[1];
    st.w[2] = d0 * d1 * d3 * inv[2];
    st.w[3] = d0 * d1 * d2 * inv[3];
    return st;
}

// v += w times the seven values at node.
inline void add_weighted(cd v[SOMM_NVAL], double w, const cd* node) {
    for (int c = 0; c < SOMM_NVAL; c++) v[c] += w * node[c];
}

// The seven values of node (i, j) of the table.
inline const cd* node_values(const SommTable& t, int i, int j) {
    return &t.values[((size_t)i * t.nz + (size_t)j) * SOMM_NVAL];
}

// Puts back the phase divided out of the nodes, for the query's own distance.
inline void restore_phase(cd v[SOMM_NVAL], double k0, double rho, double z) {
    const cd ph = somm_phase(k0, rho, z);
    for (int c = 0; c < SOMM_NVAL; c++) v[c] *= ph;
}

// Values at rho on z node j itself, where only the rho stencil weighs.
void on_z_node(const SommTable& t, const Stencil& r, double rho, int j, cd v[SOMM_NVAL]) {
    for (int c = 0; c < SOMM_NVAL; c++) v[c] = 0;
    for (int a = 0; a < 4; a++) add_weighted(v, r.w[a], node_values(t, r.start + a, j));
    restore_phase(v, t.k0, rho, t.z_nodes[(size_t)j]);
}

}  // namespace

cd somm_phase(double k0, double rho, double z) {
    double s, c;
    sincos_fast(k0 * std::sqrt(rho * rho + z * z), s, c);
    return cd(c, -s);
}

// The interval of v (nodes[i] <= v < nodes[i+1]) by bisection, and the stencil that starts one
// node before it, kept inside the axis. The bisection moves its base by a conditional move, not
// a branch: the fill's lookups found each step's branch mispredicted half the time, which made
// the two searches of a query cost as much as its 112 multiply-adds.
int tab_stencil_start(const double* nodes, int n, double v) {
    int i;
    if (!(v > nodes[0])) {
        i = 0;
    } else if (v >= nodes[n - 1]) {
        i = n - 2;
    } else {
        int base = 0, len = n - 1;  // nodes[base] <= v < nodes[base + len]
        while (len > 1) {
            const int half = len / 2;
            base = nodes[base + half] <= v ? base + half : base;
            len -= half;
        }
        i = base;
    }
    return std::min(std::max(i - 1, 0), n - 4);
}

namespace {

// The 4 x 4 stencil's weighted sum of node values, the seven complex values of a node taken as
// fourteen doubles in vector lanes (V and U of L doubles and L unsigned integers). cols[a]
// points at the first of four consecutive nodes (the z stencil) at rho stencil node a, and w
// holds the weight of node (a, b) at 4 a + b. This sum is most of a table lookup, and the
// matrix fill over a Sommerfeld ground makes hundreds of thousands of them.
struct StencilSumLanes {
    template <class V, class U>
    static inline __attribute__((always_inline)) void run(const cd* const* cols, const double* w, cd* v) {
        constexpr int L = sizeof(V) / sizeof(double), N = 2 * SOMM_NVAL, NV = N / L, REST = N % L;
        static_assert(REST == 0 || REST == 2, "the lanes leave at most one complex value over");
        V acc[NV] = {};
        v2d rest = {};
        for (int a = 0; a < 4; a++) {
            const double* col = reinterpret_cast<const double*>(cols[a]);
            for (int b = 0; b < 4; b++) {
                const double* node = col + N * b;
                const double wab = w[4 * a + b];
                for (int k = 0; k < NV; k++) {
                    V x;
                    __builtin_memcpy(&x, node + L * k, sizeof x);
                    acc[k] += wab * x;
                }
                if constexpr (REST == 2) {
                    v2d x;
                    __builtin_memcpy(&x, node + L * NV, sizeof x);
                    rest += wab * x;
                }
            }
        }
        double* out = reinterpret_cast<double*>(v);
        for (int k = 0; k < NV; k++) __builtin_memcpy(out + L * k, &acc[k], sizeof acc[k]);
        if constexpr (REST == 2) __builtin_memcpy(out + L * NV, &rest, sizeof rest);
    }
};

using StencilSumFn = void (*)(const cd* const*, const double*, cd*);

}  // namespace

void tab_interp(const SommTable& t, double rho, double z, cd v[SOMM_NVAL]) {
    static const StencilSumFn stencil_sum = pick_lanes<StencilSumLanes, StencilSumFn>();
    const Stencil r = stencil(t.rho_nodes, t.rho_wden, rho);
    const Stencil s = stencil(t.z_nodes, t.z_wden, z);
    const cd* cols[4];
    double w[16];
    for (int a = 0; a < 4; a++) {
        cols[a] = node_values(t, r.start + a, s.start);
        for (int b = 0; b < 4; b++) w[4 * a + b] = r.w[a] * s.w[b];
    }
    stencil_sum(cols, w, v);
    restore_phase(v, t.k0, rho, z);
}

void somm_corr_field(const SommTable& t, const double obs[3], const double src[3], const double dir[3], cd e[3]) {
    const double dx = obs[0] - src[0], dy = obs[1] - src[1];
    const double rho = std::sqrt(dx * dx + dy * dy);
    const double Z = obs[2] + src[2];
    cd v[SOMM_NVAL];
    if (Z >= t.zmin) {
        tab_interp(t, rho, Z, v);
    } else if (t.slab_form != SLAB_HALFSPACE && t.nz > 3) {
        // Below the table (traces lying on the board): linear in the height sum through
        // the first and fourth z nodes.
        const Stencil r = stencil(t.rho_nodes, t.rho_wden, rho);
        cd v0[SOMM_NVAL], v3[SOMM_NVAL];
        on_z_node(t, r, rho, 0, v0);
        on_z_node(t, r, rho, 3, v3);
        const double z0 = t.z_nodes[0], z3 = t.z_nodes[3];
        const double s = (Z - z0) / (z3 - z0);
        for (int c = 0; c < SOMM_NVAL; c++) v[c] = v0[c] + (v3[c] - v0[c]) * s;
    } else {
        // A wire touching the half-space: the correction is held at its value at zmin.
        tab_interp(t, rho, t.zmin, v);
    }
    somm_field_from(v, t.k0, t.omega, obs, src, dir, e);
}

bool somm_row(const SommTable& t, double z, double rho_lo, double rho_hi, int nquery, SommRow& row) {
    if (!(z >= t.zmin)) {
        if (t.slab_form != SLAB_HALFSPACE && t.nz > 3) return false;
        z = t.zmin;  // held at zmin, as for a single query
    }
    const int n = (int)t.rho_nodes.size();
    const int first = tab_stencil_start(t.rho_nodes.data(), n, rho_lo);
    const int count = tab_stencil_start(t.rho_nodes.data(), n, rho_hi) + 4 - first;
    if (4 * count > 12 * nquery) return false;
    const Stencil s = stencil(t.z_nodes, t.z_wden, z);
    row.z = z;
    row.first = first;
    row.count = count;
    row.values.assign((size_t)row.count * SOMM_NVAL, cd(0));
    for (int i = 0; i < row.count; i++)
        for (int b = 0; b < 4; b++)
            if (s.w[b] != 0)  // z on a node
                add_weighted(&row.values[(size_t)i * SOMM_NVAL], s.w[b], node_values(t, first + i, s.start + b));
    return true;
}

void somm_row_field(const SommTable& t, const SommRow& row, const double obs[3], const double src[3],
                    const double dir[3], cd e[3]) {
    const double dx = obs[0] - src[0], dy = obs[1] - src[1];
    const double rho = std::sqrt(dx * dx + dy * dy);
    const Stencil r = stencil(t.rho_nodes, t.rho_wden, rho);
    if (r.start < row.first || r.start + 4 > row.first + row.count) {
        somm_corr_field(t, obs, src, dir, e);  // a distance outside the row's range
        return;
    }
    cd v[SOMM_NVAL] = {};
    for (int a = 0; a < 4; a++) add_weighted(v, r.w[a], &row.values[(size_t)(r.start + a - row.first) * SOMM_NVAL]);
    restore_phase(v, t.k0, rho, row.z);
    somm_field_from(v, t.k0, t.omega, obs, src, dir, e);
}

void somm_field_from(const cd v[SOMM_NVAL], double k0, double omega, const double obs[3], const double src[3],
                     const double dir[3], cd e[3]) {
    const double hx = obs[0] - src[0], hy = obs[1] - src[1];
    const double s = std::sqrt(hx * hx + hy * hy);
    double cx = 1, cy = 0;
    if (s > 1e-12) {
        cx = hx / s;
        cy = hy / s;
    }
    const double w = dir[0] * cx + dir[1] * cy;
    const double px = dir[0] - w * cx, py = dir[1] - w * cy;
    const double k02 = k0 * k0;
    const cd v01 = v[0] - v[1];
    const cd scale(0, -1 / (FOUR_PI * omega * EPS0));  // 1 / (j 4 pi omega eps0)
    e[0] = (cx * v[5] * dir[2] + k02 * v[3] * dir[0] + cx * v01 * w - v[0] * px) * scale;
    e[1] = (cy * v[5] * dir[2] + k02 * v[3] * dir[1] + cy * v01 * w - v[0] * py) * scale;
    e[2] = (v[6] * dir[2] + (v[2] - k02 * v[4]) * w) * scale;
}
