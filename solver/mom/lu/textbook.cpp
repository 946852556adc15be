// Row-oriented Gaussian elimination; rows below the pivot in 16 parallel blocks.
//
// The elimination is limited by memory traffic: each pivot streams the whole remaining
// submatrix. Pivots are therefore taken two at a time: the second pivot column is
// brought up to date first (it is all the pivot search needs), then one pass over each
// row applies both updates. Every element sees exactly the operations of the one-pivot
// scheme, in the same order, so the results are bit for bit the same with half the
// passes over memory.
#include "mom/lu/textbook.h"

#include <cstddef>
#include <utility>

#include "common/parallel.h"

namespace {

using cd = std::complex<double>;

// Hot loops on real and imaginary parts so the compiler vectorises them (no
// NaN-recovering complex multiply).
inline void axpy_sub(double* __restrict r, const double* __restrict p, double mr, double mi, int len) {
    for (int j = 0; j < len; j++) {
        const double ar = p[2 * j], ai = p[2 * j + 1];
        r[2 * j] -= mr * ar - mi * ai;
        r[2 * j + 1] -= mr * ai + mi * ar;
    }
}

inline void axpy_sub2(double* __restrict r, const double* __restrict p0, const double* __restrict p1, double m0r,
                      double m0i, double m1r, double m1i, int len) {
    for (int j = 0; j < len; j++) {
        const double ar = p0[2 * j], ai = p0[2 * j + 1];
        const double br = p1[2 * j], bi = p1[2 * j + 1];
        double xr = r[2 * j], xi = r[2 * j + 1];
        xr -= m0r * ar - m0i * ai;
        xi -= m0r * ai + m0i * ar;
        xr -= m1r * br - m1i * bi;
        xi -= m1r * bi + m1i * br;
        r[2 * j] = xr;
        r[2 * j + 1] = xi;
    }
}

struct LuCtx {
    cd* A;
    cd* rhs;
    int n;
    int c;    // first pivot of the step
    int two;  // 1: pivots c and c + 1, rows from c + 2; 0: pivot c only, rows from c + 1
    cd inv;   // 1 / A[c][c] (single step) or 1 / A[c+1][c+1] (double step)
};

// Single pivot c on rows lo .. hi-1: multiplier into column c, update of the rest.
void rows_single(const LuCtx& x, int lo, int hi) {
    const int n = x.n, c = x.c;
    const cd* prow = x.A + (std::size_t)c * n;
    for (int i = lo; i < hi; i++) {
        cd* row = x.A + (std::size_t)i * n;
        if (row[c] == cd(0, 0)) continue;
        const cd m = row[c] * x.inv;
        row[c] = m;
        axpy_sub(reinterpret_cast<double*>(row + c + 1), reinterpret_cast<const double*>(prow + c + 1), m.real(),
                 m.imag(), n - c - 1);
        if (x.rhs) x.rhs[i] -= m * x.rhs[c];
    }
}

// Pivots c and c + 1 on rows lo .. hi-1 (all below c + 1). Column c already holds the
// first multiplier (zero when the row needed no first update) and column c + 1 its
// value after the first update.
void rows_double(const LuCtx& x, int lo, int hi) {
    const int n = x.n, c = x.c;
    const cd* p0 = x.A + (std::size_t)c * n;
    const cd* p1 = x.A + (std::size_t)(c + 1) * n;
    const int len = n - c - 2;
    for (int i = lo; i < hi; i++) {
        cd* row = x.A + (std::size_t)i * n;
        const cd m0 = row[c];
        cd m1 = 0;
        if (row[c + 1] != cd(0, 0)) {
            m1 = row[c + 1] * x.inv;
            row[c + 1] = m1;
        }
        double* r = reinterpret_cast<double*>(row + c + 2);
        const double* a0 = reinterpret_cast<const double*>(p0 + c + 2);
        const double* a1 = reinterpret_cast<const double*>(p1 + c + 2);
        const bool u0 = m0 != cd(0, 0), u1 = m1 != cd(0, 0);
        if (u0 && u1)
            axpy_sub2(r, a0, a1, m0.real(), m0.imag(), m1.real(), m1.imag(), len);
        else if (u0)
            axpy_sub(r, a0, m0.real(), m0.imag(), len);
        else if (u1)
            axpy_sub(r, a1, m1.real(), m1.imag(), len);
        if (x.rhs) {
            if (u0) x.rhs[i] -= m0 * x.rhs[c];
            if (u1) x.rhs[i] -= m1 * x.rhs[c + 1];
        }
    }
}

void lu_rows(int b, void* vctx) {
    const LuCtx& x = *static_cast<const LuCtx*>(vctx);
    const int first = x.c + 1 + x.two;
    const int d = x.n - first;
    const int lo = first + (int)((long long)d * b / 16);
    const int hi = first + (int)((long long)d * (b + 1) / 16);
    if (x.two)
        rows_double(x, lo, hi);
    else
        rows_single(x, lo, hi);
}

// Row of the largest modulus in column c from row c down (first on ties), after the
// exchange with row c, recorded in piv[c]; false when that column is zero (or not a
// number) there.
bool pivot(cd* A, cd* rhs, int* piv_out, int n, int c) {
    int piv = c;
    double best = std::norm(A[(std::size_t)c * n + c]);
    for (int r = c + 1; r < n; r++) {
        const double v = std::norm(A[(std::size_t)r * n + c]);
        if (v > best) {
            best = v;
            piv = r;
        }
    }
    if (!(best > 0)) return false;
    if (piv_out) piv_out[c] = piv;
    if (piv != c) {
        cd* r0 = A + (std::size_t)c * n;
        cd* r1 = A + (std::size_t)piv * n;
        for (int j = 0; j < n; j++) std::swap(r0[j], r1[j]);
        if (rhs) std::swap(rhs[c], rhs[piv]);
    }
    return true;
}

void run_rows(LuCtx& x) {
    // Thread start-up costs more than it saves on small remainders.
    if (x.c < x.n - 400) {
        par_for(16, lu_rows, &x);
    } else {
        const int first = x.c + 1 + x.two;
        if (x.two)
            rows_double(x, first, x.n);
        else
            rows_single(x, first, x.n);
    }
}

}  // namespace

// Partial pivoting on the complex modulus. The multipliers stay below the diagonal and
// every exchange swaps whole rows, so the factors and piv also serve later right-hand
// sides; the one in rhs (when given) is eliminated along.
int lu_eliminate(cd* A, cd* rhs, int* piv, int n) {
    int c = 0;
    while (c < n) {
        if (!pivot(A, rhs, piv, n, c)) return LU_SINGULAR;
        LuCtx x{A, rhs, n, c, 0, 1.0 / A[(std::size_t)c * n + c]};
        if (c + 2 >= n) {
            run_rows(x);
            c++;
            continue;
        }
        // First pivot: multipliers into column c and column c + 1 brought up to date.
        const cd* p0 = A + (std::size_t)c * n;
        for (int i = c + 1; i < n; i++) {
            cd* row = A + (std::size_t)i * n;
            if (row[c] == cd(0, 0)) continue;
            const cd m = row[c] * x.inv;
            row[c] = m;
            row[c + 1] -= m * p0[c + 1];
        }
        if (!pivot(A, rhs, piv, n, c + 1)) return LU_SINGULAR;
        // The new pivot row still lacks the first update beyond column c + 1.
        cd* p1 = A + (std::size_t)(c + 1) * n;
        const cd m = p1[c];
        if (m != cd(0, 0)) {
            axpy_sub(reinterpret_cast<double*>(p1 + c + 2), reinterpret_cast<const double*>(p0 + c + 2), m.real(),
                     m.imag(), n - c - 2);
            if (rhs) rhs[c + 1] -= m * rhs[c];
        }
        x.two = 1;
        x.inv = 1.0 / p1[c + 1];
        run_rows(x);
        c += 2;
    }
    return LU_OK;
}

namespace {

void back_substitute(const cd* A, cd* x, int n) {
    for (int i = n - 1; i >= 0; i--) {
        const cd* row = A + (std::size_t)i * n;
        cd s = x[i];
        for (int j = i + 1; j < n; j++) s -= row[j] * x[j];
        x[i] = s / row[i];
    }
}

}  // namespace

int lu_solve(cd* A, cd* rhs, int n) {
    if (lu_eliminate(A, rhs, nullptr, n) != LU_OK) return LU_SINGULAR;
    back_substitute(A, rhs, n);
    return LU_OK;
}

void lu_substitute(const cd* A, const int* piv, cd* b, int n) {
    for (int c = 0; c < n; c++) std::swap(b[c], b[piv[c]]);
    for (int i = 1; i < n; i++) {
        const cd* row = A + (std::size_t)i * n;
        cd s = b[i];
        for (int j = 0; j < i; j++) s -= row[j] * b[j];
        b[i] = s;
    }
    back_substitute(A, b, n);
}
