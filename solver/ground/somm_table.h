// Interpolation table of the Sommerfeld ground correction for one frequency, and the
// correction field it gives between two points.
#pragma once
#include <complex>
#include <vector>

#include "ground/somm_integrals.h"

// The seven Sommerfeld values minus their quasi-static image part, with the phase
// e^(-j k0 R) taken out, sampled on a grid of horizontal distances and height sums.
struct SommTable {
    int nrho = 0;
    int nz = 0;
    std::vector<double> rho_nodes;             // increasing, first node 0
    std::vector<double> z_nodes;               // increasing, from zmin, geometrically spaced
    std::vector<std::complex<double>> values;  // node (i, j) at (i * nz + j) * SOMM_NVAL + c
    // Reciprocal denominators of the cubic Lagrange weights, 1 / prod_(b != a) (x_a - x_b), of
    // the four-node stencil starting at each node: entries 4 s .. 4 s + 3 for start s.
    std::vector<double> rho_wden, z_wden;
    double k0 = 0;
    double omega = 0;
    std::complex<double> eps;
    std::complex<double> img_factor;  // (eps - 1) / (eps + 1)
    double zmin = 0;
    int slab_form = 0;  // SlabForm
    double thickness = 0;
};

// Builds and fills the table of one frequency (nodes computed in parallel); null for a
// frequency that is not positive or when the table cannot be allocated. Given the end points of
// the segments whose pairs will query it (nseg records of six doubles: start x, y, z, end x, y,
// z), only the nodes that such a query can reach are computed and the others stay zero.
SommTable* somm_table(double f, std::complex<double> epsc, int form, double thickness, double rhomax_req,
                      double zmin_req, double zmax_req, const double* seg_ends = nullptr, int nseg = 0);
void somm_free(SommTable* table);

// Computes block r of a table build: the nodes of a few neighbouring distances and height sums,
// which share parts of their integrands (a par_for callback; blocks_record describes the build's
// blocks).
void tab_node(int r, void* blocks_record);

// First node of the four-node interpolation stencil of v among nodes[0 .. n-1] (n >= 4); it
// never decreases as v grows.
int tab_stencil_start(const double* nodes, int n, double v);

// e^(-j k0 R) at R = sqrt(rho^2 + z^2): the phase divided out of the nodes when they are
// stored and put back for the query's own distance when they are read.
std::complex<double> somm_phase(double k0, double rho, double z);

// Interpolated values at (rho, z) with the phase restored.
void tab_interp(const SommTable& t, double rho, double z, std::complex<double> v[SOMM_NVAL]);

// Correction field at obs of a unit current element at src along the unit vector dir (V/m per A m).
void somm_corr_field(const SommTable& t, const double obs[3], const double src[3], const double dir[3],
                     std::complex<double> e[3]);

// The table read at one height sum, its z interpolation done once for the rho nodes first ..
// first + count - 1 (SOMM_NVAL values each). Every query between two horizontal segments has
// the same height sum, so it then needs only the interpolation along rho.
struct SommRow {
    double z = 0;
    int first = 0;
    int count = 0;
    std::vector<std::complex<double>> values;
};

// The row at height sum z for horizontal distances from rho_lo to rho_hi, for nquery queries.
// False where the table is not read by interpolation at z (below a board's first node, where
// it extrapolates) or where the row would cost more than the queries read point by point
// (a row node weighs four z nodes, a point query sixteen); the queries are then left to
// somm_corr_field.
bool somm_row(const SommTable& t, double z, double rho_lo, double rho_hi, int nquery, SommRow& row);

// somm_corr_field for two points whose height sum is the row's.
void somm_row_field(const SommTable& t, const SommRow& row, const double obs[3], const double src[3],
                    const double dir[3], std::complex<double> e[3]);

// Field of a unit current element assembled from seven values.
void somm_field_from(const std::complex<double> v[SOMM_NVAL], double k0, double omega, const double obs[3],
                     const double src[3], const double dir[3], std::complex<double> e[3]);
