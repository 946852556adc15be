// The box tree must find exactly the boxes a test of every box finds, whatever the mix of
// box sizes.
#include <random>

#include "mesh/mesh_boxtree.h"
#include "mesh_fixture.h"

TEST(BoxTree, FindsWhatATestOfEveryBoxFinds) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> uni(0, 1);
    auto random_box = [&](double size, double spread) {
        GridBox b;
        for (int k = 0; k < 3; k++) {
            double c = spread * (uni(rng) - 0.5), h = size * uni(rng);
            b.lo[k] = c - h;
            b.hi[k] = c + h;
        }
        return b;
    };
    // Mostly small boxes in a 10 m cube, some points, and a few boxes a million times
    // larger, as when a model has one very long wire among many short ones.
    std::vector<GridBox> boxes;
    for (int i = 0; i < 3000; i++) {
        int kind = (int)(rng() % 20);
        boxes.push_back(kind == 0 ? random_box(1e6, 1e6) : random_box(kind == 1 ? 0 : 0.05, 10));
    }
    BoxTree tree;
    tree.build(boxes);
    std::vector<int> got;
    for (int q = 0; q < 400; q++) {
        GridBox b = q % 2 ? random_box(0.2, 12) : boxes[rng() % boxes.size()];
        got.clear();
        tree.query(b, got);
        std::sort(got.begin(), got.end());
        std::vector<int> want;
        for (int i = 0; i < (int)boxes.size(); i++) {
            bool hit = true;
            for (int k = 0; k < 3; k++) hit = hit && boxes[i].lo[k] <= b.hi[k] && boxes[i].hi[k] >= b.lo[k];
            if (hit) want.push_back(i);
        }
        ASSERT_EQ(got, want) << "query " << q;
    }
    // An empty tree answers nothing.
    BoxTree empty;
    empty.build({});
    got.clear();
    empty.query(boxes[0], got);
    EXPECT_TRUE(got.empty());
}
