// Gain pattern grid, radiated power, single-direction gain and the pattern summary.
#include "farfield/pattern.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/constants.h"
#include "common/gauss.h"
#include "common/parallel.h"
#include "farfield/farfield.h"
#include "ground/ground.h"

using cd = std::complex<double>;

namespace {
constexpr double FLOOR_DB = -300;  // reported for gains of 1e-30 or less
constexpr double kTieRel = 1e-12;  // gains closer than this (relative) count as equal in the summary

double to_db(double g) { return g > 1e-30 ? 10 * std::log10(g) : FLOOR_DB; }

// Total gain of the far field r*E = (et, ep) for the input power pin.
double total_gain(cd et, cd ep, double pin) { return FOUR_PI * (std::norm(et) + std::norm(ep)) / TWO_ETA0 / pin; }

// The segments' far-field records of the currents, in lanes, for many directions.
FSegLanes fseg_lanes_of(const Mesh& mesh, const cd* currents) {
    FSeg* fs = fseg_build(mesh, currents);
    FSegLanes fl = fseg_lanes(fs, mesh.nseg);
    delete[] fs;
    return fl;
}

// Total gain in one direction (degrees) from shared segment records; identical to gain_dir.
struct GainEval {
    const Model& model;
    const FSegLanes& fl;
    double f, pin;
    double operator()(double th_deg, double ph_deg) const {
        cd et, ep;
        ff_eval(model, fl, f, th_deg * DEG, ph_deg * DEG, et, ep);
        return total_gain(et, ep, pin);
    }
    // The gains at (th, ph) and at its partner of the given kind (ff_eval_pair).
    void pair(FFPair kind, double th_deg, double ph_deg, double& g, double& g2) const {
        cd e[4];
        ff_eval_pair(model, fl, kind, f, th_deg * DEG, ph_deg * DEG, e);
        g = total_gain(e[0], e[1], pin);
        g2 = total_gain(e[2], e[3], pin);
    }
};

// Half the number of azimuth steps when the steps split the circle into halves, so that
// column j + half lies at phi + 180 deg; 0 otherwise.
int azimuth_half(int nph, double dph) {
    const double h = 180 / dph;
    return h == std::floor(h) && nph - 1 == 2 * (int)h ? (int)h : 0;
}

struct PatCtx {
    const Model* model;
    const FSegLanes* fl;
    double f, pin, dth, dph;
    int nth, nph;
    FFPair pair;  // how the rows' directions pair up (FF_PAIR_NONE: each alone)
    int half;     // column of phi + 180 deg relative to phi
    float *gt, *gv, *gh, *gr, *gl;
};

// The five gains of grid point at from its far field.
void store_gains(const PatCtx& c, size_t at, cd et, cd ep) {
    if (!(c.pin > 0)) {
        // No input power: every gain is undefined, so the grid shows its floor.
        c.gt[at] = c.gv[at] = c.gh[at] = (float)FLOOR_DB;
        if (c.gr) c.gr[at] = c.gl[at] = (float)FLOOR_DB;
        return;
    }
    const double scale = FOUR_PI / TWO_ETA0 / c.pin;
    const double pt = std::norm(et), pp = std::norm(ep);
    c.gt[at] = (float)to_db((pt + pp) * scale);
    c.gv[at] = (float)to_db(pt * scale);
    c.gh[at] = (float)to_db(pp * scale);
    if (c.gr) {
        const cd J(0, 1);
        const double r2 = std::sqrt(0.5);
        cd er = (et + J * ep) * r2, el = (et - J * ep) * r2;
        c.gr[at] = (float)to_db(std::norm(er) * scale);
        c.gl[at] = (float)to_db(std::norm(el) * scale);
    }
}

// Grid point `to` takes the gains of grid point `from`, which is the same direction.
void copy_gains(const PatCtx& c, size_t to, size_t from) {
    for (float* g : {c.gt, c.gv, c.gh, c.gr, c.gl})
        if (g) g[to] = g[from];
}
}  // namespace

void pat_row(int i, void* user);

double gain_dir(const Model& model, const Mesh& mesh, double f, const cd* currents, double pin, double theta,
                double phi) {
    // Without input power there is no finite gain; report nothing radiated rather than inf/NaN.
    if (!(pin > 0)) return 0;
    cd et, ep;
    farfield(model, mesh, f, currents, theta, phi, et, ep);
    return total_gain(et, ep, pin);
}

double prad_integrate(const Model& model, const Mesh& mesh, double f, const cd* currents, int refine) {
    gauss_init();
    const FSegLanes fl = fseg_lanes_of(mesh, currents);
    // Gauss-Legendre in u = cos(theta) over 6 panels of 16 nodes, 72 equal azimuth steps;
    // refine multiplies both the panels and the steps. The rings run in parallel; their sum
    // is taken in ring order afterwards, so the result does not depend on the thread count.
    const int panels = 6 * refine, nphi = 72 * refine, nring = panels * 16;
    const double u0 = ground_upper_only(model) ? 0.0 : -1.0;
    const double span = (1 - u0) / panels;
    std::vector<double> ring((size_t)nring);
    auto theta = [&](int r) { return std::acos(u0 + (GX[16][r % 16] + r / 16) * span); };
    auto power = [](const cd* e) { return (std::norm(e[0]) + std::norm(e[1])) / TWO_ETA0; };
    const FFPair kind = ff_pair_kind(model);
    if (kind == FF_PAIR_OPPOSITE) {
        // On the whole sphere ring nring - 1 - r mirrors ring r through the centre (the nodes
        // are symmetric about u = 0), so each direction's opposite lies on it, half a turn on.
        par_for_each(nring / 2, [&](int r) {
            const double th = theta(r);
            double sum = 0, sum_opp = 0;
            for (int j = 0; j < nphi; j++) {
                cd e[4];
                ff_eval_pair(model, fl, kind, f, th, 2 * PI * j / nphi, e);
                sum += power(e);
                sum_opp += power(e + 2);
            }
            ring[(size_t)r] = sum;
            ring[(size_t)(nring - 1 - r)] = sum_opp;
        });
    } else {
        par_for_each(nring, [&](int r) {
            const double th = theta(r);
            double sum = 0;
            if (kind == FF_PAIR_AZIMUTH) {
                // Over a ground each azimuth pairs with the one half a turn on.
                for (int j = 0; j < nphi / 2; j++) {
                    cd e[4];
                    ff_eval_pair(model, fl, kind, f, th, 2 * PI * j / nphi, e);
                    sum += power(e) + power(e + 2);
                }
            } else {
                for (int j = 0; j < nphi; j++) {
                    cd e[2];
                    ff_eval(model, fl, f, th, 2 * PI * j / nphi, e[0], e[1]);
                    sum += power(e);
                }
            }
            ring[(size_t)r] = sum;
        });
    }
    double sum = 0;
    for (int r = 0; r < nring; r++) sum += ring[(size_t)r] * (GW[16][r % 16] * span) * (2 * PI / nphi);
    return sum;
}

void prad_record(const Model& model, const Mesh& mesh, const cd* currents, FreqSolution& sol) {
    sol.prad = prad_integrate(model, mesh, sol.f, currents);
    sol.eff = sol.agt = sol.prad / sol.pin;
}

void pat_row(int i, void* user) {
    const PatCtx& c = *(const PatCtx*)user;
    const Model& m = *c.model;
    auto at = [&](int row, int col) { return (size_t)row * c.nph + col; };
    auto direction = [&](int row, int col, double& th, double& ph) {
        th = row * c.dth * DEG;
        ph = col * c.dph * DEG;
    };
    double th, ph;
    if (c.pair == FF_PAIR_NONE) {
        for (int j = 0; j < c.nph; j++) {
            cd et = 0, ep = 0;
            direction(i, j, th, ph);
            if (c.pin > 0) ff_eval(m, *c.fl, c.f, th, ph, et, ep);
            store_gains(c, at(i, j), et, ep);
        }
        return;
    }
    // Paired: column j + half lies half a turn on, and the last column (360 deg) repeats the
    // first. In free space row i carries row nth - 1 - i, its mirror through the centre, along
    // (the middle row pairs with itself); over a ground each row pairs within itself.
    const int i2 = c.pair == FF_PAIR_OPPOSITE ? c.nth - 1 - i : i;
    const int ncol = i2 == i ? c.half : 2 * c.half;
    for (int j = 0; j < ncol; j++) {
        const int j2 = (j + c.half) % (2 * c.half);
        cd e[4] = {};
        direction(i, j, th, ph);
        if (c.pin > 0) ff_eval_pair(m, *c.fl, c.pair, c.f, th, ph, e);
        store_gains(c, at(i, j), e[0], e[1]);
        store_gains(c, at(i2, j2), e[2], e[3]);
    }
    copy_gains(c, at(i, 2 * c.half), at(i, 0));
    if (i2 != i) copy_gains(c, at(i2, 2 * c.half), at(i2, 0));
}

void pattern_grid(const Model& model, const Mesh& mesh, double f, const cd* currents, double pin, int nth, int nph,
                  double dth, double dph, float* gt, float* gv, float* gh, float* gr, float* gl) {
    if (nth <= 0 || nph <= 0) return;
    const FSegLanes fl = fseg_lanes_of(mesh, currents);
    PatCtx c{&model, &fl, f, pin, dth, dph, nth, nph, ff_pair_kind(model), azimuth_half(nph, dph), gt, gv, gh, gr, gl};
    // Pairs need the opposite column on every row, and in free space the mirror row too.
    const double rows = 180 / dth;
    if (c.half == 0 || (c.pair == FF_PAIR_OPPOSITE && !(rows == std::floor(rows) && nth - 1 == (int)rows)))
        c.pair = FF_PAIR_NONE;
    par_for(c.pair == FF_PAIR_OPPOSITE ? (nth + 1) / 2 : nth, pat_row, &c);
}

void pattern_summary(const Model& model, const Mesh& mesh, double f, const cd* currents, double pin, FreqSolution& sol,
                     double* bwaz, double* bwel) {
    PatternSummary& ps = sol.ps;
    if (!(pin > 0)) {
        // Gains are undefined without input power: report the floor, not inf/NaN.
        ps.gmax = FLOOR_DB;
        ps.thmax = 0;
        ps.phmax = 0;
        ps.fb = FLOOR_DB;
        if (bwaz) {
            *bwaz = 360;
            if (bwel) *bwel = 0;
        }
        return;
    }
    const bool upper = ground_upper_only(model);
    const double thlim = upper ? 90.0 : 180.0;
    const FSegLanes fl = fseg_lanes_of(mesh, currents);
    GainEval gain{model, fl, f, pin};

    // The gains of each stage are evaluated in parallel into a table and then taken in scan
    // order, so the result is the one of a plain scan for any thread count.
    double best = -1, bth = 0, bph = 0;
    // Gains that differ only by rounding count as a tie: a symmetric antenna's equal maxima
    // differ in their last digits from one machine's arithmetic (vector width, fused
    // multiply-adds) to another's, and which of them wins decides the beam widths measured
    // around it.
    auto take = [&](double g, double th, double ph) {
        if (g > best + kTieRel * std::fabs(best)) {
            best = g;
            bth = th;
            bph = ph;
        }
    };

    // Coarse 5-degree scan; only a strictly greater gain moves the best, so ties keep the first.
    // In upper-hemisphere mode the horizon row is left out.
    int nrow = 0;
    while (5.0 * nrow <= thlim + 1e-9 && !(upper && 5.0 * nrow > 89.9)) nrow++;
    std::vector<double> coarse((size_t)nrow * 72);
    // Directions in pairs that share their segment sums: on the whole sphere a direction and
    // its opposite (row nrow - 1 - i, half a turn on), over a ground the two halves of a row.
    const FFPair kind = ff_pair_kind(model);
    const bool opposite = kind == FF_PAIR_OPPOSITE;  // free space: the rows run 0 ... 180 deg
    par_for_each(opposite ? (nrow + 1) / 2 : nrow, [&](int i) {
        if (kind == FF_PAIR_NONE) {
            for (int j = 0; j < 72; j++) coarse[(size_t)i * 72 + j] = gain(5.0 * i, 5.0 * j);
            return;
        }
        const int i2 = opposite ? nrow - 1 - i : i;
        for (int j = 0; j < (i2 == i ? 36 : 72); j++)
            gain.pair(kind, 5.0 * i, 5.0 * j, coarse[(size_t)i * 72 + j], coarse[(size_t)i2 * 72 + (j + 36) % 72]);
    });
    for (int i = 0; i < nrow; i++)
        for (int j = 0; j < 72; j++) take(coarse[(size_t)i * 72 + j], 5.0 * i, 5.0 * j);

    // Four refinement passes around the best direction, the step shrinking by 2.5 each time.
    double s = 2.5;
    for (int pass = 0; pass < 4; pass++, s /= 2.5) {
        const double th0 = bth, ph0 = bph;
        double g[25];
        par_for_each(25, [&](int k) {
            const double th = th0 + (k / 5 - 2) * s;
            g[k] = (th < 0 || th > thlim || (upper && th > 89.95)) ? -2 : gain(th, ph0 + (k % 5 - 2) * s);
        });
        for (int k = 0; k < 25; k++)
            if (g[k] > -2) take(g[k], th0 + (k / 5 - 2) * s, ph0 + (k % 5 - 2) * s);
    }

    ps.gmax = to_db(best);
    ps.thmax = bth;
    ps.phmax = std::fmod(bph + 360, 360);

    double gback = upper ? gain(bth, bph + 180) : gain(180 - bth, bph + 180);
    ps.fb = to_db(best / std::max(gback, 1e-30));

    if (bwaz) {
        const double thr = best / 2;
        // First step (0.25 deg up to 180 deg) at which the gain falls strictly below half; 0 if never.
        auto search = [&](auto at) {
            for (int n = 1; n <= 720; n++) {
                double a = 0.25 * n;
                double g;
                if (!at(a, g)) return 0.0;
                if (g < thr) return a;
            }
            return 0.0;
        };
        // The four searches are independent.
        double found[4];
        par_for_each(4, [&](int which) {
            switch (which) {
                case 0:
                    found[0] = search([&](double a, double& g) {
                        g = gain(bth, bph + a);
                        return true;
                    });
                    break;
                case 1:
                    found[1] = search([&](double a, double& g) {
                        g = gain(bth, bph - a);
                        return true;
                    });
                    break;
                case 2:
                    found[2] = search([&](double a, double& g) {
                        double th = bth + a;
                        if (th > thlim) {
                            if (upper) return false;        // the horizon ends the beam search
                            g = gain(360 - th, bph + 180);  // continue past the nadir
                            return true;
                        }
                        g = gain(th, bph);
                        return true;
                    });
                    break;
                default:
                    found[3] = search([&](double a, double& g) {
                        double d = bth - a;
                        g = d >= 0 ? gain(d, bph) : gain(-d, bph + 180);  // past the zenith on the far side
                        return true;
                    });
            }
        });
        const double azr = found[0], azl = found[1], up = found[2], down = found[3];
        *bwaz = (azr != 0 && azl != 0) ? azr + azl : 360.0;
        if (bwel) *bwel = (up != 0 && down != 0) ? up + down : 0.0;
    }
}
