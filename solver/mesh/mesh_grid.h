// Uniform grid over axis-aligned boxes, used to find the few wires near a
// point or a box instead of testing every pair of wires.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

struct GridBox {
    double lo[3], hi[3];
};

struct Wire;

// Box of every wire's axis grown by pad on each side, plus a rounding allowance for
// coordinates far from the origin.
std::vector<GridBox> wire_boxes(const std::vector<Wire>& wires, int nw, double pad);

class BoxGrid {
public:
    // Files item i under every cell its box touches. A box that would touch
    // very many cells is kept on a list returned by every query instead.
    void build(const std::vector<GridBox>& boxes);
    // Appends every item whose box may contain p (a superset; each item once).
    void items_at(const double p[3], std::vector<int>& out) const;
    // Replaces out with every item whose box may overlap b, ascending.
    void items_overlapping(const GridBox& b, std::vector<int>& out) const;

private:
    static constexpr int MAXI = (1 << 21) - 1;
    static constexpr long MAXCELLS = 64;
    int cell(double x, int axis) const;
    void cell_range(const GridBox& b, int lo[3], int hi[3], int64_t& count) const;
    static uint64_t key(int i, int j, int k) { return (uint64_t)i | ((uint64_t)j << 21) | ((uint64_t)k << 42); }

    int nitems = 0;
    bool single = true;  // no usable cell size: every query returns everything
    double org[3] = {0, 0, 0};
    double h = 1;
    std::vector<std::pair<uint64_t, int>> cells;  // sorted by cell key
    std::vector<int> wide;                        // ascending
};
