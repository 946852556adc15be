// Runs a shell command from the tests and captures its standard output and exit code.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

struct RunOut {
    int code = -1;  // -1 when the command could not start or did not exit normally
    std::string out;
};

inline RunOut run_capture(const std::string& cmd) {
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
