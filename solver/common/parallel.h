// Index loops spread over a persistent set of worker threads.
#pragma once
#include <type_traits>

extern int g_threads;  // requested thread count; 0 or less = one per logical processor

void set_threads(int count);
// Threads a loop may use: g_threads when positive, else the logical processors; 1 to 64.
int par_threads();
// Calls fn(i, user) exactly once for every i in 0 .. n-1; returns when all calls are done.
// A callback that itself calls par_for gets its loop run on its own thread.
void par_for(int n, void (*fn)(int i, void* user), void* user);

// par_for with a callable: f(i) for every i in 0 .. n-1.
template <class F>
void par_for_each(int n, F&& f) {
    using Fn = std::remove_reference_t<F>;
    par_for(
        n, [](int i, void* user) { (*static_cast<Fn*>(user))(i); }, (void*)&f);
}
