// Hand-built model and mesh records for the driver's writers, independent of the mesher, and
// the files they write.
#pragma once
#include <unistd.h>

#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "mesh/mesh.h"
#include "model/model.h"
#include "test_mesh.h"

inline std::string fixture_read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The scratch folder of this test process, named after it so that suites running side by side
// on one machine never share one; removed when the process ends (by its owner only: a forked
// child that exits normally must not take the parent's files with it).
struct FixtureTmpRoot {
    pid_t owner = getpid();
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("kelmo_driver_" + std::to_string(owner));
    ~FixtureTmpRoot() {
        if (getpid() != owner) return;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};
inline FixtureTmpRoot fixture_tmp_root;

// A fresh, empty folder in the scratch folder.
inline std::string fixture_tmpdir(const char* name) {
    namespace fs = std::filesystem;
    fs::path p = fixture_tmp_root.path / name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
}
