// Resonance and resistance peak read off the sweep rows.
#pragma once

// First sign change of the reactance between consecutive points, linearly
// interpolated; MHz, or -1 when there is none (or fewer than 2 points).
double sweep_fres(const double* f_hz, const double* x, int n);
// Frequency of the largest resistance refined by a parabola through its neighbours;
// MHz, or -1 when the peak is the first or last point (or fewer than 2 points).
double sweep_fpeak(const double* f_hz, const double* r, int n);
