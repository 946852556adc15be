// Solution of one frequency: currents, feed impedance, powers.
#pragma once
#include <complex>

#include "farfield/pattern_summary.h"
#include "mesh/mesh.h"
#include "model/model.h"

struct FreqSolution {
    double f = 0;
    std::complex<double> zin;
    std::complex<double> iin;
    double swr = 0;
    double pin = 0;
    double prad = 0;
    double eff = 0;
    double agt = 0;
    PatternSummary ps;
};

// 0 on success, -1 when the matrix cannot be allocated, -2 when it is singular.
int solve_freq(const Model& model, const Mesh& mesh, double f, std::complex<double>* cur,
               FreqSolution& sol, int want_prad, std::complex<double>* src_cur);
