// Bessel functions J0 and J1, for the Sommerfeld integrands.
#pragma once
#include <complex>

// J0(x) and J1(x): power series below |x| = 14, Hankel's asymptotic expansion above. The real
// overload runs the same sums in real arithmetic, for points on the real axis.
void bessel_j01(std::complex<double> x, std::complex<double>& j0, std::complex<double>& j1);
void bessel_j01(double x, double& j0, double& j1);
