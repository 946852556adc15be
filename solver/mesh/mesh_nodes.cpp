// Joining segment ends into nodes.
//
// An end joins the first node, in creation order, closer than
// 0.001 * max(len of this segment, len of the node's first segment). The
// tolerance depends on the candidate node, so nodes are filed by the size of
// their own tolerance: level k holds nodes whose tolerance is at most 2^k, in
// cubic cells of side 2^(k+4). A query searches, in every level, the cells
// within max(own tolerance, 2^k) of the end, which contains every node that
// could match; the exact test then picks the lowest node index, so the result
// equals a scan over all nodes in order.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "mesh/mesh_internal.h"

namespace {

// Cells are 16 times a level's largest tolerance, so a query usually falls in
// one cell per axis and the lookups stay few.
constexpr int CELL_SHIFT = 4;
// Coarser views of one level are made on demand, 16 times coarser per step,
// for queries far larger than the level's nodes.
constexpr int COARSE_STEP = 4;
constexpr int COARSE_MAX = 40;
constexpr long MAX_LOOKUPS = 27;

uint64_t mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

int64_t cell_of(double x, double c) {
    double t = std::floor(x / c);
    const double lim = 4.0e18;
    if (!(t > -lim)) return (int64_t)-lim;  // clamping keeps the map monotone
    if (t > lim) return (int64_t)lim;
    return (int64_t)t;
}

uint64_t cell_key(int k, int j, int64_t x, int64_t y, int64_t z) {
    uint64_t h = mix((uint64_t)(int64_t)k * 131 + (uint64_t)j);
    h = mix(h ^ (uint64_t)x);
    h = mix(h ^ (uint64_t)y);
    return mix(h ^ (uint64_t)z);
}

// Open-addressing map from cell key to the chain of nodes filed there. Keys are kept
// once each: a coarse view can file every node of a level under one key, and a table
// holding that key once per node would make each insertion walk all earlier ones.
class CellTable {
public:
    CellTable() { slots.assign(1024, Slot{0, -1}); }
    void insert(uint64_t key, int node) {
        if (2 * (used + 1) > slots.size()) grow();
        Slot& s = slots[find_slot(key)];
        if (s.head < 0) {
            s.key = key;
            used++;
        }
        entries.push_back({node, s.head});
        s.head = (int)entries.size() - 1;
    }
    template <class F>
    void for_each(uint64_t key, F&& f) const {
        for (int e = slots[find_slot(key)].head; e >= 0; e = entries[e].next) f(entries[e].node);
    }

private:
    struct Slot {
        uint64_t key;
        int head;  // latest entry of the chain, -1 for a free slot
    };
    struct Entry {
        int node, next;
    };
    std::vector<Slot> slots;
    std::vector<Entry> entries;
    size_t used = 0;
    size_t find_slot(uint64_t key) const {
        size_t mask = slots.size() - 1;
        size_t i = key & mask;
        while (slots[i].head >= 0 && slots[i].key != key) i = (i + 1) & mask;
        return i;
    }
    void grow() {
        std::vector<Slot> old;
        old.swap(slots);
        slots.assign(old.size() * 2, Slot{0, -1});
        for (const Slot& s : old)
            if (s.head >= 0) slots[find_slot(s.key)] = s;
    }
};

struct Level {
    int k;
    std::vector<int> members;
    std::vector<int> coarse;  // coarser views built so far (j > 0)
};

struct NodeIndex {
    const Mesh& mesh;
    std::vector<double> ntol;  // 0.001 * len of each node's first segment
    std::vector<Level> levels;
    CellTable cells;

    explicit NodeIndex(const Mesh& m) : mesh(m) {}

    void file(int node, const Level& lv, int j) {
        const double* p = mesh.nodes[node].pos;
        double c = std::ldexp(1.0, lv.k + CELL_SHIFT + j);
        cells.insert(cell_key(lv.k, j, cell_of(p[0], c), cell_of(p[1], c), cell_of(p[2], c)), node);
    }

    void add(int node, double tol) {
        ntol.push_back(tol);
        int e;
        std::frexp(tol, &e);  // tol < 2^e
        Level* lv = nullptr;
        for (Level& l : levels)
            if (l.k == e) lv = &l;
        if (!lv) {
            levels.push_back({e, {}, {}});
            lv = &levels.back();
        }
        lv->members.push_back(node);
        file(node, *lv, 0);
        for (int j : lv->coarse) file(node, *lv, j);
    }

    // Lowest node index within tolerance of p for a segment of length len, or -1.
    int find(const double p[3], double len) {
        double qtol = 0.001 * len;
        int best = INT_MAX;
        auto test = [&](int n) {
            if (n < best && dist3(p, mesh.nodes[n].pos) < std::max(qtol, ntol[n])) best = n;
        };
        for (Level& lv : levels) {
            double rho = std::max(qtol, std::ldexp(1.0, lv.k)) * (1 + 1e-9) + 1e-300;
            int j = 0;
            int64_t lo[3], hi[3];
            long count = 0;
            for (;; j += COARSE_STEP) {
                if (j > COARSE_MAX) break;
                double c = std::ldexp(1.0, lv.k + CELL_SHIFT + j);
                count = 1;
                for (int a = 0; a < 3; a++) {
                    lo[a] = cell_of(p[a] - rho, c);
                    hi[a] = cell_of(p[a] + rho, c);
                    double n = (double)hi[a] - (double)lo[a] + 1;
                    count = (n > MAX_LOOKUPS || count * n > MAX_LOOKUPS) ? MAX_LOOKUPS + 1 : count * (long)n;
                }
                if (count <= MAX_LOOKUPS) break;
            }
            if (j > COARSE_MAX) {
                for (int n : lv.members) test(n);
                continue;
            }
            if (j > 0 && std::find(lv.coarse.begin(), lv.coarse.end(), j) == lv.coarse.end()) {
                lv.coarse.push_back(j);
                for (int n : lv.members) file(n, lv, j);
            }
            for (int64_t x = lo[0]; x <= hi[0]; x++)
                for (int64_t y = lo[1]; y <= hi[1]; y++)
                    for (int64_t z = lo[2]; z <= hi[2]; z++) {
                        cells.for_each(cell_key(lv.k, j, x, y, z), test);
                    }
        }
        return best == INT_MAX ? -1 : best;
    }
};

}  // namespace

void mesh_join_nodes(Mesh& mesh) {
    NodeIndex index(mesh);
    mesh.nodes.reserve(256);
    for (int s = 0; s < mesh.nseg; s++) {
        for (int e = 0; e < 2; e++) {
            Segment& sg = mesh.segs[s];
            const double* p = e ? sg.b : sg.a;
            int n = index.find(p, sg.len);
            if (n < 0) {
                MeshNode nd;
                for (int k = 0; k < 3; k++) nd.pos[k] = p[k];
                mesh.nodes.push_back(std::move(nd));
                n = mesh.nnode++;
                index.add(n, 0.001 * sg.len);
            }
            MeshNode& nd = mesh.nodes[n];
            nd.segs.push_back(s);
            nd.ends.push_back(e);
            nd.nseg++;
            (e ? sg.node_b : sg.node_a) = n;
        }
    }
}
