// LU backend on LAPACK and BLAS as OpenBLAS provides them: its single-threaded kernels
// factor the panels and, spread over the worker pool in column blocks, do the exchanges,
// triangular solves and products. OpenBLAS's own threads stay asleep, so they never
// compete with the pool (they would spin for a while after every call).
#include <complex>
#include <cstddef>

#define lapack_complex_float std::complex<float>
#define lapack_complex_double std::complex<double>
#include <cblas.h>
#include <lapack.h>

#include "mom/lu/backend.h"
#include "mom/lu/panels.h"

extern "C" int blas_thread_shutdown_(void);

namespace {

using cd = std::complex<double>;

// LAPACK's pivot records are 1-based, relative to the panel's first row.
struct BlasOps {
    int panel(int m, int nb, cd* a, int ld, int* piv) {
        int info = 0;
        LAPACK_zgetrf(&m, &nb, a, &ld, piv, &info);
        return info != 0;
    }
    void swap_rows(int ncols, cd* a, int ld, int k1, int k2, const int* piv) {
        lu_par_columns(ncols, [&](int c0, int c1) {
            const int n = c1 - c0, first = k1 + 1, inc = 1;
            LAPACK_zlaswp(&n, a + (std::size_t)c0 * ld, &ld, &first, &k2, piv, &inc);
        });
    }
    void trsm(int nb, int ncols, const cd* l, int ld, cd* b) {
        lu_par_columns(ncols, [&](int c0, int c1) {
            const cd one = 1;
            cblas_ztrsm(CblasColMajor, CblasLeft, CblasLower, CblasNoTrans, CblasUnit, nb, c1 - c0, &one, l, ld,
                        b + (std::size_t)c0 * ld, ld);
        });
    }
    void gemm(int m, int ncols, int nb, const cd* a, const cd* b, cd* c, int ld) {
        lu_par_columns(ncols, [&](int c0, int c1) {
            const cd one = 1, minus_one = -1;
            cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, m, c1 - c0, nb, &minus_one, a, ld,
                        b + (std::size_t)c0 * ld, ld, &one, c + (std::size_t)c0 * ld, ld);
        });
    }
};

}  // namespace

const char* lu_backend_name() { return "OpenBLAS"; }

void lu_backend_start() {
    // OpenBLAS starts its own threads when it loads, and idle they spin in sched_yield for
    // about a tenth of a second, taking a core from the worker pool through a small deck's
    // whole run. Its kernels are only called single-threaded here, so the threads are stopped
    // (after the count is set: setting it starts them again); OpenBLAS starts them anew when
    // the count is raised (for ScaLAPACK, in the MPI build).
    openblas_set_num_threads(1);
    blas_thread_shutdown_();
}

int lu_factor(cd* A, int n, int* piv, LuProgressFn progress, void* user) {
    if (n <= 0) return LU_OK;
    if (openblas_get_num_threads() != 1) openblas_set_num_threads(1);
    BlasOps ops;
    const int rc = lu_panels(ops, A, n, piv, lu_panel_width(n), progress, user);
    return rc == LU_OK ? lu_check_diagonal(A, n) : rc;
}

void lu_solve_factored(const cd* A, int n, const int* piv, cd* b, int nrhs) {
    if (n <= 0 || nrhs <= 0) return;
    // The factors are of A^T: solving with their transpose solves A x = b.
    int info = 0;
    LAPACK_zgetrs("T", &n, &nrhs, A, &n, piv, b, &n, &info);
}
