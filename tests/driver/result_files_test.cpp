// results.json, mesh.json and results.s1p written from hand-built records: valid JSON,
// member order, string escaping, non-finite numbers, the pattern floor, Touchstone read-back.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "driver/json_out.h"
#include "driver/out_path.h"
#include "driver/result_files.h"
#include "driver_fixture.h"

using ojson = nlohmann::ordered_json;
using cd = std::complex<double>;

namespace {

// Writes result files from a small hand-built antenna and reads them back, so that layout and
// number text are checked against known values without a solve. make_fixture fills the model, mesh
// and run result of a Fixture so that they describe the same dipole, and the tests pass them to
// the JSON and Touchstone writers. The files land in temporary folders and are checked both as raw
// text and as parsed values. The last two tests call the string and number writers directly on
// temporary files and compare the bytes.
struct Fixture {
    Model model;
    Mesh mesh;
    RunResult res;
};

// A 4-segment dipole with one source, one feed load and one distributed (unplaced) load.
void make_fixture(Fixture& fx) {
    Model& m = fx.model;
    snprintf(m.title, sizeof m.title, "Say \"hi\"\tnow");
    Wire w;
    w.a[2] = -1;
    w.b[2] = 1;
    w.tag = 7;
    m.wires.push_back(w);
    m.f0 = 70e6;
    Source s;
    s.wire = 0;
    s.pos = 0.5;
    s.v = cd(1, 0);
    // The 2 m wire has 4 segments of 0.5 m, so unknowns 0, 1 and 2 sit at z = -0.5, 0 and 0.5.
    // Source, load and line positions expected in the tests follow from these indices.
    s.unk = 1;
    m.sources.push_back(s);
    Load fed, spread;
    fed.unk = 0;
    // A negative unknown marks a load that belongs to no single node; the writers are expected to
    // leave it out of the list of load points.
    spread.unk = -1;
    m.loads = {fed, spread};
    TLine tl;
    tl.unk1 = 0;
    tl.unk2 = 2;
    tl.z0 = 300;
    m.tlines.push_back(tl);

    fx.mesh = test_mesh({TestWire{{0, 0, -1}, {0, 0, 1}, 4, 0.001, 0, 7}});
    snprintf(fx.mesh.warnings[0], 200, "odd \\ warning");
    fx.mesh.nwarn = 1;

    RunResult& r = fx.res;
    // One current per unknown; the middle one equals src_cur, because the source sits on that
    // node.
    r.cur = {cd(0.005, 0.001), cd(0.01, 0.002), cd(0.005, 0.001)};
    r.src_cur = {cd(0.01, 0.002)};
    for (int i = 0; i < 3; ++i) {
        FreqSolution s1;
        // Gives 65, 70 and 75 MHz with impedances 60-20j, 61+0j and 62+20j; the middle point
        // becomes the design solution.
        s1.f = (65 + 5 * i) * 1e6;
        s1.zin = cd(60 + i, -20 + 20 * i);
        s1.swr = 1.5;
        r.sweep.push_back(s1);
    }
    r.design = r.sweep[1];
    r.design.zin = cd(std::nan(""), HUGE_VAL);  // a zero feed current: must still be valid JSON
    r.nth = 2;
    r.nph = 3;
    // Six gains for the 2 by 3 grid. -150 lies below the floor, -99 on it, and -98.995f just above
    // it, but the nearest float is about -98.995003, which still rounds to -99.00.
    r.gt = {2.15f, -150.f, -99.f, 0.f, -98.995f, 1.f};
    r.gv = r.gh = r.gr = r.gl = r.gt;
    r.nmatch = lmatch(60, -20, 50, 70e6, r.match[0], r.match[1]);
}

}  // namespace

TEST(ResultFiles, ResultsJsonIsOneValidLineInOrder) {
    Fixture fx;
    make_fixture(fx);
    const std::string dir = fixture_tmpdir("results");
    const std::string path = dir + "/results.json";
    const char* input = "C:\\models\\dip.ant";
    ASSERT_EQ(write_results_json(path.c_str(), input, fx.model, fx.mesh, fx.res), 0);
    const std::string text = fixture_read(path);

    // Without this an empty file would pass the next check: find returns npos, and size() - 1
    // wraps round to the same value.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line ending in a single line break";
    EXPECT_NE(text.find("\"title\":\"Say \\\"hi\\\"now\""), std::string::npos) << text.substr(0, 80);
    EXPECT_NE(text.find("\"input\":\"C:\\\\models\\\\dip.ant\""), std::string::npos);

    ojson j = ojson::parse(text);  // throws (fails the test) on invalid JSON
    // ordered_json keeps members as they stand in the text, while the plain json type sorts them
    // by name, so only this type can show the written order.
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    const std::vector<std::string> order = {"program", "title", "input",  "f0",      "ground", "somm",  "eps",
                                            "sigma",   "pcb",   "z0ref",  "runtime", "mesh",   "wires", "segs",
                                            "sources", "loads", "tlines", "sweep",   "design", "match", "pattern"};
    EXPECT_EQ(keys, order);
    EXPECT_EQ(j["program"], "Vantrel 1.1");
    EXPECT_EQ(j["input"], input);
    EXPECT_EQ(j["mesh"]["warnings"][0], "odd \\ warning");
    EXPECT_EQ(j["mesh"]["nunk"], 3);

    // Segments: 16 values, wire numbers from 1, tag, node currents at the ends.
    ASSERT_EQ(j["segs"].size(), 4u);
    for (const auto& s : j["segs"]) ASSERT_EQ(s.size(), 16u);
    EXPECT_EQ(j["segs"][0][6], 1);
    EXPECT_EQ(j["segs"][0][13], 7);
    EXPECT_NEAR(j["segs"][1][8].get<double>(), std::abs(fx.res.cur[1]), 1e-6);  // end of segment 2 = node 2
    EXPECT_NEAR(j["segs"][0][7].get<double>(), 0.0, 1e-12);                     // free end

    // The source sits on node 2 (z = 0); the distributed load has no point.
    EXPECT_EQ(j["sources"][0]["z"], 0.0);
    // Source impedance is voltage over source current: 1 / (0.01 + 0.002j) has the real part 0.01
    // / 0.000104, about 96.15. It stays finite although the design impedance was set to NaN and
    // infinity.
    EXPECT_NEAR(j["sources"][0]["zr"].get<double>(), (1.0 / fx.res.src_cur[0]).real(), 1e-3);
    ASSERT_EQ(j["loads"].size(), 1u);
    EXPECT_EQ(j["loads"][0]["z"], -0.5);
    // Both end points come first, z = -0.5 and 0.5 for unknowns 0 and 2, then the line's
    // impedance.
    EXPECT_EQ(j["tlines"][0], ojson::parse("[0,0,-0.5,0,0,0.5,300]"));

    ASSERT_EQ(j["sweep"].size(), 3u);
    EXPECT_EQ(j["sweep"][2][0], 75e6);
    EXPECT_EQ(j["sweep"][2][2], 20);

    // Non-finite values become null; no check means -1 and zeros.
    EXPECT_TRUE(j["design"]["zr"].is_null());
    EXPECT_TRUE(j["design"]["zi"].is_null());
    EXPECT_NE(text.find("\"convdz\":-1,\"convzr\":0,\"convzi\":0}"), std::string::npos);
    EXPECT_EQ(j["design"]["fres"], -1);

    ASSERT_EQ(j["match"].size(), 2u);
    EXPECT_EQ(j["match"][0]["at_antenna"], fx.res.match[0].at_antenna);

    // Pattern: the -99 dBi floor and two decimals.
    EXPECT_NE(text.find("\"gt\":[2.15,-99.00,-99.00,0.00,-99.00,1.00]"), std::string::npos);
    EXPECT_EQ(j["pattern"]["nth"], 2);
    for (const char* k : {"gt", "gv", "gh", "gr", "gl"}) EXPECT_EQ(j["pattern"][k].size(), 6u) << k;
}

TEST(ResultFiles, MeshJsonAndItsErrorForm) {
    Fixture fx;
    make_fixture(fx);
    const std::string dir = fixture_tmpdir("mesh");
    const std::string path = dir + "/mesh.json";
    ASSERT_EQ(write_mesh_json(path.c_str(), fx.model, fx.mesh), 0);
    const std::string text = fixture_read(path);
    EXPECT_EQ(text.find('\n'), text.size() - 1);
    ojson j = ojson::parse(text);
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"title", "f0", "ground", "mesh", "segs", "sources", "loads"}));
    EXPECT_FALSE(j["mesh"].contains("maxratio"));
    // The last segment runs from z = 0.5 to 1 on wire 1. The preview has 14 values against 16 in
    // the results, with the tag at index 13 in both.
    EXPECT_EQ(j["segs"][3], ojson::parse("[0,0,0.5,0,0,1,1,0,0,0,0,0,0,7]"));
    EXPECT_EQ(j["sources"][0].size(), 3u);
    EXPECT_EQ(j["loads"].size(), 1u);

    // Written over the mesh file of the same path. Comparing the whole document shows that nothing
    // of the old mesh is left and that the quote and backslash are escaped.
    ASSERT_EQ(write_mesh_error_json(path.c_str(), "line 3: unknown wire '\"x\\'"), 0);
    const std::string err = fixture_read(path);
    EXPECT_EQ(ojson::parse(err), ojson::parse(R"({"error":"line 3: unknown wire '\"x\\'"})"));
}

TEST(ResultFiles, TouchstoneReadsBackToTheSweepImpedances) {
    Fixture fx;
    make_fixture(fx);
    // A reference other than 50 shows that the file states the model's own value and that the
    // reflection figures are based on it.
    fx.model.z0ref = 75;
    const std::string path = fixture_tmpdir("s1p") + "/results.s1p";
    ASSERT_EQ(write_s1p(path.c_str(), fx.model, fx.res), 0);
    std::ifstream in(path);
    std::string line;
    size_t row = 0;
    double z0 = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '!') continue;
        if (line[0] == '#') {
            char unit[8], par[4], fmt[4], r[4];
            // The widths leave room for the terminating zero in each buffer. z0 has to be read
            // before the first data row: while it is 0, each impedance would come back as 0 and
            // fail the comparison.
            ASSERT_EQ(sscanf(line.c_str(), "# %7s %3s %3s %3s %lf", unit, par, fmt, r, &z0), 5) << line;
            EXPECT_STREQ(unit, "MHZ");
            EXPECT_STREQ(fmt, "RI");
            continue;
        }
        double f, gr, gi;
        ASSERT_EQ(sscanf(line.c_str(), "%lf %lf %lf", &f, &gr, &gi), 3) << line;
        ASSERT_LT(row, fx.res.sweep.size());
        const FreqSolution& s = fx.res.sweep[row++];
        const cd g(gr, gi);
        // Inverts g = (z - z0) / (z + z0). For the middle row z = 61 and z0 = 75 give g = -14 /
        // 136, about -0.103, and 75 * 0.897 / 1.103 leads back to 61.
        const cd z = z0 * (1.0 + g) / (1.0 - g);
        EXPECT_NEAR(f, s.f / 1e6, 1e-9);
        EXPECT_LT(std::abs(z - s.zin) / std::abs(s.zin), 1e-7) << "row " << row;
    }
    EXPECT_EQ(z0, 75);
    EXPECT_EQ(row, fx.res.sweep.size());
}

TEST(ResultFiles, OverlongPathIsRefusedAndUnwritableFileFails) {
    int ok = 1;
    const std::string dir(OUT_PATH_MAX, 'd');
    out_path(dir.c_str(), "results.json", ok);
    EXPECT_EQ(ok, 0);
    // The separator takes 1 character and results.json 12, so this is the longest folder name that
    // fits. ok is still 0 from the refused path, so the call must also set it back to 1.
    const std::string fits(OUT_PATH_MAX - 13, 'd');
    EXPECT_EQ(out_path(fits.c_str(), "results.json", ok).size(), (size_t)OUT_PATH_MAX);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(out_path("", "results.json", ok), "./results.json");

    Fixture fx;
    make_fixture(fx);
    const std::string missing = fixture_tmpdir("nodir") + "/no/such/results.json";
    EXPECT_EQ(write_results_json(missing.c_str(), "x", fx.model, fx.mesh, fx.res), -1);
    EXPECT_EQ(write_mesh_json(missing.c_str(), fx.model, fx.mesh), -1);
    // A full disk: every byte written is refused, the close reports it.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_EQ(write_results_json("/dev/full", "x", fx.model, fx.mesh, fx.res), -1);
    }
}

// A sequence that fails the UTF-8 rules is not dropped but converted byte by byte. The cut pair e2
// 82 becomes U+00E2 and U+201A, written as c3 a2 and e2 80 9a. Bytes the code page leaves
// undefined keep their number as code point, so 81 becomes c2 81. The tab disappears, while 7f
// stays.
TEST(ResultFiles, StringsAreUtf8WhateverTheBytes) {
    // Text that is valid UTF-8 stays as it is; every other byte is read as Windows-1252.
    const struct {
        const char* what;
        const char* in;
        const char* want;  // the JSON text written, quotes included
    } cases[] = {
        {"Windows-1252 letters and signs", "Z\xe9ro \xb0 \x80 \x99", "\"Z\xc3\xa9ro \xc2\xb0 \xe2\x82\xac \xe2\x84\xa2\""},
        {"bytes the code page leaves undefined", "\x81\x8d\x8f\x90\x9d",
         "\"\xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d\""},
        {"UTF-8 of two, three and four bytes", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xa1",
         "\"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xa1\""},
        {"an overlong form", "\xc0\xaf", "\"\xc3\x80\xc2\xaf\""},
        {"a surrogate", "\xed\xa0\x80", "\"\xc3\xad\xc2\xa0\xe2\x82\xac\""},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\"\xc3\xb4\xc2\x90\xe2\x82\xac\xe2\x82\xac\""},
        {"a sequence cut by the end", "a\xe2\x82", "\"a\xc3\xa2\xe2\x80\x9a\""},
        {"a sequence cut by ASCII", "\xe2\x82x", "\"\xc3\xa2\xe2\x80\x9ax\""},
        {"escapes and dropped control bytes", "q\"\\\t\x7f", "\"q\\\"\\\\\x7f\""},
    };
    for (const auto& c : cases) {
        FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        json_str(f, c.in);
        // The file began empty and the position is just after the last byte written, so ftell
        // gives the length of the text.
        std::string got((size_t)std::ftell(f), '\0');
        std::rewind(f);
        ASSERT_EQ(std::fread(got.data(), 1, got.size(), f), got.size());
        std::fclose(f);
        EXPECT_EQ(got, c.want) << c.what;
        // The parser also rejects malformed UTF-8, so this checks the encoding as well as the
        // quoting.
        EXPECT_TRUE(ojson::accept(got)) << c.what;
    }
}

TEST(ResultFiles, NumbersAreWhatPrintfWritesAndNullWhenNotFinite) {
    // Numbers are written by a faster path than printf; the text must not change. Ties that
    // round to even, the switch to exponents, denormals, signed zero and the largest double
    // in every format the result files use.
    const char* formats[] = {"%g", "%.4g", "%.5g", "%.6g", "%.8g", "%.9g", "%.10g", "%.2f", "%.3f", "%.17g"};
    // With six digits 123456.5 is a tie that goes to the even 123456, while 999999.5 goes up to
    // 1e+06. 9.9999995e-5 rounds to 0.0001 there and so leaves the exponent form, but keeps it
    // with eight digits.
    const double values[] = {0.0, -0.0, 1.0, -2.5, 0.125, 0.0625, 2.675, 1e-5, 9.9999995e-5, 123456.5, 999999.5,
                             1e21, 4.9e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 3.14159265358979, -1e-300};
    auto write = [](auto fn) {
        FILE* f = std::tmpfile();
        fn(f);
        std::string s((size_t)std::ftell(f), '\0');
        std::rewind(f);
        EXPECT_EQ(std::fread(s.data(), 1, s.size(), f), s.size());
        std::fclose(f);
        return s;
    };
    for (const char* fmt : formats)
        for (double v : values) {
            const std::string got = write([&](FILE* f) { json_num(f, fmt, v); });
            const std::string want = write([&](FILE* f) { std::fprintf(f, fmt, v); });
            EXPECT_EQ(got, want) << fmt << " " << v;
        }
    for (double v : {std::nan(""), HUGE_VAL, -HUGE_VAL})
        EXPECT_EQ(write([&](FILE* f) { json_num(f, "%.6g", v); }), "null");

    // Short fixed formats take their own path: pattern gains (floats) near and far from
    // rounding ties, values that round to a negative zero, and the path's upper limit.
    std::mt19937 gen(11);
    // The generator's fixed seed repeats the same values on each run, so a failure can be
    // reproduced.
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<double> many;
    for (int i = 0; i < 20000; i++) many.push_back((float)(300 * u(gen)));
    // Exponents from -39 to 39 spread the values from far below the last printed decimal to
    // several hundred thousand million.
    for (int i = 0; i < 20000; i++) many.push_back(std::ldexp(u(gen), (int)(40 * u(gen))));
    // Each third k leaves k / 8 unshifted: 9 / 8 = 1.125 is a tie at two decimals and prints as
    // 1.12. The others move off the grid by 1/1024 or 2/1024, away from zero, so that 1 / 8
    // becomes 0.12598 and prints as 0.13.
    for (int k = -2000; k <= 2000; k++) many.push_back(k / 8.0 + 1.0 / 1024 * (k % 3));  // exact ties
    for (double v : {-0.004, -0.0049999, -0.005, 0.005, 0.0049999999, 99999.995, 999999999.5, 1e9 + 0.5, 4294967296.5})
        many.push_back(v);
    for (const char* fmt : {"%.0f", "%.1f", "%.2f", "%.3f", "%.4f"}) {
        const std::string got = write([&](FILE* f) {
            for (double v : many) {
                json_num(f, fmt, v);
                std::fputc(',', f);
            }
        });
        const std::string want = write([&](FILE* f) {
            for (double v : many) std::fprintf(f, (std::string(fmt) + ",").c_str(), v);
        });
        // Finds the first differing character so that a failure shows a short stretch around it
        // instead of the whole text. at never passes the end of either string, which keeps both
        // substr calls in range.
        size_t at = 0;
        while (at < got.size() && at < want.size() && got[at] == want[at]) at++;
        EXPECT_EQ(at, want.size()) << fmt << ": " << got.substr(at > 20 ? at - 20 : 0, 40) << " against "
                                   << want.substr(at > 20 ? at - 20 : 0, 40);
        // Needed besides the check on at, which would also hold if got matched all of want and
        // then went on.
        EXPECT_EQ(got.size(), want.size()) << fmt;
    }
}
