// Mesh-convergence check: the design frequency solved again with twice the segments per wavelength.
#pragma once
#include <complex>

#include "model/model.h"

// Solves a private copy of model (own sources, loads and lines, doubled segwl) at f on a mesh
// of its own; the model's feed indices are left untouched. Returns 0 with the finer mesh's
// feed impedance in z2 and the relative change |z2 - z1| / |z2| in dz, or -1 (mesh or solve
// failed) with z2 = 0 and dz = -1. With spread set the finer matrix is spread over all
// processes, which must all make the call.
int conv_check(const Model& model, double f, std::complex<double> z1, std::complex<double>& z2, double& dz,
               int spread = 0);
