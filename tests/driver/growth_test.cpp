// Long runs keep no memory per step: a sweep of 200 frequencies and an optimizer run of some
// 300 evaluations reach the same peak as short ones. Under the sanitizer build the runs also
// end with LeakSanitizer's report: any leak fails them with a non-zero exit.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <vector>

#include "driver_fixture.h"

namespace {

struct Peak {
    int code = -1;
    long kb = 0;  // peak resident memory
};

// Runs kelmo with the arguments, output discarded, and measures its peak resident memory. An
// AddressSanitizer build keeps no freed memory in quarantine, so that its peak is the
// program's own.
Peak kelmo_peak(const std::vector<std::string>& args) {
    std::string asan = "quarantine_size_mb=0";
    if (const char* o = std::getenv("ASAN_OPTIONS")) asan = std::string(o) + ":" + asan;
    std::vector<char*> argv{const_cast<char*>(KELMO_BIN)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Peak p;
    const pid_t pid = fork();
    if (pid < 0) return p;
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("ASAN_OPTIONS", asan.c_str(), 1);
        execv(KELMO_BIN, argv.data());
        _exit(127);
    }
    int st = 0;
    rusage ru{};
    if (wait4(pid, &st, 0, &ru) != pid) return p;
    p.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    p.kb = ru.ru_maxrss;
    return p;
}

// A dipole of 60 unknowns: each frequency fills and factors a 58 KB matrix, so a matrix kept
// per step would add about 10 MB over the longer run.
const std::string DIPOLE = "VAR L=10\nFREQ 14\nWIRE 0 0 -L/2 0 0 L/2 seg=61\nSOURCE 1 50\n";
constexpr long SLACK_KB = 4096;

void expect_flat(const char* what, const std::string& dir, const std::string& shorter, const std::string& longer,
                 std::vector<std::string> args) {
    Peak p[2];
    const std::string texts[2] = {shorter, longer};
    for (int i = 0; i < 2; i++) {
        const std::string model = dir + "/" + what + std::to_string(i) + ".ant";
        std::ofstream(model) << texts[i];
        std::vector<std::string> a = args;
        a.push_back(model);
        a.insert(a.end(), {"-q", "-o", dir + "/out" + std::to_string(i)});
        p[i] = kelmo_peak(a);
        ASSERT_EQ(p[i].code, 0) << what << " " << i << " (a leak under the sanitizer build ends in a non-zero exit)";
    }
    EXPECT_LE(p[1].kb, p[0].kb + SLACK_KB) << what << ": peak " << p[0].kb << " kB, then " << p[1].kb << " kB";
}

TEST(Growth, PeakMemoryDoesNotGrowWithTheCount) {
    const std::string dir = fixture_tmpdir("growth");
    expect_flat("sweep", dir, DIPOLE + "SWEEP 13 15 20\n", DIPOLE + "SWEEP 13 15 200\n", {});
    // pop 15: 45 evaluations, then 315.
    const std::string opt = DIPOLE + "OPTVAR L 9 11\nGOAL r target=50\nGOAL x target=0\n";
    expect_flat("opt", dir, opt + "OPTSET pop=15 gen=2 seed=1\n", opt + "OPTSET pop=15 gen=20 seed=1\n", {"-opt"});
}

}  // namespace
