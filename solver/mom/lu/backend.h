// Factorisation of one dense system, in place, by the library chosen when the program is
// built (CMake option KELMO_LU): OpenBLAS's LAPACK, Eigen, or the textbook elimination.
// A distributed factorisation plugs in here by providing these four functions.
#pragma once
#include <complex>

enum LuResult { LU_OK = 0, LU_NOMEM = -1, LU_SINGULAR = -2 };

// Called now and then during a long factorisation with the fraction of the work done.
using LuProgressFn = void (*)(double done, void* user);

// Name of the backend built in, for the benchmarks.
const char* lu_backend_name();

// Called once when the program starts, before any other work: a backend may prepare its
// library here (OpenBLAS stops the threads it started on loading, which the solve never uses).
void lu_backend_start();

// Factors the n x n row-major A in place (no second copy of the matrix is made); piv
// receives n pivot records of the backend's own form. LU_SINGULAR when a pivot is exactly
// zero (in particular when a column is zero where its pivot is sought), LU_NOMEM when the
// working memory cannot be had.
int lu_factor(std::complex<double>* A, int n, int* piv, LuProgressFn progress, void* user);

// Solves A x = b for nrhs right-hand sides stored one after another (each n long) in b,
// overwritten by the solutions, with the factors and pivots of lu_factor.
void lu_solve_factored(const std::complex<double>* A, int n, const int* piv, std::complex<double>* b, int nrhs);

// Work of a factorisation of order n, in real floating-point operations of the
// complex LU (8/3 n^3), for rates and time estimates.
inline double lu_flops(double n) { return 8.0 / 3.0 * n * n * n; }
