// Platform-free text helpers of the front end (see text_helpers.h).
#include "text_helpers.h"

#include <cstdlib>

#include "text_encoding.h"

namespace {

bool is_space4(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

wchar_t up(wchar_t c) { return (c >= L'a' && c <= L'z') ? wchar_t(c - L'a' + L'A') : c; }

}  // namespace

int is_nec_text(std::wstring_view t) {
    size_t i = 0, n = t.size();
    for (;;) {
        while (i < n && is_space4(t[i])) ++i;
        if (i < n && (t[i] == L'#' || t[i] == L';')) {
            while (i < n && t[i] != L'\n') ++i;
            if (i >= n) return 0;
            continue;
        }
        break;
    }
    if (i + 2 > n) return 0;
    wchar_t a = up(t[i]), b = up(t[i + 1]);
    bool card = (a == L'C' && (b == L'M' || b == L'E')) || (a == L'G' && b == L'W');
    if (!card || i + 2 >= n) return 0;
    wchar_t c = t[i + 2];
    return (is_space4(c) || c == L',') ? 1 : 0;
}

size_t json_value_at(std::string_view text, std::string_view key, size_t from) {
    std::string pat;
    pat.reserve(key.size() + 2);
    pat += '"';
    pat += key;
    pat += '"';
    if (from > text.size()) return std::string_view::npos;
    size_t p = text.find(pat, from);
    if (p == std::string_view::npos) return p;
    p += pat.size();
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t' || text[p] == ':')) ++p;
    return p;
}

double json_number_at(std::string_view text, size_t pos) {
    // strtod needs a terminated string; a number is never longer than this.
    char buf[64];
    size_t n = 0;
    while (pos + n < text.size() && n < sizeof buf - 1 && text[pos + n]) {
        buf[n] = text[pos + n];
        ++n;
    }
    buf[n] = 0;
    return std::strtod(buf, nullptr);
}

double json_number(std::string_view text, std::string_view key, size_t from, double dflt) {
    size_t p = json_value_at(text, key, from);
    return p == std::string_view::npos ? dflt : json_number_at(text, p);
}

std::string jstr_bytes(std::string_view text, std::string_view key) {
    size_t p = json_value_at(text, key);
    if (p >= text.size() || text[p] != '"') return {};
    ++p;
    std::string val;
    while (p < text.size() && text[p] != '"' && val.size() < 1023) {
        if (text[p] == '\\') {
            if (++p >= text.size()) break;
        }
        val += text[p++];
    }
    return val;
}

std::wstring jstr(std::string_view text, std::string_view key) { return utf8_to_wide(jstr_bytes(text, key)); }

void jstr(const char* text, const char* key, wchar_t* out, int cap) {
    if (!out || cap <= 0) return;
    out[0] = 0;
    if (!text || !key) return;
    std::wstring v = jstr(std::string_view(text), std::string_view(key));
    size_t n = v.size() < size_t(cap - 1) ? v.size() : size_t(cap - 1);
    // Do not leave half a surrogate pair at the cut.
    if (n > 0 && n < v.size() && v[n - 1] >= 0xD800 && v[n - 1] <= 0xDBFF) --n;
    v.copy(out, n);
    out[n] = 0;
}

std::string lf_to_crlf(std::string_view bytes) {
    size_t z = bytes.find('\0');
    if (z != std::string_view::npos) bytes = bytes.substr(0, z);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16 + 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) out += '\r';
        out += bytes[i];
    }
    return out;
}

std::string example_title(std::string_view bytes) {
    size_t p = bytes.find("TITLE ");
    size_t skip = 6;
    if (p == std::string_view::npos) {
        p = bytes.find("CM ");
        skip = 3;
        if (p == std::string_view::npos) return {};
    }
    p += skip;
    size_t e = p;
    while (e < bytes.size() && e - p < 255 && bytes[e] != '\r' && bytes[e] != '\n' && bytes[e]) ++e;
    return std::string(bytes.substr(p, e - p));
}
