// Paths of the files written into the output folder.
#pragma once
#include <string>

// Longest file path the result writers accept (characters, terminator excluded).
constexpr int OUT_PATH_MAX = 1023;

// outdir + "/" + name. Sets ok to 0 when the path exceeds OUT_PATH_MAX, so that a
// caller refuses it instead of writing to a truncated, unintended path.
std::string out_path(const char* outdir, const char* name, int& ok);
// Creates the output folder, one level deep; an existing folder or a failure is ignored
// (a folder that cannot be used shows up when its file cannot be created).
void make_out_dir(const char* outdir);
// Closes a result file; -1 when any write or the close failed (disk full, I/O error),
// so that an incomplete file is never reported as written.
#include <cstdio>
int out_close(FILE* f);
