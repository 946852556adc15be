// Values the nodes of one Sommerfeld table share while it is computed.
#include "ground/somm_share.h"

#include <new>

#include "common/gauss.h"

using cd = std::complex<double>;
using somm_integrand::Bessel3;

namespace {
// 128 MiB; the size_t operand makes the shift happen in that type rather than in int.
constexpr size_t kShareBytes = size_t(128) << 20;
}  // namespace

bool ShareBudget::take(size_t bytes) {
    // fetch_add returns the total before this claim, hence the second + bytes. Claiming first and
    // undoing on failure keeps two threads from both being granted the same last bytes.
    if (used_.fetch_add(bytes) + bytes <= kShareBytes) return true;
    used_.fetch_sub(bytes);
    return false;
}

void ShareBudget::give(size_t bytes) { used_.fetch_sub(bytes); }

// Start and length must match exactly, since the stored values belong to those eight lambdas; a
// tail stepping differently gets null.
const TailPoint* DistanceShare::held(size_t k, double start, double len) const {
    const Panel& pn = chunks_[k / kChunk][k % kChunk];
    return pn.start == start && pn.len == len ? pn.pts : nullptr;
}

const TailPoint* DistanceShare::tail_panel(const SommParams& p, size_t k, double start, double len,
                                           ShareBudget& budget) {
    // Pairs with the release store below: a thread that sees the count above k also sees that
    // panel's finished values, so it needs no lock.
    size_t n = npanel_.load(std::memory_order_acquire);
    if (k < n) return held(k, start, len);
    std::lock_guard<std::mutex> lock(m_);
    // Another thread may have added panel k while this one waited for the lock.
    n = npanel_.load(std::memory_order_relaxed);
    if (k < n) return held(k, start, len);
    // Panels are appended without gaps, so the count alone tells which are filled; the limit is 64
    // * 32 = 2048. Panel 70 lies in chunk 1, slot 6.
    if (k > n || k >= kChunk * kMaxChunks) return nullptr;
    std::unique_ptr<Panel[]>& chunk = chunks_[k / kChunk];
    if (!chunk) {
        if (!budget.take(kChunk * sizeof(Panel))) return nullptr;
        chunk.reset(new (std::nothrow) Panel[kChunk]);
        if (!chunk) {
            budget.give(kChunk * sizeof(Panel));
            return nullptr;
        }
    }
    Panel& pn = chunk[k % kChunk];
    pn.start = start;
    pn.len = len;
    for (int i = 0; i < 8; i++) {
        const double lambda = start + len * GX[8][i];
        // Neither value depends on p.z, which is why nodes at other height sums can reuse them.
        pn.pts[i] = {somm_integrand::reflection(p, lambda), somm_integrand::bessel3(lambda, p.rho)};
    }
    npanel_.store(n + 1, std::memory_order_release);
    return pn.pts;
}

const Bessel3<cd>* DistanceShare::ellipse_bessel(const std::vector<EllipsePoint>& pts, double rho,
                                                 ShareBudget& budget) {
    std::lock_guard<std::mutex> lock(m_);
    for (const Ellipse& e : ellipses_)
        if (e.pts == &pts) return e.b.get();
    const size_t n = pts.size();
    if (!budget.take(n * sizeof(Bessel3<cd>))) return nullptr;
    std::unique_ptr<Bessel3<cd>[]> b(new (std::nothrow) Bessel3<cd>[n]);
    if (b) {
        try {
            // The entry goes in before its values exist; the lock, held until return, hides the
            // null pointer from other threads.
            ellipses_.push_back({&pts, nullptr});
        } catch (const std::bad_alloc&) {
            b.reset();
        }
    }
    if (!b) {
        budget.give(n * sizeof(Bessel3<cd>));
        return nullptr;
    }
    for (size_t i = 0; i < n; i++) b[i] = somm_integrand::bessel3(pts[i].lambda, rho);
    ellipses_.back().b = std::move(b);
    // The array is on the heap and owned by its entry, so the pointer stays valid as more ellipses
    // are added.
    return ellipses_.back().b.get();
}

SommShare::SommShare(int nrho) : dist(new DistanceShare[nrho > 0 ? nrho : 1]) {}

std::shared_ptr<SommShare> somm_share(int nrho) { return std::make_shared<SommShare>(nrho); }
