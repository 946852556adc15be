// Entry of kelmo: mode dispatch, and the start of a plain run (options, model reading).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/run.h"
#include "mom/dist.h"
#include "optim/check.h"
#include "optim/optim.h"

namespace {

// A step that is no usable number (also "inf" or "nan") counts as 0: the model's value stays.
double step_arg(const char* text) {
    double v = std::atof(text);
    return std::isfinite(v) ? v : 0;
}

// Same wording as the first line of the report banner.
const char* const MAKER_NOTICE = "- wire and planar antennas (thin-wire moment method)";

int usage() {
    std::fprintf(stderr, "usage: kelmo <input.ant|input.nec> [-o outdir] [-conv]\n");
    return EXIT_USAGE;
}

}  // namespace

int kelmo_main(int argc, char** argv) {
    // The two special modes need an argument after their word; "kelmo -opt" alone is a
    // plain run of a model named "-opt".
    // They solve many small models one after another on one process; the others of a
    // parallel launch have nothing to do.
    const bool opt = argc > 2 && !std::strcmp(argv[1], "-opt"), check = argc > 2 && !std::strcmp(argv[1], "-check");
    if ((opt || check) && dist_rank() != 0) return EXIT_OK;
    if (opt) return opt_main(argc, argv);
    if (check) return check_main(argc, argv);
    return run_main(argc, argv);
}

int run_main(int argc, char** argv) {
    RunOptions opt;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        bool has_value = i + 1 < argc;
        if (!std::strcmp(a, "-o") && has_value) {
            opt.outdir = argv[++i];
        } else if (!std::strcmp(a, "-dth") && has_value) {
            opt.dth = step_arg(argv[++i]);
        } else if (!std::strcmp(a, "-dph") && has_value) {
            opt.dph = step_arg(argv[++i]);
        } else if (!std::strcmp(a, "-conv")) {
            opt.conv = 1;
        } else if (!std::strcmp(a, "-q")) {
            opt.quiet = 1;
        } else if (!std::strcmp(a, "-mesh")) {
            opt.preview = 1;
        } else if (!std::strcmp(a, "-v")) {
            std::printf("Vantrel %s %s\n", KELMO_VERSION, MAKER_NOTICE);
            std::fflush(stdout);
            return EXIT_OK;
        } else {
            // A value option standing last lands here too and is taken as the model path.
            opt.model_path = a;
        }
    }
    if (!opt.model_path) return usage();

    const long long t0_ms = run_clock_ms();

    Model model;
    char msg[512];
    if (model_read(opt.model_path, model, msg, sizeof msg) != 0) {
        if (opt.preview) write_mesh_error(opt.outdir, msg);
        std::printf("ERROR: %s\n", msg);
        std::fflush(stdout);
        return EXIT_MODEL;
    }
    if (opt.dth > 0) model.dth = opt.dth;
    if (opt.dph > 0) model.dph = opt.dph;
    return run_sequence(model, opt, t0_ms);
}
