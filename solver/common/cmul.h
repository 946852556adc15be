// Complex product written out, for hot loops: std::complex's operator* goes through a
// library call that recovers infinities and NaN (which these loops never have), costs more
// than the rest of a short loop body and keeps the compiler from vectorising it. For finite
// operands the result is the same as operator*'s.
#pragma once
#include <complex>

inline std::complex<double> cmul(std::complex<double> a, std::complex<double> b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}
