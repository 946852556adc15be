// Small builders for meshing models written directly in C++.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "mesh/mesh.h"

using V3 = std::array<double, 3>;

// A model meshed at wavelength lambda (m), free space, default settings.
inline Model model_at(double lambda) {
    Model m;
    m.fmax = 299792458.0 / lambda;
    m.f0 = m.fmax;
    return m;
}

inline int add_wire(Model& m, V3 a, V3 b, double radius = 0.001, int nseg = 0) {
    Wire w;
    for (int k = 0; k < 3; k++) {
        w.a[k] = a[k];
        w.b[k] = b[k];
    }
    w.radius = radius;
    w.nseg = nseg;
    w.tag = m.nwire() + 1;
    w.sigma = 0;
    m.wires.push_back(w);
    return m.nwire() - 1;
}

inline void add_source(Model& m, int wire, double pos) {
    Source s;
    s.wire = wire;
    s.pos = pos;
    m.sources.push_back(s);
}

inline void add_curve_source(Model& m, int curve, double pos) {
    Source s;
    s.curve = curve;
    s.pos = pos;
    m.sources.push_back(s);
}

// Runs mesh_build; returns its result and leaves the message in err.
inline int build(Model& m, Mesh& mesh, std::string& err) {
    char buf[512] = {0};
    int rc = mesh_build(m, mesh, 0, buf, sizeof buf);
    err = buf;
    return rc;
}

inline std::vector<double> wire_lengths(const Mesh& mesh, int wire) {
    std::vector<double> out;
    for (const Segment& s : mesh.segs)
        if (s.wire == wire) out.push_back(s.len);
    return out;
}

inline int count_warnings(const Mesh& mesh, const std::string& text) {
    int n = 0;
    for (int i = 0; i < mesh.nwarn; i++)
        if (text == mesh.warnings[i]) n++;
    return n;
}

inline int count_warnings_with(const Mesh& mesh, const std::string& prefix) {
    int n = 0;
    for (int i = 0; i < mesh.nwarn; i++)
        if (std::strncmp(mesh.warnings[i], prefix.c_str(), prefix.size()) == 0) n++;
    return n;
}

inline int node_of(const Mesh& mesh, const UnkPart& p) {
    const Segment& s = mesh.segs[p.seg];
    return p.end ? s.node_b : s.node_a;
}

// Current flowing into the unknown's node through one part, at the node.
inline int inflow(const UnkPart& p) { return p.end == 1 ? p.sign : -p.sign; }

// Every basis function must conserve charge at its node: a two-part function
// enters through its first part and leaves through its second, a grounded one
// flows from the plane into its segment; every part must sit at the node and
// be listed on its segment.
inline void expect_consistent_unknowns(const Mesh& mesh) {
    ASSERT_EQ((int)mesh.unks.size(), mesh.nunk);
    for (int ui = 0; ui < mesh.nunk; ui++) {
        const Unknown& u = mesh.unks[ui];
        for (int p = 0; p < u.npart; p++) {
            EXPECT_EQ(node_of(mesh, u.part[p]), u.node) << "unknown " << ui << " part " << p;
            bool listed = false;
            int s = u.part[p].seg;
            for (int k = 0; k < mesh.seg_nunk[s]; k++)
                listed = listed || (mesh.refs(s)[k].unk == ui && mesh.refs(s)[k].part == p);
            EXPECT_TRUE(listed) << "unknown " << ui << " part " << p << " missing on segment " << s;
        }
        if (u.npart == 2) {
            EXPECT_EQ(inflow(u.part[0]), 1) << "unknown " << ui;
            EXPECT_EQ(inflow(u.part[1]), -1) << "unknown " << ui;
            EXPECT_EQ(u.grounded, 0);
        } else {
            EXPECT_EQ(u.npart, 1);
            EXPECT_EQ(inflow(u.part[0]), -1) << "grounded unknown " << ui;
            EXPECT_EQ(u.grounded, 1);
        }
    }
}
