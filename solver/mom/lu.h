// Dense complex linear solve by Gaussian elimination with partial pivoting.
#pragma once
#include <complex>

// Solves A x = rhs for the n x n row-major A; A is overwritten by its factors and
// rhs by x. 0, or -2 when some pivot column is zero below the diagonal.
int lu_solve(std::complex<double>* A, std::complex<double>* rhs, int n);
