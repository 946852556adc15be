// The mesh build: Curve cutting on a working copy, segmentation, nodes,
// checks and unknowns.
#include <cstdio>

#include "mesh/mesh_internal.h"

namespace {

// A meshing wavelength or segment density that is not a positive number
// would make every length below infinite or negative.
int check_settings(const Model& m, char* err, int errlen) {
    if (!(m.fmax > 0) || !std::isfinite(m.fmax)) {
        snprintf(err, errlen, "meshing frequency %g Hz is not a positive number", m.fmax);
        return -1;
    }
    if (!(m.segwl > 0) || !std::isfinite(m.segwl)) {
        snprintf(err, errlen, "segments per wavelength %g is not a positive number", m.segwl);
        return -1;
    }
    return 0;
}

}  // namespace

int mesh_build_core(Model& model, Mesh& mesh, char* errbuf, int errlen) {
    mesh_free(mesh);
    for (const std::string& w : model.warnings) warn(mesh, "%s", w.c_str());
    if (check_settings(model, errbuf, errlen) != 0) return -1;
    double lambda = mesh_lambda(model);
    double R = 0;
    if (mesh_check_wires(model, R, errbuf, errlen) != 0) return -1;

    std::vector<char> second_half;
    if (model.is_nec) {
        if (mesh_segment_nec(model, mesh, second_half, errbuf, errlen) != 0) return -1;
    } else {
        if (mesh_segment_native(model, mesh, lambda, errbuf, errlen) != 0) return -1;
    }

    mesh_join_nodes(mesh);
    mesh_stats_and_warnings(model, mesh, lambda);
    mesh_check_crossings(model.wires, mesh);
    return mesh_unknowns(model, mesh, second_half, errbuf, errlen);
}

int mesh_build(Model& model, Mesh& mesh, double f, char* errbuf, int errlen) {
    (void)f;  // segment lengths follow the model's meshing frequency
    mesh_free(mesh);
    if (model.ncurve() == 0 || model.is_nec) return mesh_build_core(model, mesh, errbuf, errlen);
    if (check_settings(model, errbuf, errlen) != 0) return -1;

    Model work = model;
    if (mesh_cut_curves(model, work, errbuf, errlen) != 0) return -1;
    int rc = mesh_build_core(work, mesh, errbuf, errlen);
    for (int i = 0; i < model.nsrc(); i++) model.sources[i].unk = work.sources[i].unk;
    for (int i = 0; i < model.nload(); i++) model.loads[i].unk = work.loads[i].unk;
    for (int i = 0; i < model.ntl(); i++) {
        model.tlines[i].unk1 = work.tlines[i].unk1;
        model.tlines[i].unk2 = work.tlines[i].unk2;
    }
    mesh.allwires = std::move(work.wires);
    mesh.nallwire = (int)mesh.allwires.size();
    return rc;
}
