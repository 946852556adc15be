// LU backend on LAPACK and BLAS as OpenBLAS provides them: its blocked, multi-threaded
// kernels run the panels and the matrix products. The worker pool sleeps meanwhile, and
// OpenBLAS gets the same thread count as the pool.
#include <complex>
#include <cstddef>

#define lapack_complex_float std::complex<float>
#define lapack_complex_double std::complex<double>
#include <cblas.h>
#include <lapacke.h>

#include "common/parallel.h"
#include "mom/lu/backend.h"
#include "mom/lu/panels.h"

namespace {

using cd = std::complex<double>;

// LAPACK's pivot records are 1-based, relative to the panel's first row.
struct BlasOps {
    int panel(int m, int nb, cd* a, int ld, int* piv) {
        return LAPACKE_zgetrf_work(LAPACK_COL_MAJOR, m, nb, a, ld, piv) != 0;
    }
    void swap_rows(int ncols, cd* a, int ld, int k1, int k2, const int* piv) {
        LAPACKE_zlaswp_work(LAPACK_COL_MAJOR, ncols, a, ld, k1 + 1, k2, piv, 1);
    }
    void trsm(int nb, int ncols, const cd* l, int ld, cd* b) {
        const cd one = 1;
        cblas_ztrsm(CblasColMajor, CblasLeft, CblasLower, CblasNoTrans, CblasUnit, nb, ncols, &one, l, ld, b, ld);
    }
    void gemm(int m, int ncols, int nb, const cd* a, const cd* b, cd* c, int ld) {
        const cd one = 1, minus_one = -1;
        cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, m, ncols, nb, &minus_one, a, ld, b, ld, &one, c, ld);
    }
};

}  // namespace

const char* lu_backend_name() { return "OpenBLAS"; }

int lu_factor(cd* A, int n, int* piv, LuProgressFn progress, void* user) {
    if (n <= 0) return LU_OK;
    openblas_set_num_threads(par_threads());
    BlasOps ops;
    const int rc = lu_panels(ops, A, n, piv, lu_panel_width(n), progress, user);
    return rc == LU_OK ? lu_check_diagonal(A, n) : rc;
}

void lu_solve_factored(const cd* A, int n, const int* piv, cd* b, int nrhs) {
    if (n <= 0 || nrhs <= 0) return;
    // The factors are of A^T: solving with their transpose solves A x = b.
    LAPACKE_zgetrs_work(LAPACK_COL_MAJOR, 'T', n, nrhs, A, n, piv, b, n);
}
