// Goal names and the cost term each goal adds for its achieved value.
#include <algorithm>
#include <cmath>

#include "optim/optim.h"

namespace {
// Front/back credit when the goal names no target: more rarely matters in practice, and
// an unbounded reward would let one deep null outweigh every other goal.
constexpr double FB_DEFAULT_CAP = 30;
}  // namespace

const char* goal_name(int kind) {
    switch (kind) {
        case GOAL_GAIN: return "gain";
        case GOAL_FB: return "fb";
        case GOAL_SWR: return "swr";
        case GOAL_R: return "r";
        case GOAL_GMAX: return "gmax";
        default: return "x";
    }
}

double goal_term(const Goal& g, double c) {
    const double w = g.weight, t = g.target;
    switch (g.kind) {
        case GOAL_GAIN:
        case GOAL_GMAX: return -w * c;
        case GOAL_FB: {
            const double cap = t > 0 ? t : FB_DEFAULT_CAP;
            return std::isnan(c) ? -w * cap : -w * std::min(c, cap);
        }
        case GOAL_SWR: return 10 * w * std::max(c - t, 0.0);
        case GOAL_R:
        case GOAL_X: return w * std::fabs(c - t) / 10;
        default: return 0;
    }
}
