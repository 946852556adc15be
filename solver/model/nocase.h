// Case-blind comparison of model-language words (keywords, keys, names), ASCII only.
#pragma once
#include <cctype>
#include <cstddef>
#include <string>

// True when a and b are equal without regard to case.
inline bool nocase_eq(const char* a, const char* b) {
    for (; *a && *b; a++, b++)
        if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b)) return false;
    return *a == *b;
}

// s in lower case, for keys of a case-blind lookup table.
inline std::string nocase_lower(std::string s) {
    for (char& ch : s) ch = (char)std::tolower((unsigned char)ch);
    return s;
}

// True when the first n characters of a and b agree without regard to case (shorter
// strings must then end at the same place).
inline bool nocase_eqn(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; i++) {
        int ca = std::tolower((unsigned char)a[i]), cb = std::tolower((unsigned char)b[i]);
        if (ca != cb) return false;
        if (!ca) return true;
    }
    return true;
}

// True when text begins with prefix, without regard to case.
inline bool nocase_prefix(const char* text, const char* prefix) {
    for (; *prefix; text++, prefix++)
        if (std::tolower((unsigned char)*text) != std::tolower((unsigned char)*prefix)) return false;
    return true;
}

// Index of name among the first n entries of a table of names stored cut to 31 characters,
// compared on at most 31 characters without regard to case; -1 when absent.
inline int nocase_find(const char (*names)[32], int n, const char* name) {
    size_t len = 0;
    while (len < 31 && name[len]) len++;
    for (int i = 0; i < n; i++) {
        size_t k = 0;
        while (k < 32 && names[i][k]) k++;
        if (k == len && nocase_eqn(names[i], name, len)) return i;
    }
    return -1;
}
