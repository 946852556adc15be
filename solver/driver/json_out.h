// Small helpers for writing the one-line JSON result files.
#pragma once
#include <cstdio>

// Writes text as a JSON string: quote and backslash escaped, bytes 1..31 dropped. JSON is
// UTF-8: text that already is valid UTF-8 is copied as it is, and any other byte is read as
// Windows-1252 (the code page model files from the front end are written in) and converted,
// so that the file is valid whatever bytes a title, path or message holds.
void json_str(FILE* f, const char* text);
// Writes a number with the given printf format, or null when it is not finite
// (NaN or infinity would make the file invalid JSON).
void json_num(FILE* f, const char* fmt, double v);
// The same text into buf (size bytes); its length, which is size or more when it did not fit.
size_t json_num_text(char* buf, size_t size, const char* fmt, double v);
