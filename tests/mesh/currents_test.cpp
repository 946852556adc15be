// The current along each segment from the amplitudes of the triangle unknowns.
#include <gtest/gtest.h>

#include <complex>
#include <vector>

#include "mesh/mesh.h"
#include "test_mesh.h"

using cd = std::complex<double>;

TEST(SegCurrents, TrianglesGiveTheNodeCurrentsAtSegmentEnds) {
    const Mesh mesh = test_mesh({TestWire{{0, 0, -1}, {0, 0, 1}, 4, 0.001}});
    const cd cur[3] = {cd(0.5, 0.1), cd(1.0, -0.2), cd(0.25, 0.3)};
    std::vector<cd> i0, i1;
    seg_currents(mesh, cur, i0, i1);
    // Node currents along the wire: 0 at the free ends, the unknown at each interior node.
    const cd node[5] = {0.0, cur[0], cur[1], cur[2], 0.0};
    for (int s = 0; s < 4; ++s) {
        EXPECT_LT(std::abs(i0[s] - node[s]), 1e-15) << "start of segment " << s;
        EXPECT_LT(std::abs(i0[s] + i1[s] - node[s + 1]), 1e-15) << "end of segment " << s;
    }
}
