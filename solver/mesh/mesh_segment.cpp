// Wire checks, break points with automatic junctions, and graded segment
// lengths of a native model.
#include <algorithm>
#include <cstdio>

#include "ground/ground.h"
#include "mesh/mesh_boxtree.h"
#include "mesh/mesh_internal.h"

int mesh_check_wires(const Model& m, double& R, char* err, int errlen) {
    R = 0;
    for (int i = 0; i < m.nwire(); i++) {
        const Wire& w = m.wires[i];
        bool finite = true;
        for (int k = 0; k < 3; k++) finite = finite && std::isfinite(w.a[k]) && std::isfinite(w.b[k]);
        if (!finite) {
            snprintf(err, errlen, "wire %d has a coordinate that is not a finite number", i + 1);
            return -1;
        }
        for (int k = 0; k < 3; k++)
            finite = finite && std::fabs(w.a[k]) <= MESH_MAXCOORD && std::fabs(w.b[k]) <= MESH_MAXCOORD;
        if (!finite) {
            snprintf(err, errlen, "wire %d has a coordinate beyond %g m", i + 1, MESH_MAXCOORD);
            return -1;
        }
        if (!(dist3(w.a, w.b) > 0)) {
            snprintf(err, errlen, "wire %d has zero length", i + 1);
            return -1;
        }
        // The thin-wire kernel needs a positive radius; zero would make it singular.
        if (!(w.radius > 0) || !std::isfinite(w.radius)) {
            snprintf(err, errlen, "wire %d has a radius of %g m (must be positive)", i + 1, w.radius);
            return -1;
        }
        R = std::max(R, std::max(norm3(w.a), norm3(w.b)));
        // A wire closer to a ground plane than its own radius along its whole length lies
        // on its image, which carries the opposite current: the two cancel and leave
        // nothing to solve.
        if (ground_has_plane(m) && std::fabs(w.a[2]) < w.radius && std::fabs(w.b[2]) < w.radius) {
            snprintf(err, errlen, "wire %d lies in the ground plane (closer to it than its radius)", i + 1);
            return -1;
        }
        if (ground_has_surface(m)) {
            double zlim = -(R + 1) * 1e-9;
            if (w.a[2] < zlim || w.b[2] < zlim) {
                if (ground_has_plane(m))
                    snprintf(err, errlen, "wire %d extends below ground (z < 0)", i + 1);
                else
                    snprintf(err, errlen, "wire %d is below the board surface (z < 0); traces lie at z = 0 or above",
                             i + 1);
                return -1;
            }
        }
    }
    return 0;
}

namespace {

struct Brk {
    double t;
    bool taper;
};

// dist3(p, q) < d, with the cheap per-axis test first (most candidates fail it).
bool near_point(const double p[3], const double q[3], double d) {
    for (int k = 0; k < 3; k++)
        if (!(std::fabs(p[k] - q[k]) < d)) return false;
    return dist3(p, q) < d;
}

// Finds wire ends that touch other wires or lie on their middles. Every pair
// test of the plain double loop is kept; the box tree only skips wires that lie
// farther than the joining tolerance from the end.
void find_junctions(const Model& m, Mesh& mesh, double lambda, std::vector<std::vector<Brk>>& brk) {
    int nw = m.nwire();
    double dj = 1e-4 * std::max(lambda, 0.001);
    std::vector<GridBox> boxes(nw);
    for (int v = 0; v < nw; v++) boxes[v] = wire_box(m.wires[v], 0);
    BoxTree tree;
    tree.build(boxes);

    std::vector<int> cand;
    std::vector<std::pair<int, double>> mids;  // wires whose middle this end joins, and where
    for (int w = 0; w < nw; w++) {
        const Wire& ww = m.wires[w];
        double dw[3] = {ww.b[0] - ww.a[0], ww.b[1] - ww.a[1], ww.b[2] - ww.a[2]};
        double d = 0.5 * ww.radius + dj;
        for (int e = 0; e < 2; e++) {
            const double* P = e ? ww.b : ww.a;
            // Every wire that passes within d of the end.
            Wire around;
            for (int k = 0; k < 3; k++) around.a[k] = around.b[k] = P[k];
            cand.clear();
            tree.query(wire_box(around, d), cand);
            int touches = 0, vt = -1;
            bool taper_end = false;
            mids.clear();
            for (int v : cand) {
                if (v == w) continue;
                const Wire& wv = m.wires[v];
                if (near_point(P, wv.a, d) || near_point(P, wv.b, d)) {
                    touches++;
                    vt = v;
                }
                double dv[3] = {wv.b[0] - wv.a[0], wv.b[1] - wv.a[1], wv.b[2] - wv.a[2]};
                double l2 = dot3(dv, dv);
                if (!(l2 > 0)) continue;
                double rel[3] = {P[0] - wv.a[0], P[1] - wv.a[1], P[2] - wv.a[2]};
                double u = dot3(rel, dv) / l2;
                if (u > 1e-9 && u < 0.999999999) {
                    double q[3] = {wv.a[0] + u * dv[0], wv.a[1] + u * dv[1], wv.a[2] + u * dv[2]};
                    if (near_point(P, q, d)) mids.push_back({v, u});
                }
            }
            // Junctions are made and reported in wire order.
            std::sort(mids.begin(), mids.end());
            for (const auto& [v, u] : mids) {
                brk[v].push_back({u, true});
                warn(mesh, "automatic junction: end of wire %d joined to the middle of wire %d", w + 1, v + 1);
                taper_end = true;
            }
            if (touches >= 2) {
                taper_end = true;
            } else if (touches == 1) {
                // A bend or a step in radius changes the current sharply: grade toward it.
                const Wire& wv = m.wires[vt];
                double dv[3] = {wv.b[0] - wv.a[0], wv.b[1] - wv.a[1], wv.b[2] - wv.a[2]};
                double c = std::fabs(dot3(dw, dv)) / (norm3(dw) * norm3(dv));
                double ratio = ww.radius / wv.radius;
                if (c < 0.5 || ratio > 1.5 || ratio < 2.0 / 3.0) taper_end = true;
            }
            if (ground_has_plane(m) && std::fabs(P[2]) < d) taper_end = true;
            if (taper_end) {
                double te = e ? 1.0 : 0.0;
                for (Brk& b : brk[w])
                    if (std::fabs(b.t - te) < 1e-12) b.taper = true;
            }
        }
    }
}

// Graded pieces of one interval of length D: short next to tapered break
// points, growing by 1.3 toward hmax, then scaled to fill D exactly.
void graded_pieces(double D, bool tap0, bool tap1, double hmin, double hmax, std::vector<double>& out) {
    std::vector<double> left, right;
    double sl = 0, sr = 0;
    double nl = std::min(D, tap0 ? hmin : hmax);
    double nr = std::min(D, tap1 ? hmin : hmax);
    int count = 0;
    while (sl + sr < D && count < 4000) {
        if (sr >= sl) {
            left.push_back(nl);
            sl += nl;
            nl = std::min(1.3 * nl, hmax);
        } else {
            right.push_back(nr);
            sr += nr;
            nr = std::min(1.3 * nr, hmax);
        }
        count++;
    }
    if (count >= 2 && (sl + sr - D) > 0.5 * std::min(nl, nr)) {
        if (right.size() > left.size()) {
            sr -= right.back();
            right.pop_back();
        } else {
            sl -= left.back();
            left.pop_back();
        }
    }
    double scale = D / (sl + sr);
    out.clear();
    for (double p : left) out.push_back(p * scale);
    for (size_t i = right.size(); i-- > 0;) out.push_back(right[i] * scale);
}

}  // namespace

int mesh_segment_native(const Model& m, Mesh& mesh, double lambda, char* err, int errlen) {
    int nw = m.nwire();
    std::vector<std::vector<Brk>> brk(nw);
    for (auto& b : brk) b = {{0, false}, {1, false}};
    auto feed_at = [&](int w, double pos) {
        if (w >= 0 && w < nw) brk[w].push_back({clamp01(pos), true});
    };
    for (const Source& s : m.sources) feed_at(s.wire, s.pos);
    for (const Load& l : m.loads) feed_at(l.wire, l.pos);
    for (const TLine& t : m.tlines) {
        feed_at(t.wire1, t.pos1);
        feed_at(t.wire2, t.pos2);
    }

    find_junctions(m, mesh, lambda, brk);

    double dmax = lambda / m.segwl;
    double tmin = m.taper ? std::max(0.0, dmax / 2.5) : dmax;
    std::vector<Brk> kept;
    std::vector<double> pieces;
    for (int wi = 0; wi < nw; wi++) {
        Wire w = m.wires[wi];
        if (w.sigma < 0) w.sigma = m.sigma;
        double L = dist3(w.a, w.b), r = w.radius;

        std::vector<Brk>& b = brk[wi];
        std::stable_sort(b.begin(), b.end(), [](const Brk& x, const Brk& y) { return x.t < y.t; });
        kept.clear();
        double mergetol = (L + 1) * 1e-9;
        for (const Brk& p : b) {
            if (!kept.empty() && std::fabs(p.t - kept.back().t) * L < mergetol)
                kept.back().taper = kept.back().taper || p.taper;
            else
                kept.push_back(p);
        }
        if (kept.size() < 2) continue;

        double wtmin = m.taper ? std::max(4 * r, tmin) : dmax;
        double hmax, hmin;
        if (w.nseg > 0) {
            hmax = hmin = L / w.nseg;
        } else {
            hmax = dmax;
            hmin = wtmin;
            if (L > 0.02 * lambda && L / 5 > 8 * r) {
                hmax = std::min(L / 5, dmax);
                hmin = (L / 5 < dmax) ? std::min(L / 5, wtmin) : wtmin;
            }
        }
        if (hmax < 2 * r) hmax = hmin = std::min(2 * r, L);

        int segno = 1;
        for (size_t iv = 0; iv + 1 < kept.size(); iv++) {
            double t0 = kept[iv].t, t1 = kept[iv + 1].t;
            double D = (t1 - t0) * L;
            pieces.clear();
            if (w.nseg > 0) {
                double mf = std::max(1.0, std::floor(D / hmax + 0.5));
                if (!(mf <= MESH_MAXSEG - mesh.nseg)) {
                    snprintf(err, errlen, "wire %d would need more than %d segments", wi + 1, MESH_MAXSEG);
                    return -1;
                }
                pieces.assign((size_t)mf, D / mf);
            } else if (D > 0) {
                graded_pieces(D, kept[iv].taper, kept[iv + 1].taper, hmin, hmax, pieces);
            }
            if ((double)mesh.nseg + (double)pieces.size() > MESH_MAXSEG) {
                snprintf(err, errlen, "wire %d would need more than %d segments", wi + 1, MESH_MAXSEG);
                return -1;
            }
            double tc = t0, pa[3], pb[3];
            lerp3(w.a, w.b, tc, pa);
            for (size_t k = 0; k < pieces.size(); k++) {
                double tn = (k + 1 == pieces.size()) ? t1 : tc + pieces[k] / L;
                lerp3(w.a, w.b, tn, pb);
                add_seg(mesh, pa, pb, w, wi, segno++);
                for (int c = 0; c < 3; c++) pa[c] = pb[c];
                tc = tn;
            }
        }
    }
    return 0;
}
