// Telling NEC-2 decks from native files, and decks written in the shapes found in the wild.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "model/readers.h"
#include "nec_text.h"

namespace {

// model_is_nec on the given bytes in a file of the given name; also checks the rewind.
int is_nec(const char* name, const std::string& text) {
    std::string path = nec_scratch_dir() + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    f = std::fopen(path.c_str(), "rb");
    int r = model_is_nec(path.c_str(), f);
    EXPECT_EQ(std::ftell(f), 0) << name << " not rewound";
    std::fclose(f);
    std::filesystem::remove(path);
    return r;
}

TEST(NecRecognition, ByNameOrFirstCard) {
    struct Case {
        const char* name;
        const char* text;
        int nec;
    } cases[] = {
        {"dipole.txt", "CM a dipole\nGW 1 21 0 0 -5 0 0 5 0.001\n", 1},
        {"dipole.txt", " CM a dipole\n", 0},               // indented: not a card
        {"dipole.txt", "GW1 21 0 0 -5 0 0 5 0.001\n", 0},  // no separator after GW
        {"dipole.nec", "GW1 21 0 0 -5 0 0 5 0.001\n", 1},  // the name decides
        {"DIPOLE.NEC2", "TITLE x\n", 1},
        {"dipole.Nec", "", 1},
        {"a.nec.txt", "# note\n; note\n\n   \t\ncm,first\n", 1},
        {"a.txt", "ce\tcomment\n", 1},
        {"a.txt", "GW\t1 3 0 0 0 0 0 1 0.001\n", 1},
        {"a.txt", "CE\r\n", 1},
        {"a.txt", "CMX\n", 0},
        {"a.txt", "TITLE CM\nCM x\n", 0},  // only the first card line counts
        {"a.necx", "CM x\n", 1},
        {"a.ant",
         "\xEF\xBB\xBF"
         "CM saved with a byte-order mark\n",
         1},
        {"a.ant", "", 0},
        {"noext", "G", 0},
        {"dir.nec/a.txt", "WIRE 0 0 0 1 0 0\n", 0},  // a dot in a folder name is no extension
    };
    for (const Case& c : cases) EXPECT_EQ(is_nec(c.name, c.text), c.nec) << c.name << ": " << c.text;
}

TEST(NecRecognition, DeckReadByContentOrByName) {
    const std::string body = " 21 0 0 -5 0 0 5 0.001\nEX 0 1 11 0 1 0\nFR 0 1 0 0 14 0\nEN\n";
    Model m;
    std::string msg;
    // A CM first line makes a .txt file a deck.
    ASSERT_EQ(read_nec_text("CM dipole\nGW 1" + body, m, msg, "dipole.txt"), 0) << msg;
    EXPECT_EQ(m.is_nec, 1);
    EXPECT_EQ(m.nwire(), 1);
    // Indented, the same text goes to the native reader, which knows no CM keyword.
    EXPECT_EQ(read_nec_text(" CM dipole\nGW 1" + body, m, msg, "dipole.txt"), -1);
    EXPECT_EQ(m.is_nec, 0);
    EXPECT_EQ(msg.rfind("line 1: unknown keyword", 0), 0u) << msg;
    // GW glued to its tag: a deck only by its name, and the fields start right after GW.
    ASSERT_EQ(read_nec_text("GW1" + body, m, msg, "glued.nec"), 0) << msg;
    ASSERT_EQ(m.nwire(), 1);
    EXPECT_EQ(m.wires[0].tag, 1);
    EXPECT_EQ(m.wires[0].nseg, 21);
    EXPECT_EQ(read_nec_text("GW1" + body, m, msg, "glued.txt"), -1);
    EXPECT_EQ(m.is_nec, 0);
}

// The same 10 m dipole written in the shapes real decks take. GE 1 or -1 without a GN card
// only prepares the geometry for a ground that no card brings: the dipole is in free space.
TEST(NecRecognition, RealWorldShapes) {
    struct Case {
        const char* file;
        int ground;
    } cases[] = {
        {"commas.nec", GND_FREE},        {"tabs.nec", GND_FREE},         {"lowercase.nec", GND_FREE},
        {"crlf.nec", GND_FREE},          {"comments.nec", GND_FREE},     {"blank_lines.nec", GND_FREE},
        {"no_en.nec", GND_FREE},         {"ge_plus1.nec", GND_FREE},     {"ge_minus1.nec", GND_FREE},
        {"ignored_cards.nec", GND_FREE}, {"card_columns.nec", GND_FREE}, {"glued.nec", GND_FREE},
        {"after_en.nec", GND_FREE},      {"cr_only.nec", GND_FREE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Model m;
        std::string msg;
        ASSERT_EQ(read_nec_fixture(std::string("shapes/") + c.file, m, msg), 0) << msg;
        ASSERT_EQ(m.nwire(), 1);
        const Wire& w = m.wires[0];
        EXPECT_EQ(w.tag, 1);
        EXPECT_EQ(w.nseg, 21);
        EXPECT_DOUBLE_EQ(w.a[2], -5);
        EXPECT_DOUBLE_EQ(w.b[2], 5);
        EXPECT_DOUBLE_EQ(w.radius, 0.001);
        ASSERT_EQ(m.nsrc(), 1);
        EXPECT_EQ(m.sources[0].tag, 1);
        EXPECT_EQ(m.sources[0].seg, 11);
        EXPECT_EQ(m.sources[0].v, std::complex<double>(1, 0));
        EXPECT_DOUBLE_EQ(m.f0, 14.2e6);
        EXPECT_EQ(m.ground, c.ground);
        EXPECT_EQ(m.nload(), 0);
        EXPECT_EQ(m.ntl(), 0);
        // The title is the first comment's text, without line-end characters.
        std::string title = m.title;
        EXPECT_FALSE(title.empty());
        EXPECT_EQ(title.find_first_of("\r\n"), std::string::npos);
    }
}

}  // namespace
