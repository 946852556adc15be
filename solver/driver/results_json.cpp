#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/constants.h"
#include "driver/json_out.h"
#include "driver/out_path.h"
#include "driver/result_files.h"
#include "driver/run.h"
#include "driver/seg_fields.h"

namespace {

// ,"key":value with the number written by json_num (null when not finite).
void num(FILE* f, const char* key, const char* fmt, double v, bool first = false) {
    fprintf(f, first ? "\"%s\":" : ",\"%s\":", key);
    json_num(f, fmt, v);
}

void arr_num(FILE* f, const char* fmt, double v, bool first = false) {
    if (!first) fputc(',', f);
    json_num(f, fmt, v);
}

double phase_deg(std::complex<double> z) { return std::arg(z) * 180.0 / PI; }

const double* unk_pos(const Mesh& mesh, int u) {
    static const double origin[3] = {0, 0, 0};
    if (u < 0 || u >= mesh.nunk) return origin;
    const int n = mesh.unks[u].node;
    if (n < 0 || n >= (int)mesh.nodes.size()) return origin;
    return mesh.nodes[n].pos;
}

void write_wires(FILE* f, const Model& model, const Mesh& mesh) {
    fputs(",\"wires\":[", f);
    const std::vector<Wire>& wires = run_wires(model, mesh);
    for (size_t w = 0; w < wires.size(); ++w) {
        const Wire& wr = wires[w];
        fputs(w ? ",[" : "[", f);
        for (int k = 0; k < 3; ++k) arr_num(f, "%g", wr.a[k], k == 0);
        for (int k = 0; k < 3; ++k) arr_num(f, "%g", wr.b[k]);
        arr_num(f, "%g", wr.radius);
        fprintf(f, ",%d]", wr.tag);
    }
    fputc(']', f);
}

void write_mesh_object(FILE* f, const Model& model, const Mesh& mesh, bool with_ratio) {
    fprintf(f, ",\"mesh\":{\"nwire\":%d,\"nseg\":%d,\"nunk\":%d", run_nwire(model, mesh), mesh.nseg, mesh.nunk);
    num(f, "minlen", "%g", mesh.minlen);
    num(f, "maxlen", "%g", mesh.maxlen);
    num(f, "minlr", "%g", mesh.minlr);
    if (with_ratio) num(f, "maxratio", "%g", mesh.maxratio);
    fputs(",\"warnings\":[", f);
    for (int i = 0; i < mesh.nwarn && i < MESH_MAXWARN; ++i) {
        if (i) fputc(',', f);
        json_str(f, mesh.warnings[i]);
    }
    fputs("]}", f);
}

void write_feed_points(FILE* f, const Model& model, const Mesh& mesh, const RunResult* res) {
    fputs(",\"sources\":[", f);
    for (int s = 0; s < model.nsrc(); ++s) {
        const Source& src = model.sources[s];
        const double* p = unk_pos(mesh, src.unk);
        fputs(s ? ",{" : "{", f);
        num(f, "x", "%g", p[0], true);
        num(f, "y", "%g", p[1]);
        num(f, "z", "%g", p[2]);
        if (res) {
            const std::complex<double> i = s < (int)res->src_cur.size() ? res->src_cur[s] : 0.0;
            const std::complex<double> z = src.v / i;
            num(f, "vr", "%g", src.v.real());
            num(f, "vi", "%g", src.v.imag());
            num(f, "ir", "%g", i.real());
            num(f, "ii", "%g", i.imag());
            num(f, "zr", "%g", z.real());
            num(f, "zi", "%g", z.imag());
        }
        fputc('}', f);
    }
    fputs("],\"loads\":[", f);
    bool first = true;
    for (const Load& ld : model.loads) {
        if (ld.unk < 0) continue;  // spread over segments, no single feed point
        const double* p = unk_pos(mesh, ld.unk);
        fputs(first ? "{" : ",{", f);
        first = false;
        num(f, "x", "%g", p[0], true);
        num(f, "y", "%g", p[1]);
        num(f, "z", "%g", p[2]);
        fputc('}', f);
    }
    fputc(']', f);
}

void write_pattern_array(FILE* f, const char* key, const std::vector<float>& g) {
    fprintf(f, ",\"%s\":[", key);
    // Gathered into blocks: a stream call per number and comma took a tenth of a small run.
    std::string text;
    text.reserve(1 << 16);
    for (size_t i = 0; i < g.size(); ++i) {
        if (i) text += ',';
        if (g[i] <= -99.0f) {
            text += "-99.00";
        } else {
            char buf[400];
            const size_t n = json_num_text(buf, sizeof buf, "%.2f", g[i]);
            text.append(buf, std::min(n, sizeof buf - 1));
        }
        if (text.size() > (1 << 16) - 512) {
            fwrite(text.data(), 1, text.size(), f);
            text.clear();
        }
    }
    text += ']';
    fwrite(text.data(), 1, text.size(), f);
}

}  // namespace

int write_results_json(const char* path, const char* input, const Model& model, const Mesh& mesh,
                       const RunResult& res) {
    FILE* f = fopen(path, "wb");
    if (!f) return -1;
    fputs("{\"program\":\"Vantrel " KELMO_VERSION "\",\"title\":", f);
    json_str(f, model.title);
    fputs(",\"input\":", f);
    json_str(f, input ? input : "");
    num(f, "f0", "%.10g", model.f0);
    fputs(",\"ground\":", f);
    json_str(f, ground_name(model.ground));
    fprintf(f, ",\"somm\":%d", model.somm);
    num(f, "eps", "%g", model.gnd_eps);
    num(f, "sigma", "%g", model.gnd_sigma);
    fputs(",\"pcb\":{", f);
    num(f, "eps", "%g", model.pcb_eps, true);
    num(f, "tand", "%g", model.pcb_tand);
    num(f, "h", "%g", model.pcb_h);
    fprintf(f, ",\"gnd\":%d}", model.pcb_gnd);
    num(f, "z0ref", "%g", model.z0ref);
    num(f, "runtime", "%.3f", res.runtime);
    write_mesh_object(f, model, mesh, true);
    write_wires(f, model, mesh);

    // Segments with the design currents and the midpoint potential.
    std::vector<std::complex<double>> i0, i1, phi;
    seg_currents(mesh, res.cur.empty() ? nullptr : res.cur.data(), i0, i1);
    seg_potential(model, mesh, model.f0, i1, phi);
    fputs(",\"segs\":[", f);
    for (int s = 0; s < mesh.nseg; ++s) {
        const Segment& sg = mesh.segs[s];
        const std::complex<double> ia = i0[s], ib = i0[s] + i1[s], im = i0[s] + 0.5 * i1[s];
        fputs(s ? ",[" : "[", f);
        for (int k = 0; k < 3; ++k) arr_num(f, "%.6g", sg.a[k], k == 0);
        for (int k = 0; k < 3; ++k) arr_num(f, "%.6g", sg.b[k]);
        fprintf(f, ",%d", sg.wire + 1);
        arr_num(f, "%.5g", std::abs(ia));
        arr_num(f, "%.5g", std::abs(ib));
        arr_num(f, "%.5g", std::abs(im));
        arr_num(f, "%.5g", phase_deg(ia));
        arr_num(f, "%.5g", phase_deg(ib));
        arr_num(f, "%.5g", phase_deg(im));
        fprintf(f, ",%d", sg.tag);
        arr_num(f, "%.5g", std::abs(phi[s]));
        arr_num(f, "%.5g", phase_deg(phi[s]));
        fputc(']', f);
    }
    fputc(']', f);

    write_feed_points(f, model, mesh, &res);

    fputs(",\"tlines\":[", f);
    for (int t = 0; t < model.ntl(); ++t) {
        const TLine& tl = model.tlines[t];
        const double* p1 = unk_pos(mesh, tl.unk1);
        const double* p2 = unk_pos(mesh, tl.unk2);
        fputs(t ? ",[" : "[", f);
        for (int k = 0; k < 3; ++k) arr_num(f, "%g", p1[k], k == 0);
        for (int k = 0; k < 3; ++k) arr_num(f, "%g", p2[k]);
        arr_num(f, "%g", tl.z0);
        fputc(']', f);
    }
    fputs("],\"sweep\":[", f);
    for (size_t i = 0; i < res.sweep.size(); ++i) {
        const FreqSolution& s = res.sweep[i];
        fputs(i ? ",[" : "[", f);
        arr_num(f, "%.9g", s.f, true);
        arr_num(f, "%.6g", s.zin.real());
        arr_num(f, "%.6g", s.zin.imag());
        arr_num(f, "%.5g", s.swr);
        arr_num(f, "%.4g", s.ps.gmax);
        arr_num(f, "%.4g", s.ps.fb);
        arr_num(f, "%.4g", s.ps.thmax);
        arr_num(f, "%.4g", s.ps.phmax);
        fputc(']', f);
    }
    fputc(']', f);

    const FreqSolution& d = res.design;
    fputs(",\"design\":{", f);
    num(f, "fres", "%.8g", res.fres, true);
    num(f, "fpeak", "%.8g", res.fpeak);
    num(f, "f", "%.10g", model.f0);
    num(f, "zr", "%.8g", d.zin.real());
    num(f, "zi", "%.8g", d.zin.imag());
    num(f, "swr", "%.6g", d.swr);
    num(f, "pin", "%.8g", d.pin);
    num(f, "prad", "%.8g", d.prad);
    num(f, "eff", "%.6g", d.eff);
    num(f, "agt", "%.6g", d.agt);
    num(f, "gmax", "%.5g", d.ps.gmax);
    num(f, "thmax", "%.4g", d.ps.thmax);
    num(f, "phmax", "%.4g", d.ps.phmax);
    num(f, "fb", "%.5g", d.ps.fb);
    num(f, "bwaz", "%.4g", res.bwaz);
    num(f, "bwel", "%.4g", res.bwel);
    num(f, "convdz", "%.5g", res.convdz);
    num(f, "convzr", "%.6g", res.convz.real());
    num(f, "convzi", "%.6g", res.convz.imag());
    fputc('}', f);

    fputs(",\"match\":[", f);
    for (int i = 0; i < res.nmatch; ++i) {
        const MatchSolution& m = res.match[i];
        fprintf(f, "%s{\"at_antenna\":\"%s\",\"toward_line\":\"%s\",\"sh\":%d", i ? "," : "", m.at_antenna,
                m.toward_line, m.sh);
        num(f, "xs", "%.10g", m.xs);
        num(f, "bp", "%.10g", m.bp);
        fputc('}', f);
    }
    fputc(']', f);

    fputs(",\"pattern\":{", f);
    num(f, "dth", "%g", res.dth, true);
    num(f, "dph", "%g", res.dph);
    fprintf(f, ",\"nth\":%d,\"nph\":%d", res.nth, res.nph);
    write_pattern_array(f, "gt", res.gt);
    write_pattern_array(f, "gv", res.gv);
    write_pattern_array(f, "gh", res.gh);
    write_pattern_array(f, "gr", res.gr);
    write_pattern_array(f, "gl", res.gl);
    fputs("}}\n", f);
    return out_close(f);
}

int write_mesh_json(const char* path, const Model& model, const Mesh& mesh) {
    FILE* f = fopen(path, "wb");
    if (!f) return -1;
    fputs("{\"title\":", f);
    json_str(f, model.title);
    num(f, "f0", "%.10g", model.f0);
    fputs(",\"ground\":", f);
    json_str(f, ground_name(model.ground));
    write_mesh_object(f, model, mesh, false);
    fputs(",\"segs\":[", f);
    for (int s = 0; s < mesh.nseg; ++s) {
        const Segment& sg = mesh.segs[s];
        fputs(s ? ",[" : "[", f);
        for (int k = 0; k < 3; ++k) arr_num(f, "%.6g", sg.a[k], k == 0);
        for (int k = 0; k < 3; ++k) arr_num(f, "%.6g", sg.b[k]);
        fprintf(f, ",%d,0,0,0,0,0,0,%d]", sg.wire + 1, sg.tag);
    }
    fputc(']', f);
    write_feed_points(f, model, mesh, nullptr);
    fputs("}\n", f);
    return out_close(f);
}

int write_mesh_error_json(const char* path, const char* message) {
    FILE* f = fopen(path, "wb");
    if (!f) return -1;
    fputs("{\"error\":", f);
    json_str(f, message ? message : "");
    fputs("}\n", f);
    return out_close(f);
}
