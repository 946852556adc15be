// Geometry cards of NEC-2 decks: wire arcs and helices cut into straight pieces, and the
// moves, rotated copies, reflections and scaling that act on the wires read so far.
#pragma once
#include <vector>

#include "model/model.h"

// Appends n one-segment pieces of an arc of radius r in the x-z plane around the origin,
// from angle a1 to a2 (degrees); n <= 0 selects 8.
void nec_arc(std::vector<Wire>& w, int tag, int n, double r, double a1, double a2, double rad);

// Appends n one-segment pieces of a helix along z with turn spacing s and total length hl
// (hl < 0: left-hand winding). a and b are the semi-axes along x and y at the start and at
// the end (a semi-axis b of 0 takes a's value); n <= 0 selects 16.
void nec_helix(std::vector<Wire>& w, int tag, int n, double s, double hl, const double a[2], const double b[2],
               double rad);

// Rotation about x, then y, then z (degrees), then translation by t, as one rigid move.
struct NecMove {
    double r[3][3];
    double t[3];
};
NecMove nec_move_make(double ax, double ay, double az, const double t[3]);
void nec_move_apply(const NecMove& mv, double p[3]);

// Index of the first wire moved by a move card naming first_tag (< 1: all wires);
// -1 when no wire carries that tag.
int nec_move_first(const std::vector<Wire>& w, int first_tag);

// Moves the wires from index first on (ncopy == 0) or appends ncopy successive copies of
// them, each the previous one moved again; non-zero tags grow by tag_inc per step.
void nec_move(std::vector<Wire>& w, int first, int ncopy, int tag_inc, const NecMove& mv);

// Appends n - 1 copies of all wires rotated about z by k * 360 / n degrees (k = 1 .. n-1),
// their non-zero tags grown by k * tag_inc. Nothing happens for n <= 1.
void nec_rotate_copies(std::vector<Wire>& w, int n, int tag_inc);

// Reflections selected by the digits of code (units: z -> -z, tens: y, hundreds: x), done
// in that order; each appends a mirrored copy of everything present, whose non-zero tags grow
// by tag_inc, 2 tag_inc and 4 tag_inc for the first, second and third reflection.
void nec_reflect(std::vector<Wire>& w, int code, int tag_inc);

// Number of reflections code selects (0 .. 3).
int nec_reflect_count(int code);

// Multiplies all coordinates and radii by f; with tag_from > 0 only those of the wires whose
// tags lie in tag_from .. tag_to.
void nec_scale(std::vector<Wire>& w, double f, int tag_from, int tag_to);
