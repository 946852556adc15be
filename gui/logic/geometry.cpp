// Reading the view's geometry (see geometry.h).
#include "geometry.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "text_encoding.h"
#include "text_helpers.h"

namespace {

// Integer part of a count read as a number; 0 for what no int can hold.
int to_int(double v) { return (std::isfinite(v) && v > -2147483648.0 && v < 2147483648.0) ? int(v) : 0; }

float to_float(double v) {
    if (std::isnan(v)) return NAN;
    if (v > 3.0e38) return 3.0e38f;
    if (v < -3.0e38) return -3.0e38f;
    return float(v);
}

bool sep(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r'; }

// The rows of a "segs" array starting at its "[". A row cut off by the end of the text is
// not taken.
void read_segs(std::string_view t, size_t p, bool with_currents, Geometry& g) {
    ++p;
    g.seg.reserve(256);
    for (;;) {
        while (p < t.size() && sep(t[p])) ++p;
        if (p >= t.size() || t[p] != '[') return;
        ++p;
        double v[14] = {};
        int n = 0;
        bool closed = false;
        while (p < t.size()) {
            while (p < t.size() && (t[p] == ' ' || t[p] == ',')) ++p;
            if (p >= t.size()) break;
            if (t[p] == ']') {
                closed = true;
                ++p;
                break;
            }
            size_t e = p;
            while (e < t.size() && t[e] != ',' && t[e] != ' ' && t[e] != ']') ++e;
            if (n < 14) v[n++] = json_number_at(t.substr(0, e), p);
            p = e;
        }
        if (!closed) return;
        GeoSeg s{to_float(v[0]), to_float(v[1]), to_float(v[2]), to_float(v[3]), to_float(v[4]),
                 to_float(v[5]), to_int(v[6]),   to_float(v[7]), to_float(v[8])};
        if (with_currents) {
            if (v[7] > g.imax) g.imax = v[7];
            if (v[8] > g.imax) g.imax = v[8];
        } else {
            s.i1 = s.i2 = 0;
        }
        g.seg.push_back(s);
    }
}

// Points of a "sources" or "loads" array: every "x": inside its first [...], with the
// "y": and "z": that follow it.
void read_points(std::string_view t, const char* key, std::vector<GeoPoint>& out) {
    size_t p = json_value_at(t, key);
    if (p >= t.size() || t[p] != '[') return;
    size_t end = t.find(']', p);
    std::string_view a = t.substr(p, end == std::string_view::npos ? std::string_view::npos : end - p);
    size_t at = 0;
    while ((at = a.find("\"x\":", at)) != std::string_view::npos) {
        at += 4;
        size_t y = a.find("\"y\":", at), z = a.find("\"z\":", at);
        GeoPoint pt{to_float(json_number_at(a, at)),
                    y == std::string_view::npos ? 0.f : to_float(json_number_at(a, y + 4)),
                    z == std::string_view::npos ? 0.f : to_float(json_number_at(a, z + 4))};
        if (out.size() < size_t(GEO_POINTS_MAX)) out.push_back(pt);
    }
}

}  // namespace

void load_geometry(std::string_view t, bool with_currents, Geometry& g) {
    g.seg.clear();
    g.src.clear();
    g.load.clear();
    g.have_i = 0;
    g.imax = 0;
    g.mesh_warn.clear();

    std::wstring err = jstr(t, "error");
    if (!err.empty()) {
        g.mesh_info = (L"Input error: " + err).substr(0, GEO_INFO_MAX);
        return;
    }
    g.ground = jstr(t, "ground") != L"free space";

    size_t p = json_value_at(t, "segs");
    if (p < t.size() && t[p] == '[') read_segs(t, p, with_currents, g);
    g.have_i = with_currents && g.imax > 0;

    read_points(t, "sources", g.src);
    read_points(t, "loads", g.load);

    char info[160];
    std::snprintf(info, sizeof info, "%d wires  \u00b7  %d segments  \u00b7  %d unknowns  \u00b7  %.6g MHz",
                  to_int(json_number(t, "nwire")), to_int(json_number(t, "nseg")), to_int(json_number(t, "nunk")),
                  json_number(t, "f0") / 1000000);
    g.mesh_info = utf8_to_wide(info);

    p = json_value_at(t, "warnings");
    if (p != std::string_view::npos && p + 1 < t.size() && t[p] == '[' && t[p + 1] == '"') {
        size_t b = p + 2, e = b;
        while (e < t.size() && t[e] != '"' && e - b < 299) ++e;
        g.mesh_warn = (L"\u26a0 " + utf8_to_wide(t.substr(b, e - b))).substr(0, GEO_WARN_MAX);
    }
}
