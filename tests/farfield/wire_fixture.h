// Meshes with prescribed currents for far-field tests (no mesher, no solver).
#pragma once
#include <cmath>
#include <complex>
#include <vector>

#include "common/constants.h"
#include "mesh/mesh.h"
#include "test_mesh.h"

namespace wf {

constexpr double F = C0;  // 1 m wavelength
constexpr double K = 2 * PI;

// One segment carrying a uniform current: two half triangles, I(1 - t) + I t.
inline void add_uniform(Mesh& m, const double a[3], const double b[3]) {
    TestWire w{{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, 1, 1e-4};
    test_mesh_wire(m, w);
    const Segment& s = m.segs.back();
    for (int end = 0; end < 2; end++) {
        Unknown u{};
        u.npart = 1;
        u.part[0] = {m.nseg - 1, end, +1};
        u.node = end ? s.node_b : s.node_a;
        u.grounded = 1;
        m.unks.push_back(u);
        m.nunk++;
    }
}

// Per-segment reference lists, as the far field's consumers of a Mesh expect them filled.
inline void finish(Mesh& m) { mesh_index_refs(m, nullptr, 0); }

// A mesh with its unknown currents.
struct Antenna {
    Mesh mesh;
    std::vector<std::complex<double>> cur;
};

// Centre-fed straight wire of total length len along unit direction d through c, with the
// sinusoidal standing-wave current of a thin antenna, peak-normalised to 1 A at the feed.
inline Antenna sin_dipole(const double c[3], const double d[3], double len, int nseg) {
    Antenna an;
    TestWire w{{}, {}, nseg, 1e-4};
    for (int i = 0; i < 3; i++) {
        w.a[i] = c[i] - d[i] * len / 2;
        w.b[i] = c[i] + d[i] * len / 2;
    }
    an.mesh = test_mesh({w});
    const double feed = std::sin(K * len / 2);
    for (const Unknown& u : an.mesh.unks) {
        const double x = len * u.node / nseg;  // node k of the wire lies k segments from its start
        an.cur.push_back(std::sin(K * (len / 2 - std::fabs(x - len / 2))) / feed);
    }
    return an;
}

// Vertical monopole of height h standing on z = 0, 1 A at its base.
inline Antenna sin_monopole(double h, int nseg) {
    Antenna an;
    an.mesh = test_mesh({TestWire{{0, 0, 0}, {0, 0, h}, nseg, 1e-4}}, true);
    const double feed = std::sin(K * h);
    for (const Unknown& u : an.mesh.unks) an.cur.push_back(std::sin(K * (h - h * u.node / nseg)) / feed);
    return an;
}

}  // namespace wf
