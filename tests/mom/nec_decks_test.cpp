// NEC-2 decks solved through the whole chain: each deck shows one rule by which a deck
// computes what its author meant, checked against the same structure written plainly, a
// closed form, and the peer engine nec2c.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mesh/mesh.h"
#include "model/model.h"
#include "mom/solve.h"
#include "nec2c_report.h"

using cd = std::complex<double>;

namespace {

std::string deck_path(const std::string& name) { return std::string(KELMO_FIXTURES) + "/mom/decks/" + name; }

struct Solved {
    std::vector<cd> z;  // impedance of every source, in card order
    int nunk = 0;
};

// Reads, meshes and solves a deck at its design frequency.
Solved solve_deck(const std::string& path) {
    Solved out;
    Model model;
    Mesh mesh;
    char msg[512] = {0};
    EXPECT_EQ(model_read(path.c_str(), model, msg, sizeof msg), 0) << path << ": " << msg;
    EXPECT_EQ(mesh_build(model, mesh, model.f0, msg, sizeof msg), 0) << path << ": " << msg;
    if (mesh.nunk == 0) return out;
    std::vector<cd> cur((size_t)mesh.nunk), isrc((size_t)model.nsrc());
    FreqSolution sol;
    EXPECT_EQ(solve_freq(model, mesh, model.f0, cur.data(), sol, isrc.data()), 0) << path;
    for (int s = 0; s < model.nsrc(); s++) out.z.push_back(model.sources[(size_t)s].v / isrc[(size_t)s]);
    out.nunk = mesh.nunk;
    mesh_free(mesh);
    return out;
}

std::string text_of(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void expect_same(const std::vector<cd>& a, const std::vector<cd>& b, double rel) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); i++) EXPECT_LT(std::abs(a[i] - b[i]), rel * std::abs(b[i])) << "source " << i + 1;
}

// Two parallel dipoles fed alike, the second made other than by writing it out, are fed in
// phase: each deck gives the impedances of the same pair written out plainly, and its two
// sources one impedance.
TEST(NecDecks, PairMadeIndirectlyIsFedInPhase) {
    const struct {
        const char* deck;
        const char* written;
    } cases[] = {
        // A copy reflected by GX keeps the order of its ends, so a source on it drives the
        // image of the original's current, exactly as when both are written out running the
        // same way.
        {"gx_pair.nec", "gx_pair_written.nec"},
        // An EX 5 source drives its segment's own direction: a dipole whose fed segment starts
        // a wire listed before the wire ending there is fed like a plain one beside it.
        {"ex5_pair.nec", "ex5_pair_written.nec"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deck);
        Solved pair = solve_deck(deck_path(c.deck));
        Solved written = solve_deck(deck_path(c.written));
        expect_same(pair.z, written.z, 1e-9);
        EXPECT_EQ(pair.z.size(), 2u);
        if (pair.z.size() != 2u) continue;
        // In phase, 0.3 wavelengths apart: the mutual impedance raises R above a lone dipole's.
        EXPECT_GT(pair.z[0].real(), 100);
        EXPECT_LT(std::abs(pair.z[0] - pair.z[1]), 1e-9 * std::abs(pair.z[0]));
    }
}

// The image of a GC-tapered wire fed off centre is the mirror of the original only when its
// segments run, lengthen and thicken from the image of the original's first end: then the
// pair is symmetric and both sources see one impedance. The wire leans towards the mirror
// plane, so no other symmetry can hide a fault: an image whose taper runs from its other end
// is off by 3 %, one numbered from its other end (its feed moved) by 60 %.
TEST(NecDecks, ReflectedTaperKeepsItsDirection) {
    Solved gx = solve_deck(deck_path("gx_taper.nec"));
    ASSERT_EQ(gx.z.size(), 2u);
    EXPECT_LT(std::abs(gx.z[0] - gx.z[1]), 1e-9 * std::abs(gx.z[0])) << gx.z[0] << " vs " << gx.z[1];
}

// EX 5 puts its source at the first end of the named segment: on a dipole of 8 segments fed
// on segment 5 that is the centre of the wire, so the source sits on the middle node and
// the currents are mirror images about it (on the segment's middle they would not be).
TEST(NecDecks, SlopeDiscontinuitySourceSitsAtTheSegmentStart) {
    Model model;
    Mesh mesh;
    char msg[512] = {0};
    ASSERT_EQ(model_read(deck_path("ex5_centre.nec").c_str(), model, msg, sizeof msg), 0) << msg;
    ASSERT_EQ(mesh_build(model, mesh, model.f0, msg, sizeof msg), 0) << msg;
    std::vector<cd> cur((size_t)mesh.nunk), isrc(1);
    FreqSolution sol;
    ASSERT_EQ(solve_freq(model, mesh, model.f0, cur.data(), sol, isrc.data()), 0);
    auto z_of = [&](int u) { return mesh.nodes[(size_t)mesh.unks[(size_t)u].node].pos[2]; };
    EXPECT_LT(std::abs(z_of(model.sources[0].unk)), 1e-12);
    for (int u = 0; u < mesh.nunk; u++) {
        int mirror = -1;
        for (int v = 0; v < mesh.nunk; v++)
            if (std::abs(z_of(v) + z_of(u)) < 1e-9) mirror = v;
        ASSERT_GE(mirror, 0) << "no node mirrors z = " << z_of(u);
        EXPECT_LT(std::abs(cur[(size_t)u] - cur[(size_t)mirror]), 1e-9 * std::abs(cur[(size_t)u]));
    }
    mesh_free(mesh);
}

// Grid wires listed twice (as meshed surfaces list shared edges) would make a current loop
// around each pair that radiates nothing, and the matrix singular. Each pair carries its
// current as one conductor: the same answer as the grid listed once.
TEST(NecDecks, WiresListedTwiceCarryOneCurrent) {
    Solved twice = solve_deck(deck_path("grid_twice.nec"));
    Solved once = solve_deck(deck_path("grid_once.nec"));
    EXPECT_EQ(twice.nunk, once.nunk);
    expect_same(twice.z, once.z, 1e-9);
}

// A line whose far end is closed by a shunt admittance of 1e10 S is a shorted stub: across
// the feed it adds -j cot(beta l) / Z0 to the dipole's admittance.
TEST(NecDecks, ShuntAdmittanceShortsAStub) {
    const std::string stub = deck_path("tl_stub.nec");
    Solved with = solve_deck(stub);
    std::string plain = text_of(stub);
    plain.erase(plain.find("TL "), plain.find('\n', plain.find("TL ")) + 1 - plain.find("TL "));
    const std::string plain_path = testing::TempDir() + "nec_decks_plain.nec";
    std::ofstream(plain_path) << plain;
    Solved without = solve_deck(plain_path);
    std::remove(plain_path.c_str());
    ASSERT_EQ(with.z.size(), 1u);
    ASSERT_EQ(without.z.size(), 1u);
    const double beta_l = 2 * 3.141592653589793 * 299.8e6 / 299792458.0 * 0.125;
    const cd y_stub = cd(0, -1.0 / std::tan(beta_l)) / 50.0;
    const cd expect = 1.0 / (1.0 / without.z[0] + y_stub);
    EXPECT_LT(std::abs(with.z[0] - expect), 1e-4 * std::abs(expect)) << with.z[0] << " vs " << expect;
}

// The same decks through nec2c: every source within 5 % (the feed models differ: a gap on a
// segment there, a node here). Each deck rests on one rule: reflection, execution groups,
// line shunts, GE without GN, no FR card, and a wire grid.
TEST(NecDecks, AgreeWithNec2c) {
    if (!nec2c::installed()) GTEST_SKIP() << "nec2c not installed";
    for (const char* name :
         {"gx_pair.nec", "two_groups.nec", "tl_stub.nec", "ge_without_gn.nec", "no_fr.nec", "grid_once.nec"}) {
        SCOPED_TRACE(name);
        const std::string report = testing::TempDir() + "nec_decks.out";
        ASSERT_TRUE(nec2c::run(deck_path(name), report));
        std::vector<cd> ref = nec2c::source_impedances(report);
        std::remove(report.c_str());
        Solved k = solve_deck(deck_path(name));
        for (size_t i = 0; i < ref.size() && i < k.z.size(); i++)
            std::printf("%s source %zu: %.2f %+.2fj, nec2c %.2f %+.2fj\n", name, i + 1, k.z[i].real(), k.z[i].imag(),
                        ref[i].real(), ref[i].imag());
        expect_same(k.z, ref, 0.05);
    }
}

}  // namespace
