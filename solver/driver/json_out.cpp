#include "driver/json_out.h"

#include <cmath>

void json_str(FILE* f, const char* text) {
    fputc('"', f);
    for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
        if (*p == '"' || *p == '\\') {
            fputc('\\', f);
            fputc(*p, f);
        } else if (*p >= 32) {
            fputc(*p, f);
        }
    }
    fputc('"', f);
}

void json_num(FILE* f, const char* fmt, double v) {
    if (std::isfinite(v))
        fprintf(f, fmt, v);
    else
        fputs("null", f);
}
