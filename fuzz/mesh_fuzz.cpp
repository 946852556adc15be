// Reading followed by the mesh build, with the mesh.json of the result. The first byte picks
// the reader (even: native, odd: NEC-2 deck); the rest is the file. Models that would mesh
// into many thousands of segments are passed over: their cost, not their content, would set
// the fuzzer's pace (the benchmarks and the hostile tests cover large meshes).
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "common/constants.h"
#include "driver/result_files.h"
#include "fuzz_util.h"
#include "mesh/mesh.h"
#include "model_check.h"

namespace {

constexpr double MAX_SEGMENTS = 20000;
constexpr int MAX_WIRES = 5000;

double length(const double* a, const double* b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

// An upper estimate of the segments the model meshes into: graded pieces are never shorter
// than 1/2.5 of the target length, and each break point adds a few.
double segment_estimate(const Model& m) {
    const double per_metre = m.segwl * m.fmax / C0;
    double n = 0;
    for (const Wire& w : m.wires) n += m.is_nec ? std::max(1, w.nseg) : std::max((double)w.nseg, 3 * length(w.a, w.b) * per_metre) + 30;
    const double step = m.mesh_angle > 0 ? m.mesh_angle * PI / 180 : 12 * PI / 180;
    for (const Curve& c : m.curves) {
        double len = 0;
        for (int i = 1; i < c.npt(); i++) {
            const double a[3] = {c.pts[i - 1].x, c.pts[i - 1].y, c.pts[i - 1].z};
            const double b[3] = {c.pts[i].x, c.pts[i].y, c.pts[i].z};
            len += length(a, b);
        }
        n += std::min(100000.0, len * per_metre + PI * c.npt() / step + 10);
    }
    return n + 10.0 * (m.nsrc() + m.nload() + 2 * m.ntl());
}

void check_mesh(const Model& m, const Mesh& mesh) {
    FUZZ_CHECK(mesh.nseg == (int)mesh.segs.size() && mesh.nseg > 0);
    FUZZ_CHECK(mesh.nunk == (int)mesh.unks.size() && mesh.nunk > 0);
    FUZZ_CHECK(mesh.nwarn >= 0 && mesh.nwarn <= MESH_MAXWARN);
    for (int i = 0; i < mesh.nwarn; i++) FUZZ_CHECK(strnlen(mesh.warnings[i], 200) < 200);
    for (const Segment& s : mesh.segs) {
        FUZZ_CHECK(finite3(s.a) && finite3(s.b) && s.len > 0 && s.radius > 0);
        FUZZ_CHECK(s.node_a >= 0 && s.node_a < mesh.nnode && s.node_b >= 0 && s.node_b < mesh.nnode);
    }
    for (const Source& s : m.sources) FUZZ_CHECK(s.unk >= 0 && s.unk < mesh.nunk);
    for (const Load& l : m.loads) FUZZ_CHECK(l.unk >= -1 && l.unk < mesh.nunk);
    for (const TLine& t : m.tlines) {
        FUZZ_CHECK(t.unk1 >= 0 && t.unk1 < mesh.nunk && t.unk2 >= 0 && t.unk2 < mesh.nunk);
        FUZZ_CHECK(t.unk1 != t.unk2);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const std::string ant = fuzz_scratch("mesh.ant"), nec = fuzz_scratch("mesh.nec"),
                             json = fuzz_scratch("mesh.json");
    const std::string& path = data[0] & 1 ? nec : ant;
    if (!fuzz_write(path, data + 1, size - 1)) return 0;
    Model m;
    char msg[512] = {0};
    if (model_read(path.c_str(), m, msg, sizeof msg) != 0) return 0;
    if (m.nwire() > MAX_WIRES || !(segment_estimate(m) <= MAX_SEGMENTS)) return 0;
    Mesh mesh;
    const int r = mesh_build(m, mesh, m.f0, msg, sizeof msg);
    check_message(r, msg, sizeof msg);
    if (r == 0) {
        check_mesh(m, mesh);
        FUZZ_CHECK(write_mesh_json(json.c_str(), m, mesh) == 0);
        FUZZ_CHECK(nlohmann::json::accept(fuzz_read(json)));
    }
    mesh_free(mesh);
    return 0;
}
