// The last check of every solved frequency: a passive antenna driven by its sources must
// take in power and cannot radiate more than it takes in. A solution that breaks this is
// reported with its likely cause instead of being printed.
#pragma once
#include <complex>

#include "common/freq_solution.h"
#include "mesh/mesh.h"
#include "model/model.h"

// 0 when sol is physical: frequency above 0, finite feed figures, input power above 0 and,
// with with_prad, radiated power not above the input power (nor below it in a model without
// losses) beyond the quadrature's error. A radiated power that misses only because the
// standard quadrature cannot resolve the pattern is integrated again on a finer rule and
// corrected in sol. Otherwise -1 with a one-line message naming the likely cause.
int check_physical(const Model& model, const Mesh& mesh, const std::complex<double>* cur, FreqSolution& sol,
                   bool with_prad, char* msg, int msglen);
