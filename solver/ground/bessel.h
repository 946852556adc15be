// Bessel functions J0 and J1, for the Sommerfeld integrands, and the ratio of the modified
// functions I0/I1, for the internal impedance of a round wire.
#pragma once
#include <complex>

// J0(x) and J1(x): power series below |x| = 14, Hankel's asymptotic expansion above. The real
// overload, for points on the real axis, takes tabulated polynomials below 48 (within 1.5e-16)
// and the same asymptotic sums in real arithmetic above.
void bessel_j01(std::complex<double> x, std::complex<double>& j0, std::complex<double>& j1);
void bessel_j01(double x, double& j0, double& j1);
// I0(x)/I1(x) for Re x >= 0: from J0 and J1 at jx while |x| < 14, above that from the ratio
// of the two asymptotic series (A&S 9.7.1), in which the growth e^x cancels.
std::complex<double> bessel_i0_over_i1(std::complex<double> x);
