// Small hand-built meshes of straight wires for the solver tests: nodes joined at
// coincident ends, triangle unknowns at every inner node, half triangles at grounded nodes.
#pragma once
#include <cmath>
#include <vector>

#include "mesh/mesh.h"
#include "model/model.h"

namespace momtest {

constexpr double kPi = 3.14159265358979323846;
constexpr double kC0 = 299792458.0;

struct WireSpec {
    double a[3], b[3];
    int nseg;
    double radius;
    double sigma = 0;
};

inline Mesh build_mesh(const std::vector<WireSpec>& wires, bool ground = false) {
    Mesh m;
    for (size_t w = 0; w < wires.size(); w++) {
        const WireSpec& ws = wires[w];
        for (int i = 0; i < ws.nseg; i++) {
            Segment s{};
            for (int c = 0; c < 3; c++) {
                s.a[c] = ws.a[c] + (ws.b[c] - ws.a[c]) * i / ws.nseg;
                s.b[c] = ws.a[c] + (ws.b[c] - ws.a[c]) * (i + 1) / ws.nseg;
                s.mid[c] = (s.a[c] + s.b[c]) / 2;
            }
            double l = std::sqrt((s.b[0] - s.a[0]) * (s.b[0] - s.a[0]) + (s.b[1] - s.a[1]) * (s.b[1] - s.a[1]) +
                                 (s.b[2] - s.a[2]) * (s.b[2] - s.a[2]));
            for (int c = 0; c < 3; c++) s.dir[c] = (s.b[c] - s.a[c]) / l;
            s.len = l;
            s.radius = ws.radius;
            s.wire = (int)w;
            s.tag = (int)w + 1;
            s.segno = i + 1;
            s.sigma = ws.sigma;
            m.segs.push_back(s);
        }
    }
    m.nseg = (int)m.segs.size();
    for (int s = 0; s < m.nseg; s++) {
        for (int e = 0; e < 2; e++) {
            const double* p = e ? m.segs[(size_t)s].b : m.segs[(size_t)s].a;
            int found = -1;
            for (int n = 0; n < (int)m.nodes.size() && found < 0; n++) {
                const double* q = m.nodes[(size_t)n].pos;
                double d = std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                                     (p[2] - q[2]) * (p[2] - q[2]));
                if (d < 1e-3 * m.segs[(size_t)s].len) found = n;
            }
            if (found < 0) {
                MeshNode nd;
                for (int c = 0; c < 3; c++) nd.pos[c] = p[c];
                nd.grounded = ground && std::fabs(p[2]) < 1e-3 * m.segs[(size_t)s].len;
                m.nodes.push_back(nd);
                found = (int)m.nodes.size() - 1;
            }
            MeshNode& nd = m.nodes[(size_t)found];
            nd.segs.push_back(s);
            nd.ends.push_back(e);
            nd.nseg++;
            (e ? m.segs[(size_t)s].node_b : m.segs[(size_t)s].node_a) = found;
        }
    }
    m.nnode = (int)m.nodes.size();
    for (int n = 0; n < m.nnode; n++) {
        const MeshNode& nd = m.nodes[(size_t)n];
        if (nd.grounded) {
            for (int k = 0; k < nd.nseg; k++) {
                Unknown u{};
                u.npart = 1;
                u.part[0] = {nd.segs[(size_t)k], nd.ends[(size_t)k], nd.ends[(size_t)k] == 0 ? 1 : -1};
                u.node = n;
                u.grounded = 1;
                m.unks.push_back(u);
            }
        } else {
            for (int k = 1; k < nd.nseg; k++) {
                Unknown u{};
                u.npart = 2;
                u.part[0] = {nd.segs[0], nd.ends[0], nd.ends[0] == 1 ? 1 : -1};
                u.part[1] = {nd.segs[(size_t)k], nd.ends[(size_t)k], nd.ends[(size_t)k] == 0 ? 1 : -1};
                u.node = n;
                m.unks.push_back(u);
            }
        }
    }
    m.nunk = (int)m.unks.size();
    mesh_index_refs(m, nullptr, 0);
    return m;
}

// The first unknown whose node lies at p (-1 when none).
inline int unk_at(const Mesh& m, double x, double y, double z) {
    for (int u = 0; u < m.nunk; u++) {
        const double* q = m.nodes[(size_t)m.unks[(size_t)u].node].pos;
        if (std::fabs(q[0] - x) + std::fabs(q[1] - y) + std::fabs(q[2] - z) < 1e-9) return u;
    }
    return -1;
}

// Centre-fed dipole along z of total length 2h centred at (x, y, z0).
inline WireSpec dipole(double h, double radius, int nseg, double x = 0, double y = 0, double z0 = 0) {
    return WireSpec{{x, y, z0 - h}, {x, y, z0 + h}, nseg, radius};
}

inline Source source_at(int unk, std::complex<double> v = 1.0) {
    Source s;
    s.unk = unk;
    s.v = v;
    return s;
}

}  // namespace momtest
