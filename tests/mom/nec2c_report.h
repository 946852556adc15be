// Running the peer engine nec2c on a deck and reading its report, for the cross-checks.
#pragma once
#include <complex>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace nec2c {

constexpr const char* EXE = "/usr/bin/nec2c";

inline bool installed() { return std::system((std::string("test -x ") + EXE).c_str()) == 0; }

// Runs nec2c on deck, writing its report to report; true when it ran.
inline bool run(const std::string& deck, const std::string& report) {
    return std::system((std::string(EXE) + " -i " + deck + " -o " + report + " > /dev/null 2>&1").c_str()) == 0;
}

// Impedance of every source in the report's last "ANTENNA INPUT PARAMETERS" block (the last
// execution of the deck), in the order of its EX cards.
inline std::vector<std::complex<double>> source_impedances(const std::string& report) {
    std::ifstream in(report);
    std::vector<std::complex<double>> z;
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("ANTENNA INPUT PARAMETERS") == std::string::npos) continue;
        z.clear();
        for (int k = 0; k < 2 && std::getline(in, line); k++) {
        }
        while (std::getline(in, line)) {
            std::istringstream row(line);
            double v[10];
            bool ok = true;
            for (double& x : v) ok = ok && (row >> x);
            if (!ok) break;
            z.emplace_back(v[6], v[7]);
        }
    }
    return z;
}

}  // namespace nec2c
