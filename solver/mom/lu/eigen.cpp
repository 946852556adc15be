// LU backend on Eigen (header-only, so the Windows build has it too): Eigen's
// single-threaded kernels factor the panels and, spread over the worker pool in column
// blocks, do the exchanges, triangular solves and products.
#include <Eigen/Core>
#include <algorithm>
#include <complex>
#include <cstddef>
#include <utility>

#include "mom/lu/backend.h"
#include "mom/lu/panels.h"

namespace {

using cd = std::complex<double>;
using Block = Eigen::Map<Eigen::MatrixXcd, 0, Eigen::OuterStride<>>;
using ConstBlock = Eigen::Map<const Eigen::MatrixXcd, 0, Eigen::OuterStride<>>;

Block block(cd* a, int rows, int cols, int ld) { return Block(a, rows, cols, Eigen::OuterStride<>(ld)); }
ConstBlock block(const cd* a, int rows, int cols, int ld) {
    return ConstBlock(a, rows, cols, Eigen::OuterStride<>(ld));
}

// Row exchanges piv[k1 .. k2-1] (0-based, absolute) on one column.
void swap_column(cd* col, int k1, int k2, const int* piv) {
    for (int i = k1; i < k2; i++)
        if (piv[i] != i) std::swap(col[i], col[piv[i]]);
}

// Recursive LU of an m x n column-major block (m >= n): the left half, its exchanges
// applied to the right half, the right half's top solved and its bottom updated by one
// product, the bottom right factored, and its exchanges applied back to the left half.
// piv is 0-based, relative to the block. Non-zero when a pivot is exactly zero.
int panel_lu(cd* a, int m, int n, int ld, int* piv) {
    if (n <= 8) {
        for (int c = 0; c < n; c++) {
            cd* col = a + (std::size_t)c * ld;
            int p = c;
            double best = std::norm(col[c]);
            for (int r = c + 1; r < m; r++) {
                const double v = std::norm(col[r]);
                if (v > best) {
                    best = v;
                    p = r;
                }
            }
            piv[c] = p;
            if (!(best > 0)) return 1;
            if (p != c)
                for (int j = 0; j < n; j++) std::swap(a[(std::size_t)j * ld + c], a[(std::size_t)j * ld + p]);
            const cd inv = 1.0 / col[c];
            for (int r = c + 1; r < m; r++) col[r] *= inv;
            if (c + 1 < n)
                block(a + (std::size_t)(c + 1) * ld + c + 1, m - c - 1, n - c - 1, ld).noalias() -=
                    block(col + c + 1, m - c - 1, 1, ld) * block(a + (std::size_t)(c + 1) * ld + c, 1, n - c - 1, ld);
        }
        return 0;
    }
    const int n1 = n / 2, n2 = n - n1;
    if (panel_lu(a, m, n1, ld, piv)) return 1;
    cd* right = a + (std::size_t)n1 * ld;
    for (int j = 0; j < n2; j++) swap_column(right + (std::size_t)j * ld, 0, n1, piv);
    Block top = block(right, n1, n2, ld);
    block(a, n1, n1, ld).triangularView<Eigen::UnitLower>().solveInPlace(top);
    block(right + n1, m - n1, n2, ld).noalias() -= block(a + n1, m - n1, n1, ld) * block(right, n1, n2, ld);
    if (panel_lu(right + n1, m - n1, n2, ld, piv + n1)) return 1;
    for (int i = n1; i < n; i++) piv[i] += n1;
    for (int j = 0; j < n1; j++) swap_column(a + (std::size_t)j * ld, n1, n, piv);
    return 0;
}

struct EigenOps {
    int panel(int m, int nb, cd* a, int ld, int* piv) { return panel_lu(a, m, nb, ld, piv); }

    void swap_rows(int ncols, cd* a, int ld, int k1, int k2, const int* piv) {
        lu_par_columns(ncols, [&](int c0, int c1) {
            for (int c = c0; c < c1; c++) swap_column(a + (std::size_t)c * ld, k1, k2, piv);
        });
    }

    void trsm(int nb, int ncols, const cd* l, int ld, cd* b) {
        lu_par_columns(ncols, [&](int c0, int c1) {
            Block x = block(b + (std::size_t)c0 * ld, nb, c1 - c0, ld);
            block(l, nb, nb, ld).triangularView<Eigen::UnitLower>().solveInPlace(x);
        });
    }

    void gemm(int m, int ncols, int nb, const cd* a, const cd* b, cd* c, int ld) {
        lu_par_columns(ncols, [&](int c0, int c1) {
            block(c + (std::size_t)c0 * ld, m, c1 - c0, ld).noalias() -=
                block(a, m, nb, ld) * block(b + (std::size_t)c0 * ld, nb, c1 - c0, ld);
        });
    }
};

}  // namespace

const char* lu_backend_name() { return "Eigen"; }

void lu_backend_start() {}

int lu_factor(cd* A, int n, int* piv, LuProgressFn progress, void* user) {
    if (n <= 0) return LU_OK;
    EigenOps ops;
    const int rc = lu_panels(ops, A, n, piv, lu_panel_width(n), progress, user);
    return rc == LU_OK ? lu_check_diagonal(A, n) : rc;
}

void lu_solve_factored(const cd* A, int n, const int* piv, cd* b, int nrhs) {
    if (n <= 0 || nrhs <= 0) return;
    // P M = L U with M = A^T, so A = U^T L^T P: solve with U^T, then L^T, then undo P.
    ConstBlock M = block(A, n, n, n);
    Block x = block(b, n, nrhs, n);
    M.transpose().triangularView<Eigen::Lower>().solveInPlace(x);
    M.transpose().triangularView<Eigen::UnitUpper>().solveInPlace(x);
    for (int r = 0; r < nrhs; r++) {
        cd* col = b + (std::size_t)r * n;
        for (int i = n - 1; i >= 0; i--)
            if (piv[i] != i) std::swap(col[i], col[piv[i]]);
    }
}
