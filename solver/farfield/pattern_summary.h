// The four summary figures of one frequency's pattern.
#pragma once

struct PatternSummary {
    double gmax = 0;   // dBi
    double thmax = 0;  // degrees from the zenith
    double phmax = 0;  // degrees, [0, 360)
    double fb = 0;     // dB
};
