// Placeholder until the run sequence lands: reading succeeded, nothing more is done yet.
#include "driver/run.h"

int run_sequence(Model&, const RunOptions&, long long) { return 0; }
void write_mesh_error(const char*, const char*) {}
