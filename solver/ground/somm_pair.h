// Sommerfeld or board correction of one segment pair of the matrix fill.
#pragma once
#include <complex>

struct SommTable;

// Moments of the correction field between testing segment s and source segment p (both as
// they are, not mirrored): with xi along s and eta along p from 0 to 1 and
// e = (s.dir . E(xi; eta)) len_s len_p, out holds the integrals of e, xi e, eta e and xi eta e.
void somm_pair(const SommTable& t, const double s_a[3], const double s_dir[3], double s_len, const double p_a[3],
               const double p_dir[3], double p_len, std::complex<double> out[4]);
