// Placeholder until the mesher and solver land: reading succeeded, nothing more is done yet.
#include <chrono>

#include "driver/out_path.h"
#include "driver/result_files.h"
#include "driver/run.h"

long long run_clock_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void write_mesh_error(const char* outdir, const char* message) {
    make_out_dir(outdir);
    int ok = 0;
    const std::string path = out_path(outdir, "mesh.json", ok);
    if (ok) write_mesh_error_json(path.c_str(), message);
}

int run_sequence(Model&, const RunOptions&, long long) { return 0; }
