// LU backend on the textbook elimination, for builds without a linear-algebra library.
#include <complex>
#include <cstddef>

#include "mom/lu/backend.h"
#include "mom/lu/textbook.h"

const char* lu_backend_name() { return "textbook elimination"; }

void lu_backend_start() {}

int lu_factor(std::complex<double>* A, int n, int* piv, LuProgressFn, void*) {
    return lu_eliminate(A, nullptr, piv, n) == 0 ? LU_OK : LU_SINGULAR;
}

void lu_solve_factored(const std::complex<double>* A, int n, const int* piv, std::complex<double>* b, int nrhs) {
    for (int r = 0; r < nrhs; r++) lu_substitute(A, piv, b + (std::size_t)r * n, n);
}
