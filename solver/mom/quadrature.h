// The thin-wire segment-pair integrals of the matrix fill.
#pragma once
#include <complex>

// J0, Js, Jt, Jst of the thin-wire kernel over an observation and a source segment, each
// given by its start, unit direction, length and radius. Reads the Gauss tables:
// gauss_init must have run.
void pair_int(const double obs_a[3], const double obs_dir[3], double obs_len, double obs_radius, const double src_a[3],
              const double src_dir[3], double src_len, double src_radius, double k, std::complex<double> result[4]);
