// The node search must give exactly the node a scan in creation order gives.
#include <random>

#include "mesh_fixture.h"

namespace {

// The rule itself: first node, in creation order, closer than
// 0.001 * max(this segment's length, length of the node's first segment).
std::vector<int> scan_nodes(const Mesh& mesh) {
    std::vector<int> out;
    std::vector<const double*> pos;
    std::vector<double> first_len;
    for (const Segment& s : mesh.segs) {
        for (int e = 0; e < 2; e++) {
            const double* p = e ? s.b : s.a;
            int found = -1;
            for (size_t n = 0; n < pos.size() && found < 0; n++) {
                double d = std::hypot(p[0] - pos[n][0], p[1] - pos[n][1], p[2] - pos[n][2]);
                if (d < 0.001 * std::max(s.len, first_len[n])) found = (int)n;
            }
            if (found < 0) {
                found = (int)pos.size();
                pos.push_back(p);
                first_len.push_back(s.len);
            }
            out.push_back(found);
        }
    }
    return out;
}

}  // namespace

TEST(Nodes, GridSearchMatchesScanInCreationOrder) {
    // Wires of lengths over four decades start and end near a few hubs, with
    // offsets comparable to the tolerances, so that long and short segments
    // compete for the same ends.
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> uni(0, 1);
        Model m = model_at(0.01);  // joining tolerance ~1e-6 m: few automatic junctions
        std::vector<V3> hubs;
        for (int i = 0; i < 40; i++) hubs.push_back({uni(rng) * 20, uni(rng) * 20, uni(rng) * 20});
        for (int i = 0; i < 1000; i++) {
            const V3& h = hubs[rng() % hubs.size()];
            double len = std::pow(10.0, -2 + 4 * uni(rng));
            double off = 0.002 * std::pow(10.0, -2 + 4 * uni(rng));
            V3 a{h[0] + off * (uni(rng) - 0.5), h[1] + off * (uni(rng) - 0.5), h[2] + off * (uni(rng) - 0.5)};
            double th = M_PI * uni(rng), ph = 2 * M_PI * uni(rng);
            V3 b{a[0] + len * std::sin(th) * std::cos(ph), a[1] + len * std::sin(th) * std::sin(ph),
                 a[2] + len * std::cos(th)};
            add_wire(m, a, b, 1e-7, 1);
        }
        Mesh mesh;
        std::string err;
        build(m, mesh, err);  // later stages may fail; the nodes are made first
        ASSERT_GE(mesh.nseg, 1000) << "seed " << seed << ": " << err;
        std::vector<int> want = scan_nodes(mesh);
        int shared = 0;
        for (int s = 0; s < mesh.nseg; s++) {
            ASSERT_EQ(mesh.segs[s].node_a, want[2 * s]) << "seed " << seed << " segment " << s << " end a";
            ASSERT_EQ(mesh.segs[s].node_b, want[2 * s + 1]) << "seed " << seed << " segment " << s << " end b";
        }
        for (const MeshNode& n : mesh.nodes) shared += n.nseg > 1;
        EXPECT_GT(shared, 30) << "seed " << seed << ": the fixture must produce joins";
    }
}
