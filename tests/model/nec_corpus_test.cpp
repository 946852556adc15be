// Decks written by other people and programs: all must read without harm, and those the
// peer engine nec2c accepts must give the segment counts it reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "nec_text.h"

namespace fs = std::filesystem;

namespace {

// Decks refused for what cannot be computed: excitations other than voltage sources, and
// surface patches.
const char* REFUSED = "is not supported";

std::vector<fs::path> corpus_decks() {
    std::vector<fs::path> decks;
    fs::path root(KELMO_NECDECKS);
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return decks;
    for (const auto& e : fs::recursive_directory_iterator(root, ec))
        if (e.is_regular_file() && e.path().filename() != "INDEX.md") decks.push_back(e.path());
    std::sort(decks.begin(), decks.end());
    return decks;
}

int read_path(const fs::path& p, Model& m, std::string& msg) {
    char buf[512];
    std::memset(buf, 'x', sizeof buf);  // the message must come back terminated
    int r = model_read(p.string().c_str(), m, buf, sizeof buf);
    msg.assign(buf, strnlen(buf, sizeof buf));
    EXPECT_LT(msg.size(), sizeof buf) << p;
    return r;
}

TEST(NecCorpus, EveryDeckReadsWithoutHarm) {
    auto decks = corpus_decks();
    if (decks.empty()) GTEST_SKIP() << "no deck corpus at " << KELMO_NECDECKS;
    int ok = 0;
    for (const fs::path& p : decks) {
        Model m;
        std::string msg;
        int r = read_path(p, m, msg);
        EXPECT_TRUE(r == 0 || r == -1) << p;
        EXPECT_EQ(msg.find_first_of("\r\n"), std::string::npos) << p << ": " << msg;
        if (r == 0) {
            ok++;
            for (const Wire& w : m.wires) {
                bool finite = std::isfinite(w.radius) && w.radius > 0;
                for (int j = 0; j < 3; j++) finite = finite && std::isfinite(w.a[j]) && std::isfinite(w.b[j]);
                EXPECT_TRUE(finite) << p << " tag " << w.tag;
                EXPECT_GE(w.nseg, 0) << p;
            }
        }
    }
    std::printf("corpus: %d of %zu decks read without error\n", ok, decks.size());
}

TEST(NecCorpus, SegmentCountsAgreeWithNec2c) {
    if (corpus_decks().empty()) GTEST_SKIP() << "no deck corpus at " << KELMO_NECDECKS;
    std::ifstream in(nec_fixture("corpus_segments.tsv"));
    ASSERT_TRUE(in) << "missing corpus_segments.tsv";
    std::string line;
    int considered = 0, agree = 0, excluded = 0;
    std::ostringstream misses;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        fs::path p = fs::path(KELMO_NECDECKS) / line.substr(0, tab);
        long expect = std::stol(line.substr(tab + 1));
        Model m;
        std::string msg;
        int r = read_path(p, m, msg);
        if (r != 0 && msg.find(REFUSED) != std::string::npos) {
            excluded++;
            continue;
        }
        considered++;
        if (r == 0 && nec_total_segments(m) == expect)
            agree++;
        else
            misses << "  " << line.substr(0, tab) << ": " << (r == 0 ? "" : msg) << " segments "
                   << nec_total_segments(m) << " vs " << expect << "\n";
    }
    std::printf("nec2c agreement: %d of %d (%d refused for their excitation or surface patches)\n%s", agree, considered,
                excluded, misses.str().c_str());
    ASSERT_GT(considered, 0);
    EXPECT_GE(agree, 0.98 * considered) << misses.str();
}

bool has_sy_card(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        if (line.size() >= 3 && (line[0] == 'S' || line[0] == 's') && (line[1] == 'Y' || line[1] == 'y') &&
            (line[2] == ' ' || line[2] == '\t'))
            return true;
    return false;
}

// Decks of the symbol dialect read to complete geometry: every wire has a length and a
// segment count; reading stops at most at the model's final checks or the EX rule.
TEST(NecCorpus, SymbolDecksReadToTheirGeometry) {
    auto decks = corpus_decks();
    if (decks.empty()) GTEST_SKIP() << "no deck corpus at " << KELMO_NECDECKS;
    int nsy = 0, good = 0;
    std::ostringstream bad;
    for (const fs::path& p : decks) {
        if (!has_sy_card(p)) continue;
        nsy++;
        Model m;
        std::string msg;
        int r = read_path(p, m, msg);
        bool ok =
            r == 0 || msg == "no wires defined" || msg == "no source defined" || msg.find(REFUSED) != std::string::npos;
        for (const Wire& w : m.wires) {
            double len = std::sqrt((w.a[0] - w.b[0]) * (w.a[0] - w.b[0]) + (w.a[1] - w.b[1]) * (w.a[1] - w.b[1]) +
                                   (w.a[2] - w.b[2]) * (w.a[2] - w.b[2]));
            ok = ok && len > 0 && w.nseg >= 1;
        }
        if (ok)
            good++;
        else
            bad << "  " << p.lexically_relative(KELMO_NECDECKS).string() << ": " << msg << "\n";
    }
    std::printf("symbol decks: %d of %d read to complete geometry\n%s", good, nsy, bad.str().c_str());
    ASSERT_GT(nsy, 0);
    EXPECT_GE(good, 0.9 * nsy) << bad.str();
}

// Wires of symbol decks checked against what their comments say they are.
TEST(NecCorpus, SymbolDecksMatchTheirComments) {
    if (corpus_decks().empty()) GTEST_SKIP() << "no deck corpus at " << KELMO_NECDECKS;
    const double PI = 3.141592653589793, FT = 0.3048;
    struct Case {
        const char* deck;
        int wire;
        bool second_end;
        double x, y, z;
        const char* what;
    } cases[] = {
        // Inverted V, apex 20 m high, 110 degrees between 20 m legs.
        {"stevenmburns__antennaknobs/2segCtrExample3.nec", 0, false, -20 * std::sin(55 * PI / 180), 0,
         20 - 20 * std::cos(55 * PI / 180), "left leg end"},
        {"stevenmburns__antennaknobs/2segCtrExample3.nec", 2, true, 20 * std::sin(55 * PI / 180), 0,
         20 - 20 * std::cos(55 * PI / 180), "right leg end"},
        // Diamond quad: apex 100 ft, 30.5 ft top legs at 45 degrees, 8.75 ft boom half-spacing.
        {"AndreiVincene__nec2_python/40quad.nec", 0, true, 8.75 * FT, 30.5 * FT * std::sin(PI / 4),
         (100 - 30.5 * std::cos(PI / 4)) * FT, "loop corner"},
        // Clover leaf at 5.58 GHz: quarter-wave bars at 0 and 90 degrees, the elevated bar
        // rising 40 degrees above a 1 mm mast.
        {"DavidCosialls__4nec2_Log_Antenna/EJEMPLO.NEC", 0, true, 3e8 / 5.58e9 / 4, 0, 0, "bar at 0"},
        {"DavidCosialls__4nec2_Log_Antenna/EJEMPLO.NEC", 1, true, 0, 3e8 / 5.58e9 / 4, 0, "bar at 90"},
        {"DavidCosialls__4nec2_Log_Antenna/EJEMPLO.NEC", 4, true, 3e8 / 5.58e9 / 4 * std::cos(40 * PI / 180), 0,
         0.001 + 3e8 / 5.58e9 / 4 * std::sin(40 * PI / 180), "elevated bar"},
        // Loaded dipole of 281.214 ft in 26 sections at 20 m: the outer end of wire 1.
        {"AndreiVincene__nec2_python/36ccd.nec", 0, false, -281.214 * FT / 2, 0, 20, "left end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.deck) + ", " + c.what);
        Model m;
        std::string msg;
        ASSERT_EQ(read_path(fs::path(KELMO_NECDECKS) / c.deck, m, msg), 0) << msg;
        ASSERT_LT(c.wire, m.nwire());
        const double* p = c.second_end ? m.wires[c.wire].b : m.wires[c.wire].a;
        const double want[3] = {c.x, c.y, c.z};
        for (int j = 0; j < 3; j++) EXPECT_NEAR(p[j], want[j], 1e-6 * (1 + std::fabs(want[j]))) << "axis " << j;
    }
    // The loading coils of the loaded dipole: 377.82 pF.
    Model m;
    std::string msg;
    ASSERT_EQ(read_path(fs::path(KELMO_NECDECKS) / "AndreiVincene__nec2_python/36ccd.nec", m, msg), 0) << msg;
    ASSERT_EQ(m.nload(), 2);
    EXPECT_NEAR(m.loads[0].c, 377.82e-12, 1e-18);
}

}  // namespace
