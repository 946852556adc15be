#include <cmath>
#include <cstdio>

#include "driver/out_path.h"
#include "driver/result_files.h"
#include "driver/run.h"

int write_s1p(const char* path, const Model& model, const RunResult& res) {
    FILE* f = fopen(path, "w");
    if (!f) return -1;
    const double z0 = model.z0ref;
    fprintf(f, "! Vantrel %s feed reflection coefficient\n", KELMO_VERSION);
    fprintf(f, "! ");
    for (const unsigned char* p = (const unsigned char*)model.title; *p; ++p)
        if (*p >= 32) fputc(*p, f);
    fprintf(f, "\n# MHZ S RI R %g\n", z0);
    for (const FreqSolution& s : res.sweep) {
        std::complex<double> gamma;
        if (std::isinf(s.zin.real()) || std::isinf(s.zin.imag()))
            gamma = 1.0;  // no feed current: an open circuit reflects fully
        else
            gamma = (s.zin - z0) / (s.zin + z0);
        fprintf(f, "%.9g %.9g %.9g\n", s.f / 1e6, gamma.real(), gamma.imag());
    }
    return out_close(f);
}
