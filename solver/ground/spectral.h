// Reflection and transmission coefficients of a half-space, a grounded slab and a free-standing slab.
#pragma once
#include <complex>

std::complex<double> ctanh_s(std::complex<double> x);
void spectral(int form, double h, std::complex<double> epsc, std::complex<double> g0, std::complex<double> g1,
              std::complex<double>& rtm, std::complex<double>& rte);
void layer_coef(double k0, std::complex<double> epsc, int form, double h, double sin_t, double cos_t,
                std::complex<double>& rtm, std::complex<double>& rte,
                std::complex<double>& ttm, std::complex<double>& tte);
