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

const char* EX_MSG = "only voltage sources (EX 0) are supported";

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
        if (r != 0 && msg.find(EX_MSG) != std::string::npos) {
            excluded++;
            continue;
        }
        considered++;
        if (r == 0 && nec_total_segments(m) == expect) agree++;
        else
            misses << "  " << line.substr(0, tab) << ": " << (r == 0 ? "" : msg) << " segments "
                   << nec_total_segments(m) << " vs " << expect << "\n";
    }
    std::printf("nec2c agreement: %d of %d (%d excluded for their EX type)\n%s", agree, considered,
                excluded, misses.str().c_str());
    ASSERT_GT(considered, 0);
    EXPECT_GE(agree, 0.98 * considered) << misses.str();
}

}  // namespace
