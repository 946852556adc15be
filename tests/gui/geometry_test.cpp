// The 3D view's geometry read from files the solver wrote, and its framing, projection and
// colours.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "geometry.h"
#include "gui_data.h"
#include "solver_files.h"
#include "text_encoding.h"
#include "text_helpers.h"
#include "view_math.h"

namespace {

// kelmo with the given options on a model; returns the text of the file it wrote.
std::string kelmo_output(const char* name, const std::string& model, const char* opts, const char* file) {
    fs::path dir = fresh_dir(std::string("geo_") + name);
    run_kelmo(dir, "m.ant", model, opts);
    return slurp(dir / file);
}

// A long wire with 70 sources, a load and a second, thick wire that draws a warning.
std::string many_sources_model() {
    std::string m =
        "TITLE seventy feeds\nFREQ 14 MHz\nGROUND perfect\n"
        "WIRE 0 0 5 40 0 5 d=0.002 seg=200 name=long\n"
        "WIRE 0 3 5 0 3.2 5 d=0.5 name=fat\nSOURCE fat 50\n";
    for (int k = 1; k <= 70; ++k) m += "SOURCE long " + std::to_string(k) + "\n";
    m += "LOAD long 90 R=50\n";
    return m;
}

}  // namespace

TEST(LoadGeometry, MeshFileAsTheSolverWritesIt) {
    std::string text = kelmo_output("mesh", many_sources_model(), "-mesh -q", "mesh.json");
    nlohmann::json j = nlohmann::json::parse(text);
    Geometry g;
    load_geometry(text, false, g);

    const auto& segs = j["segs"];
    ASSERT_EQ(g.seg.size(), segs.size());
    for (size_t i = 0; i < segs.size(); i += 37) {
        const auto& r = segs[i];
        EXPECT_FLOAT_EQ(g.seg[i].x1, r[0].get<float>());
        EXPECT_FLOAT_EQ(g.seg[i].z2, r[5].get<float>());
        EXPECT_EQ(g.seg[i].wire, r[6].get<int>());
    }
    EXPECT_EQ(g.ground, 1);
    EXPECT_EQ(g.have_i, 0);
    // 71 sources in the file, 63 markers kept, in file order.
    ASSERT_EQ(j["sources"].size(), 71u);
    ASSERT_EQ(g.src.size(), 63u);
    EXPECT_FLOAT_EQ(g.src[0].y, j["sources"][0]["y"].get<float>());
    EXPECT_FLOAT_EQ(g.src[62].x, j["sources"][62]["x"].get<float>());
    ASSERT_EQ(g.load.size(), 1u);
    EXPECT_FLOAT_EQ(g.load[0].x, j["loads"][0]["x"].get<float>());

    const auto& mesh = j["mesh"];
    char info[200];
    std::snprintf(info, sizeof info, "2 wires  \u00b7  %d segments  \u00b7  %d unknowns  \u00b7  14 MHz",
                  mesh["nseg"].get<int>(), mesh["nunk"].get<int>());
    EXPECT_EQ(g.mesh_info, utf8_to_wide(info));
    ASSERT_FALSE(mesh["warnings"].empty());
    EXPECT_EQ(g.mesh_warn, L"\u26a0 " + utf8_to_wide(mesh["warnings"][0].get<std::string>()));
}

TEST(LoadGeometry, CurrentsFromResults) {
    std::string text = kelmo_output("run",
                                    "TITLE d\nFREQ 14.2 MHz\nWIRE 0 -5 0 0 5 0 d=0.002 name=d\n"
                                    "SOURCE d 50\n",
                                    "-q", "results.json");
    nlohmann::json j = nlohmann::json::parse(text);
    Geometry g;
    load_geometry(text, true, g);
    double imax = 0;
    for (const auto& r : j["segs"]) imax = std::max({imax, r[7].get<double>(), r[8].get<double>()});
    ASSERT_EQ(g.seg.size(), j["segs"].size());
    EXPECT_DOUBLE_EQ(g.imax, imax);
    EXPECT_EQ(g.have_i, 1);
    EXPECT_EQ(g.ground, 0);  // free space
    EXPECT_FLOAT_EQ(g.seg[3].i2, j["segs"][3][8].get<float>());
    // The same file as plain geometry carries no currents.
    load_geometry(text, false, g);
    EXPECT_EQ(g.have_i, 0);
    EXPECT_EQ(g.seg[3].i2, 0.f);
}

TEST(LoadGeometry, InputErrorEmptiesTheView) {
    Geometry g;
    load_geometry(kelmo_output("ok", "FREQ 14 MHz\nWIRE 0 0 0 0 0 1 d=0.01\nSOURCE 1 50\n", "-mesh -q", "mesh.json"),
                  false, g);
    ASSERT_FALSE(g.seg.empty());
    std::string text =
        kelmo_output("bad", "FREQ 14 MHz\nWIRE 0 0 0 0 0 1 d=0.01\nSOURCE w9 50\n", "-mesh -q", "mesh.json");
    load_geometry(text, false, g);
    EXPECT_TRUE(g.seg.empty());
    EXPECT_EQ(g.mesh_info, L"Input error: " + jstr(text, "error"));
    EXPECT_EQ(g.mesh_info.rfind(L"Input error: line 3: ", 0), 0u) << std::string(text);
}

TEST(LoadGeometry, MalformedAndCutOffFiles) {
    const std::string good =
        "{\"ground\":\"free space\",\"mesh\":{\"nwire\":1,\"nseg\":2},\"segs\":[[0,0,0,0,0,1,1,0,0],"
        "[0,0,1,0,0,2,1,0,0]],\"sources\":[{\"x\":1,\"y\":2,\"z\":3}],\"loads\":[]}";
    Geometry g;
    for (size_t n = 0; n <= good.size(); ++n) {
        load_geometry(good.substr(0, n), true, g);
        EXPECT_LE(g.seg.size(), 2u);
    }
    // A row cut off by the end of the text is not taken.
    load_geometry(good.substr(0, good.find("[0,0,1,0,0,2") + 8), false, g);
    EXPECT_EQ(g.seg.size(), 1u);

    struct Case {
        std::string text;
        size_t segs;
        float z2;
        int wire;
    };
    const Case cases[] = {
        {"{\"segs\":[[0,0,0,0,0,null,2]]}", 1, 0.f, 2},                   // null reads as 0
        {"{\"segs\":[[1 2 3 4 5 6 3 0 0 9 9 9 9 9 9 9 9]]}", 1, 6.f, 3},  // blanks; extra numbers
        {"{\"segs\":[[0,0,0,0,0,1,1,x,y],[0,0,0,0,0,1,1]]}", 2, 1.f, 1},
        {"{\"segs\":[[0,0,0,0,0,1,1] [0,0,0,0,0,1,1]\n,[0,0,0,0,0,1,1]]}", 3, 1.f, 1},
        {"{\"segs\":[[0,0,0,0,0,1,1],{\"a\":1}]}", 1, 1.f, 1},  // anything else ends it
        {"{\"segs\":[[0,0,0,0,0,1,1e99]]}", 1, 1.f, 0},         // no int holds it
        {"{\"segs\":{}}", 0, 0.f, 0},
        {"{\"segs\":\"[[0,0,0,0,0,1,1]]\"}", 0, 0.f, 0},
    };
    for (const Case& c : cases) {
        load_geometry(c.text, false, g);
        ASSERT_EQ(g.seg.size(), c.segs) << c.text;
        if (c.segs) {
            EXPECT_EQ(g.seg[0].z2, c.z2) << c.text;
            EXPECT_EQ(g.seg[0].wire, c.wire) << c.text;
        }
    }
    // Points: absent y and z read as 0; only the first array counts.
    load_geometry("{\"sources\":[{\"x\":1},{\"x\":2,\"z\":5}],\"loads\":[{\"x\":7]}", false, g);
    ASSERT_EQ(g.src.size(), 2u);
    EXPECT_EQ(g.src[0].y, 0.f);
    EXPECT_EQ(g.src[0].z, 5.f);  // the first "z": after the first x
    EXPECT_EQ(g.src[1].z, 5.f);
    EXPECT_EQ(g.load.size(), 1u);
    // A warning list that does not start with a string shows no warning.
    load_geometry("{\"warnings\":[ \"spaced\"]}", false, g);
    EXPECT_EQ(g.mesh_warn, L"");
}

TEST(ViewFrame, GroundGridFollowsTheLowestWire) {
    struct Case {
        const char* what;
        float y, z1, z2;  // a wire from (0, -y, z1) to (0, y, z2)
        int ground;
        bool grid, note;
        double gz, cz, B;  // grid height, frame centre height, largest framed extent
    };
    const Case cases[] = {
        // A 10.2 m dipole 10 m up: more than 0.6 of its span, so the grid is drawn 0.3 span
        // (3.06 m) below it and the note tells the true height.
        {"high", 5.1f, 10, 10, 1, true, true, 10 - 3.06, (10 - 3.06 + 10) / 2, 10.2},
        // 6 m is within 0.6 of the span: the grid is the true ground.
        {"low", 5.1f, 6, 6, 1, true, false, 0, 3, 10.2},
        // A vertical wire from 1 m to 3 m: the frame reaches down to the ground and is taller
        // than the wire.
        {"vertical", 0, 1, 3, 1, true, false, 0, 1.5, 3},
        // Below the ground plane level the frame is not lowered further.
        {"buried", 5.1f, -1, -1, 1, true, false, 0, -1, 10.2},
        {"free space", 5.1f, 10, 10, 0, false, false, 0, 10, 10.2},
    };
    for (const Case& c : cases) {
        Geometry g;
        g.ground = c.ground;
        g.seg.push_back(GeoSeg{0, -c.y, c.z1, 0, c.y, c.z2, 1, 0, 0});
        ViewFrame f;
        ASSERT_TRUE(view_frame(g, 800, 400, -35, 25, 1, f));
        EXPECT_EQ(f.ground, c.grid) << c.what;
        EXPECT_EQ(f.note, c.note) << c.what;
        if (c.grid) {
            EXPECT_NEAR(f.gz, c.gz, 1e-5) << c.what;
        }
        EXPECT_NEAR(f.cz, c.cz, 1e-5) << c.what;
        EXPECT_NEAR(f.zlow, c.z1, 1e-6) << c.what;
        EXPECT_NEAR(f.k, 400 * 0.8 / c.B, 1e-3) << c.what;  // the largest extent fills 0.8
        EXPECT_NEAR(f.grid, 0.65 * c.B, 1e-5) << c.what;
    }
    Geometry empty;
    ViewFrame f;
    EXPECT_FALSE(view_frame(empty, 800, 400, -35, 25, 1, f));
}

TEST(ViewFrame, Projection) {
    Geometry g;
    g.seg.push_back(GeoSeg{-1, -1, -1, 1, 1, 1, 1, 0, 0});  // a cube of side 2 about the origin
    ViewFrame f;
    ASSERT_TRUE(view_frame(g, 400, 300, 0, 0, 2, f));
    EXPECT_DOUBLE_EQ(f.k, 300 * 0.8 / 2 * 2);
    struct Case {
        double az, el, x, y, z;
        int sx, sy;
    };
    const double k = 240;
    const Case cases[] = {
        {0, 0, 0, 0, 0, 200, 160},                    // the centre
        {0, 0, 0.5, 0, 0, int(200 + 0.5 * k), 160},   // x to the right, seen from the front
        {0, 0, 0, 0, 0.5, 200, int(160 - 0.5 * k)},   // z up
        {0, 0, 0, 0.5, 0, 200, 160},                  // y away from the viewer
        {90, 0, 0, 0.5, 0, int(200 - 0.5 * k), 160},  // turned by 90 degrees: y to the left
        {0, 90, 0, 0.5, 0, 200, int(160 - 0.5 * k)},  // from above: y up the screen
        {0, 90, 0, 0, 0.5, 200, 160},                 // and z towards the viewer
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(view_frame(g, 400, 300, c.az, c.el, 2, f));
        ViewPt p = view_project(f, c.x, c.y, c.z);
        EXPECT_NEAR(p.x, c.sx, 1) << c.az << " " << c.el;
        EXPECT_NEAR(p.y, c.sy, 1) << c.az << " " << c.el;
    }
    // However far the wheel zooms, positions stay within what GDI draws.
    ASSERT_TRUE(view_frame(g, 400, 300, 0, 0, 1e300, f));
    ViewPt far = view_project(f, 1, 0, 0);
    EXPECT_EQ(far.x, 1 << 26);

    // The axis triad: x to the right and z up when seen from the front.
    ViewPt x = view_axis_end(0, 0, 0, 40, 264), z = view_axis_end(0, 0, 2, 40, 264);
    EXPECT_EQ(x.x, 66);
    EXPECT_EQ(x.y, 264);
    EXPECT_EQ(z.x, 40);
    EXPECT_EQ(z.y, 238);
    ViewPt lx = view_axis_label(x, 40, 264);
    EXPECT_EQ(lx.x, int(26 * 1.35 + 36));
    EXPECT_EQ(lx.y, 264 - 8);
}

TEST(ViewColours, CurrentMapWireColoursAndPieces) {
    EXPECT_EQ(cmap_colour(0), 0x283CAAu);
    EXPECT_EQ(cmap_colour(0.25), 0x1E96DCu);
    EXPECT_EQ(cmap_colour(1), 0xDC3228u);
    EXPECT_EQ(cmap_colour(0.125), 0x2369C3u);  // half way: (35, 105, 195)
    EXPECT_EQ(cmap_colour(0.625), 0x8EBE41u);  // (142.5, 190, 65) truncated
    EXPECT_EQ(cmap_colour(-3), cmap_colour(0));
    EXPECT_EQ(cmap_colour(NAN), cmap_colour(0));
    EXPECT_EQ(cmap_colour(7), cmap_colour(1));

    EXPECT_EQ(wire_colour(1), WCOL[0]);
    EXPECT_EQ(wire_colour(6), WCOL[5]);
    EXPECT_EQ(wire_colour(7), WCOL[0]);
    EXPECT_EQ(wire_colour(0), WCOL[5]);
    EXPECT_EQ(wire_colour(-2147483647 - 1), WCOL[(((-2147483648LL + 599) % 6) + 6) % 6]);

    GeoSeg s{0, 0, 0, 0, 0, 1, 1, 0, 1};
    const double want[4] = {0.125, 0.375, 0.625, 0.875};
    for (int m = 0; m < 4; ++m) EXPECT_DOUBLE_EQ(piece_value(s, m, 1), want[m]);
    EXPECT_DOUBLE_EQ(piece_value(s, 3, 0.5), 1);  // clamped
    s.i2 = NAN;
    EXPECT_DOUBLE_EQ(piece_value(s, 1, 1), 0);  // not a number counts as 0
}

TEST(ViewTexts, GroundNoteAndLegend) {
    EXPECT_EQ(view_ground_note(10), L"ground plane z = 0 is 10 m below the lowest wire (drawn closer)");
    EXPECT_EQ(view_ground_note(1234.5), L"ground plane z = 0 is 1.23e+03 m below the lowest wire (drawn closer)");
    EXPECT_EQ(view_legend_top(0.0081567), L"8.16 mA");
}
