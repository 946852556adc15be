// Limit of a slowly converging sequence of complex partial sums.
#pragma once
#include <complex>

// Wynn's epsilon algorithm over seq[0 .. count-1] (at most the first 79 are used).
void wynn(std::complex<double>& out, const std::complex<double>* seq, int count);
