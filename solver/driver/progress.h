// Progress of long frequency solves on standard error.
#pragma once
#include <complex>

#include "common/freq_solution.h"
#include "mesh/mesh.h"
#include "model/model.h"

// solve_freq, showing how far the fill and the factorisation have come on standard error
// while it runs, unless quiet is set, when standard error is a terminal and the solve is
// expected to take more than a few seconds. The line is cleared again at the end;
// standard output is untouched. With spread set the matrix is spread over all processes
// (dist_solve_freq), and every process must make the same call.
int solve_with_progress(const Model& model, const Mesh& mesh, double f, std::complex<double>* cur, FreqSolution& sol,
                        std::complex<double>* src_cur, int quiet, int spread = 0);
