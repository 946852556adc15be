// Correction of one segment pair: the field that the table gives between points of the two
// segments, integrated with the 4-point Gauss rule on q equal parts of each. q grows as the
// image distance shrinks against the segment lengths (up to 6 parts), where the correction
// varies fastest.
#include "ground/somm_pair.h"

#include <algorithm>
#include <cmath>

#include "common/gauss.h"
#include "ground/somm_table.h"

using cd = std::complex<double>;

void somm_pair(const SommTable& t, const double s_a[3], const double s_dir[3], double s_len, const double p_a[3],
               const double p_dir[3], double p_len, cd out[4]) {
    // Distance from s's midpoint to the mirror image of p's midpoint.
    double d2 = 0;
    for (int c = 0; c < 3; c++) {
        const double sm = s_a[c] + 0.5 * s_len * s_dir[c], pm = p_a[c] + 0.5 * p_len * p_dir[c];
        const double dc = c == 2 ? sm + pm : sm - pm;
        d2 += dc * dc;
    }
    const double dimg = std::sqrt(d2);
    const double qr = std::ceil(1.5 * std::max(s_len, p_len) / std::max(dimg, 1e-12));
    const int q = (int)std::clamp(qr, 1.0, 6.0);

    constexpr int kMax = 4 * 6;
    const int n = 4 * q;
    double pos[kMax], wt[kMax], src[kMax][3];
    for (int part = 0; part < q; part++)
        for (int i = 0; i < 4; i++) {
            const int k = 4 * part + i;
            pos[k] = (GX[4][i] + part) / q;
            wt[k] = GW[4][i] / q;
            for (int c = 0; c < 3; c++) src[k][c] = p_a[c] + pos[k] * p_len * p_dir[c];
        }
    double obs[kMax][3];
    for (int a = 0; a < n; a++)
        for (int c = 0; c < 3; c++) obs[a][c] = s_a[c] + pos[a] * s_len * s_dir[c];

    // s.dir . E at each pair of points. Where a segment is horizontal, the height sum does not
    // change along it, so the table's z interpolation is done once for each point of the other
    // segment (once in all when both are horizontal) and the queries need only the one along rho.
    cd ev[kMax][kMax];
    auto field = [&](int a, int b, const SommRow* row) {
        cd e[3];
        if (row)
            somm_row_field(t, *row, obs[a], src[b], p_dir, e);
        else
            somm_corr_field(t, obs[a], src[b], p_dir, e);
        ev[a][b] = s_dir[0] * e[0] + s_dir[1] * e[1] + s_dir[2] * e[2];
    };
    auto rho_of = [&](int a, int b) {
        const double dx = obs[a][0] - src[b][0], dy = obs[a][1] - src[b][1];
        return std::sqrt(dx * dx + dy * dy);  // as the table's queries compute it
    };
    // Queries (a, b) for a in [a0, a1), b in [b0, b1), all at one height sum z.
    SommRow row;
    auto block = [&](int a0, int a1, int b0, int b1, double z) {
        double lo = HUGE_VAL, hi = 0;
        for (int a = a0; a < a1; a++)
            for (int b = b0; b < b1; b++) {
                const double rho = rho_of(a, b);
                lo = std::min(lo, rho);
                hi = std::max(hi, rho);
            }
        const bool ok = somm_row(t, z, lo, hi, (a1 - a0) * (b1 - b0), row);
        for (int a = a0; a < a1; a++)
            for (int b = b0; b < b1; b++) field(a, b, ok ? &row : nullptr);
    };
    const bool s_flat = s_dir[2] == 0, p_flat = p_dir[2] == 0;
    if (s_flat && p_flat) {
        block(0, n, 0, n, s_a[2] + p_a[2]);
    } else if (p_flat) {
        for (int a = 0; a < n; a++) block(a, a + 1, 0, n, obs[a][2] + p_a[2]);
    } else if (s_flat) {
        for (int b = 0; b < n; b++) block(0, n, b, b + 1, s_a[2] + src[b][2]);
    } else {
        for (int a = 0; a < n; a++)
            for (int b = 0; b < n; b++) field(a, b, nullptr);
    }

    for (int m = 0; m < 4; m++) out[m] = 0;
    const double scale = s_len * p_len;
    for (int a = 0; a < n; a++) {
        cd sum = 0, sum_eta = 0;
        for (int b = 0; b < n; b++) {
            const cd v = ev[a][b] * (wt[b] * scale);
            sum += v;
            sum_eta += pos[b] * v;
        }
        out[0] += wt[a] * sum;
        out[1] += wt[a] * pos[a] * sum;
        out[2] += wt[a] * sum_eta;
        out[3] += wt[a] * pos[a] * sum_eta;
    }
}
