// Small helpers for writing the one-line JSON result files.
#pragma once
#include <cstdio>

// Writes text as a JSON string: quote and backslash escaped, bytes 1..31 dropped.
void json_str(FILE* f, const char* text);
// Writes a number with the given printf format, or null when it is not finite
// (NaN or infinity would make the file invalid JSON).
void json_num(FILE* f, const char* fmt, double v);
