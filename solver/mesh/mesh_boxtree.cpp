#include "mesh/mesh_boxtree.h"

#include <algorithm>
#include <cmath>

#include "mesh/mesh_internal.h"

namespace {

constexpr int LEAF_ITEMS = 8;

bool overlaps(const GridBox& a, const GridBox& b) {
    for (int k = 0; k < 3; k++)
        if (a.lo[k] > b.hi[k] || a.hi[k] < b.lo[k]) return false;
    return true;
}

}  // namespace

GridBox wire_box(const Wire& w, double pad) {
    GridBox b;
    double p = pad * (1 + 1e-9) + 1e-12 * std::max(norm3(w.a), norm3(w.b)) + 1e-300;
    for (int k = 0; k < 3; k++) {
        b.lo[k] = std::min(w.a[k], w.b[k]) - p;
        b.hi[k] = std::max(w.a[k], w.b[k]) + p;
    }
    return b;
}

int BoxTree::make(int first, int count, const std::vector<GridBox>& boxes, std::vector<double>& centre) {
    Node n;
    n.first = first;
    n.count = count;
    n.left = n.right = -1;
    double clo[3] = {1e308, 1e308, 1e308}, chi[3] = {-1e308, -1e308, -1e308};
    for (int k = 0; k < 3; k++) {
        n.box.lo[k] = 1e308;
        n.box.hi[k] = -1e308;
    }
    for (int i = first; i < first + count; i++) {
        const GridBox& b = boxes[order[i]];
        for (int k = 0; k < 3; k++) {
            n.box.lo[k] = std::min(n.box.lo[k], b.lo[k]);
            n.box.hi[k] = std::max(n.box.hi[k], b.hi[k]);
            clo[k] = std::min(clo[k], centre[3 * order[i] + k]);
            chi[k] = std::max(chi[k], centre[3 * order[i] + k]);
        }
    }
    const int self = (int)nodes.size();
    nodes.push_back(n);
    if (count <= LEAF_ITEMS) return self;
    int axis = 0;
    for (int k = 1; k < 3; k++)
        if (chi[k] - clo[k] > chi[axis] - clo[axis]) axis = k;
    // Halving the count keeps the depth at log2(n) whatever the boxes look like; equal
    // centres split anywhere, which is as good as any other choice.
    const int half = count / 2;
    std::nth_element(order.begin() + first, order.begin() + first + half, order.begin() + first + count,
                     [&](int a, int b) { return centre[3 * a + axis] < centre[3 * b + axis]; });
    const int l = make(first, half, boxes, centre);
    const int r = make(first + half, count - half, boxes, centre);
    nodes[self].left = l;
    nodes[self].right = r;
    return self;
}

void BoxTree::build(const std::vector<GridBox>& boxes) {
    nodes.clear();
    items = boxes;
    const int n = (int)boxes.size();
    order.resize(n);
    for (int i = 0; i < n; i++) order[i] = i;
    if (n == 0) return;
    std::vector<double> centre(3 * (size_t)n);
    for (int i = 0; i < n; i++)
        for (int k = 0; k < 3; k++) centre[3 * i + k] = 0.5 * boxes[i].lo[k] + 0.5 * boxes[i].hi[k];
    nodes.reserve(2 * (size_t)n / LEAF_ITEMS + 2);
    make(0, n, boxes, centre);
}

void BoxTree::query(const GridBox& b, std::vector<int>& out) const {
    if (nodes.empty()) return;
    int stack[128];  // the depth is log2(n / LEAF_ITEMS) + 1, far below this
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = nodes[stack[--top]];
        if (!overlaps(n.box, b)) continue;
        if (n.left < 0) {
            for (int i = n.first; i < n.first + n.count; i++)
                if (overlaps(items[order[i]], b)) out.push_back(order[i]);
        } else {
            stack[top++] = n.left;
            stack[top++] = n.right;
        }
    }
}
