// Solution of one frequency: currents, feed impedance, input power.
#pragma once
#include <complex>

#include "common/freq_solution.h"
#include "mesh/mesh.h"
#include "model/model.h"
#include "mom/solve_monitor.h"

// Results of solve_freq.
enum SolveResult {
    SOLVE_OK = 0,
    SOLVE_NOMEM = -1,     // the matrix (solve_order squared complex numbers) cannot be allocated
    SOLVE_SINGULAR = -2,  // a pivot column is zero (or not a number) below the diagonal
};

// Fills the matrix, solves for the currents cur (one per unknown) and writes the feed
// figures of sol (its radiated power and pattern summary stay 0); src_cur, when given,
// receives the current each source delivers; monitor, when given, follows the progress
// and records the stage times. A SolveResult; on failure cur and sol keep their contents.
int solve_freq(const Model& model, const Mesh& mesh, double f, std::complex<double>* cur, FreqSolution& sol,
               std::complex<double>* src_cur, SolveMonitor* monitor = nullptr);

// Order of the linear system solve_freq sets up: the mesh's unknowns plus one voltage
// unknown for each line port that no source drives.
int solve_order(const Model& model, const Mesh& mesh);
