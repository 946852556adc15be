// Vector lanes of doubles for the hot loops (fill, far field, segment potentials): the lane
// types, the run-time choice of four lanes, and the few operations the loops share.
#pragma once
#include <cmath>
#ifdef __SSE2__
#include <immintrin.h>
#endif

typedef double v2d __attribute__((vector_size(16)));
typedef unsigned long long v2u __attribute__((vector_size(16)));
typedef double v4d __attribute__((vector_size(32)));
typedef unsigned long long v4u __attribute__((vector_size(32)));

// Four-lane kernels are compiled for AVX2 beside the two-lane ones and picked at run time,
// on x86-64 with GCC only: MinGW cannot align the stack for 32-byte registers, and clang
// refuses AVX vectors passed through the always-inlined generic kernels of a plain unit.
// They also fuse multiplications and additions (every processor with AVX2 has FMA), which
// takes a third of the operations out of the sine and cosine polynomials.
#if defined(__x86_64__) && !defined(_WIN32) && !defined(__clang__)
#define KELMO_AVX2_LANES 1
#define KELMO_AVX2_TARGET __attribute__((target("avx2,fma")))
inline bool avx2_lanes_supported() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }
#endif

// A lane kernel K is a class whose static member template run<V, U> (V and U L doubles and L
// unsigned integers, always inlined) does the work; LaneEntry makes plain functions of type F
// from it, for two lanes and, where compiled, for four.
template <class K, class F>
struct LaneEntry;
template <class K, class R, class... A>
struct LaneEntry<K, R (*)(A...)> {
    static R two(A... a) { return K::template run<v2d, v2u>(a...); }
#ifdef KELMO_AVX2_LANES
    KELMO_AVX2_TARGET static R four(A... a) { return K::template run<v4d, v4u>(a...); }
#endif
};

// Kernel K as a function of type F: four lanes where they are compiled and the processor has
// AVX2, two otherwise.
template <class K, class F>
F pick_lanes() {
#ifdef KELMO_AVX2_LANES
    if (avx2_lanes_supported()) return LaneEntry<K, F>::four;
#endif
    return LaneEntry<K, F>::two;
}

// The four-lane kernels are instantiated from generic code compiled for two lanes and always
// inlined into their AVX2 callers, so the vector calling convention GCC warns about never
// comes into play. The warnings come at the end of a unit that includes this, hence no push
// and pop.
#pragma GCC diagnostic ignored "-Wpsabi"

// Square root of every lane, correctly rounded as std::sqrt.
#ifdef __SSE2__
inline v2d vsqrt(v2d x) { return (v2d)_mm_sqrt_pd((__m128d)x); }
#else
inline v2d vsqrt(v2d x) { return v2d{std::sqrt(x[0]), std::sqrt(x[1])}; }
#endif
#ifdef KELMO_AVX2_LANES
__attribute__((target("avx2"))) inline v4d vsqrt(v4d x) { return (v4d)_mm256_sqrt_pd((__m256d)x); }
#endif

// Sum of the lanes, first to last.
template <class V>
inline __attribute__((always_inline)) double hsum(V x) {
    double s = 0;
    for (unsigned i = 0; i < sizeof(V) / sizeof(double); i++) s += x[i];
    return s;
}

// a where mask is set, b elsewhere, lane by lane.
template <class V, class U>
inline __attribute__((always_inline)) V select_lanes(U mask, V a, V b) {
    return (V)(((U)a & mask) | ((U)b & ~mask));
}

// True when every lane of x is below lim in magnitude (a NaN lane is not).
#ifdef __SSE2__
inline bool all_below(v2d x, double lim) {
    const v2d in = (v2d)((v2d)((v2u)x & 0x7fffffffffffffffULL) < lim);
    return _mm_movemask_pd((__m128d)in) == 3;
}
#else
inline bool all_below(v2d x, double lim) { return std::fabs(x[0]) < lim && std::fabs(x[1]) < lim; }
#endif
#ifdef KELMO_AVX2_LANES
__attribute__((target("avx2"))) inline bool all_below(v4d x, double lim) {
    const v4d in = (v4d)((v4d)((v4u)x & 0x7fffffffffffffffULL) < lim);
    return _mm256_movemask_pd((__m256d)in) == 15;
}
#endif
