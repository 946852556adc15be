// Segment counts and lengths of straight wires, junctions and NEC decks.
#include "mesh_fixture.h"

namespace {

void expect_lengths(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_NEAR(got[i], want[i], 1e-9 * want[i])
            << what << " segment " << i << " rel err " << std::fabs(got[i] - want[i]) / want[i];
}

std::vector<double> repeat(int n, double v) { return std::vector<double>(n, v); }

}  // namespace

TEST(Segmentation, HandCheckedStraightWires) {
    struct Case {
        const char* name;
        double lambda, len, radius;
        int nseg;
        double feed;  // < 0: no source
        int taper;
        std::vector<double> want;
    };
    const Case cases[] = {
        // dmax = 1/3 m, L/5 = 0.2 m caps the length: five equal pieces.
        {"five of 0.2 m", 10, 1, 0.001, 0, -1, 1, repeat(5, 0.2)},
        // each half is 1.5 target lengths and rounds to 2 pieces
        {"three requested, centre feed", 10, 1, 0.001, 3, 0.5, 1, repeat(4, 0.25)},
        {"ten requested, feed at 0.3", 10, 1, 0.001, 10, 0.3, 1, repeat(10, 0.1)},
        // without taper every half of 2 m is filled with dmax = 1/3 m pieces
        {"taper off, centre feed", 10, 4, 0.001, 0, 0.5, 0, repeat(12, 1.0 / 3)},
        // shorter than two radii: one segment (and hence no unknown)
        {"shorter than two radii", 10, 0.0015, 0.001, 0, -1, 1, {0.0015}},
        // 2 m wire fed at 0.25: hmax = 1/3, hmin = 2/15. The 0.5 m interval overshoots
        // with one left and two right pieces and drops its last right piece, scale 15/14;
        // the 1.5 m interval overshoots with four left and three right pieces and drops its
        // last left piece, scale 1.5/1.532.
        {"overshoot removal on both sides of a feed",
         10,
         2,
         0.001,
         0,
         0.25,
         1,
         {5.0 / 14, 1.0 / 7, 2.0 / 15 * 1.5 / 1.532, 2.0 / 15 * 1.3 * 1.5 / 1.532, 2.0 / 15 * 1.69 * 1.5 / 1.532,
          0.5 / 1.532, 0.5 / 1.532, 0.5 / 1.532}},
    };
    for (const Case& c : cases) {
        Model m = model_at(c.lambda);
        m.taper = c.taper;
        int w = add_wire(m, {0, 0, 0}, {c.len, 0, 0}, c.radius, c.nseg);
        if (c.feed >= 0) add_source(m, w, c.feed);
        Mesh mesh;
        std::string err;
        build(m, mesh, err);
        expect_lengths(wire_lengths(mesh, 0), c.want, c.name);
        for (int s = 0; s + 1 < mesh.nseg; s++)
            EXPECT_EQ(mesh.segs[s].b[0], mesh.segs[s + 1].a[0]) << c.name << ": segments must be contiguous";
        if (mesh.nseg) {
            EXPECT_EQ(mesh.segs.back().b[0], c.len) << c.name;
        }
        mesh_free(mesh);
    }
}

TEST(Segmentation, FeedTaperGrowsByOneThirdOutward) {
    // dmax = 1/3 m, hmin = dmax / 2.5: pieces start short at the feed and grow by 1.3.
    Model m = model_at(10);
    int w = add_wire(m, {0, 0, 0}, {4, 0, 0});
    add_source(m, w, 0.5);
    Mesh mesh;
    std::string err;
    ASSERT_EQ(build(m, mesh, err), 0) << err;
    std::vector<double> len = wire_lengths(mesh, 0);
    int n = (int)len.size();
    ASSERT_EQ(n % 2, 0);
    int c = n / 2;  // segments c-1 and c touch the feed
    EXPECT_NEAR(mesh.segs[c].a[0], 2.0, 1e-12);
    double total = 0;
    for (double l : len) total += l;
    EXPECT_NEAR(total, 4.0, 1e-12);
    for (int i = 0; i < c; i++) EXPECT_NEAR(len[c - 1 - i], len[c + i], 1e-12) << "mirror pair " << i;
    // The first growth steps stay below hmax and must be exactly 1.3.
    for (int i = 0; i < 3; i++) EXPECT_NEAR(len[c + i + 1] / len[c + i], 1.3, 1e-9) << "step " << i;
    for (int i = c; i + 1 < n; i++) EXPECT_LE(len[i + 1] / len[i], 1.3 + 1e-9);
    EXPECT_LT(len[c], 0.5 * len[n - 1]);
    EXPECT_EQ(mesh.unks[m.sources[0].unk].node, mesh.segs[c].node_a);
}

TEST(Segmentation, AutomaticJunctionOnWireMiddle) {
    Model m = model_at(10);
    add_wire(m, {-1, 0, 0}, {1, 0, 0});
    add_wire(m, {0, 0, 1}, {0, 0, 0});  // its second end lies on wire 1's axis
    Mesh mesh;
    std::string err;
    ASSERT_EQ(build(m, mesh, err), 0) << err;
    EXPECT_EQ(count_warnings(mesh, "automatic junction: end of wire 2 joined to the middle of wire 1"), 1);
    std::vector<double> l1 = wire_lengths(mesh, 0), l2 = wire_lengths(mesh, 1);
    int c = -1;
    for (int s = 0; s < mesh.nseg; s++)
        if (mesh.segs[s].wire == 0 && std::fabs(mesh.segs[s].b[0]) < 1e-12) c = s;
    ASSERT_GE(c, 0) << "wire 1 must have a segment end at the junction";
    const MeshNode& hub = mesh.nodes[mesh.segs[c].node_b];
    EXPECT_EQ(hub.nseg, 3);
    // Graded toward the junction on both wires.
    EXPECT_LT(l1[c], l1.front());
    EXPECT_LT(l1[c + 1], l1.back());
    EXPECT_LT(l2.back(), l2.front());
    int at_hub = 0;
    for (const Unknown& u : mesh.unks) at_hub += u.node == mesh.segs[c].node_b;
    EXPECT_EQ(at_hub, 2);
    expect_consistent_unknowns(mesh);
}

TEST(Segmentation, TaperAtBendsAndRadiusSteps) {
    struct Case {
        const char* name;
        V3 end2;
        double r2;
        bool graded;
    };
    const Case cases[] = {
        {"straight, equal radii", {2, 0, 0}, 0.001, false},
        {"right angle", {1, 1, 0}, 0.001, true},
        {"radius 1 mm to 2 mm", {2, 0, 0}, 0.002, true},
    };
    for (const Case& c : cases) {
        Model m = model_at(10);
        add_wire(m, {0, 0, 0}, {1, 0, 0});
        add_wire(m, {1, 0, 0}, c.end2, c.r2);
        Mesh mesh;
        std::string err;
        ASSERT_EQ(build(m, mesh, err), 0) << c.name << ": " << err;
        std::vector<double> l1 = wire_lengths(mesh, 0);
        if (c.graded)
            EXPECT_LT(l1.back(), 0.9 * l1.front()) << c.name;
        else
            EXPECT_NEAR(l1.back(), l1.front(), 1e-12) << c.name;
        mesh_free(mesh);
    }
}

// A fed deck segment gets a node at its midpoint without being halved: up to two
// neighbours on each side are spread evenly between the feed and the nodes beyond, unless
// a wire end, another feed or a junction with another wire holds a node in place.
TEST(Segmentation, NecFeedNodeWithoutHalfSegments) {
    struct Case {
        const char* name;
        std::vector<int> fed;         // fed segments of the 11-segment wire (0.1 m each)
        bool branch_at_04;            // a second wire leaves the node at x = 0.4
        std::vector<double> lengths;  // segment lengths along the wire
        std::vector<int> segnos;
    };
    const double f = 0.25 / 3;  // 5/6 of a deck segment, in metres
    const Case cases[] = {
        {"centre",
         {6},
         false,
         {0.1, 0.1, 0.1, f, f, f, f, f, f, 0.1, 0.1, 0.1},
         {1, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 11}},
        {"first segment",
         {1},
         false,
         {0.05, f, f, f, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
         {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"junction two segments away",
         {6},
         true,
         {0.1, 0.1, 0.1, 0.1, 0.075, 0.075, f, f, f, 0.1, 0.1, 0.1},
         {1, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 11}},
        {"two fed neighbours",
         {5, 6},
         false,
         {0.1, 0.1, f, f, f, 0.05, 0.05, f, f, f, 0.1, 0.1, 0.1},
         {1, 2, 3, 4, 5, 5, 6, 6, 7, 8, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        Model m = model_at(10);
        m.is_nec = 1;
        add_wire(m, {0, 0, 0}, {1.1, 0, 0}, 0.001, 11);
        m.wires[0].tag = 1;
        if (c.branch_at_04) {
            add_wire(m, {0.4, 0, 0}, {0.4, 0.3, 0}, 0.001, 3);
            m.wires[1].tag = 2;
        }
        for (int seg : c.fed) {
            Source s;
            s.tag = 1;
            s.seg = seg;
            m.sources.push_back(s);
        }
        Mesh mesh;
        std::string err;
        ASSERT_EQ(build(m, mesh, err), 0) << c.name << ": " << err;
        std::vector<double> len = wire_lengths(mesh, 0);
        ASSERT_EQ(len.size(), c.lengths.size()) << c.name;
        for (size_t i = 0; i < len.size(); i++) {
            EXPECT_NEAR(len[i], c.lengths[i], 1e-12) << c.name << " segment " << i;
            EXPECT_EQ(mesh.segs[i].segno, c.segnos[i]) << c.name << " segment " << i;
        }
        for (size_t i = 0; i < c.fed.size(); i++) {
            const Unknown& u = mesh.unks[(size_t)m.sources[i].unk];
            EXPECT_NEAR(mesh.nodes[(size_t)u.node].pos[0], 0.1 * c.fed[i] - 0.05, 1e-12) << c.name;
        }
        if (c.branch_at_04) {
            // The branch still meets the wire: its first node joins three segment ends.
            EXPECT_EQ(mesh.nodes[(size_t)mesh.segs[(size_t)mesh.nseg - 3].node_a].nseg, 3) << c.name;
        }
        expect_consistent_unknowns(mesh);
    }
}

// A GC card tapers a deck's wire: each segment rdel times as long as the one before, radii
// in geometric steps from the first to the last. A ratio that would shrink segments to a
// millionth of the longest is taken as no taper.
TEST(Segmentation, NecTaperedWire) {
    const struct {
        double rdel;
        std::vector<double> lengths;
    } cases[] = {{2, {0.1, 0.2, 0.4, 0.8}}, {1e-3, {0.375, 0.375, 0.375, 0.375}}};
    for (const auto& c : cases) {
        Model m = model_at(10);
        m.is_nec = 1;
        add_wire(m, {0, 0, 0}, {1.5, 0, 0}, 0.0045, 4);
        m.wires[0].rad1 = 0.001;
        m.wires[0].rad2 = 0.008;
        m.wires[0].rdel = c.rdel;
        add_wire(m, {0, 1, 0}, {1, 1, 0}, 0.001, 3);
        Source s;
        s.tag = 2;
        s.seg = 2;
        m.sources.push_back(s);
        Mesh mesh;
        std::string err;
        ASSERT_EQ(build(m, mesh, err), 0) << err;
        for (int i = 0; i < 4; i++) {
            EXPECT_NEAR(mesh.segs[(size_t)i].len, c.lengths[(size_t)i], 1e-12) << "rdel " << c.rdel << " segment " << i;
            EXPECT_NEAR(mesh.segs[(size_t)i].radius, 0.001 * std::pow(2.0, i), 1e-15) << "segment " << i;
        }
    }
}

TEST(Segmentation, NecNumberingRunsOnAcrossWiresOfOneTag) {
    Model m = model_at(10);
    m.is_nec = 1;
    add_wire(m, {0, 0, 0}, {0.5, 0, 0}, 0.001, 5);
    add_wire(m, {0.5, 0, 0}, {1.0, 0, 0}, 0.001, 5);
    m.wires[0].tag = m.wires[1].tag = 7;
    Source s;
    s.tag = 7;
    s.seg = 8;  // third segment of the second wire
    m.sources.push_back(s);
    Load lumped;
    lumped.tag = 0;
    lumped.seg_from = lumped.seg_to = 2;  // tag 0: second segment overall
    lumped.r = 50;
    m.loads.push_back(lumped);
    Load spread;
    spread.kind = 5;
    spread.tag = 7;
    spread.seg_from = 1;
    spread.seg_to = 10;
    m.loads.push_back(spread);
    Mesh mesh;
    std::string err;
    ASSERT_EQ(build(m, mesh, err), 0) << err;
    ASSERT_EQ(mesh.nseg, 12);
    EXPECT_NEAR(mesh.nodes[mesh.unks[m.sources[0].unk].node].pos[0], 0.75, 1e-12);
    EXPECT_NEAR(mesh.nodes[mesh.unks[m.loads[0].unk].node].pos[0], 0.15, 1e-12);
    EXPECT_EQ(m.loads[1].unk, -1);
    for (const Segment& sg : mesh.segs)
        if (sg.wire == 1) {
            EXPECT_GE(sg.segno, 6);
        }
}

TEST(Segmentation, NecFeedsNotFound) {
    struct Case {
        const char* name;
        int ex_tag, ex_seg, tl_seg;
        const char* msg;
    };
    const Case cases[] = {
        {"EX beyond the wire", 1, 12, 0, "EX: segment 12 of tag 1 not found"},
        {"EX on unknown tag", 3, 1, 0, "EX: segment 1 of tag 3 not found"},
        {"TL end beyond the wire", 1, 6, 40, "TL: segment not found"},
    };
    for (const Case& c : cases) {
        Model m = model_at(10);
        m.is_nec = 1;
        add_wire(m, {0, 0, 0}, {1.1, 0, 0}, 0.001, 11);
        Source s;
        s.tag = c.ex_tag;
        s.seg = c.ex_seg;
        m.sources.push_back(s);
        if (c.tl_seg) {
            TLine t;
            t.tag1 = 1;
            t.seg1 = 2;
            t.tag2 = 1;
            t.seg2 = c.tl_seg;
            m.tlines.push_back(t);
        }
        Mesh mesh;
        std::string err;
        EXPECT_EQ(build(m, mesh, err), -1) << c.name;
        EXPECT_EQ(err, c.msg) << c.name;
    }
}

TEST(Segmentation, GroundSurfaceChecks) {
    struct Case {
        int ground;
        const char* msg;  // empty: builds
    };
    const Case cases[] = {
        {GND_PERFECT, "wire 1 extends below ground (z < 0)"},
        {GND_REAL, "wire 1 extends below ground (z < 0)"},
        {GND_PCB, "wire 1 is below the board surface (z < 0); traces lie at z = 0 or above"},
        {GND_FREE, ""},
    };
    for (const Case& c : cases) {
        Model m = model_at(10);
        m.ground = c.ground;
        int w = add_wire(m, {0, 0, -1e-3}, {0, 0, 1});
        add_source(m, w, 0.5);
        Mesh mesh;
        std::string err;
        int rc = build(m, mesh, err);
        EXPECT_EQ(rc, c.msg[0] ? -1 : 0) << c.ground;
        EXPECT_EQ(err, c.msg) << c.ground;
    }
}

TEST(Segmentation, LongIntervalsAreCoveredExactlyInOrder) {
    // 3000 automatic pieces in one interval, and 2 x 2500 requested ones.
    struct Case {
        double len;
        int nseg;
        double feed;  // < 0: none
        size_t min_segs;
    };
    const Case cases[] = {{100, 0, -1, 2900}, {1, 5000, 0.5, 5000}};
    for (const Case& c : cases) {
        Model m = model_at(1);
        int w = add_wire(m, {0, 0, 0}, {c.len, 0, 0}, 1e-5, c.nseg);
        if (c.feed >= 0) add_source(m, w, c.feed);
        Mesh mesh;
        std::string err;
        ASSERT_EQ(build(m, mesh, err), 0) << err;
        ASSERT_GE((size_t)mesh.nseg, c.min_segs);
        double sum = 0;
        for (int s = 0; s < mesh.nseg; s++) {
            sum += mesh.segs[s].len;
            EXPECT_EQ(mesh.segs[s].segno, s + 1);
            if (s + 1 < mesh.nseg) {
                ASSERT_EQ(mesh.segs[s].b[0], mesh.segs[s + 1].a[0]) << "gap after " << s;
            }
            ASSERT_GT(mesh.segs[s].b[0], mesh.segs[s].a[0]) << "order at " << s;
        }
        EXPECT_EQ(mesh.segs.back().b[0], c.len);
        EXPECT_NEAR(sum, c.len, 1e-9 * c.len);
    }
}
