// Working-memory ceiling of the frequency solve, so tests can provoke an allocation
// failure without asking the system for an impossible amount of memory.
#pragma once
#include <cstddef>

// Largest matrix (bytes) solve_freq will try to allocate; 0 restores "no ceiling".
void solve_set_alloc_limit(std::size_t bytes);
// The ceiling set, 0 when none.
std::size_t solve_alloc_limit();
