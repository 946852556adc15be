// Wire meshes, feeds and sources for the solver tests.
#pragma once
#include <cmath>
#include <complex>
#include <vector>

#include "common/constants.h"
#include "mesh/mesh.h"
#include "model/model.h"
#include "test_mesh.h"

namespace momtest {

// The first unknown whose node lies at p (-1 when none).
inline int unk_at(const Mesh& m, double x, double y, double z) {
    for (int u = 0; u < m.nunk; u++) {
        const double* q = m.nodes[(size_t)m.unks[(size_t)u].node].pos;
        if (std::fabs(q[0] - x) + std::fabs(q[1] - y) + std::fabs(q[2] - z) < 1e-9) return u;
    }
    return -1;
}

// Centre-fed dipole along z of total length 2h centred at (x, y, z0).
inline TestWire dipole(double h, double radius, int nseg, double x = 0, double y = 0, double z0 = 0) {
    return TestWire{{x, y, z0 - h}, {x, y, z0 + h}, nseg, radius};
}

inline Source source_at(int unk, std::complex<double> v = 1.0) {
    Source s;
    s.unk = unk;
    s.v = v;
    return s;
}

}  // namespace momtest
