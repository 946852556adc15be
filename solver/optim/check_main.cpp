// The "-check" mode: runs each manifest case once, compares its design results with the
// references and writes the PASS/FAIL lines to the console and validation_report.txt.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/out_path.h"
#include "driver/run.h"
#include "optim/check.h"

namespace {

constexpr int CHECK_FAILED = 1;          // exit code: a check failed or the manifest is unreadable
constexpr int MANIFEST_MAX_LINES = 600;  // non-empty lines read from a manifest
constexpr size_t REMEMBER_MAX = 400;     // case identifiers remembered as already run
constexpr size_t REMEMBER_ID_MAX = 63;   // longer identifiers are run at every occurrence

// The report goes to the console and, when it could be opened, to the report file.
struct Report {
    FILE* file = nullptr;
    void line(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        va_list ap;
        va_start(ap, fmt);
        if (file) {
            va_list aq;
            va_copy(aq, ap);
            std::vfprintf(file, fmt, aq);
            va_end(aq);
        }
        std::vprintf(fmt, ap);
        va_end(ap);
    }
};

bool remembered(const std::vector<std::string>& done, const std::string& id) {
    for (const std::string& d : done)
        if (d == id) return true;
    return false;
}

// Runs one case into outdir/id. A results.json left there by an earlier validation is
// removed first, so that a run that fails can never pass on old figures.
void run_case(const std::string& outdir, const CheckLine& c, const std::string& dir) {
    const std::string case_dir = outdir + "/" + c.id;
    std::remove((case_dir + "/results.json").c_str());
    std::string a0 = "kelmo", a1 = "-q", a2 = "-o", a3 = case_dir, a4 = dir + c.model;
    char* args[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr};
    const int rc = run_main(5, args);
    if (rc != EXIT_OK) std::printf("  (run of %s failed)\n", c.model.c_str());
    std::fflush(stdout);
}

}  // namespace

int check_main(int argc, char** argv) {
    const char* manifest = argv[2];
    // An empty folder name is the current folder, never the root of the file system.
    const std::string outdir = argc > 3 ? (argv[3][0] ? argv[3] : ".") : "validation_out";
    const bool norun = argc > 4 && !std::strcmp(argv[4], "-norun");

    std::string text;
    if (slurp(manifest, text) != 0) {
        std::printf("cannot read %s\n", manifest);
        return CHECK_FAILED;
    }
    make_out_dir(outdir.c_str());
    int ok = 0;
    const std::string report_path = out_path(outdir.c_str(), "validation_report.txt", ok);
    Report rep;
    if (ok) rep.file = std::fopen(report_path.c_str(), "w");

    rep.line("Vantrel %s - traceable validation (%s)\n\n", KELMO_VERSION, manifest);
    std::fflush(stdout);

    const std::string dir = manifest_dir(manifest);
    std::vector<std::string> done;
    int passed = 0, failed = 0, nonempty = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t eol = text.find('\n', at);
        if (eol == std::string::npos) eol = text.size();
        const std::string line = text.substr(at, eol - at);
        at = eol + 1;
        if (line.empty()) continue;
        if (++nonempty > MANIFEST_MAX_LINES) {
            rep.line("(only the first %d lines of the manifest are read)\n", MANIFEST_MAX_LINES);
            break;
        }
        CheckLine c;
        if (!check_parse_line(line, c)) continue;

        if (!norun && !remembered(done, c.id)) {
            run_case(outdir, c, dir);
            if (done.size() < REMEMBER_MAX && c.id.size() <= REMEMBER_ID_MAX) done.push_back(c.id);
        }

        double value, ref;
        const bool have = case_value(outdir.c_str(), c.id.c_str(), c.quantity.c_str(), &value) == 0 &&
                          check_reference(outdir.c_str(), c.ref, &ref) == 0;
        bool pass = false;
        if (!have) {
            rep.line("%-4s %-22s %-5s  no result                                   %s\n", "FAIL", c.id.c_str(),
                     c.quantity.c_str(), c.model.c_str());
        } else {
            // A difference that is no number fails: the comparison is false.
            pass = check_tolerance(c.tol, ref) >= std::fabs(value - ref);
            rep.line("%-4s %-22s %-5s %12.5g  ref %12.5g  tol %-6s  [%s] %s\n", pass ? "PASS" : "FAIL", c.id.c_str(),
                     c.quantity.c_str(), value, ref, c.tol.c_str(), c.source.c_str(), c.note.c_str());
        }
        (pass ? passed : failed)++;
        std::fflush(stdout);
    }

    rep.line("\n%d of %d checks passed\n", passed, passed + failed);
    if (rep.file) {
        const bool written = out_close(rep.file) == 0;
        if (written) std::printf("Report: %s\n", report_path.c_str());
    }
    std::fflush(stdout);
    return failed > 0 ? CHECK_FAILED : EXIT_OK;
}
