// Bounding-box tree over axis-aligned boxes, used to find the few wires near a
// point or a box instead of testing every pair of wires.
#pragma once
#include <vector>

struct GridBox {
    double lo[3], hi[3];
};

struct Wire;

// Box of a wire's axis grown by pad on each side, plus a rounding allowance for
// coordinates far from the origin.
GridBox wire_box(const Wire& w, double pad);

// A static tree of boxes split at the median of their centres along the longest side.
// Unlike a uniform grid it does not depend on the boxes having similar sizes: a model of
// ten thousand short wires and one very long one costs a query about log n node visits
// plus the boxes it actually overlaps.
class BoxTree {
public:
    void build(const std::vector<GridBox>& boxes);
    // Appends every item whose box overlaps b, each once, in no particular order.
    void query(const GridBox& b, std::vector<int>& out) const;

private:
    struct Node {
        GridBox box;
        int first, count;  // leaf: its items are order[first .. first + count)
        int left, right;   // inner node: children (-1 in a leaf)
    };
    int make(int first, int count, const std::vector<GridBox>& boxes, std::vector<double>& centre);

    std::vector<Node> nodes;  // nodes[0] is the root
    std::vector<int> order;   // item indices, grouped by leaf
    std::vector<GridBox> items;
};
