// Right-looking LU in column panels, shared by the library backends.
//
// The backends see the row-major matrix of the solve as the column-major matrix of its
// transpose, M = A^T, and factor P M = L U with partial pivoting (so the exchanges are
// column exchanges of A; A x = b is then solved as M^T x = b). Each panel of nb columns is
// factored on its own, its row exchanges are applied left and right of it, the block row
// to its right is solved with the panel's unit lower triangle, and the trailing matrix gets
// one rank-nb update: nearly all the work is that matrix product. Finishing panel by panel
// is also what lets a long factorisation report how far it has come.
#pragma once
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>

#include "common/parallel.h"
#include "mom/lu/backend.h"

namespace lu_panels_detail {
using cd = std::complex<double>;
}

// Ops provides, on column-major blocks with leading dimension ld:
//   int panel(int m, int nb, cd* a, int ld, int* piv): LU of the m x nb block with partial
//       pivoting, piv[i] its exchanges relative to the block's first row; non-zero when a
//       pivot is exactly zero;
//   void swap_rows(int ncols, cd* a, int ld, int k1, int k2, const int* piv): applies the
//       exchanges piv[k1 .. k2-1] to rows k1 .. k2-1 of ncols columns;
//   void trsm(int nb, int ncols, const cd* l, int ld, cd* b): b = L^-1 b, L unit lower nb x nb;
//   void gemm(int m, int ncols, int nb, const cd* a, const cd* b, cd* c, int ld): c -= a b.
// The pivot records are of the backend's own base; they are shifted by the panel's row.
template <class Ops>
int lu_panels(Ops& ops, lu_panels_detail::cd* a, int n, int* piv, int nb, LuProgressFn progress, void* user) {
    for (int k = 0; k < n; k += nb) {
        const int jb = std::min(nb, n - k);
        const int rest = n - k - jb;
        lu_panels_detail::cd* akk = a + (std::size_t)k * n + k;
        if (ops.panel(n - k, jb, akk, n, piv + k) != 0) return LU_SINGULAR;
        for (int i = k; i < k + jb; i++) piv[i] += k;
        if (k > 0) ops.swap_rows(k, a, n, k, k + jb, piv);
        if (rest > 0) {
            lu_panels_detail::cd* right = a + (std::size_t)(k + jb) * n;
            ops.swap_rows(rest, right, n, k, k + jb, piv);
            ops.trsm(jb, rest, akk, n, right + k);
            ops.gemm(rest, rest, jb, akk + jb, right + k, right + k + jb, n);
        }
        if (progress) {
            const double left = (double)rest / n;
            progress(1 - left * left * left, user);
        }
    }
    return LU_OK;
}

// fn(c0, c1) for consecutive column blocks [c0, c1) of ncols columns, on the worker pool:
// the backends' exchanges, triangular solves and products run single-threaded per block,
// so the pool is the only set of threads there is. The blocks have a fixed width, so the
// factors come out the same for any thread count.
template <class F>
void lu_par_columns(int ncols, F&& fn) {
    constexpr int WIDTH = 128;
    par_for_each((ncols + WIDTH - 1) / WIDTH, [&](int b) { fn(b * WIDTH, std::min(ncols, (b + 1) * WIDTH)); });
}

// LAPACK stops only at exactly zero pivots; a pivot that is not a finite number (a matrix
// with NaN or infinite entries) makes the solution meaningless just the same.
inline int lu_check_diagonal(const lu_panels_detail::cd* a, int n) {
    for (int i = 0; i < n; i++) {
        const lu_panels_detail::cd d = a[(std::size_t)i * n + i];
        if (d == 0.0 || !std::isfinite(d.real()) || !std::isfinite(d.imag())) return LU_SINGULAR;
    }
    return LU_OK;
}

// Panel width: wide enough for the matrix products to run at full speed, and at most
// about 16 panels so the exchanges and triangular solves between them stay cheap.
inline int lu_panel_width(int n) {
    const int w = (n / 16 + 63) / 64 * 64;
    return std::max(256, w);
}
