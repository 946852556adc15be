#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ant_text.h"
#include "model/model.h"

namespace {

void expect_pt(const double* p, double x, double y, double z, const std::string& what) {
    EXPECT_NEAR(p[0], x, 1e-12) << what;
    EXPECT_NEAR(p[1], y, 1e-12) << what;
    EXPECT_NEAR(p[2], z, 1e-12) << what;
}

void expect_pt(const Point3& p, double x, double y, double z, const std::string& what) {
    const double a[3] = {p.x, p.y, p.z};
    expect_pt(a, x, y, z, what);
}

class Shapes : public ::testing::Test {
protected:
    void SetUp() override {
        char msg[512] = {0};
        std::string path = fixture("shapes.ant");
        ASSERT_EQ(model_read(path.c_str(), m, msg, sizeof msg), 0) << msg;
    }
    Model m;
};

TEST_F(Shapes, LoopCornersDirectionAndAxis) {
    ASSERT_GE(m.nwire(), 19);
    // Square at z = 10: corners (1,0), (0,1), (-1,0), (0,-1), each piece ending where the next starts.
    const double sq[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int k = 0; k < 4; k++) {
        expect_pt(m.wires[k].a, sq[k][0], sq[k][1], 10, "square corner " + std::to_string(k));
        expect_pt(m.wires[k].b, sq[(k + 1) % 4][0], sq[(k + 1) % 4][1], 10, "square end " + std::to_string(k));
        EXPECT_EQ(m.wires[k].tag, k + 1);
        EXPECT_EQ(m.wires[k].nseg, 0);
        EXPECT_STREQ(m.wires[k].name, "");
    }
    // left: the same corners in the opposite direction.
    const double lf[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
    for (int k = 0; k < 4; k++) expect_pt(m.wires[4 + k].a, lf[k][0], lf[k][1], 0, "left corner");
    // Two sides are raised to a triangle.
    for (int k = 0; k < 3; k++) {
        const Wire& w = m.wires[8 + k];
        EXPECT_NEAR(std::hypot(w.b[0] - w.a[0], w.b[1] - w.a[1]), std::sqrt(3.0), 1e-12) << "triangle side";
    }
    expect_pt(m.wires[10].b, 1, 0, 0, "the triangle closes");
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(m.wires[11 + k].a[0], 5) << "axis=x: plane x = cx";
        EXPECT_EQ(m.wires[15 + k].a[1], 5) << "axis=Y: plane y = cy";
        EXPECT_EQ(m.wires[15 + k].name, "lp" + std::to_string(k + 1));
        EXPECT_EQ(m.wires[15 + k].sigma, 5.8e7);
    }
    expect_pt(m.wires[11].a, 5, 1, 0, "axis=x start");
    expect_pt(m.wires[11].b, 5, 0, 1, "axis=x turns towards +z");
    ASSERT_EQ(m.nsrc(), 3);
    EXPECT_EQ(m.sources[0].wire, 15) << "SOURCE lp1 names the first piece";
}

TEST_F(Shapes, HelixOf217Points) {
    ASSERT_GE(m.ncurve(), 1);
    const Curve& h = m.curves[0];
    EXPECT_STREQ(h.name, "curve1");
    ASSERT_EQ(h.npt(), 217);
    expect_pt(h.pts.front(), 0.1, 0, 0, "helix start");
    expect_pt(h.pts.back(), 0.1, 0, 0.15, "helix ends exactly at the top");
    for (const Point3& p : h.pts) EXPECT_NEAR(std::hypot(p.x, p.y), 0.1, 1e-12) << "winds around z despite axis=x";
    expect_pt(h.pts[18], 0, 0.1, 0.05 * 18 / 72, "quarter turn, counter-clockwise");
    EXPECT_EQ(h.sigma, -1) << "curves keep -1 for the model's conductor";
}

TEST_F(Shapes, PolylinePieces) {
    int first = 19;
    ASSERT_GE(m.nwire(), first + 4);
    EXPECT_EQ(m.nwire(), first + 4) << "two spans of two pieces";
    for (int k = 0; k < 4; k++) {
        const Wire& w = m.wires[first + k];
        EXPECT_NEAR(std::hypot(w.b[0] - w.a[0], w.b[1] - w.a[1], w.b[2] - w.a[2]), 0.5, 1e-12);
        EXPECT_EQ(w.name, "pl" + std::to_string(k + 1)) << "numbered across spans";
        EXPECT_EQ(w.tag, first + k + 1);
    }
    expect_pt(m.wires[first + 1].b, 1, 0, 0, "corner");
    expect_pt(m.wires[first + 3].b, 1, 1, 0, "end");
}

TEST_F(Shapes, SplineThroughItsPoints) {
    ASSERT_GE(m.ncurve(), 3);
    const Curve& s = m.curves[1];
    ASSERT_EQ(s.npt(), 81) << "40 pieces per span whatever pieces= says";
    expect_pt(s.pts[0], 0, 0, 0, "P0");
    expect_pt(s.pts[40], 1, 0, 0, "P1");
    expect_pt(s.pts[80], 2, 1, 0, "P2");
    // First span's tangent at P1 is (P2 - P0) / 2 = (1, 0.5): the curve bends smoothly.
    double dx = s.pts[41].x - s.pts[39].x, dy = s.pts[41].y - s.pts[39].y;
    EXPECT_NEAR(dy / dx, 0.5, 5e-3);
    const Curve& s2 = m.curves[2];
    ASSERT_EQ(s2.npt(), 41) << "the triple holding r= ends the point list";
    EXPECT_EQ(s2.radius, 0.002);
    expect_pt(s2.pts.back(), 1, 1, 1, "second point");
}

TEST_F(Shapes, CurveTracesExpressions) {
    ASSERT_EQ(m.ncurve(), 4);
    const Curve& c = m.curves[3];
    EXPECT_STREQ(c.name, "ring");
    ASSERT_EQ(c.npt(), 401) << "fewer than 400 pieces are raised to 400";
    expect_pt(c.pts.back(), 1, 0, 0, "closed circle");
    expect_pt(c.pts[100], 0, 1, 0, "t = 1/4");
    EXPECT_EQ(m.sources[1].curve, 3);
    EXPECT_EQ(m.sources[1].wire, -1);
    EXPECT_EQ(m.sources[2].curve, 0) << "an unnamed curve is curveN";
}

TEST(ShapeOptions, UnitsRangesAndNames) {
    Model m;
    std::string msg;
    ASSERT_EQ(read_ant_text("UNITS cm\nCURVE \"pow(t,2)\" 0 t t0=-1 t1=1 pieces=500 awg=14 w=2 "
                            "name=abcdefghijklmnopqrstuvwxyz_long\n"
                            "LOOP 0 0 0 100 4 rot=45 name=abcdefghijklmnopqrstuvwxyz ins=0.1 dmm=8\n"
                            "HELIX 0 0 0 10 5 0.5 left rot=90\nSOURCE 1 50\nFREQ 14\n",
                            m, msg),
              0)
        << msg;
    const Curve& c = m.curves[0];
    ASSERT_EQ(c.npt(), 501);
    expect_pt(c.pts[0], 0.01, 0, -0.01, "t0=-1 in cm");
    EXPECT_NEAR(c.radius, 0.005, 1e-15) << "w= comes last; dmm= is not a shape option";
    EXPECT_STREQ(c.name, "abcdefghijklmnopqrstuvw") << "base names keep 23 characters";
    EXPECT_STREQ(m.wires[0].name, "abcdefghijklmnopqrstuvw1");
    EXPECT_EQ(m.wires[0].radius, 0.001);
    EXPECT_NEAR(m.wires[0].ins_t, 0.001, 1e-15);
    expect_pt(m.wires[0].a, std::sqrt(0.5), std::sqrt(0.5), 0, "rot=45");
    const Curve& h = m.curves[1];
    ASSERT_EQ(h.npt(), 37);
    expect_pt(h.pts[0], 0, 0.1, 0, "rot=90");
    expect_pt(h.pts[36], 0, -0.1, 0.025, "half a left-hand turn");
    expect_pt(h.pts[18], 0.1, 0, 0.0125, "left turns clockwise seen from +z");
}

}  // namespace
