// The run sequence after the model has been read: mesh, sweep, design frequency, pattern,
// convergence check, report and result files (or, in preview mode, only mesh.json).
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include "driver/conv_check.h"
#include "driver/lmatch.h"
#include "driver/out_path.h"
#include "driver/physical.h"
#include "driver/progress.h"
#include "driver/report.h"
#include "driver/result_files.h"
#include "driver/run.h"
#include "driver/run_result.h"
#include "driver/sweep_figures.h"
#include "farfield/pattern.h"
#include "ground/ground.h"
#include "mesh/mesh.h"
#include "mom/dist.h"
#include "mom/solve.h"

long long run_clock_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void write_mesh_error(const char* outdir, const char* message) {
    make_out_dir(outdir);
    int ok = 0;
    const std::string path = out_path(outdir, "mesh.json", ok);
    if (ok) write_mesh_error_json(path.c_str(), message);
}

namespace {

// Largest pattern grid: 1e7 points are 200 MB of gains and a result file of some 300 MB.
constexpr int PATTERN_MAXPOINTS = 10000000;

// Frequencies of the sweep: nfreq evenly spaced points when there are at least 2, else f0.
std::vector<double> sweep_points(const Model& m) {
    std::vector<double> f;
    if (m.nfreq >= 2) {
        for (int i = 0; i < m.nfreq; ++i) f.push_back(m.fstart + i * (m.fstop - m.fstart) / (m.nfreq - 1));
    } else {
        f.push_back(m.f0);
    }
    return f;
}

// Pattern steps and grid size at f0. The theta range is the full sphere unless the ground
// shuts off the lower half. A step of 0 or less would give an endless grid; such a model
// gets the default steps.
void pattern_dims(const Model& model, RunResult& res) {
    const double range = ground_upper_only(model) ? 90.0 : 180.0;
    res.dth = model.dth > 0 ? model.dth : 2.0;
    res.dph = model.dph > 0 ? model.dph : 5.0;
    const double nth = std::floor(range / res.dth + 1e-9) + 1, nph = std::floor(360.0 / res.dph + 1e-9) + 1;
    res.nth = nth * nph <= PATTERN_MAXPOINTS ? (int)nth : 0;
    res.nph = nth * nph <= PATTERN_MAXPOINTS ? (int)nph : 0;
}

// A solve that found no memory for its matrix: say how much it needed.
int solve_nomem(const Model& model, const Mesh& mesh, int spread) {
    char msg[512];
    dist_nomem_text(solve_order(model, mesh), spread, msg, (int)sizeof msg);
    printf("ERROR: %s\n", msg);
    return EXIT_SOLVE;
}

// The error line of a frequency that could not be solved; its exit code.
int solve_failed(const Model& model, const Mesh& mesh, int rc, double f, int spread) {
    if (rc == SOLVE_NOMEM) return solve_nomem(model, mesh, spread);
    printf("ERROR: singular matrix at %.6g MHz\n", f / 1e6);
    return EXIT_SOLVE;
}

int preview(Model& model, Mesh& mesh, const RunOptions& opt) {
    int ok = 0;
    const std::string path = out_path(opt.outdir, "mesh.json", ok);
    // The preview's reader looks only at the exit code and mesh.json, so a failed write
    // ends silently with code 5.
    if (!ok || write_mesh_json(path.c_str(), model, mesh) != 0) return EXIT_WRITE;
    if (!opt.quiet) printf("Mesh written to %s\n", path.c_str());
    return EXIT_OK;
}

}  // namespace

int run_sequence(Model& model, const RunOptions& opt, long long t0_ms) {
    // In a parallel launch every process runs this sequence; the first one alone writes.
    const int rank = dist_rank(), nproc = dist_size();
    const bool root = rank == 0;
    Mesh mesh;
    char msg[512] = {0};
    if (mesh_build(model, mesh, model.f0, msg, (int)sizeof msg) != 0) {
        printf("ERROR: %s\n", msg);
        fflush(stdout);
        if (opt.preview && root) write_mesh_error(opt.outdir, msg);
        return EXIT_MESH;
    }
    if (root) make_out_dir(opt.outdir);
    if (opt.preview) return root ? preview(model, mesh, opt) : EXIT_OK;

    RunResult res;
    pattern_dims(model, res);
    if (res.nth == 0) {
        // Five float arrays of that many points would not fit in memory; refuse before solving.
        printf("ERROR: pattern steps dth %g, dph %g need more than %d grid points\n", res.dth, res.dph,
               PATTERN_MAXPOINTS);
        return EXIT_MODEL;
    }

    if (!opt.quiet) report_header(stdout, model, mesh);

    res.cur.assign((size_t)mesh.nunk, 0.0);
    res.src_cur.assign((size_t)model.nsrc(), 0.0);
    const std::vector<double> freqs = sweep_points(model);
    // With several processes the sweep's frequencies are shared out when each process can
    // hold a whole matrix; otherwise every matrix is spread over all of them.
    const bool spread_sweep = nproc > 1 && freqs.size() > 1 && dist_spread_sweep(solve_order(model, mesh));
    const int spread = nproc > 1 && !spread_sweep;
    // A sweep point at exactly the design frequency is the design solve: its currents and
    // figures serve both, so the frequency is filled and factored once.
    std::vector<std::complex<double>> sweep_cur((size_t)mesh.nunk);
    size_t idesign = freqs.size();
    for (size_t i = freqs.size(); i-- > 0;)
        if (freqs[i] == model.f0) idesign = i;
    // Shared out, the points go round the processes with the design point on the first, which
    // alone has the design currents; the first process receives the others' rows in order.
    const size_t shift = idesign < freqs.size() ? idesign % (size_t)nproc : 0;
    auto owner = [&](size_t i) { return spread_sweep ? (int)((i + (size_t)nproc - shift) % (size_t)nproc) : rank; };
    // The design solve's own figures: radiated power, and the summary with beam widths.
    auto design_figures = [&]() {
        prad_record(model, mesh, res.cur.data(), res.design);
        pattern_summary(model, mesh, model.f0, res.cur.data(), res.design.pin, res.design, &res.bwaz, &res.bwel);
    };
    int failed = SOLVE_OK;  // first failure of this process's points
    for (size_t i = 0; i < freqs.size(); ++i) {
        const bool design = i == idesign;
        FreqSolution sol;
        int rc = failed;
        if (owner(i) != rank) {
            if (!root) continue;
            rc = dist_recv_point(owner(i), sol);
        } else if (failed == SOLVE_OK) {
            rc = solve_with_progress(model, mesh, freqs[i], design ? res.cur.data() : sweep_cur.data(), sol,
                                     design ? res.src_cur.data() : nullptr, opt.quiet, spread);
            if (rc == SOLVE_OK && design) {
                res.design = sol;
                design_figures();
                // The summary does not depend on the beam widths asked for with it.
                sol.ps = res.design.ps;
            } else if (rc == SOLVE_OK) {
                pattern_summary(model, mesh, freqs[i], sweep_cur.data(), sol.pin, sol, nullptr, nullptr);
            }
        }
        if (!root) {
            // A process that failed sends its failure for the rest of its points.
            if (spread_sweep) dist_send_point(rc, sol);
            failed = rc;
            continue;
        }
        if (rc != SOLVE_OK) {
            if (failed == SOLVE_OK) failed = solve_failed(model, mesh, rc, freqs[i], spread);
            if (!spread_sweep) return failed;
            // The other processes' rows still arrive; taken in, they end the run cleanly.
            continue;
        }
        if (failed != SOLVE_OK) continue;
        // Figures that are not physical end the run as a point that could not be solved. With
        // a matrix spread over several processes every one of them takes part in the next
        // solve, so only the first could stop; the check is left to runs that can stop alone.
        if (!spread && check_physical(model, mesh, design ? res.cur.data() : nullptr, design ? res.design : sol, design,
                                      msg, (int)sizeof msg) != 0) {
            printf("ERROR: %s\n", msg);
            failed = EXIT_SOLVE;
            if (!spread_sweep) return failed;
            continue;
        }
        if (!opt.quiet) {
            if (i == 0) report_sweep_heading(stdout);
            report_sweep_row(stdout, sol);
            fflush(stdout);  // a long sweep shows its progress row by row
        }
        res.sweep.push_back(sol);
    }
    if (failed != SOLVE_OK) return root ? failed : EXIT_SOLVE;
    // Shared out, the rest of the run is the first process's alone.
    if (spread_sweep && !root) return EXIT_OK;

    if (idesign == freqs.size()) {
        const int rc = solve_with_progress(model, mesh, model.f0, res.cur.data(), res.design, res.src_cur.data(),
                                           opt.quiet, spread);
        if (rc != SOLVE_OK) {
            if (rc == SOLVE_NOMEM) return solve_nomem(model, mesh, spread);
            printf("ERROR: singular matrix\n");
            return EXIT_SOLVE;
        }
        design_figures();
        if (!spread && check_physical(model, mesh, res.cur.data(), res.design, true, msg, (int)sizeof msg) != 0) {
            printf("ERROR: %s\n", msg);
            return EXIT_SOLVE;
        }
    }

    const size_t npat = (size_t)res.nth * (size_t)res.nph;
    res.gt.assign(npat, 0.f);
    res.gv.assign(npat, 0.f);
    res.gh.assign(npat, 0.f);
    res.gr.assign(npat, 0.f);
    res.gl.assign(npat, 0.f);
    if (root)
        pattern_grid(model, mesh, model.f0, res.cur.data(), res.design.pin, res.nth, res.nph, res.dth, res.dph,
                     res.gt.data(), res.gv.data(), res.gh.data(), res.gr.data(), res.gl.data());

    // Decks fix their segment counts on the cards, so a denser mesh cannot be made for them.
    if (opt.conv && !model.is_nec) {
        if (conv_check(model, model.f0, res.design.zin, res.convz, res.convdz, spread) == 0) res.conv_done = 1;
    }
    if (!root) return EXIT_OK;

    res.runtime = (double)(run_clock_ms() - t0_ms) / 1000.0;

    std::vector<double> fs, rs, xs;
    for (const FreqSolution& s : res.sweep) {
        fs.push_back(s.f);
        rs.push_back(s.zin.real());
        xs.push_back(s.zin.imag());
    }
    res.fres = sweep_fres(fs.data(), xs.data(), (int)fs.size());
    res.fpeak = sweep_fpeak(fs.data(), rs.data(), (int)fs.size());
    res.nmatch =
        lmatch(res.design.zin.real(), res.design.zin.imag(), model.z0ref, model.f0, res.match[0], res.match[1]);

    if (!opt.quiet) report_design(stdout, model, res);

    int ok = 0;
    const std::string path = out_path(opt.outdir, "results.json", ok);
    if (!ok || write_results_json(path.c_str(), opt.model_path, model, mesh, res) != 0) {
        printf("ERROR: cannot write %s\n", path.c_str());
        return EXIT_WRITE;
    }
    if (model.nfreq >= 2) {
        const std::string s1p = out_path(opt.outdir, "results.s1p", ok);
        if (!ok || write_s1p(s1p.c_str(), model, res) != 0) {
            printf("ERROR: cannot write %s\n", s1p.c_str());
            return EXIT_WRITE;
        }
    }
    if (!opt.quiet) printf("\nResults written to %s\n", path.c_str());
    return EXIT_OK;
}
