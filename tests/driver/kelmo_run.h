// Runs of the kelmo program from the tests.
#pragma once
#include <string>
#include <vector>

#include "run_capture.h"

// Runs kelmo with the arguments (each single-quoted) and captures standard output.
inline RunOut kelmo(const std::vector<std::string>& args) {
    std::string cmd = std::string("'") + KELMO_BIN + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    cmd += " 2>/dev/null";
    return run_capture(cmd);
}
