// Galerkin impedance matrix of the thin-wire EFIE: segment-pair fill, ground images, loads.
#pragma once
#include <complex>
#include <cstddef>
#include <vector>

#include "ground/image.h"
#include "mesh/mesh.h"
#include "model/model.h"

struct SommTable;
struct SolveMonitor;

// Where the matrix entries go: entry (m, n) is z[row_at[m] + col_at[n]]. A process that
// holds only some blocks of the matrix marks the rows and columns it does not hold with a
// negative offset; their entries are skipped.
struct MatrixSlots {
    std::complex<double>* z = nullptr;
    std::vector<std::ptrdiff_t> row_at, col_at;
    void add(int m, int n, std::complex<double> v) const {
        const std::ptrdiff_t r = row_at[(std::size_t)m], c = col_at[(std::size_t)n];
        if (r >= 0 && c >= 0) z[r + c] += v;
    }
};

// The whole n x n matrix held row-major with row stride ld.
MatrixSlots matrix_slots_dense(std::complex<double>* z, int n, int ld);

// One reference of a segment to an unknown: the unknown, the offsets of its row and column
// in the matrix (negative when not held), the sign of its part and the part's shape u + v t
// along the segment.
struct RefShape {
    int unk;
    std::ptrdiff_t row, col;
    double sign, u, v;
};

// Read-only description of one frequency's fill, shared by the fill workers.
struct FillContext {
    const Mesh* mesh = nullptr;
    std::complex<double>* z = nullptr;  // row m = testing unknown, column n = expansion unknown
    int ld = 0;                         // row stride of z (>= nunk; the solve may reserve room for port unknowns)
    GroundImage ground;                 // how the mirror image in z = 0 is weighted (ground_image)
    double k = 0;
    std::complex<double> jwmu;
    std::complex<double> inv_jweps;
    const int* cls = nullptr;  // segment indices of the colour class being filled
    int ncls = 0;
    // Sommerfeld or board correction of the grounds that need one (ground_needs_somm), added
    // to the image pass of fill_seg; null while no table is built.
    const SommTable* somm = nullptr;
    SolveMonitor* monitor = nullptr;  // counts the segments filled, when given
    // The entries' places when only some blocks are held; null: the whole matrix in z with stride ld.
    const MatrixSlots* slots = nullptr;
    // Set by fill_matrix: segment s's references are refs[ref_off[s] .. ref_off[s+1]-1], and
    // src lists the nsrc segments with a held column, the source parts every row pairs with.
    const RefShape* refs = nullptr;
    const int* ref_off = nullptr;
    const int* src = nullptr;
    int nsrc = 0;
};

// Groups segments so that no two of a group share an unknown. Each class is a
// list of segment indices; segments without references are left out.
void fill_colours(const Mesh& mesh, std::vector<std::vector<int>>& classes);

// Adds every contribution whose testing part lies on the i-th segment of ctx->cls.
void fill_seg(int i, void* ctx);

// Colours the mesh and runs fill_seg over every class in parallel. Segment pairs without a
// held entry are not computed.
void fill_matrix(FillContext& ctx);

// The Sommerfeld table the fill of this mesh needs at frequency f, spanning every horizontal
// distance and height sum of its segment ends; null when the ground needs none (or the table
// cannot be allocated). The caller frees it with somm_free.
SommTable* fill_somm_table(const Model& model, const Mesh& mesh, double f);

// Series impedance per metre of a round conductor with skin effect (0 when sigma <= 0).
std::complex<double> wire_zprime(double sigma, double radius, double omega);

// Distributed impedance of lossy or insulated wires and of NEC distributed loads.
void fill_distributed(const Model& model, const Mesh& mesh, double f, std::complex<double>* z, int ld);
void fill_distributed(const Model& model, const Mesh& mesh, double f, const MatrixSlots& z);

// Lumped loads tied to an unknown.
void fill_lumped(const Model& model, double f, std::complex<double>* z, int ld, int nunk);
void fill_lumped(const Model& model, double f, const MatrixSlots& z, int nunk);

// Impedance of one load at frequency f (ohms, or ohms per metre for the distributed kinds).
void load_z(std::complex<double>& out, const Load& load, double f);
