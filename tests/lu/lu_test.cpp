// Dense factorisation: the textbook elimination recovers known solutions, and the backend
// built in agrees with it. This program is built once for every backend the machine has.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

#include "common/parallel.h"
#include "mom/lu/backend.h"
#include "mom/lu/textbook.h"

using cd = std::complex<double>;

namespace {

struct ThreadsGuard {
    ~ThreadsGuard() { set_threads(0); }
};

// A random n x n matrix with a zero diagonal (above order 1), so every backend must
// exchange rows from the first pivot on.
std::vector<cd> random_matrix(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> g(0, 1);
    std::vector<cd> a((size_t)n * n);
    for (auto& v : a) v = cd(g(rng), g(rng));
    if (n > 1)
        for (int i = 0; i < n; i++) a[(size_t)i * n + i] = 0;
    return a;
}

// nrhs known solutions x of the matrix a and their right-hand sides b = a x.
struct System {
    int n, nrhs;
    std::vector<cd> a, x, b;
    System(int n_, int nrhs_, unsigned seed, unsigned xseed = 1) : n(n_), nrhs(nrhs_), a(random_matrix(n_, seed)) {
        std::mt19937 rng(seed + xseed);
        std::normal_distribution<double> g(0, 1);
        x.resize((size_t)n * nrhs);
        b.assign((size_t)n * nrhs, 0.0);
        for (auto& v : x) v = cd(g(rng), g(rng));
        for (int r = 0; r < nrhs; r++)
            for (int i = 0; i < n; i++)
                for (int j = 0; j < n; j++) b[(size_t)r * n + i] += a[(size_t)i * n + j] * x[(size_t)r * n + j];
    }
};

// Largest difference between two solution sets, relative to the largest entry of ref.
double rel_diff(const std::vector<cd>& got, const std::vector<cd>& ref) {
    double err = 0, scale = 0;
    for (size_t i = 0; i < ref.size(); i++) {
        err = std::fmax(err, std::abs(got[i] - ref[i]));
        scale = std::fmax(scale, std::abs(ref[i]));
    }
    return err / scale;
}

}  // namespace

TEST(Textbook, RecoversKnownSolution) {
    ThreadsGuard guard;
    // 480 unknowns pass through the parallel blocks (more than 400 rows below the pivot).
    for (int threads : {1, 2}) {
        for (int n : {5, 480}) {
            set_threads(threads);
            System s(n, 1, 20261216u + (unsigned)n);
            ASSERT_EQ(lu_solve(s.a.data(), s.b.data(), n), LU_OK);
            EXPECT_LT(rel_diff(s.b, s.x), 1e-9) << "n " << n << " threads " << threads;
        }
    }
}

TEST(Textbook, ZeroPivotColumnIsSingular) {
    // The second column becomes zero below the diagonal after the first step.
    std::vector<cd> a = {1, 2, 3, 2, 4, 7, 1, 2, 5};
    std::vector<cd> b = {1, 1, 1};
    EXPECT_EQ(lu_solve(a.data(), b.data(), 3), LU_SINGULAR);
}

TEST(Backend, AgreesWithTextbookElimination) {
    ThreadsGuard guard;
    // Sizes below one panel, of several panels (with a narrow last one), and of one
    // unknown; three right-hand sides solved at once.
    for (int threads : {1, 2}) {
        for (int n : {1, 7, 300, 777}) {
            set_threads(threads);
            const unsigned seed = 7u * (unsigned)n;
            System lib(n, 3, seed), ref = lib;
            std::vector<int> piv((size_t)n);
            ASSERT_EQ(lu_factor(lib.a.data(), n, piv.data(), nullptr, nullptr), LU_OK) << lu_backend_name();
            lu_solve_factored(lib.a.data(), n, piv.data(), lib.b.data(), 3);
            std::vector<int> ref_piv((size_t)n);
            ASSERT_EQ(lu_eliminate(ref.a.data(), nullptr, ref_piv.data(), n), LU_OK);
            for (int r = 0; r < 3; r++) lu_substitute(ref.a.data(), ref_piv.data(), ref.b.data() + (size_t)r * n, n);
            EXPECT_LT(rel_diff(lib.b, ref.b), 1e-9) << lu_backend_name() << " n " << n << " threads " << threads;
            EXPECT_LT(rel_diff(lib.b, lib.x), 1e-9) << lu_backend_name() << " n " << n << " threads " << threads;
            // The factors serve a right-hand side given later just as well.
            System later(n, 1, seed, 5);
            lu_solve_factored(lib.a.data(), n, piv.data(), later.b.data(), 1);
            EXPECT_LT(rel_diff(later.b, later.x), 1e-9) << lu_backend_name() << " n " << n;
        }
    }
}

TEST(Backend, FactorsDoNotDependOnThreadCount) {
    ThreadsGuard guard;
    const int n = 777;  // several panels, and column blocks split differently per thread count
    std::vector<cd> first;
    for (int threads : {1, 2, 3}) {
        set_threads(threads);
        std::vector<cd> a = random_matrix(n, 3);
        std::vector<int> piv((size_t)n);
        ASSERT_EQ(lu_factor(a.data(), n, piv.data(), nullptr, nullptr), LU_OK);
        if (first.empty())
            first = a;
        else
            EXPECT_TRUE(a == first) << lu_backend_name() << ", " << threads << " threads";
    }
}

TEST(Backend, ReportsProgressUpToTheWhole) {
    const int n = 700;
    System s(n, 1, 99);
    std::vector<int> piv((size_t)n);
    std::vector<double> seen;
    auto note = [](double done, void* u) { static_cast<std::vector<double>*>(u)->push_back(done); };
    ASSERT_EQ(lu_factor(s.a.data(), n, piv.data(), note, &seen), LU_OK);
    if (seen.empty()) GTEST_SKIP() << lu_backend_name() << " reports no progress";
    for (size_t i = 1; i < seen.size(); i++) EXPECT_GT(seen[i], seen[i - 1]);
    EXPECT_DOUBLE_EQ(seen.back(), 1.0);
}

TEST(Backend, SingularSystems) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        int n;
        std::vector<cd> a;
    } cases[] = {
        {"zero column", 3, {1, 0, 3, 2, 0, 7, 1, 0, 5}},
        {"zero row", 3, {1, 2, 3, 0, 0, 0, 1, 2, 5}},
        // Rows and columns exactly dependent in binary arithmetic: every backend meets an
        // exactly zero pivot column, whichever way it pivots.
        {"dependent rows", 3, {1, 2, 4, 2, 4, 8, 1, 1, 1}},
        {"zero matrix", 2, {0, 0, 0, 0}},
        {"not a number", 2, {1, nan, 2, 1}},
    };
    for (const auto& tc : cases) {
        std::vector<cd> a = tc.a;
        std::vector<int> piv((size_t)tc.n);
        EXPECT_EQ(lu_factor(a.data(), tc.n, piv.data(), nullptr, nullptr), LU_SINGULAR)
            << lu_backend_name() << ": " << tc.what;
        std::vector<cd> r = tc.a, b((size_t)tc.n, 1.0);
        EXPECT_EQ(lu_solve(r.data(), b.data(), tc.n), LU_SINGULAR) << "textbook: " << tc.what;
    }
}
