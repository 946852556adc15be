// Runs of the kelmo program from the tests.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

struct RunOut {
    int code = -1;
    std::string out;
};

// Runs kelmo with the arguments (each single-quoted) and captures standard output.
inline RunOut kelmo(const std::vector<std::string>& args) {
    std::string cmd = std::string("'") + KELMO_BIN + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    cmd += " 2>/dev/null";
    RunOut r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = pclose(p);
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}
