// Stages of the mesh build shared between the files of this folder.
#pragma once
#include <cmath>
#include <vector>

#include "mesh/mesh.h"

// A mesh larger than this cannot be solved (the matrix alone would need
// terabytes); refusing it early keeps absurd counts from exhausting memory.
constexpr int MESH_MAXSEG = 1000000;
// Pieces one Curve may be cut into (a bend step or length far below any
// sensible value would otherwise ask for billions).
constexpr int MESH_MAXPIECE = 100000;

constexpr double MESH_C0 = 299792458.0;
// Largest coordinate accepted, m. Far beyond any antenna, yet small enough that
// squared distances in the field kernels cannot overflow.
constexpr double MESH_MAXCOORD = 1e12;

inline double dist3(const double a[3], const double b[3]) {
    // hypot scales internally, so coordinates near 1e300 do not overflow.
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}
inline double norm3(const double a[3]) { return std::hypot(a[0], a[1], a[2]); }
inline double dot3(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// t held to [0, 1]; NaN gives 0.
inline double clamp01(double t) {
    if (!(t >= 0)) return 0;
    return t > 1 ? 1 : t;
}
// Point at fraction t from a to b; exact at t = 0 and t = 1.
inline void lerp3(const double a[3], const double b[3], double t, double out[3]) {
    for (int k = 0; k < 3; k++) out[k] = (1 - t) * a[k] + t * b[k];
}

// One feed (source, load or line end) while the mesh ties it to an unknown.
struct MeshFeed {
    int wire;     // native: wire index or -1
    double pos;   // native: fraction along the wire
    int tag, seg; // NEC: place of the feed
    int seg_idx = -1;  // segment chosen for the feed
    int node = -1;
    int* unk_out;      // where the chosen unknown is written
};

// Wire checks: finite coordinates, positive length and radius, nothing below
// the ground plane. Sets R, the largest distance of a wire end from the origin.
int mesh_check_wires(const Model& m, double& R, char* err, int errlen);
// Break points, automatic junctions and graded segment lengths of a native model.
int mesh_segment_native(const Model& m, Mesh& mesh, double lambda, char* err, int errlen);
// Fixed counts and split feed segments of a NEC deck; second_half[s] marks the
// second half of a split segment.
int mesh_segment_nec(const Model& m, Mesh& mesh, std::vector<char>& second_half, char* err, int errlen);
// Joins segment ends into nodes (first node in creation order within tolerance).
void mesh_join_nodes(Mesh& mesh);
// Grounded nodes, statistics and the mesh-quality warnings.
void mesh_stats_and_warnings(const Model& m, Mesh& mesh, double lambda);
// Warnings for wires that cross or overlap without a junction.
void mesh_check_crossings(const std::vector<Wire>& wires, double R, Mesh& mesh);
// Feed points, reference segments, unknowns, per-segment references and the
// unknown of every feed, written back into the model.
int mesh_unknowns(Model& m, Mesh& mesh, const std::vector<char>& second_half, char* err, int errlen);
// Cuts every Curve of src into straight one-segment pieces appended to work's
// wires; work must start as a copy of src. Leaves work without Curves.
int mesh_cut_curves(const Model& src, Model& work, char* err, int errlen);
// Wire-end tolerance and the meshing wavelength.
inline double mesh_lambda(const Model& m) { return MESH_C0 / m.fmax; }
