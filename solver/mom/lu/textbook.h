// Dense complex linear solve by textbook Gaussian elimination with partial pivoting: the
// reference that the library-backed factorisation is checked against, and a backend of
// its own where no library is at hand.
#pragma once
#include <complex>

#include "mom/lu/backend.h"

// Solves A x = rhs for the n x n row-major A; A is overwritten by its factors and
// rhs by x. LU_OK, or LU_SINGULAR when some pivot column is zero (or not a number) below
// the diagonal.
int lu_solve(std::complex<double>* A, std::complex<double>* rhs, int n);

// The elimination alone: A becomes L (unit, below the diagonal) and U, piv[c] (when given)
// the row exchanged with row c at pivot c, and rhs (when given) is eliminated along.
// LU_OK, or LU_SINGULAR as above.
int lu_eliminate(std::complex<double>* A, std::complex<double>* rhs, int* piv, int n);

// Solves with the factors and exchanges of lu_eliminate for one right-hand side b, in place.
void lu_substitute(const std::complex<double>* A, const int* piv, std::complex<double>* b, int n);
