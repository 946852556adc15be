// The SY card of later NEC dialects: symbols and expressions in card fields.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/expr.h"
#include "model/nec_fields.h"
#include "nec_text.h"

namespace {

constexpr double PI = 3.141592653589793;

// Reads a deck made of the given cards plus a source and a frequency; wire 0 is examined.
int read_cards(const std::string& cards, Model& m, std::string& msg) {
    return read_nec_text("CM symbols\n" + cards + "\nEX 0 1 1 0 1 0\nFR 0 1 0 0 10 0\nEN\n", m, msg);
}

TEST(NecSymbols, FieldsReadSymbolsAndExpressions) {
    struct Case {
        const char* cards;
        int nseg;
        double bx, bz, radius;  // second end of wire 0 (x, z) and its radius
    } cases[] = {
        // Several assignments on one card, later ones using earlier ones.
        {"SY a=1, b=a*2, c=b+1\nGW 1 c 0 0 0 b 0 a 1e-3", 3, 2, 1, 1e-3},
        // One per card, names without regard to case, comments after the fields.
        {"SY Len=4 ' metres\nSY n=7\nGW 1 N 0 0 0 0 0 len/2 1e-3 ' half", 7, 0, 2, 1e-3},
        // Angles of the symbol dialect are degrees.
        {"SY h=10, ang=30\nGW 1 5 0 0 0 h*cos(ang) 0 h*sin(ang) 1e-3", 5, 10 * std::cos(PI / 6), 5, 1e-3},
        {"SY a=atan(1), b=atan2(1, 0)\nGW 1 1 0 0 0 a b 0 1e-3", 1, 45, 0, 1e-3},
        // Units after numbers, glued or after blanks, and as names.
        {"SY r = 1.5 * mm\nGW 1 3 0 0 0 0 0 10ft r", 3, 0, 3.048, 1.5e-3},
        {"SY L = 100 ft, d=2.5cm\nGW 1 3 0 0 0 0 0 L d/2", 3, 0, 30.48, 0.0125},
        // Integer part, maximum, and a call split by blanks inside its parentheses.
        {"SY x=7.9\nGW 1 int(x) 0 0 0 max(1, 2) 0 1 1e-3", 7, 2, 1, 1e-3},
        // A wire-gauge radius: #12 is 2.053 mm across.
        {"SY z=2\nGW 1 9 0 0 0 0 0 z #12", 9, 0, 2, 2.0525e-3 / 2},
        // A field that is a number reads as before, even after SY.
        {"SY q=1\nGW 1 21 0 0 -5 0 0 5.0 0.001", 21, 0, 5, 1e-3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cards);
        Model m;
        std::string msg;
        ASSERT_EQ(read_cards(c.cards, m, msg), 0) << msg;
        ASSERT_GE(m.nwire(), 1);
        const Wire& w = m.wires[0];
        EXPECT_EQ(w.nseg, c.nseg);
        EXPECT_NEAR(w.b[0], c.bx, 1e-9 * (1 + std::fabs(c.bx)));
        EXPECT_NEAR(w.b[2], c.bz, 1e-9 * (1 + std::fabs(c.bz)));
        EXPECT_NEAR(w.radius, c.radius, 1e-3 * c.radius);
    }
}

TEST(NecSymbols, FieldsAreExpressionsWithOrWithoutSymbols) {
    Model m;
    std::string msg;
    // Decks of the symbol dialect use units and gauges without any SY card ("GS 0 0 ft",
    // radius "#12/ft": AWG 12 in feet, so that the scaling gives metres again).
    for (const char* sy : {"", "SY k=1\n"}) {
        SCOPED_TRACE(sy);
        ASSERT_EQ(
            read_cards(std::string(sy) + "GW 1 2*3 0 0 0 0 0 1 #12/ft\nGW 2 3 0 0 0 pi 0 1 0.001\nGS 0 0 ft", m, msg),
            0)
            << msg;
        EXPECT_EQ(m.wires[0].nseg, 6);
        EXPECT_NEAR(m.wires[0].radius, nec_awg_radius(12), 1e-15);
        EXPECT_NEAR(m.wires[1].b[0], PI * 0.3048, 1e-12);
    }
    // A field that is neither a number nor an expression still reads as 0.
    ASSERT_EQ(read_cards("SY k=1\nGW 1 3 0 0 0 nosuch 0 1 0.001", m, msg), 0) << msg;
    EXPECT_EQ(m.wires[0].b[0], 0);
}

TEST(NecSymbols, PercentPlacesTheSourceAlongTheTag) {
    struct Case {
        int nseg;
        const char* pos;
        int seg;
    } cases[] = {{21, "50%", 11}, {20, "50%", 11}, {1, "50%", 1}, {10, "0%", 1}, {10, "100%", 10}};
    for (const Case& c : cases) {
        Model m;
        std::string msg;
        std::string deck = "CM\nSY a=1\nGW 4 " + std::to_string(c.nseg) + " 0 0 0 0 0 1 1e-3\nEX 0 4 " + c.pos +
                           " 0 1 0\nFR 0 1 0 0 10 0\n";
        ASSERT_EQ(read_nec_text(deck, m, msg), 0) << msg;
        EXPECT_EQ(m.sources[0].seg, c.seg) << c.nseg << " segments, " << c.pos;
    }
}

TEST(NecSymbols, UnitsInLoadValues) {
    Model m;
    std::string msg;
    ASSERT_EQ(read_cards("GW 1 3 0 0 0 0 0 1 1e-3\nsy Cap=5.8pF\t' max F/B\nLD 0 1 2 2 0 0 Cap", m, msg), 0) << msg;
    ASSERT_EQ(m.nload(), 1);
    EXPECT_NEAR(m.loads[0].c, 5.8e-12, 1e-24);
}

TEST(NecSymbols, BadAssignmentsFailWithTheirLine) {
    struct Case {
        const char* cards;
        const char* msg;
    } cases[] = {
        {"GW 1 3 0 0 0 0 0 1 1e-3\nSY x=foo+1", "line 3: cannot evaluate 'x=foo+1'"},
        {"SY 2x=1", "line 2: cannot evaluate '2x=1'"},
        {"SY x=(1", "line 2: cannot evaluate 'x=(1'"},
        {"SY x=sin(sin(sin(sin(sin(sin(sin(sin(sin(sin(sin(sin(sin(sin(sin(sin(sin(sin(sin(sin("
         "sin(sin(sin(sin(sin(sin(sin(sin(sin(sin(sin(sin(sin(sin(1))))))))))))))))))))))))))))))))"
         "))",
         nullptr},
    };
    for (const Case& c : cases) {
        Model m;
        std::string msg;
        EXPECT_EQ(read_cards(c.cards, m, msg), -1) << c.cards;
        if (c.msg)
            EXPECT_EQ(msg, c.msg);
        else
            EXPECT_EQ(msg.rfind("line 2: cannot evaluate", 0), 0u) << msg;
    }
    // A card without an assignment defines nothing and is no error.
    Model m;
    std::string msg;
    EXPECT_EQ(read_cards("SY   EQUATION     COMMENT\nGW 1 3 0 0 0 0 0 1 1e-3", m, msg), 0) << msg;
}

TEST(NecSymbols, FullSymbolTableIsAnError) {
    std::string cards;
    for (int i = 0; i < 65; i++) cards += "SY v" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    Model m;
    std::string msg;
    EXPECT_EQ(read_cards(cards + "GW 1 3 0 0 0 0 0 1 1e-3", m, msg), -1);
    EXPECT_EQ(msg, "line 66: too many symbols, cannot define 'v64'");
}

TEST(NecSymbols, WireGaugeFollowsPublishedDiameters) {
    // AWG diameters in mm (ASTM B258).
    struct Case {
        double gauge, diameter_mm;
    } cases[] = {{0, 8.251}, {10, 2.588}, {12, 2.053}, {14, 1.628}, {20, 0.812}, {36, 0.127}};
    for (const Case& c : cases)
        EXPECT_NEAR(2e3 * nec_awg_radius(c.gauge), c.diameter_mm, 1e-3 * c.diameter_mm) << c.gauge;
}

}  // namespace
