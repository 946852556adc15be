// One frequency: fill, transmission-line ports, sources, elimination and the feed figures.
#include "mom/solve.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/constants.h"
#include "common/gauss.h"
#include "ground/ground.h"
#include "ground/image.h"
#include "ground/somm_table.h"
#include "mom/fill.h"
#include "mom/lu/backend.h"
#include "mom/solve_alloc.h"
#include "mom/solve_parts.h"

namespace {

using cd = std::complex<double>;

std::size_t s_alloc_limit = 0;

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void factor_progress(double done, void* user) {
    static_cast<SolveMonitor*>(user)->done.store((long long)(done * 1000), std::memory_order_relaxed);
}

}  // namespace

Ports line_ports(const Model& model, int nunk) {
    Ports pt;
    auto port_of = [&](int u) {
        for (std::size_t q = 0; q < pt.unk.size(); q++)
            if (pt.unk[q] == u) return (int)q;
        pt.unk.push_back(u);
        return (int)pt.unk.size() - 1;
    };
    for (const TLine& t : model.tlines) {
        bool ok = t.unk1 >= 0 && t.unk1 < nunk && t.unk2 >= 0 && t.unk2 < nunk;
        pt.end1.push_back(ok ? port_of(t.unk1) : -1);
        pt.end2.push_back(ok ? port_of(t.unk2) : -1);
    }
    const std::size_t P = pt.unk.size();
    pt.sourced.assign(P, 0);
    pt.vidx.assign(P, -1);
    pt.vp.assign(P, 0.0);
    for (std::size_t q = 0; q < P; q++)
        for (const Source& s : model.sources)
            if (s.unk == pt.unk[q]) {
                pt.sourced[q] = 1;
                pt.vp[q] += s.v;
            }
    pt.order = nunk;
    for (std::size_t q = 0; q < P; q++)
        if (!pt.sourced[q]) pt.vidx[q] = pt.order++;
    return pt;
}

double solve_expected_seconds(int nseg, int n, int threads) {
    // A million segment pairs and five GFLOP/s per thread are below what the fill and
    // the library factorisation reach on current processors.
    const double t = threads > 0 ? threads : 1;
    return (double)nseg * nseg / (1e6 * t) + lu_flops(n) / (5e9 * t);
}

void solve_set_alloc_limit(std::size_t bytes) { s_alloc_limit = bytes; }
std::size_t solve_alloc_limit() { return s_alloc_limit; }

int solve_order(const Model& model, const Mesh& mesh) { return line_ports(model, mesh.nunk).order; }

std::vector<cd> port_admittance(const Model& model, const Mesh& mesh, const Ports& pt, double k) {
    const int P = (int)pt.unk.size();
    std::vector<cd> Y((std::size_t)P * P, 0.0);
    for (int l = 0; l < model.ntl(); l++) {
        const TLine& t = model.tlines[(std::size_t)l];
        const int i = pt.end1[(std::size_t)l], j = pt.end2[(std::size_t)l];
        if (i < 0) continue;
        cd y11, y22, y12;
        if (t.y11r == 0 && t.y11i == 0 && t.y12r == 0 && t.y12i == 0 && t.y22r == 0 && t.y22i == 0) {
            double len = t.len;
            if (len <= 0) {
                const double* p1 = mesh.nodes[(std::size_t)mesh.unks[(std::size_t)t.unk1].node].pos;
                const double* p2 = mesh.nodes[(std::size_t)mesh.unks[(std::size_t)t.unk2].node].pos;
                len = std::sqrt((p1[0] - p2[0]) * (p1[0] - p2[0]) + (p1[1] - p2[1]) * (p1[1] - p2[1]) +
                                (p1[2] - p2[2]) * (p1[2] - p2[2]));
            }
            const double vf = t.vf > 0 ? t.vf : 1.0;
            const double alpha = t.loss / 100 / 8.685889638;  // dB/100 m to Np/m
            const cd gl = cd(alpha, k / vf) * len;
            y11 = y22 = 1.0 / (t.z0 * std::tanh(gl));
            y12 = -1.0 / (t.z0 * std::sinh(gl));
            if (t.rev) y12 = -y12;
        } else {
            y11 = cd(t.y11r, t.y11i);
            y22 = cd(t.y22r, t.y22i);
            y12 = cd(t.y12r, t.y12i);
        }
        Y[(std::size_t)i * P + i] += y11 + cd(t.ysh1r, t.ysh1i);
        Y[(std::size_t)j * P + j] += y22 + cd(t.ysh2r, t.ysh2i);
        Y[(std::size_t)j * P + i] += y12;
        Y[(std::size_t)i * P + j] += y12;
    }
    return Y;
}

int solve_assemble(const Model& model, const Mesh& mesh, double f, const Ports& pt, const std::vector<cd>& Y,
                   const MatrixSlots& z, cd* rhs, SolveMonitor* monitor) {
    const int nunk = mesh.nunk;
    const double omega = 2 * PI * f;
    const int P = (int)pt.unk.size();
    {
        FillContext ctx;
        ctx.mesh = &mesh;
        ctx.slots = &z;
        ctx.ground = ground_image(model, omega);
        ctx.k = omega / C0;
        ctx.jwmu = cd(0, omega * MU0);
        ctx.inv_jweps = 1.0 / cd(0, omega * EPS0);
        SommTable* table = fill_somm_table(model, mesh, f);
        if (ground_needs_somm(model) && !mesh.segs.empty() && !table) return SOLVE_NOMEM;
        ctx.somm = table;
        ctx.monitor = monitor;
        fill_matrix(ctx);
        somm_free(table);
    }
    fill_distributed(model, mesh, f, z);
    fill_lumped(model, f, z, nunk);

    // Port equations: the port voltage acts as a series voltage at its node, and the
    // wire current through the node plus the line currents at the port sum to zero.
    for (int q = 0; q < P; q++) {
        if (pt.sourced[(std::size_t)q]) continue;
        const int u = pt.unk[(std::size_t)q], r = pt.vidx[(std::size_t)q];
        z.add(u, r, -1.0);
        z.add(r, u, 1.0);
        for (int p = 0; p < P; p++) {
            const cd y = Y[(std::size_t)q * P + p];
            if (pt.sourced[(std::size_t)p])
                rhs[r] -= y * pt.vp[(std::size_t)p];
            else
                z.add(r, pt.vidx[(std::size_t)p], y);
        }
    }
    for (const Source& s : model.sources)
        if (s.unk >= 0 && s.unk < nunk) rhs[s.unk] += s.v;
    return SOLVE_OK;
}

void solve_feed(const Model& model, const Mesh& mesh, double f, const Ports& pt, const std::vector<cd>& Y, const cd* xs,
                cd* cur, FreqSolution& sol, cd* src_cur) {
    const int nunk = mesh.nunk;
    const int P = (int)pt.unk.size();
    sol.zin = sol.iin = 0;
    sol.swr = sol.pin = sol.prad = sol.eff = sol.agt = 0;
    sol.ps = PatternSummary{};
    sol.f = f;
    for (int u = 0; u < nunk; u++) cur[u] = xs[u];

    double pin = 0;
    for (int si = 0; si < model.nsrc(); si++) {
        const Source& s = model.sources[(std::size_t)si];
        cd is = 0;
        if (s.unk >= 0 && s.unk < nunk) {
            is = xs[s.unk];
            for (int q = 0; q < P; q++) {
                if (pt.unk[(std::size_t)q] != s.unk) continue;
                for (int p = 0; p < P; p++)
                    is += Y[(std::size_t)q * P + p] *
                          (pt.sourced[(std::size_t)p] ? pt.vp[(std::size_t)p] : xs[pt.vidx[(std::size_t)p]]);
            }
        }
        if (src_cur) src_cur[si] = is;
        pin += 0.5 * std::real(s.v * std::conj(is));
        if (si == 0) {
            sol.iin = is;
            sol.zin = s.v / is;
        }
    }
    sol.pin = pin;
    if (model.nsrc() > 0) {
        const double g = std::abs((sol.zin - model.z0ref) / (sol.zin + model.z0ref));
        sol.swr = (1 + g) / std::fmax(1 - g, 1e-12);
    }
}

int solve_freq(const Model& model, const Mesh& mesh, double f, std::complex<double>* cur, FreqSolution& sol,
               std::complex<double>* src_cur, SolveMonitor* monitor) {
    gauss_init();
    const auto t_fill = std::chrono::steady_clock::now();
    const Ports pt = line_ports(model, mesh.nunk);
    const std::vector<cd> Y = port_admittance(model, mesh, pt, 2 * PI * f / C0);
    const int N = pt.order;

    Buffer<cd> A = alloc_zero<cd>((std::size_t)N * (std::size_t)N);
    Buffer<cd> rhs = A ? alloc_zero<cd>((std::size_t)N) : nullptr;
    Buffer<int> piv = rhs ? alloc_zero<int>((std::size_t)N) : nullptr;
    if (!A || !rhs || !piv) return SOLVE_NOMEM;
    if (monitor) {
        monitor->n = N;
        monitor->done = 0;
        monitor->stage = STAGE_FILL;
    }
    if (solve_assemble(model, mesh, f, pt, Y, matrix_slots_dense(A.get(), N, N), rhs.get(), monitor) != SOLVE_OK)
        return SOLVE_NOMEM;

    const auto t_factor = std::chrono::steady_clock::now();
    if (monitor) {
        monitor->fill_s = seconds_since(t_fill);
        monitor->done = 0;
        monitor->total = 1000;
        monitor->stage = STAGE_FACTOR;
    }
    const int rc = lu_factor(A.get(), N, piv.get(), monitor ? factor_progress : nullptr, monitor);
    if (rc == LU_OK) lu_solve_factored(A.get(), N, piv.get(), rhs.get(), 1);
    if (monitor) {
        monitor->factor_s = seconds_since(t_factor);
        monitor->stage = STAGE_IDLE;
    }
    if (rc != LU_OK) return rc == LU_NOMEM ? SOLVE_NOMEM : SOLVE_SINGULAR;
    solve_feed(model, mesh, f, pt, Y, rhs.get(), cur, sol, src_cur);
    return SOLVE_OK;
}
