// Galerkin impedance matrix of the thin-wire EFIE: segment-pair fill, ground images, loads.
#pragma once
#include <complex>
#include <vector>

#include "ground/image.h"
#include "mesh/mesh.h"
#include "model/model.h"

struct SommTable;
struct SolveMonitor;

// One reference of a segment to an unknown: the unknown (its row and column), the sign of
// its part and the part's shape u + v t along the segment.
struct RefShape {
    int unk;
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
    // Set by fill_matrix: segment s's references are refs[ref_off[s] .. ref_off[s+1]-1].
    const RefShape* refs = nullptr;
    const int* ref_off = nullptr;
};

// Groups segments so that no two of a group share an unknown. Each class is a
// list of segment indices; segments without references are left out.
void fill_colours(const Mesh& mesh, std::vector<std::vector<int>>& classes);

// Adds every contribution whose testing part lies on the i-th segment of ctx->cls.
void fill_seg(int i, void* ctx);

// Colours the mesh and runs fill_seg over every class in parallel.
void fill_matrix(FillContext& ctx);

// The Sommerfeld table the fill of this mesh needs at frequency f, spanning every horizontal
// distance and height sum of its segment ends; null when the ground needs none (or the table
// cannot be allocated). The caller frees it with somm_free.
SommTable* fill_somm_table(const Model& model, const Mesh& mesh, double f);

// Series impedance per metre of a round conductor with skin effect (0 when sigma <= 0).
std::complex<double> wire_zprime(double sigma, double radius, double omega);

// Distributed impedance of lossy or insulated wires and of NEC distributed loads.
void fill_distributed(const Model& model, const Mesh& mesh, double f, std::complex<double>* z, int ld);

// Lumped loads tied to an unknown.
void fill_lumped(const Model& model, double f, std::complex<double>* z, int ld, int nunk);

// Impedance of one load at frequency f (ohms, or ohms per metre for the distributed kinds).
void load_z(std::complex<double>& out, const Load& load, double f);
