// Models an engineer could write by mistake, or a hostile user on purpose, run through kelmo.
// A run either fails with an error line that names what is wrong, or succeeds with figures
// that are physical: frequencies above 0, finite numbers, input power above 0, radiated power
// not above the input power. Result files are valid UTF-8 JSON in every case, and so is the
// preview's mesh.json, in its error form too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "driver_fixture.h"
#include "kelmo_run.h"

using json = nlohmann::json;

namespace {

const std::string DIPOLE = "FREQ 14\nWIRE 0 0 -5 0 0 5\nSOURCE 1 50\n";

struct Hostile {
    const char* what;
    const char* file;  // name of the model file (its ending picks the reader)
    std::string text;
    int code;             // expected exit code
    std::string message;  // error line after "ERROR: ", "..." standing for any text; empty for code 0
};

// A NEC-2 deck of a centre-fed dipole, its own cards on line 5 and after; with_fr adds an
// FR card at 14 MHz behind them.
std::string deck(const std::string& cards, bool with_fr = true) {
    return "CM hostile\nCE\nGW 1 21 0 0 -5 0 0 5 0.001\nGE 0\n" + cards + "EX 0 1 11 0 1 0\n" +
           (with_fr ? "FR 0 1 0 0 14 0\n" : "") + "XQ\nEN\n";
}

// True when text is pattern with each "..." of the pattern standing for any run of characters.
bool matches(const std::string& pattern, const std::string& text) {
    size_t p = 0, t = 0;
    for (size_t dots; (dots = pattern.find("...", p)) != std::string::npos; p = dots + 3) {
        const std::string piece = pattern.substr(p, dots - p);
        const size_t at = p == 0 ? (text.rfind(piece, 0) == 0 ? 0 : std::string::npos) : text.find(piece, t);
        if (at == std::string::npos) return false;
        t = at + piece.size();
    }
    const std::string tail = pattern.substr(p);
    if (p == 0) return text == tail;
    return text.size() >= t + tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Every number of a successful run's results is finite and the energy balance holds.
void expect_physical(const json& j, const char* what) {
    for (const auto& row : j["sweep"]) {
        EXPECT_GT(row[0].get<double>(), 0) << what;
        for (const auto& v : row) EXPECT_TRUE(v.is_number()) << what << ": sweep " << row.dump();
    }
    const json& d = j["design"];
    for (auto it = d.begin(); it != d.end(); ++it) EXPECT_TRUE(it->is_number()) << what << ": " << it.key();
    EXPECT_GT(d["f"].get<double>(), 0) << what;
    const double pin = d["pin"].get<double>(), prad = d["prad"].get<double>();
    EXPECT_GT(pin, 0) << what;
    EXPECT_LE(prad, pin * 1.01) << what;
    for (const char* k : {"gt", "gv", "gh", "gr", "gl"})
        for (const auto& g : j["pattern"][k]) ASSERT_TRUE(g.is_number()) << what << ": pattern " << k;
}

TEST(HostileRun, ClearErrorOrPhysicalResults) {
    const std::string thick = "FREQ 14\nWIRE 0 0 -5 0 0 5 r=3 seg=21\nSOURCE 1 50\n";
    const Hostile cases[] = {
        // Solutions that are not physical end with exit 4 and their likely cause.
        {"two equal and opposite sources on one segment", "opp.ant", DIPOLE + "SOURCE 1 50 v=-1\n", 4,
         "no physical solution at 14 MHz: the feed impedance or the input power is not a finite number; "
         "likely cause: the source voltages add up to 0 V at every feed point"},
        {"a frequency of 1e-30 MHz", "tiny.ant", "FREQ 1e-30\nWIRE 0 0 -5 0 0 5\nSOURCE 1 50\n", 4,
         "no physical solution at 1e-30 MHz: input power 0 W is not above 0; likely cause: the structure "
         "spans only 3.34e-32 wavelengths..."},
        {"radius beyond the segment length", "thick.ant", thick, 4,
         "no physical solution at 14 MHz: radiated power...likely cause: segments too thick for their "
         "length (length/radius ...)"},
        {"two identical wires", "twice.ant", DIPOLE + "WIRE 0 0 -5 0 0 5\n", 4,
         "no physical solution at 14 MHz: input power...likely cause: wires 1 and 2 overlap (distance 0 m < "
         "sum of radii)"},
        // Inputs that cannot describe an antenna are refused on their line.
        {"a single source of 0 V", "v0.ant", "FREQ 14\nWIRE 0 0 -5 0 0 5\nSOURCE 1 50 v=0\n", 2,
         "every SOURCE drives 0 V: nothing excites the antenna"},
        {"a negative frequency", "fneg.ant", "FREQ -14\nWIRE 0 0 -5 0 0 5\nSOURCE 1 50\n", 2,
         "line 1: frequency -1.4e+07 Hz must be above 0"},
        {"a sweep from 0 MHz", "sweep0.ant", DIPOLE + "SWEEP 0 14 3\n", 2,
         "line 4: sweep frequencies 0 and 1.4e+07 Hz must be above 0"},
        {"a sweep of negative frequencies", "sweepneg.ant", DIPOLE + "SWEEP -14 -10 3\n", 2,
         "line 4: sweep frequencies -1.4e+07 and -1e+07 Hz must be above 0"},
        {"two billion sweep points", "sweepbig.ant", DIPOLE + "SWEEP 1 30 2000000000\n", 2,
         "line 4: sweep of 2000000000 points (at most 100000)"},
        {"fifty million sweep points", "sweep50m.ant", DIPOLE + "SWEEP 1 30 50000000\n", 2,
         "line 4: sweep of 50000000 points (at most 100000)"},
        {"a line of zero impedance", "tlz0.ant", DIPOLE + "WIRE 1 0 -5 1 0 5\nTL 1 50 2 50 z0=0\n", 2,
         "line 5: TL impedance Z0=0 must be above 0"},
        {"a line with gain", "tlgain.ant", DIPOLE + "WIRE 1 0 -5 1 0 5\nTL 1 50 2 50 loss=-3\n", 2,
         "line 5: TL loss=-3 dB per 100 m must not be negative"},
        {"a line from a segment to itself", "tlself.ant", DIPOLE + "TL 1 25 1 25\n", 3,
         "transmission line 1 has both ends on one point"},
        {"a load of negative resistance", "rneg.ant", DIPOLE + "LOAD 1 20 R=-100\n", 2,
         "line 4: LOAD resistance R=-100 must not be negative"},
        {"a negative conductivity", "signeg.ant", "MATERIAL -1e7\n" + DIPOLE, 2,
         "line 1: conductivity -1e+07 must not be negative"},
        {"a negative wire conductivity", "matneg.ant", "FREQ 14\nWIRE 0 0 -5 0 0 5 mat=-5\nSOURCE 1 50\n", 2,
         "line 2: conductivity mat=-5 must not be negative"},
        {"a reference impedance of 0", "z0.ant", DIPOLE + "Z0 0\n", 2, "line 4: reference impedance Z0 0 must be above 0"},
        {"a real ground of eps 0 and sigma 0", "geps0.ant", "GROUND real eps=0 sigma=0\n" + DIPOLE, 2,
         "line 1: ground permittivity eps=0 must be at least 1"},
        {"a negative ground permittivity", "gepsneg.ant", "GROUND real eps=-5\n" + DIPOLE, 2,
         "line 1: ground permittivity eps=-5 must be at least 1"},
        {"a negative ground conductivity", "gsigneg.ant", "GROUND real sigma=-0.01\n" + DIPOLE, 2,
         "line 1: ground conductivity sigma=-0.01 must not be negative"},
        {"a negative board loss tangent", "tand.ant", "GROUND pcb tand=-0.02\n" + DIPOLE, 2,
         "line 1: board loss tangent tand=-0.02 must not be negative"},
        // The same mistakes in a NEC-2 deck (its cards start on line 5).
        {"a NEC source voltage of nan", "exnan.nec", deck("EX 0 1 11 0 nan 0\n"), 2,
         "line 5: EX field 5 is not a finite number"},
        {"a NEC load value of nan", "ldnan.nec", deck("LD 0 1 11 11 nan 0 0\n"), 2,
         "line 5: LD field 5 is not a finite number"},
        {"a NEC load type outside 0 to 5", "ld7.nec", deck("LD 7 1 11 11 50 0 0\n"), 2,
         "line 5: LD load type 7 (must be -1 to 5)"},
        {"a NEC load of negative resistance", "ldneg.nec", deck("LD 4 1 11 11 -50 0 0\n"), 2,
         "line 5: LD resistance -50 must not be negative"},
        {"a NEC ground conductivity of nan", "gnnan.nec", deck("GN 0 0 0 0 13 nan\n"), 2,
         "line 5: GN field 6 is not a finite number"},
        {"a NEC ground of negative permittivity", "gnneg.nec", deck("GN 0 0 0 0 -13 0.005\n"), 2,
         "line 5: ground permittivity -13 must be at least 1"},
        {"a NEC sweep of negative frequencies", "frneg.nec", deck("FR 0 3 0 0 -14 1\n", false), 2,
         "line 5: sweep frequencies -1.4e+07 and -1.2e+07 Hz must be above 0"},
        {"a NEC sweep from 0 MHz", "fr0.nec", deck("FR 0 3 0 0 0 1\n", false), 2,
         "line 5: sweep frequencies 0 and 2e+06 Hz must be above 0"},
        {"a NEC sweep of two billion points", "frbig.nec", deck("FR 0 2000000000 0 0 1 1\n", false), 2,
         "line 5: sweep of 2000000000 points (at most 100000)"},
        {"a NEC line of zero impedance", "tlz0.nec", deck("GW 2 21 1 0 -5 1 0 5 0.001\nTL 1 11 2 11 0 0\n"), 2,
         "line 6: TL impedance Z0 must not be 0"},
        {"a horizontal wire lying in a perfect ground plane", "inplane.ant",
         "GROUND perfect\nFREQ 14\nWIRE -5 0 0 5 0 0\nSOURCE 1 50\n", 3,
         "wire 1 lies in the ground plane (closer to it than its radius)"},
        // Strange but sound models run and give physical figures.
        {"a 10 m dipole at 1 kHz", "slow.ant", "FREQ 0.001\nWIRE 0 0 -5 0 0 5\nSOURCE 1 50\n", 0, ""},
        {"a wire 14 wavelengths long (fine azimuth lobes)", "long.ant",
         "FREQ 14\nWIRE 0 0 0 300 0 0 seg=450\nSOURCE 1 1\n", 0, ""},
        {"a shorted first port beside a driven one", "short.ant",
         "FREQ 14\nWIRE 0 0 -5 0 0 5\nSOURCE 1 50 v=0\nWIRE 1 0 -5 1 0 5\nSOURCE 2 50\n", 0, ""},
        {"a Windows-1252 title", "title.ant", "TITLE Z\xe9ro \xb0 \x80 \x81 \xc3\xa9t\xc3\xa9\n" + DIPOLE, 0, ""},
        {"a cut UTF-8 sequence in the title", "cut.ant", "TITLE \xe2\x82\n" + DIPOLE, 0, ""},
        {"a Windows-1252 error message", "kw.ant", "W\xc9RE 0 0 0 0 0 1\n" + DIPOLE, 2,
         "line 1: unknown keyword 'W\xc9RE'"},
    };
    const std::string dir = fixture_tmpdir("hostile");
    for (const Hostile& h : cases) {
        const std::string model = dir + "/" + h.file;
        {
            std::ofstream f(model, std::ios::binary);
            f << h.text;
        }
        const std::string out = dir + "/out_" + h.file;
        const RunOut r = kelmo({model, "-q", "-o", out});
        EXPECT_EQ(r.code, h.code) << h.what << ": " << r.out;
        if (h.code != 0) {
            EXPECT_TRUE(matches("ERROR: " + h.message + "\n", r.out)) << h.what << ": " << r.out;
        } else {
            // json::parse refuses ill-formed UTF-8 as well as bad syntax.
            json j;
            ASSERT_NO_THROW(j = json::parse(fixture_read(out + "/results.json"))) << h.what;
            expect_physical(j, h.what);
        }
        // The preview reads and meshes the same model: its mesh.json is valid in both forms.
        const RunOut p = kelmo({model, "-q", "-mesh", "-o", out});
        EXPECT_EQ(p.code, h.code == 2 || h.code == 3 ? h.code : 0) << h.what;
        json m;
        ASSERT_NO_THROW(m = json::parse(fixture_read(out + "/mesh.json"))) << h.what;
        const bool ascii = std::all_of(p.out.begin(), p.out.end(), [](char c) { return (unsigned char)c < 0x80; });
        if (p.code != 0 && ascii) {
            EXPECT_EQ("ERROR: " + m["error"].get<std::string>() + "\n", p.out) << h.what;
        }
    }
}

}  // namespace
