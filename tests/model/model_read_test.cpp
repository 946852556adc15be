#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ant_text.h"
#include "model/model.h"

namespace {

TEST(ModelRead, ChecksInOrder) {
    struct CheckCase {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "no wires defined"},
        {"TITLE only\nFREQ 14\n", "no wires defined"},
        {"WIRE 0 0 -5 0 0 5\nSOURCE 1 50\n", "no frequency (FREQ) given"},
        {"WIRE 0 0 -5 0 0 5\nFREQ 0\nSWEEP 10 20 1\nSOURCE 1 50\n", "no frequency (FREQ) given"},
        {"WIRE 0 0 -5 0 0 5\nFREQ 14\n", "no source defined"},
        {"CURVE t 0 0\nFREQ 14\n", "no source defined"},
    };
    for (const CheckCase& c : cases) {
        Model m;
        std::string msg;
        EXPECT_EQ(read_ant_text(c.text, m, msg), -1) << c.text;
        EXPECT_EQ(msg, c.message) << c.text;
    }
}

TEST(ModelRead, SweepGivesDesignFrequencyAndFmax) {
    char msg[512];
    Model m;
    std::string path = fixture("sweep_only.ant");
    ASSERT_EQ(model_read(path.c_str(), m, msg, sizeof msg), 0) << msg;
    EXPECT_NEAR(m.f0, 14.175e6, 1e-3);
    EXPECT_NEAR(m.fmax, 14.35e6, 1e-3);
    EXPECT_EQ(m.wires[0].sigma, 1e7) << "mat=steel stays";
    EXPECT_EQ(m.wires[1].sigma, 5.8e7) << "MATERIAL copper fills in";
    EXPECT_EQ(m.is_nec, 0);

    std::string s;
    ASSERT_EQ(read_ant_text(std::string("SWEEP 30 10 5\nWIRE 0 0 -5 0 0 5\nSOURCE 1 50\n"), m, s), 0) << s;
    EXPECT_EQ(m.f0, 20e6);
    EXPECT_EQ(m.fmax, 30e6) << "a falling sweep still takes fmax from its top";
    ASSERT_EQ(read_ant_text(std::string("FREQ 14\nSWEEP 1 2 5\nWIRE 0 0 -5 0 0 5\nSOURCE 1 50\n"), m, s), 0);
    EXPECT_EQ(m.f0, 14e6) << "an explicit FREQ is kept";
    EXPECT_EQ(m.fmax, 2e6);
}

TEST(ModelRead, DefaultsTitleAndRepeatedReads) {
    Model m;
    std::string msg;
    ASSERT_EQ(read_ant_text(std::string("GROUND real\nWIRE 0 0 0 1 1 1\n") + MINIMAL_TAIL, m, msg), 0);
    ASSERT_EQ(m.ground, GND_REAL);
    // A second read into the same Model starts from the defaults again.
    ASSERT_EQ(read_ant_text(MINIMAL_TAIL, m, msg), 0) << msg;
    EXPECT_EQ(m.ground, GND_FREE);
    EXPECT_EQ(m.nwire(), 1);
    EXPECT_EQ(m.z0ref, 50);
    EXPECT_EQ(m.segwl, 30);
    EXPECT_EQ(m.taper, 1);
    EXPECT_EQ(m.dth, 2);
    EXPECT_EQ(m.dph, 5);
    EXPECT_EQ(m.gnd_eps, 13);
    EXPECT_EQ(m.gnd_sigma, 0.005);
    EXPECT_EQ(m.pcb_eps, 0);
    EXPECT_EQ(m.fmax, 14e6);
    EXPECT_EQ(m.nfreq, 0);
    EXPECT_EQ(std::string(m.title), ant_scratch_path()) << "no TITLE: the file path";
}

TEST(ModelRead, UnreadablePaths) {
    Model m;
    char msg[512];
    EXPECT_EQ(model_read("/nonexistent/dir/x.ant", m, msg, sizeof msg), -1);
    EXPECT_STREQ(msg, "cannot open /nonexistent/dir/x.ant");
    std::string dir = std::filesystem::temp_directory_path().string();
    EXPECT_EQ(model_read(dir.c_str(), m, msg, sizeof msg), -1);
    EXPECT_EQ(std::string(msg), "cannot open " + dir);
    if (std::filesystem::exists("/dev/zero")) {  // endless bytes: refused, not read forever
        EXPECT_EQ(model_read("/dev/zero", m, msg, sizeof msg), -1);
        EXPECT_STREQ(msg, "cannot open /dev/zero");
    }
    // A short buffer gets a cut message, never an overrun.
    char small[8];
    EXPECT_EQ(model_read("/nonexistent/x.ant", m, small, sizeof small), -1);
    EXPECT_STREQ(small, "cannot ");
}

}  // namespace
