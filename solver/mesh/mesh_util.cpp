// Segment appending, warning slots and release of a Mesh.
#include <cstdarg>
#include <cstdio>

#include "mesh/mesh_internal.h"

int add_seg(Mesh& mesh, const double a[3], const double b[3], const Wire& w, int wire_index, int segno) {
    Segment s{};
    for (int k = 0; k < 3; k++) {
        s.a[k] = a[k];
        s.b[k] = b[k];
        // Halves first: a + b may overflow for coordinates near the double limit.
        s.mid[k] = 0.5 * a[k] + 0.5 * b[k];
    }
    s.len = dist3(a, b);
    for (int k = 0; k < 3; k++) s.dir[k] = s.len > 0 ? (b[k] - a[k]) / s.len : 0;
    if (s.len > 0 && !std::isfinite(s.dir[0] + s.dir[1] + s.dir[2])) {
        // b - a overflowed although the length did not: scale before dividing.
        for (int k = 0; k < 3; k++) s.dir[k] = (b[k] / s.len) - (a[k] / s.len);
    }
    s.radius = w.radius;
    s.wire = wire_index;
    s.tag = w.tag;
    s.segno = segno;
    s.node_a = s.node_b = -1;
    s.sigma = w.sigma;
    s.ins_t = w.ins_t;
    s.ins_eps = w.ins_eps;
    mesh.segs.push_back(s);
    return mesh.nseg++;
}

void warn(Mesh& mesh, const char* fmt, ...) {
    if (mesh.nwarn >= MESH_MAXWARN) return;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(mesh.warnings[mesh.nwarn], sizeof mesh.warnings[0], fmt, ap);
    va_end(ap);
    mesh.nwarn++;
}

void mesh_free(Mesh& mesh) {
    // Assigning a fresh record releases every array and resets the statistics.
    mesh = Mesh{};
}
