// Gain pattern grid, radiated power, single-direction gain and the pattern summary.
#pragma once
#include <complex>

#include "common/freq_solution.h"
#include "mesh/mesh.h"
#include "model/model.h"

double gain_dir(const Model& model, const Mesh& mesh, double f, const std::complex<double>* currents, double pin,
                double theta, double phi);
// Radiated power by a fixed quadrature over the sphere (or the upper half-space over a ground
// plane); refine > 1 multiplies its theta panels and azimuth steps, for structures whose
// pattern has lobes finer than the standard rule resolves.
double prad_integrate(const Model& model, const Mesh& mesh, double f, const std::complex<double>* currents,
                      int refine = 1);
// Radiated power of the solution sol (at sol.f) into sol.prad, and prad / pin into sol.eff
// and sol.agt, the efficiency and the average gain test.
void prad_record(const Model& model, const Mesh& mesh, const std::complex<double>* currents, FreqSolution& sol);
void pattern_grid(const Model& model, const Mesh& mesh, double f, const std::complex<double>* currents, double pin,
                  int nth, int nph, double dth, double dph, float* gt, float* gv, float* gh, float* gr, float* gl);
// Fills sol.ps; beam widths only when bwaz is non-null.
void pattern_summary(const Model& model, const Mesh& mesh, double f, const std::complex<double>* currents, double pin,
                     FreqSolution& sol, double* bwaz, double* bwel);
