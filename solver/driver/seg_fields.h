// Per-segment current and charge quantities derived from the unknown currents.
#pragma once
#include <complex>
#include <vector>

#include "mesh/mesh.h"
#include "model/model.h"

// Current along segment s is i0[s] + i1[s] * t, t from 0 at its start to 1 at its end.
void seg_currents(const Mesh& mesh, const std::complex<double>* cur,
                  std::vector<std::complex<double>>& i0, std::vector<std::complex<double>>& i1);

// Largest mesh for which the O(nseg^2) midpoint potential is computed.
constexpr int POTENTIAL_MAXSEG = 8000;

// Scalar potential (V) at every segment midpoint from the line charges j*I1/(w*len),
// with the image charges of a ground plane; all zeros above POTENTIAL_MAXSEG segments.
void seg_potential(const Model& model, const Mesh& mesh, double f,
                   const std::vector<std::complex<double>>& i1, std::vector<std::complex<double>>& phi);
