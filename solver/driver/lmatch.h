// Lossless L-network matching of a feed impedance to a real line impedance.
#pragma once

struct MatchSolution {
    int valid = 0;
    char at_antenna[64] = {0};   // element next to the antenna
    char toward_line[64] = {0};  // element toward the line
    double xs = 0;               // series reactance, ohm
    double bp = 0;               // shunt susceptance, siemens
    int sh = 0;                  // 1: shunt element at the antenna, 0: series element there
};

// Fills up to two solutions for R + jX into z0 at frequency f (Hz); returns 0 or 2.
int lmatch(double r, double x, double z0, double f, MatchSolution& s1, MatchSolution& s2);
