// Hand-built model and mesh records for the driver's writers, independent of the mesher.
#pragma once
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "mesh/mesh.h"
#include "model/model.h"
#include "test_mesh.h"

inline std::string fixture_read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A fresh, empty folder under the system's temporary folder.
inline std::string fixture_tmpdir(const char* name) {
    namespace fs = std::filesystem;
    fs::path p = fs::temp_directory_path() / (std::string("kelmo_driver_") + name);
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
}
