#include "driver/out_path.h"

#include <filesystem>
#include <system_error>

std::string out_path(const char* outdir, const char* name, int& ok) {
    // An empty folder name means the current folder, never the root of the file system.
    std::string p = (outdir && *outdir) ? outdir : ".";
    p += '/';
    p += name;
    ok = p.size() <= (size_t)OUT_PATH_MAX;
    return p;
}

void make_out_dir(const char* outdir) {
    if (!outdir || !*outdir) return;
    std::error_code ec;
    std::filesystem::create_directory(outdir, ec);
}

int out_close(FILE* f) {
    if (!f) return -1;
    const int bad = ferror(f);
    const int rc = fclose(f);
    return (bad || rc != 0) ? -1 : 0;
}
