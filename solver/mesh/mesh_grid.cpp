#include "mesh/mesh_grid.h"

#include <algorithm>
#include <cmath>

#include "mesh/mesh_internal.h"

int BoxGrid::cell(double x, int axis) const {
    // Monotone in x, so a point inside a box always maps inside the box's cell range.
    double t = std::floor((x - org[axis]) / h);
    if (!(t > 0)) return 0;
    if (t >= MAXI) return MAXI;
    return (int)t;
}

void BoxGrid::cell_range(const GridBox& b, int lo[3], int hi[3], int64_t& count) const {
    count = 1;
    for (int k = 0; k < 3; k++) {
        lo[k] = cell(b.lo[k], k);
        hi[k] = cell(b.hi[k], k);
        if (hi[k] < lo[k]) hi[k] = lo[k];
        int64_t n = (int64_t)hi[k] - lo[k] + 1;
        count = (count > (int64_t(1) << 40) / n) ? (int64_t(1) << 40) : count * n;
    }
}

std::vector<GridBox> wire_boxes(const std::vector<Wire>& wires, int nw, double pad) {
    std::vector<GridBox> boxes(nw);
    for (int i = 0; i < nw; i++) {
        const Wire& w = wires[i];
        double p = pad * (1 + 1e-9) + 1e-12 * std::max(norm3(w.a), norm3(w.b)) + 1e-300;
        for (int k = 0; k < 3; k++) {
            boxes[i].lo[k] = std::min(w.a[k], w.b[k]) - p;
            boxes[i].hi[k] = std::max(w.a[k], w.b[k]) + p;
        }
    }
    return boxes;
}

void BoxGrid::build(const std::vector<GridBox>& boxes) {
    nitems = (int)boxes.size();
    cells.clear();
    wide.clear();
    single = true;
    if (nitems == 0) return;

    double mn[3] = {1e308, 1e308, 1e308}, mx[3] = {-1e308, -1e308, -1e308};
    std::vector<double> ext;
    ext.reserve(boxes.size());
    for (const GridBox& b : boxes) {
        double e = 0;
        for (int k = 0; k < 3; k++) {
            mn[k] = std::min(mn[k], b.lo[k]);
            mx[k] = std::max(mx[k], b.hi[k]);
            e = std::max(e, b.hi[k] - b.lo[k]);
        }
        ext.push_back(e);
    }
    std::nth_element(ext.begin(), ext.begin() + ext.size() / 2, ext.end());
    double span = 0;
    for (int k = 0; k < 3; k++) span = std::max(span, mx[k] - mn[k]);
    h = std::max(ext[ext.size() / 2], span / (MAXI - 1));
    if (std::isfinite(h) && h > 0 && std::isfinite(span)) {
        single = false;
        for (int k = 0; k < 3; k++) org[k] = mn[k];
    }
    if (single) {
        for (int i = 0; i < nitems; i++) wide.push_back(i);
        return;
    }
    for (int i = 0; i < nitems; i++) {
        int lo[3], hi[3];
        int64_t count;
        cell_range(boxes[i], lo, hi, count);
        if (count > MAXCELLS) {
            wide.push_back(i);
            continue;
        }
        for (int x = lo[0]; x <= hi[0]; x++)
            for (int y = lo[1]; y <= hi[1]; y++)
                for (int z = lo[2]; z <= hi[2]; z++) cells.push_back({key(x, y, z), i});
    }
    std::sort(cells.begin(), cells.end());
}

void BoxGrid::items_at(const double p[3], std::vector<int>& out) const {
    out.insert(out.end(), wide.begin(), wide.end());
    if (single) return;
    uint64_t k = key(cell(p[0], 0), cell(p[1], 1), cell(p[2], 2));
    auto it = std::lower_bound(cells.begin(), cells.end(), std::make_pair(k, -1));
    for (; it != cells.end() && it->first == k; ++it) out.push_back(it->second);
}

void BoxGrid::items_overlapping(const GridBox& b, std::vector<int>& out) const {
    out.clear();
    int lo[3], hi[3];
    int64_t count = 0;
    if (!single) cell_range(b, lo, hi, count);
    if (single || count > MAXCELLS) {
        for (int i = 0; i < nitems; i++) out.push_back(i);
        return;
    }
    out.insert(out.end(), wide.begin(), wide.end());
    for (int x = lo[0]; x <= hi[0]; x++)
        for (int y = lo[1]; y <= hi[1]; y++)
            for (int z = lo[2]; z <= hi[2]; z++) {
                uint64_t k = key(x, y, z);
                auto it = std::lower_bound(cells.begin(), cells.end(), std::make_pair(k, -1));
                for (; it != cells.end() && it->first == k; ++it) out.push_back(it->second);
            }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}
