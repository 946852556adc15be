// Scratch folders, small model files and kelmo runs for the optimizer and validation tests.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "run_capture.h"

namespace optest {

namespace fs = std::filesystem;

// A fresh, empty folder under the system's temporary folder, removed by the destructor.
struct Scratch {
    fs::path dir;
    explicit Scratch(const std::string& name) {
        dir = fs::temp_directory_path() / ("kelmo_optim_" + std::to_string(getpid()) + "_" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::string write(const std::string& name, const std::string& text) const {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary) << text;
        return path(name);
    }
};

inline std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

using Outcome = RunOut;

// Runs kelmo inside folder cwd with the arguments as written (quote them where needed);
// standard output is captured, standard error dropped.
inline Outcome kelmo(const std::string& cwd, const std::string& args) {
    return run_capture("cd '" + cwd + "' && '" KELMO_BIN "' " + args + " 2>/dev/null");
}

// A centre-fed 2 mm dipole at 14.2 MHz whose length is the variable L, with the given
// extra lines (OPTVAR, GOAL, OPTSET).
inline std::string dipole_model(const std::string& extra, const char* var_line = "VAR L=9.8  # start short") {
    return std::string("TITLE tuning dipole\n") + var_line +
           "\nFREQ 14.2 MHz\nWIRE 0 -L/2 10 0 L/2 10 d=0.002\nSOURCE 1 50\n" + extra;
}

}  // namespace optest
