// Row-oriented Gaussian elimination; rows below the pivot in 16 parallel blocks.
#include "mom/lu.h"

#include <cstddef>
#include <utility>

#include "mom/parallel.h"

namespace {

using cd = std::complex<double>;

struct LuCtx {
    double* a;  // N x N complex, interleaved real/imag
    double* rhs;
    int n;
    int c;
};

// Subtracts multiples of the pivot row from rows lo .. hi-1. Written on real and
// imaginary parts so the compiler vectorises it (no NaN-recovering complex multiply).
void eliminate_rows(double* a, double* rhs, int n, int c, int lo, int hi) {
    const double* prow = a + 2 * ((std::size_t)c * n);
    const double pr = prow[2 * c], pi = prow[2 * c + 1];
    const double den = pr * pr + pi * pi;
    const double ir = pr / den, ii = -pi / den;
    for (int i = lo; i < hi; i++) {
        double* row = a + 2 * ((std::size_t)i * n);
        const double xr = row[2 * c], xi = row[2 * c + 1];
        if (xr == 0 && xi == 0) continue;
        const double mr = xr * ir - xi * ii, mi = xr * ii + xi * ir;
        row[2 * c] = mr;
        row[2 * c + 1] = mi;
        double* __restrict r = row + 2 * (c + 1);
        const double* __restrict p = prow + 2 * (c + 1);
        const int len = n - c - 1;
        for (int j = 0; j < len; j++) {
            const double ar = p[2 * j], ai = p[2 * j + 1];
            r[2 * j] -= mr * ar - mi * ai;
            r[2 * j + 1] -= mr * ai + mi * ar;
        }
        const double br = rhs[2 * c], bi = rhs[2 * c + 1];
        rhs[2 * i] -= mr * br - mi * bi;
        rhs[2 * i + 1] -= mr * bi + mi * br;
    }
}

void lu_rows(int b, void* vctx) {
    const LuCtx& ctx = *static_cast<const LuCtx*>(vctx);
    const int d = ctx.n - ctx.c - 1;
    const int lo = ctx.c + 1 + (int)((long long)d * b / 16);
    const int hi = ctx.c + 1 + (int)((long long)d * (b + 1) / 16);
    eliminate_rows(ctx.a, ctx.rhs, ctx.n, ctx.c, lo, hi);
}

}  // namespace

// Partial pivoting on the complex modulus; the right-hand side is eliminated with
// the matrix, so no permutation is kept and no forward substitution is needed.
int lu_solve(cd* A, cd* rhs, int n) {
    double* a = reinterpret_cast<double*>(A);
    double* b = reinterpret_cast<double*>(rhs);
    for (int c = 0; c < n; c++) {
        int piv = c;
        double best = std::norm(A[(std::size_t)c * n + c]);
        for (int r = c + 1; r < n; r++) {
            double v = std::norm(A[(std::size_t)r * n + c]);
            if (v > best) {
                best = v;
                piv = r;
            }
        }
        // Not "> 0" covers an all-zero column and a column poisoned by NaN alike.
        if (!(best > 0)) return -2;
        if (piv != c) {
            cd* r0 = A + (std::size_t)c * n;
            cd* r1 = A + (std::size_t)piv * n;
            for (int j = 0; j < n; j++) std::swap(r0[j], r1[j]);
            std::swap(rhs[c], rhs[piv]);
        }
        if (c < n - 400) {
            LuCtx ctx{a, b, n, c};
            par_for(16, lu_rows, &ctx);
        } else {
            eliminate_rows(a, b, n, c, c + 1, n);
        }
    }
    for (int i = n - 1; i >= 0; i--) {
        const cd* row = A + (std::size_t)i * n;
        cd s = rhs[i];
        for (int j = i + 1; j < n; j++) s -= row[j] * rhs[j];
        rhs[i] = s / row[i];
    }
    return 0;
}

