// What the nodes of one Sommerfeld table share while they are computed. Nodes of one distance
// at different height sums run through the same ellipse wherever the half periods they span
// round alike, and their own real-axis tails step by the half period of the distance and the
// clearance of the branch points, never by the height sum, so they walk the same panels until
// each of them stops. The Bessel values of those ellipses and the reflection and Bessel values
// at those panels are computed once per table instead of once per node; they were half of a
// table's time.
#pragma once
#include <atomic>
#include <complex>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "ground/somm_integrand.h"

// One point of an ellipse's quadrature: lambda and its weight, d lambda / d phi times the Gauss
// weight of its panel.
struct EllipsePoint {
    std::complex<double> lambda, w;
};

// Bytes that the shared values of one table may take; beyond them values are computed again
// where they are needed.
class ShareBudget {
public:
    bool take(size_t bytes);
    void give(size_t bytes);

private:
    std::atomic<size_t> used_{0};
};

// The reflection and Bessel values at one point of a real-axis panel.
struct TailPoint {
    somm_integrand::Reflection<double> r;
    somm_integrand::Bessel3<double> b;
};

// What the nodes of one distance share: the panels of their tail and the Bessel values of their
// ellipses. Several workers use one at once: additions and ellipse lookups hold its lock, while
// reading a tail panel that is already there takes none (panels never move or change once
// counted). A worker must not throw, so without memory (or beyond the budget) these return
// null and the caller computes the values itself.
class DistanceShare {
public:
    // The eight points of the k-th panel of a tail at distance p.rho, [start, start + len];
    // null when the share neither holds that panel nor can add it.
    const TailPoint* tail_panel(const SommParams& p, size_t k, double start, double len, ShareBudget& budget);

    // J0, J1 and J1(x)/x at distance rho over the points of an ellipse (its address names it).
    const somm_integrand::Bessel3<std::complex<double>>* ellipse_bessel(const std::vector<EllipsePoint>& pts,
                                                                        double rho, ShareBudget& budget);

private:
    static constexpr size_t kChunk = 64, kMaxChunks = 32;
    struct Panel {
        double start, len;
        TailPoint pts[8];
    };
    struct Ellipse {
        const std::vector<EllipsePoint>* pts;
        std::unique_ptr<somm_integrand::Bessel3<std::complex<double>>[]> b;
    };

    const TailPoint* held(size_t k, double start, double len) const;

    std::mutex m_;
    std::atomic<size_t> npanel_{0};
    std::unique_ptr<Panel[]> chunks_[kMaxChunks];
    std::deque<Ellipse> ellipses_;
};

// The share of a whole table: the points of every ellipse shape met, and the share of each
// distance.
struct SommShare {
    explicit SommShare(int nrho);

    // The points of the ellipse of minor axis b spanning `cycles` half periods, made by make()
    // the first time; they stay in place for the share's life. Without memory for them the
    // share is marked failed (a worker must not throw) and no points come back: whoever owns
    // the share then discards what was computed with it.
    template <class Make>
    const std::vector<EllipsePoint>& points(double b, int cycles, Make make) {
        std::lock_guard<std::mutex> lock(m);
        for (const Shape& e : shapes)
            if (e.b == b && e.cycles == cycles) return e.pts;
        try {
            shapes.push_back({b, cycles, make()});
        } catch (const std::bad_alloc&) {
            failed = true;
            static const std::vector<EllipsePoint> none;
            return none;
        }
        return shapes.back().pts;
    }

    struct Shape {
        double b;
        int cycles;
        std::vector<EllipsePoint> pts;
    };
    std::mutex m;
    std::deque<Shape> shapes;  // a deque keeps the points' address as shapes are added
    std::unique_ptr<DistanceShare[]> dist;
    ShareBudget budget;
    std::atomic<bool> failed{false};  // some node could not get the memory it needed
};
