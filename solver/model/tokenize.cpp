#include "model/tokenize.h"

#include <cctype>
#include <climits>
#include <cstdlib>

static bool is_sep(char c) { return c == ',' || std::isspace((unsigned char)c); }

int model_tokenize(char* line, char** tok, int maxtok) {
    int n = 0;
    char* p = line;
    while (*p && n < maxtok) {
        while (*p && is_sep(*p)) p++;
        if (!*p) break;
        if (*p == '"') {
            // Quoted token: blanks and commas inside belong to it.
            char* start = ++p;
            while (*p && *p != '"') p++;
            tok[n++] = start;
            if (*p) *p++ = 0;
        } else {
            tok[n++] = p;
            while (*p && !is_sep(*p)) p++;
            if (*p) *p++ = 0;
        }
    }
    return n;
}

int token_int(const char* text) {
    long long v = std::strtoll(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return (int)v;
}
