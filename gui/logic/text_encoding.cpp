// Text encodings (see text_encoding.h).
#include "text_encoding.h"

namespace {

// Appends one code point as UTF-16 (surrogate pair above the BMP) or UTF-32.
void put_cp(std::wstring& out, char32_t cp) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(wchar_t(0xD800 + (cp >> 10)));
            out.push_back(wchar_t(0xDC00 + (cp & 0x3FF)));
            return;
        }
    }
    out.push_back(wchar_t(cp));
}

void put_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The well-formed UTF-8 sequence starting at s[i]: its length with the code point in cp, or 0
// when the bytes there are no character (truncated sequences, overlong forms, surrogates and
// values past U+10FFFF are not text).
size_t utf8_seq(std::string_view s, size_t i, char32_t& cp) {
    unsigned char c = (unsigned char)s[i];
    int extra;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    size_t j = i + 1;
    int k = 0;
    for (; k < extra && j < s.size() && ((unsigned char)s[j] & 0xC0) == 0x80; ++k, ++j)
        cp = (cp << 6) | ((unsigned char)s[j] & 0x3F);
    static const char32_t min_cp[4] = {0, 0x80, 0x800, 0x10000};
    if (k < extra || cp < min_cp[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return j - i;
}

}  // namespace

std::wstring utf8_to_wide(std::string_view s) {
    std::wstring out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        size_t n = utf8_seq(s, i, cp);
        put_cp(out, n ? cp : 0xFFFD);
        i += n ? n : 1;
    }
    return out;
}

std::string wide_to_utf8(std::wstring_view w) {
    std::string out;
    out.reserve(w.size() + w.size() / 2);
    for (size_t i = 0; i < w.size(); ++i) {
        char32_t cp = char32_t(w[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (char32_t(w[++i]) - 0xDC00);
            }
        }
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
        put_utf8(out, cp);
    }
    return out;
}

bool utf8_valid(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        if ((unsigned char)s[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t cp;
        size_t n = utf8_seq(s, i, cp);
        if (!n) return false;
        i += n;
    }
    return true;
}

std::wstring cp1252_to_wide(std::string_view s) {
    // 0x80-0x9F; the rest of the code page is Latin-1, i.e. the byte's own value.
    static const char16_t c1[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::wstring out;
    out.reserve(s.size());
    for (char ch : s) {
        unsigned char c = (unsigned char)ch;
        out.push_back(wchar_t(c >= 0x80 && c < 0xA0 ? c1[c - 0x80] : c));
    }
    return out;
}

std::string text_to_utf8(std::string_view bytes, LegacyDecoder legacy) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (size_t from = 0; from < bytes.size();) {
        size_t lf = bytes.find('\n', from);
        size_t end = lf == std::string_view::npos ? bytes.size() : lf + 1;
        std::string_view line = bytes.substr(from, end - from);
        if (utf8_valid(line))
            out += line;
        else
            out += wide_to_utf8(legacy(line));
        from = end;
    }
    return out;
}
