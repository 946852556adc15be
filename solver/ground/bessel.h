// Bessel functions J0 and J1 of complex argument, for the Sommerfeld integrands.
#pragma once
#include <complex>

// J0(x) and J1(x): power series below |x| = 14, Hankel's asymptotic expansion above.
void bessel_j01(std::complex<double> x, std::complex<double>& j0, std::complex<double>& j1);
