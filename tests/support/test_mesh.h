// Hand-built meshes of straight wires for tests and benchmarks, independent of the mesher:
// equal segments, wire ends joined to the points they touch, and the triangle unknowns the
// mesher would place.
#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "mesh/mesh.h"

struct TestWire {
    double a[3], b[3];
    int nseg = 1;
    double radius = 1e-3;
    double sigma = 0;
    int tag = 0;  // 0: the wire's number, from 1
};

// Appends the wire's nodes and segments. Each end joins a node already within 1e-3 of a
// segment length; the points inside the wire are new nodes.
inline void test_mesh_wire(Mesh& m, const TestWire& w) {
    const int wire = m.segs.empty() ? 0 : m.segs.back().wire + 1;
    const int n = w.nseg;
    std::vector<int> node((size_t)n + 1);
    for (int k = 0; k <= n; k++) {
        double p[3];
        for (int c = 0; c < 3; c++) p[c] = w.a[c] + (w.b[c] - w.a[c]) * k / n;
        node[(size_t)k] = -1;
        if (k == 0 || k == n) {
            const double seglen = std::hypot(w.b[0] - w.a[0], w.b[1] - w.a[1], w.b[2] - w.a[2]) / n;
            for (int i = 0; i < m.nnode && node[(size_t)k] < 0; i++) {
                const double* q = m.nodes[(size_t)i].pos;
                if (std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]) < 1e-3 * seglen) node[(size_t)k] = i;
            }
        }
        if (node[(size_t)k] < 0) {
            MeshNode nd;
            for (int c = 0; c < 3; c++) nd.pos[c] = p[c];
            m.nodes.push_back(nd);
            node[(size_t)k] = m.nnode++;
        }
    }
    for (int k = 0; k < n; k++) {
        Segment s{};
        const double* pa = m.nodes[(size_t)node[(size_t)k]].pos;
        const double* pb = m.nodes[(size_t)node[(size_t)k + 1]].pos;
        double len2 = 0;
        for (int c = 0; c < 3; c++) {
            s.a[c] = pa[c];
            s.b[c] = pb[c];
            s.mid[c] = 0.5 * (pa[c] + pb[c]);
            len2 += (pb[c] - pa[c]) * (pb[c] - pa[c]);
        }
        s.len = std::sqrt(len2);
        for (int c = 0; c < 3; c++) s.dir[c] = (s.b[c] - s.a[c]) / s.len;
        s.radius = w.radius;
        s.sigma = w.sigma;
        s.wire = wire;
        s.tag = w.tag ? w.tag : wire + 1;
        s.segno = k + 1;
        s.node_a = node[(size_t)k];
        s.node_b = node[(size_t)k + 1];
        for (int e = 0; e < 2; e++) {
            MeshNode& nd = m.nodes[(size_t)(e ? s.node_b : s.node_a)];
            nd.segs.push_back(m.nseg);
            nd.ends.push_back(e);
            nd.nseg++;
        }
        m.segs.push_back(s);
        m.nseg++;
        m.minlen = std::min(m.minlen, s.len);
        m.maxlen = std::max(m.maxlen, s.len);
        m.minlr = std::min(m.minlr, s.len / s.radius);
    }
}

// The unknowns of every node in node order, then the per-segment references. A node joining
// k segments gets k - 1 triangles, each flowing in through its first segment and out through
// another; with ground, a node on z = 0 instead gets one half triangle per segment, flowing
// from the plane into it. A free end gets none.
inline void test_mesh_unknowns(Mesh& m, bool ground = false) {
    for (int i = 0; i < m.nnode; i++) {
        MeshNode& nd = m.nodes[(size_t)i];
        const double seglen = m.segs[(size_t)nd.segs[0]].len;
        nd.grounded = ground && std::fabs(nd.pos[2]) < 1e-3 * seglen;
        // A part ending at its b end flows into the node with sign +1, one starting there with -1.
        auto part = [&](int k, bool inflow) {
            const int end = nd.ends[(size_t)k];
            return UnkPart{nd.segs[(size_t)k], end, (end == 1) == inflow ? 1 : -1};
        };
        if (nd.grounded) {
            for (int k = 0; k < nd.nseg; k++) {
                Unknown u{};
                u.npart = 1;
                u.part[0] = part(k, false);
                u.node = i;
                u.grounded = 1;
                m.unks.push_back(u);
            }
        } else {
            for (int k = 1; k < nd.nseg; k++) {
                Unknown u{};
                u.npart = 2;
                u.part[0] = part(0, true);
                u.part[1] = part(k, false);
                u.node = i;
                m.unks.push_back(u);
            }
        }
    }
    m.nunk = (int)m.unks.size();
    mesh_index_refs(m, nullptr, 0);
}

// A mesh of the wires with its unknowns.
inline Mesh test_mesh(const std::vector<TestWire>& wires, bool ground = false) {
    Mesh m;
    for (const TestWire& w : wires) test_mesh_wire(m, w);
    test_mesh_unknowns(m, ground);
    return m;
}
