// Console report: exact line formats and the lines that appear only in some runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "driver/report.h"
#include "driver_fixture.h"

namespace {

// Checks the console report's text by handing its printing functions records filled in by hand, so
// the expected lines follow from the numbers set here. capture gives a printing function a
// temporary file, rewinds it and returns what was written as one string. has then looks for exact
// fragments in that string, spaces and line breaks included. One test follows the header, the
// warnings and the table heading in their order; the other runs a table of cases and checks which
// optional lines appear.
template <class F>
std::string capture(F fn) {
    FILE* f = tmpfile();
    fn(f);
    fflush(f);
    // The stream turns from writing to reading here, which C allows only after a flush or a
    // repositioning; the rewind also makes the loop start at the first byte.
    rewind(f);
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
}

bool has(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

}  // namespace

TEST(Report, HeaderLinesAndWarnings) {
    Model model;
    snprintf(model.title, sizeof model.title, "Test dipole");
    model.f0 = 299792458.0;  // lengths in wavelengths equal lengths in metres
    model.ground = GND_REAL;
    model.somm = 1;
    model.wires.resize(2);
    // One metre cut into 4 gives 0.25 m segments; at a wavelength of 1 m that is also 0.2500
    // wavelengths, and 0.25 / 0.001 gives the ratio 250.0. The 3 unknowns are the inner nodes, as
    // both ends are free.
    Mesh mesh = test_mesh({TestWire{{0, 0, 1}, {0, 0, 2}, 4, 0.001}});
    for (int i = 0; i < 12; ++i) snprintf(mesh.warnings[i], 200, "warning %d", i + 1);
    mesh.nwarn = 12;
    const std::string out = capture([&](FILE* f) {
        report_header(f, model, mesh);
        report_sweep_heading(f);
    });
    EXPECT_TRUE(has(out, "Vantrel 1.1 - wire and planar antennas (thin-wire moment method)\n")) << out;
    EXPECT_TRUE(has(out, "\n\nTitle       : Test dipole\n")) << out;
    EXPECT_TRUE(has(out, "Wires       : 2   segments: 4   unknowns: 3   ground: real ground (Sommerfeld)\n")) << out;
    EXPECT_TRUE(has(out, "Segments    : 0.25 ... 0.25 m (0.2500 ... 0.2500 wavelengths), min length/radius 250.0\n"))
        << out;
    // The twelve warnings sit between the summary and the sweep table, in order.
    const size_t w1 = out.find("WARNING: warning 1\n"), w12 = out.find("WARNING: warning 12\n");
    const size_t table = out.find("\n     f (MHz)    R (ohm)    X (ohm)     SWR Gmax dBi  F/B dB\n");
    ASSERT_NE(w1, std::string::npos);
    ASSERT_NE(table, std::string::npos) << out;
    EXPECT_LT(w1, w12);
    // A missing twelfth warning is caught here too: npos is the largest size_t and so cannot be
    // below table.
    EXPECT_LT(w12, table);
    size_t count = 0;
    for (size_t p = out.find("WARNING: "); p != std::string::npos; p = out.find("WARNING: ", p + 1)) ++count;
    EXPECT_EQ(count, 12u);

    // With curves, the wire count is that of the cut pieces.
    model.curves.resize(1);
    // The model still holds two wires, so a 9 in the output can only come from this field.
    mesh.nallwire = 9;
    EXPECT_TRUE(has(capture([&](FILE* f) { report_header(f, model, mesh); }), "Wires       : 9   "));
}

TEST(Report, DesignBlockLinesDependOnGroundLossesAndResults) {
    struct Case {
        const char* name;
        int ground;
        double sigma;
        int nload;
        double r;
        int conv;
        // Expected presence of the optional parts: the average gain line is absent over real
        // ground and on a board, the suffix needs wire losses or a load, and the matching block
        // needs a resistance above zero.
        bool agt_line, loss_suffix, match_lines;
    };
    const Case cases[] = {
        {"free lossless", GND_FREE, 0, 0, 25, 0, true, false, true},
        {"copper wires", GND_FREE, 5.8e7, 0, 25, 1, true, true, true},
        {"loaded", GND_PERFECT, 0, 1, 25, 0, true, true, true},
        {"real ground", GND_REAL, 0, 0, 25, 0, false, false, true},
        {"board", GND_PCB, 0, 0, 25, 0, false, false, true},
        {"no resistance", GND_FREE, 0, 0, 0, 0, true, false, false},
    };
    for (const Case& c : cases) {
        Model model;
        model.f0 = 14e6;
        model.ground = c.ground;
        model.sigma = c.sigma;
        model.loads.resize(c.nload);
        RunResult res;
        res.design.zin = {c.r, -12.5};
        res.design.swr = 2;
        res.design.pin = 0.01;
        res.design.prad = 0.01;
        res.design.eff = 1;
        res.design.agt = 1.0;
        // The 90 is an angle from the vertical, so the report shows it as elevation 90 - 90 = 0.0.
        res.design.ps = {2.15, 90, 0, 0};
        res.bwaz = 360;
        res.bwel = 78.2;
        res.runtime = 0.125;
        res.nmatch = lmatch(c.r, -12.5, 50, 14e6, res.match[0], res.match[1]);
        if (c.conv) {
            res.conv_done = 1;
            res.convz = {25.5, -12};
            res.convdz = 0.0246;
        }
        const std::string out = capture([&](FILE* f) { report_design(f, model, res); });
        SCOPED_TRACE(std::string(c.name) + "\n" + out);
        EXPECT_TRUE(has(out, "\nDesign frequency 14.000000 MHz\n"));
        char feed[128];
        snprintf(feed, sizeof feed, "  Feed impedance   %.3f -12.500 j ohm   SWR 2.000 (Z0 = 50 ohm)\n", c.r);
        EXPECT_TRUE(has(out, feed));
        EXPECT_TRUE(has(out, "  Input power      0.01 W   radiated 0.01 W   efficiency 100.00 %\n"));
        // The fragment stops before the line end because the loss suffix may follow on the same
        // line.
        EXPECT_EQ(has(out, "  Average gain test 1.0000 (0.000 dB)"), c.agt_line);
        EXPECT_EQ(has(out, "  (includes losses)\n"), c.loss_suffix);
        EXPECT_TRUE(has(out, "  Max gain         2.15 dBi at elevation 0.0 deg, azimuth 0.0 deg\n"));
        EXPECT_TRUE(has(out, "  Front/back       0.00 dB   3-dB beam width: azimuth 360.0 deg, elevation 78.2 deg\n"));
        EXPECT_EQ(has(out, "  Matching to 50 ohm (L network, lossless):\n    1) at the antenna: "), c.match_lines);
        EXPECT_EQ(has(out, "  Mesh convergence: Z with twice the segments 25.500 -12.000 j ohm (change 2.46 %)\n"),
                  c.conv != 0);
        // 0.125 is an exact binary tie at two decimals, so either rounding is accepted.
        EXPECT_TRUE(has(out, "  Run time         0.12 s\n") || has(out, "  Run time         0.13 s\n"));
    }
}
