#include "driver/physical.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "common/constants.h"
#include "farfield/pattern.h"
#include "ground/ground.h"

namespace {

// Radiated power may differ from the input power of a lossless antenna by this fraction: the
// moment method conserves energy to about 1e-4 on sound models, and a solution that misses
// by a percent is no longer one.
constexpr double ENERGY_TOL = 0.01;
// Finer quadrature tried before a mismatch of the radiated power is blamed on the solution.
constexpr int PRAD_REFINE = 4;
// Below this size in wavelengths the low-frequency loss of precision is the likely cause.
constexpr double TINY_WAVELENGTHS = 1e-3;

// Losses of any kind (conductors, loads, lines, networks, a ground that keeps power) let the
// radiated power fall below the input power.
bool has_losses(const Model& m, const Mesh& mesh) {
    if (!ground_conserves_power(m)) return true;
    for (const Segment& s : mesh.segs)
        if (s.sigma > 0) return true;
    for (const Load& l : m.loads)
        if (l.r != 0 || l.kind == LOAD_SERIES_PER_M || l.kind == LOAD_PARALLEL_PER_M || l.kind == LOAD_CONDUCTIVITY)
            return true;
    return !m.tlines.empty();
}

double extent(const Mesh& mesh) {
    double lo[3] = {1e308, 1e308, 1e308}, hi[3] = {-1e308, -1e308, -1e308};
    for (const Segment& s : mesh.segs)
        for (int k = 0; k < 3; k++) {
            lo[k] = std::min({lo[k], s.a[k], s.b[k]});
            hi[k] = std::max({hi[k], s.a[k], s.b[k]});
        }
    return mesh.segs.empty() ? 0 : std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
}

// The most likely reason, from the model and the mesh, why a solution came out unphysical.
void likely_cause(const Model& m, const Mesh& mesh, double f, char* out, size_t len) {
    std::map<int, std::complex<double>> drive;
    for (const Source& s : m.sources) drive[s.unk] += s.v;
    bool driven = false;
    for (const auto& [unk, v] : drive) driven = driven || v != 0.0;
    if (!driven) {
        std::snprintf(out, len, "the source voltages add up to 0 V at every feed point");
        return;
    }
    if (m.sources[0].v == 0.0) {
        std::snprintf(out, len, "the first source, where the feed impedance is taken, drives 0 V");
        return;
    }
    // The thin-wire kernel holds for segments several radii long; the mesh warns below 4.
    if (mesh.minlr < 4) {
        std::snprintf(out, len, "segments too thick for their length (length/radius %.2f)", mesh.minlr);
        return;
    }
    for (int i = 0; i < mesh.nwarn && i < MESH_MAXWARN; i++)
        if (!std::strncmp(mesh.warnings[i], "wires ", 6)) {
            std::snprintf(out, len, "%s", mesh.warnings[i]);
            return;
        }
    const double size = extent(mesh) * f / C0;
    if (size < TINY_WAVELENGTHS) {
        std::snprintf(out, len,
                      "the structure spans only %.3g wavelengths, too small a fraction for the solution's "
                      "precision",
                      size);
        return;
    }
    std::snprintf(out, len, "the moment matrix is nearly singular for this geometry");
}

}  // namespace

int check_physical(const Model& model, const Mesh& mesh, const std::complex<double>* cur, FreqSolution& sol,
                   bool with_prad, char* msg, int msglen) {
    char what[160] = {0};
    if (!(sol.f > 0) || !std::isfinite(sol.f)) {
        std::snprintf(msg, (size_t)msglen, "frequency %g Hz is not above 0", sol.f);
        return -1;
    }
    const bool finite = std::isfinite(sol.zin.real()) && std::isfinite(sol.zin.imag()) && std::isfinite(sol.pin) &&
                        std::isfinite(sol.swr) && (!with_prad || std::isfinite(sol.prad));
    if (!finite) {
        std::snprintf(what, sizeof what, "the feed impedance or the input power is not a finite number");
    } else if (!(sol.pin > 0)) {
        std::snprintf(what, sizeof what, "input power %.4g W is not above 0", sol.pin);
    } else if (with_prad) {
        const bool lossless = !has_losses(model, mesh);
        auto off = [&](double prad) {
            return prad > sol.pin * (1 + ENERGY_TOL) || (lossless && prad < sol.pin * (1 - ENERGY_TOL));
        };
        if (off(sol.prad)) {
            // Lobes finer than the standard rule's azimuth steps (a structure many wavelengths
            // long) make its sum miss; a finer rule tells that apart from a wrong solution.
            const double fine = prad_integrate(model, mesh, sol.f, cur, PRAD_REFINE);
            if (!off(fine)) {
                sol.prad = fine;
                sol.eff = sol.agt = fine / sol.pin;
            } else if (fine > sol.pin) {
                std::snprintf(what, sizeof what, "radiated power %.4g W exceeds the input power %.4g W", fine, sol.pin);
            } else {
                std::snprintf(what, sizeof what,
                              "radiated power %.4g W falls short of the input power %.4g W of a model "
                              "without losses",
                              fine, sol.pin);
            }
        }
    }
    if (!what[0]) return 0;
    char cause[256];
    likely_cause(model, mesh, sol.f, cause, sizeof cause);
    std::snprintf(msg, (size_t)msglen, "no physical solution at %.6g MHz: %s; likely cause: %s", sol.f / 1e6, what,
                  cause);
    return -1;
}
