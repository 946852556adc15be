// Each card of a NEC-2 deck and its effect on the model.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "nec_text.h"

namespace {

constexpr double PI = 3.141592653589793;
constexpr double TOL = 1e-12;

void expect_point(const double* p, double x, double y, double z, const char* what) {
    EXPECT_NEAR(p[0], x, TOL) << what;
    EXPECT_NEAR(p[1], y, TOL) << what;
    EXPECT_NEAR(p[2], z, TOL) << what;
}

double dist(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

TEST(NecCards, StraightAndTaperedWire) {
    Model m;
    std::string msg;
    ASSERT_EQ(read_nec_fixture("gw_gc.nec", m, msg), 0) << msg;
    EXPECT_EQ(m.is_nec, 1);
    EXPECT_STREQ(m.title, "Straight and tapered wire");
    ASSERT_EQ(m.nwire(), 2);
    const Wire& w = m.wires[0];
    EXPECT_EQ(w.tag, 1);
    EXPECT_EQ(w.nseg, 21);
    expect_point(w.a, 0, 0, -5, "first end");
    expect_point(w.b, 0, 0, 5, "second end");
    EXPECT_DOUBLE_EQ(w.radius, 0.001);
    EXPECT_EQ(w.sigma, 0);  // the model's perfect conductor once reading ends
    // Zero radius: the GC card's end radii 1 mm and 3 mm give their mean.
    EXPECT_EQ(m.wires[1].tag, 2);
    EXPECT_EQ(m.wires[1].nseg, 11);
    EXPECT_NEAR(m.wires[1].radius, 0.002, TOL);
    // ... and the taper itself for the mesh: first and last segment radius, length ratio.
    EXPECT_DOUBLE_EQ(m.wires[1].rad1, 0.001);
    EXPECT_DOUBLE_EQ(m.wires[1].rad2, 0.003);
    EXPECT_DOUBLE_EQ(m.wires[1].rdel, 1);
    EXPECT_EQ(w.rad1, 0);  // a wire with its own radius has no taper
    ASSERT_EQ(m.nsrc(), 1);
    EXPECT_EQ(m.sources[0].tag, 1);
    EXPECT_EQ(m.sources[0].seg, 11);
    EXPECT_EQ(m.sources[0].wire, -1);
    EXPECT_EQ(m.sources[0].curve, -1);
    EXPECT_EQ(m.sources[0].v, std::complex<double>(1, 0));  // 0 V means 1 V
    EXPECT_DOUBLE_EQ(m.f0, 14.2e6);
    EXPECT_DOUBLE_EQ(m.fmax, 14.2e6);
    EXPECT_EQ(m.ground, GND_FREE);
}

TEST(NecCards, ArcPiecesLieOnTheUpperHalfCircle) {
    Model m;
    std::string msg;
    ASSERT_EQ(read_nec_fixture("ga_arc.nec", m, msg), 0) << msg;
    ASSERT_EQ(m.nwire(), 12);
    const double chord = 2 * std::sin(PI / 24);  // 15 degrees of a 1 m circle
    for (int k = 0; k < 12; k++) {
        const Wire& w = m.wires[k];
        SCOPED_TRACE("piece " + std::to_string(k + 1));
        EXPECT_EQ(w.tag, 3);
        EXPECT_EQ(w.nseg, 1);
        EXPECT_DOUBLE_EQ(w.radius, 0.001);
        EXPECT_NEAR(std::hypot(w.a[0], w.a[2]), 1, TOL);
        EXPECT_NEAR(std::hypot(w.b[0], w.b[2]), 1, TOL);
        EXPECT_NEAR(w.a[1], 0, TOL);
        EXPECT_GE(w.a[2], -TOL);
        EXPECT_NEAR(dist(w.a, w.b), chord, TOL);
        if (k > 0) expect_point(w.a, m.wires[k - 1].b[0], 0, m.wires[k - 1].b[2], "joined");
    }
    expect_point(m.wires[0].a, 1, 0, 0, "start at 0 degrees");
    expect_point(m.wires[11].b, -1, 0, 0, "end at 180 degrees");
}

TEST(NecCards, HelixPitchRadiusAndWinding) {
    Model m;
    std::string msg;
    ASSERT_EQ(read_nec_fixture("gh_helix.nec", m, msg), 0) << msg;
    ASSERT_EQ(m.nwire(), 32);
    for (int h = 0; h < 2; h++) {
        SCOPED_TRACE(h == 0 ? "right-hand" : "left-hand");
        for (int k = 0; k < 16; k++) {
            const Wire& w = m.wires[16 * h + k];
            EXPECT_EQ(w.tag, h + 1);
            EXPECT_EQ(w.nseg, 1);
            if (k > 0) {
                EXPECT_EQ(dist(w.a, m.wires[16 * h + k - 1].b), 0);
            }
            // The radius grows linearly with height, 0.05 m at z = 0 to 0.1 m at z = 0.4 m.
            EXPECT_NEAR(std::hypot(w.b[0], w.b[1]), 0.05 + 0.05 * w.b[2] / 0.4, TOL);
            // Sense of rotation seen from +z: positive for right-hand winding.
            double turn = w.a[0] * w.b[1] - w.a[1] * w.b[0];
            EXPECT_TRUE(h == 0 ? turn > 0 : turn < 0) << "piece " << k + 1;
            // Every fourth piece completes a turn: back on the +x axis, one pitch higher.
            if ((k + 1) % 4 == 0) {
                EXPECT_NEAR(w.b[1], 0, TOL);
                EXPECT_GT(w.b[0], 0);
                EXPECT_NEAR(w.b[2], 0.1 * (k + 1) / 4, TOL);
            }
        }
        expect_point(m.wires[16 * h].a, 0.05, 0, 0, "start");
    }
}

TEST(NecCards, EllipticHelix) {
    // Semi-axes 0.2 (x) by 0.1 (y) at the start, growing to 0.4 by 0.2; one turn in 4 pieces,
    // the left-hand one turning the other way. A y semi-axis of 0 makes the section circular.
    struct Case {
        const char* card;
        double bx0, by0, bx4, by4;  // start and end of the turn
        double qx, qy;              // end of the first quarter
    } cases[] = {
        {"GH 1 4 1 1 0.2 0.1 0.4 0.2 0.001\n", 0.2, 0, 0.4, 0, 0, 0.125},
        {"GH 1 4 1 -1 0.2 0.1 0.4 0.2 0.001\n", 0.2, 0, 0.4, 0, 0, -0.125},
        {"GH 1 4 1 1 0.2 0 0.4 0 0.001\n", 0.2, 0, 0.4, 0, 0, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        Model m;
        std::string msg;
        ASSERT_EQ(read_nec_text(std::string("CM\n") + c.card + "EX 0 1 1 0 1 0\nFR 0 1 0 0 300 0\n", m, msg), 0) << msg;
        ASSERT_EQ(m.nwire(), 4);
        expect_point(m.wires[0].a, c.bx0, c.by0, 0, "start");
        expect_point(m.wires[0].b, c.qx, c.qy, 0.25, "quarter");
        expect_point(m.wires[3].b, c.bx4, c.by4, 1, "end");
    }
}

TEST(NecCards, MoveCopiesWithTagIncrement) {
    Model m;
    std::string msg;
    ASSERT_EQ(read_nec_fixture("gm_copies.nec", m, msg), 0) << msg;
    ASSERT_EQ(m.nwire(), 4);
    // The stub before the first selected tag stays where it is.
    EXPECT_EQ(m.wires[0].tag, 0);
    expect_point(m.wires[0].a, 0, 0, -1, "stub");
    EXPECT_EQ(m.wires[1].tag, 1);
    expect_point(m.wires[1].a, 1, 0, 0, "original");
    // Each copy is the previous one turned 90 degrees about z and raised 1 m.
    EXPECT_EQ(m.wires[2].tag, 11);
    expect_point(m.wires[2].a, 0, 1, 1, "copy 1 a");
    expect_point(m.wires[2].b, 0, 2, 1, "copy 1 b");
    EXPECT_EQ(m.wires[3].tag, 21);
    expect_point(m.wires[3].a, -1, 0, 2, "copy 2 a");
    expect_point(m.wires[3].b, -2, 0, 2, "copy 2 b");
    for (const Wire& w : m.wires) EXPECT_EQ(w.nseg, w.tag == 0 ? 1 : 3);
}

TEST(NecCards, MoveInPlaceKeepsTagZero) {
    Model m;
    std::string msg;
    ASSERT_EQ(read_nec_fixture("gm_move.nec", m, msg), 0) << msg;
    ASSERT_EQ(m.nwire(), 2);
    // 90 degrees about x takes (x, y, z) to (x, -z, y); then 3 m up.
    EXPECT_EQ(m.wires[0].tag, 6);
    expect_point(m.wires[0].a, 1, 0, 3, "wire a");
    expect_point(m.wires[0].b, 2, 0, 3, "wire b");
    EXPECT_EQ(m.wires[1].tag, 0);
    expect_point(m.wires[1].a, 0, 1, 3, "stub a");
    expect_point(m.wires[1].b, 0, 0, 3, "stub b");
}

TEST(NecCards, MoveNamingAnAbsentTagMovesNothing) {
    Model m;
    std::string msg;
    ASSERT_EQ(read_nec_text("CM\nGW 1 3 1 0 0 2 0 0 0.001\nGM 1 2 0 0 90 0 0 1 9\n"
                            "EX 0 1 1 0 1 0\nFR 0 1 0 0 10 0\n",
                            m, msg),
              0)
        << msg;
    ASSERT_EQ(m.nwire(), 1);
    expect_point(m.wires[0].a, 1, 0, 0, "unmoved");
}

TEST(NecCards, RotatedCopiesAndReflections) {
    Model m;
    std::string msg;
    ASSERT_EQ(read_nec_fixture("gr_gx.nec", m, msg), 0) << msg;
    ASSERT_EQ(m.nwire(), 40);
    // GR 10 4: tags 1, 11, 21, 31 turned by 0, 90, 180, 270 degrees about z.
    for (int k = 0; k < 4; k++) {
        const Wire& w = m.wires[k];
        EXPECT_EQ(w.tag, 1 + 10 * k);
        double c = std::cos(k * PI / 2), s = std::sin(k * PI / 2);
        expect_point(w.a, c, s, 0.5, "rotated a");
        expect_point(w.b, 2 * c, 2 * s, 1, "rotated b");
    }
    // GX 100 111: mirror in z (tags + 100), then everything in y (tags + 200), then
    // everything in x (tags + 400), so that every copy keeps tags of its own. An image keeps
    // the order of its ends: it starts at the image of the original's first end.
    const int base[5] = {1, 11, 21, 31, 7};
    for (int c = 0; c < 8; c++)
        for (int i = 0; i < 5; i++) EXPECT_EQ(m.wires[5 * c + i].tag, base[i] + 100 * c) << c;
    for (int c = 1; c < 8; c++) {
        const double sign[3] = {c & 4 ? -1.0 : 1.0, c & 2 ? -1.0 : 1.0, c & 1 ? -1.0 : 1.0};
        for (int i = 0; i < 5; i++) {
            const Wire &o = m.wires[i], &r = m.wires[5 * c + i];
            expect_point(r.a, sign[0] * o.a[0], sign[1] * o.a[1], sign[2] * o.a[2], "image a");
            expect_point(r.b, sign[0] * o.b[0], sign[1] * o.b[1], sign[2] * o.b[2], "image b");
            EXPECT_EQ(r.nseg, o.nseg);
            EXPECT_EQ(r.radius, o.radius);
        }
    }
}

TEST(NecCards, LoadsLinesNetworksScaleAndSweep) {
    Model m;
    std::string msg;
    ASSERT_EQ(read_nec_fixture("sources_loads.nec", m, msg), 0) << msg;
    ASSERT_EQ(m.nwire(), 2);
    expect_point(m.wires[0].b, 0, 0, 5 * 0.3048, "scaled end");
    EXPECT_NEAR(m.wires[0].radius, 0.001 * 0.3048, TOL);
    // LD -1 dropped the two loads before it.
    ASSERT_EQ(m.nload(), 1);
    EXPECT_EQ(m.loads[0].kind, 5);
    EXPECT_EQ(m.loads[0].tag, 1);
    EXPECT_EQ(m.loads[0].seg_from, 1);
    EXPECT_EQ(m.loads[0].seg_to, 21);
    EXPECT_DOUBLE_EQ(m.loads[0].r, 5.8e7);
    ASSERT_EQ(m.ntl(), 3);
    const TLine& tl = m.tlines[0];
    EXPECT_EQ(tl.tag1, 1);
    EXPECT_EQ(tl.seg1, 11);
    EXPECT_EQ(tl.tag2, 2);
    EXPECT_EQ(tl.seg2, 1);
    EXPECT_DOUBLE_EQ(tl.z0, 300);
    EXPECT_EQ(tl.rev, 1);  // negative impedance: crossed line
    EXPECT_DOUBLE_EQ(tl.len, 12.5);
    EXPECT_EQ(tl.y11r, 0);
    // A network of six zeros still counts as a network.
    EXPECT_DOUBLE_EQ(m.tlines[1].y11r, 1e-12);
    const TLine& nt = m.tlines[2];
    EXPECT_DOUBLE_EQ(nt.y11r, 0.01);
    EXPECT_DOUBLE_EQ(nt.y11i, -0.02);
    EXPECT_DOUBLE_EQ(nt.y12i, 0.5);
    EXPECT_DOUBLE_EQ(nt.y22r, 0.03);
    ASSERT_EQ(m.nsrc(), 2);
    EXPECT_EQ(m.sources[0].v, std::complex<double>(2, -1));  // EX 5 is a voltage source too
    EXPECT_EQ(m.sources[1].v, std::complex<double>(1, 0));
    // FR 1 3 ... 10 2: 10, 20, 40 MHz by multiplication; design at the middle of the span.
    EXPECT_EQ(m.nfreq, 3);
    EXPECT_DOUBLE_EQ(m.fstart, 10e6);
    EXPECT_DOUBLE_EQ(m.fstop, 40e6);
    EXPECT_DOUBLE_EQ(m.f0, 25e6);
    EXPECT_DOUBLE_EQ(m.fmax, 40e6);
}

const char* DIPOLE = "GW 1 21 0 0 -5 0 0 5 0.001\n";

TEST(NecCards, LinearSweep) {
    Model m;
    std::string msg;
    ASSERT_EQ(read_nec_text(std::string("CM\n") + DIPOLE + "EX 0 1 11 0 1 0\nFR 0 11 0 0 14 0.035\n", m, msg), 0)
        << msg;
    EXPECT_EQ(m.nfreq, 11);
    EXPECT_NEAR(m.fstart, 14.0e6, 1e-6);
    EXPECT_NEAR(m.fstop, 14.35e6, 1e-6);
    EXPECT_NEAR(m.f0, 14.175e6, 1e-6);
}

TEST(NecCards, ScaleByTagRangeAndReferenceImpedance) {
    // GS with both tag fields positive scales only those tags (copies of one design sized
    // for other bands); with either field 0 it scales everything. Z0 (or ZO) sets the
    // reference impedance.
    Model m;
    std::string msg;
    std::string wires = "CM\nGW 1 5 0 0 -1 0 0 1 0.001\nGW 2 5 1 0 -1 1 0 1 0.001\nGW 3 5 2 0 -1 2 0 1 0.001\n";
    ASSERT_EQ(read_nec_text(wires + "GS 2 3 0.5\nGS 0 3 2\nGE 0\nEX 0 1 3 0 1 0\nFR 0 1 0 0 14 0\nZO 200\n", m, msg), 0)
        << msg;
    ASSERT_EQ(m.nwire(), 3);
    expect_point(m.wires[0].b, 0, 0, 2, "tag 1: scaled by 2 only");
    expect_point(m.wires[1].b, 1, 0, 1, "tag 2: by 0.5 and 2");
    expect_point(m.wires[2].b, 2, 0, 1, "tag 3: by 0.5 and 2");
    EXPECT_NEAR(m.wires[1].radius, 0.001, TOL);
    EXPECT_DOUBLE_EQ(m.z0ref, 200);
}

TEST(NecCards, GroundCards) {
    struct Case {
        const char* cards;
        int ground;
        double eps, sigma;
        int somm;
    } cases[] = {
        {"GE 0\n", GND_FREE, 13, 0.005, 0},
        // GE 1 and -1 prepare the geometry for a ground; only a GN card brings one.
        {"GE 1\n", GND_FREE, 13, 0.005, 0},
        {"GE -1\n", GND_FREE, 13, 0.005, 0},
        {"GE\n", GND_FREE, 13, 0.005, 0},
        {"GE 1\nGN 1\n", GND_PERFECT, 13, 0.005, 0},
        {"GE 1\nGN -1\n", GND_FREE, 13, 0.005, 0},
        {"GE 1\nGN 0 0 0 0 5 0.001\n", GND_REAL, 5, 0.001, 0},
        {"GE 1\nGN 2 0 0 0 80 4\n", GND_REAL, 80, 4, 1},
        {"GN 2 0 0 0 80 4\nGE 1\n", GND_REAL, 80, 4, 1},  // GE does not undo a chosen ground
        {"GE 0\nGN 3 0 0 0 10 0.01\n", GND_REAL, 10, 0.01, 0},
        {"GE 1\nGN 1\nGN 0 0 0 0 5 0.001\n", GND_REAL, 5, 0.001, 0},  // a later GN replaces
        {"GE 1\nGN 2 0 0 0 80 4\nGN 1\n", GND_PERFECT, 80, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cards);
        Model m;
        std::string msg;
        std::string deck = std::string("CM\n") + DIPOLE + c.cards + "EX 0 1 11 0 1 0\nFR 0 1 0 0 14 0\n";
        ASSERT_EQ(read_nec_text(deck, m, msg), 0) << msg;
        EXPECT_EQ(m.ground, c.ground);
        EXPECT_DOUBLE_EQ(m.gnd_eps, c.eps);
        EXPECT_DOUBLE_EQ(m.gnd_sigma, c.sigma);
        EXPECT_EQ(m.somm, c.somm);
    }
}

TEST(NecCards, UnsupportedExcitationsNameTheSupportedOnes) {
    struct Case {
        int type;
        const char* kind;
    } cases[] = {{1, "incident plane wave"},       {2, "incident plane wave"}, {3, "incident plane wave"},
                 {4, "elementary current source"}, {6, "current source"},      {7, "unknown type"}};
    for (const Case& c : cases) {
        Model m;
        std::string msg;
        std::string deck =
            std::string("CM\nCE\n") + DIPOLE + "GE 0\nEX " + std::to_string(c.type) + " 1 1 0 1 0\nFR 0 1 0 0 14 0\n";
        EXPECT_EQ(read_nec_text(deck, m, msg), -1);
        EXPECT_EQ(msg, "line 5: EX " + std::to_string(c.type) + " (" + c.kind +
                           ") is not supported; voltage sources (EX 0 and EX 5) are");
    }
}

TEST(NecCards, TitleAndEndOfDeck) {
    Model m;
    std::string msg;
    // An empty CM leaves the title to the next comment card; EN stops reading.
    ASSERT_EQ(read_nec_text(std::string("CM\r\nCM \t Real title  \r\nCE second\n") + DIPOLE +
                                "EX 0 1 11 0 1 0\nFR 0 1 0 0 14 0\nEN\nGW 9 1 0 0 0 1 1 1 0.1\n"
                                "EX 1 1 1 0 1 0\n",
                            m, msg),
              0)
        << msg;
    EXPECT_STREQ(m.title, "Real title  ");
    EXPECT_EQ(m.nwire(), 1);
    // Without comment cards the title is the file's path.
    ASSERT_EQ(read_nec_text(std::string(DIPOLE) + "EX 0 1 11 0 1 0\nFR 0 1 0 0 14 0\n", m, msg, "untitled.nec"), 0)
        << msg;
    EXPECT_EQ(std::string(m.title), nec_scratch_dir() + "/untitled.nec");
}

TEST(NecCards, MissingPartsReportedByTheModelChecks) {
    struct Case {
        const char* deck;
        const char* msg;
    } cases[] = {
        {"CM\nGE 0\nEX 0 1 1 0 1 0\nFR 0 1 0 0 14 0\n", "no wires defined"},
        {"CM\nGW 1 21 0 0 -5 0 0 5 0.001\nFR 0 1 0 0 14 0\n", "no source defined"},
    };
    for (const Case& c : cases) {
        Model m;
        std::string msg;
        EXPECT_EQ(read_nec_text(c.deck, m, msg), -1);
        EXPECT_EQ(msg, c.msg);
    }
}

TEST(NecCards, DeckWithoutFrequencyRunsAtTheNecDefault) {
    Model m;
    std::string msg;
    ASSERT_EQ(read_nec_text(std::string("CM\n") + DIPOLE + "EX 0 1 11 0 1 0\nXQ\nEN\n", m, msg), 0) << msg;
    EXPECT_DOUBLE_EQ(m.f0, 299.8e6);
    EXPECT_DOUBLE_EQ(m.fmax, 299.8e6);
    EXPECT_EQ(m.nfreq, 0);
    ASSERT_EQ(m.warnings.size(), 1u);
    EXPECT_EQ(m.warnings[0], "no FR card: computed at 299.8 MHz, the NEC-2 default frequency");
}

}  // namespace
