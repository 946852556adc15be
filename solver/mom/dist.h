// A run spread over the processes of a parallel launch (mpirun): each frequency's matrix in
// blocks over all of them, or the sweep's frequencies shared out when every process can hold
// a whole matrix. A build without MPI has one process and these calls do nothing more.
#pragma once
#include <complex>

#include "common/freq_solution.h"
#include "mesh/mesh.h"
#include "model/model.h"
#include "mom/solve_monitor.h"

// Starts the process group (before anything else) and, on every process but the first,
// sends standard output to nowhere: the first process alone reports.
void dist_init(int* argc, char*** argv);
// Ends the process group; returns rc.
int dist_finish(int rc);
int dist_rank();
int dist_size();

// Whether a sweep whose matrices have n unknowns is shared out by frequency (every process
// holds whole matrices) rather than each matrix spread over all processes. The same answer
// on every process.
bool dist_spread_sweep(int n);

// solve_freq with the matrix spread over all processes in block-cyclic blocks: each process
// fills and holds only its own blocks. Every process must call it with the same arguments,
// and every one gets the same currents and figures back (and the same SolveResult).
int dist_solve_freq(const Model& model, const Mesh& mesh, double f, std::complex<double>* cur, FreqSolution& sol,
                    std::complex<double>* src_cur, SolveMonitor* monitor);

// The error line (without "ERROR: ") for a matrix of n unknowns that could not be allocated:
// how much it needs and, when it was spread over the processes, each one's share; with MPI
// also how many processes would hold it.
void dist_nomem_text(int n, int spread, char* msg, int len);

// A sweep point solved away from the first process travels to it: its SolveResult and figures.
void dist_send_point(int rc, const FreqSolution& sol);
int dist_recv_point(int from, FreqSolution& sol);
