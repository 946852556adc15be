// Gauss-Legendre tables on [0, 1] and the thin-wire segment-pair integrals.
#pragma once
#include <complex>

extern double GX[17][16];
extern double GW[17][16];

void gauss_init();

// J0, Js, Jt, Jst of the reduced thin-wire kernel over an observation and a source segment.
void pair_int(const double obs_a[3], const double obs_dir[3], double obs_len,
              const double src_a[3], const double src_dir[3], double src_len, double src_radius,
              double k, std::complex<double> result[4]);
