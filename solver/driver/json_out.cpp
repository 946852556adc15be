#include "driver/json_out.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// Code points of the Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves
// undefined map to the control character of the same number, as browsers read them.
const unsigned short CP1252_HIGH[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Length of the well-formed UTF-8 sequence starting at p (2 to 4), or 0 when the bytes there
// are not one: overlong forms, surrogates and code points above U+10FFFF are refused.
int utf8_len(const unsigned char* p) {
    auto cont = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    const unsigned char c = p[0];
    if (c >= 0xC2 && c <= 0xDF) return cont(p[1]) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        return p[1] >= lo && p[1] <= hi && cont(p[2]) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned char lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        return p[1] >= lo && p[1] <= hi && cont(p[2]) && cont(p[3]) ? 4 : 0;
    }
    return 0;
}

void put_utf8(FILE* f, unsigned cp) {
    if (cp < 0x800) {
        fputc(0xC0 | (cp >> 6), f);
    } else {
        fputc(0xE0 | (cp >> 12), f);
        fputc(0x80 | ((cp >> 6) & 0x3F), f);
    }
    fputc(0x80 | (cp & 0x3F), f);
}

}  // namespace

void json_str(FILE* f, const char* text) {
    fputc('"', f);
    for (const unsigned char* p = (const unsigned char*)text; *p;) {
        if (*p < 0x80) {
            if (*p == '"' || *p == '\\') fputc('\\', f);
            if (*p >= 32) fputc(*p, f);
            p++;
        } else if (int n = utf8_len(p)) {
            fwrite(p, 1, (size_t)n, f);
            p += n;
        } else {
            put_utf8(f, *p < 0xA0 ? CP1252_HIGH[*p - 0x80] : *p);
            p++;
        }
    }
    fputc('"', f);
}

namespace {

// "%.Pf" for P <= 4 and a value whose scaled integer stays below 1e9, the pattern grid's case
// (some 33 000 gains, where std::to_chars takes a fifth of a small run): the value times 10^P
// is then within 1.2e-7 of its exact product, so it rounds as the exact value does unless it
// lies within 1e-6 of a half, which is left to the general path (0 returned). Digits into buf.
size_t fixed_short(char* buf, double v, int prec) {
    static const double scale[] = {1, 10, 100, 1000, 10000};
    const double x = std::fabs(v) * scale[prec];
    if (!(x < 1e9) || std::fabs(x - std::floor(x) - 0.5) < 1e-6) return 0;
    unsigned n = (unsigned)std::lround(x);
    char digits[16];
    int len = 0;
    do {
        digits[len++] = (char)('0' + n % 10);
        n /= 10;
    } while (n || len <= prec);  // at least one digit before the point
    size_t out = 0;
    if (std::signbit(v)) buf[out++] = '-';  // printf keeps the sign of a value rounded to zero
    for (int i = len - 1; i >= 0; i--) {
        buf[out++] = digits[i];
        if (i == prec && prec > 0) buf[out++] = '.';
    }
    return out;
}

}  // namespace

size_t json_num_text(char* buf, size_t size, const char* fmt, double v) {
    if (!std::isfinite(v)) return (size_t)std::snprintf(buf, size, "null");
    // The pattern grid alone is some 33 000 numbers: std::to_chars writes exactly what printf
    // writes for "%.Pg", "%g" and "%.Pf" (its output is specified as printf's in the C locale)
    // several times faster. Any other format goes to printf itself.
    int prec = 6;
    const char* p = fmt;
    if (p[0] == '%' && p[1] == '.' && p[2] >= '0' && p[2] <= '9') {
        prec = 0;
        for (p += 2; *p >= '0' && *p <= '9'; p++) prec = 10 * prec + (*p - '0');
    } else if (p[0] == '%') {
        p++;
    }
    const bool general = p[0] == 'g' && p[1] == 0, fixed = p[0] == 'f' && p[1] == 0;
    if (fixed && prec <= 4 && size >= 16) {
        const size_t n = fixed_short(buf, v, prec);
        if (n) return n;
    }
    if ((general || fixed) && prec <= 17) {
        const std::chars_format form = general ? std::chars_format::general : std::chars_format::fixed;
        const auto r = std::to_chars(buf, buf + size, v, form, prec);
        if (r.ec == std::errc()) return (size_t)(r.ptr - buf);
    }
    const int n = std::snprintf(buf, size, fmt, v);
    return n > 0 ? (size_t)n : 0;
}

void json_num(FILE* f, const char* fmt, double v) {
    char buf[400];  // a fixed-point double needs at most 309 digits before the point
    const size_t n = json_num_text(buf, sizeof buf, fmt, v);
    if (n < sizeof buf)
        fwrite(buf, 1, n, f);
    else
        fprintf(f, fmt, v);  // a format wider than the buffer
}
