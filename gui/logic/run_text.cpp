// Texts of a simulation run (see run_text.h).
#include "run_text.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "text_encoding.h"
#include "text_helpers.h"

namespace {

wchar_t up(wchar_t c) { return (c >= L'a' && c <= L'z') ? wchar_t(c - L'a' + L'A') : c; }

// printf into a std::string of whatever length the values need (a huge number printed with
// %f runs to hundreds of digits).
__attribute__((format(printf, 1, 2))) std::string fmt(const char* f, ...) {
    va_list ap, ap2;
    va_start(ap, f);
    va_copy(ap2, ap);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, f, ap);
    va_end(ap);
    std::string s;
    if (n >= 0 && size_t(n) < sizeof small) {
        s.assign(small, size_t(n));
    } else if (n >= 0) {
        s.resize(size_t(n) + 1);
        std::vsnprintf(s.data(), s.size(), f, ap2);
        s.resize(size_t(n));
    }
    va_end(ap2);
    return s;
}

}  // namespace

std::wstring run_base_name(std::wstring_view path) {
    size_t slash = path.find_last_of(L"\\/");
    std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind(L'.');
    return std::wstring(dot == std::wstring_view::npos ? name : name.substr(0, dot));
}

std::wstring run_stamp(int year, int month, int day, int hour, int minute, int second, int msec) {
    std::string s = fmt("%04d%02d%02d_%02d%02d%02d_%03d", year, month, day, hour, minute, second, msec);
    return std::wstring(s.begin(), s.end());
}

std::wstring run_dir(std::wstring_view root, std::wstring_view base, std::wstring_view stamp) {
    const std::wstring_view mid = L"\\results\\";
    size_t fixed = root.size() + mid.size() + 1 + stamp.size();
    if (fixed > RUN_DIR_MAX) return {};
    size_t room = RUN_DIR_MAX - fixed;
    if (base.size() > room) {
        base = base.substr(0, room);
        // Do not leave half a surrogate pair at the cut.
        if (!base.empty() && base.back() >= 0xD800 && base.back() <= 0xDBFF) base.remove_suffix(1);
    }
    std::wstring d;
    d.reserve(fixed + base.size());
    d.append(root).append(mid).append(base).append(L"_").append(stamp);
    return d;
}

bool has_optvar_line(std::wstring_view t) {
    static constexpr std::wstring_view KEY = L"OPTVAR";
    size_t i = 0;
    while (i < t.size()) {
        while (i < t.size() && (t[i] == L' ' || t[i] == L'\t')) ++i;
        if (t.size() - i >= KEY.size()) {
            size_t k = 0;
            while (k < KEY.size() && up(t[i + k]) == KEY[k]) ++k;
            if (k == KEY.size()) return true;
        }
        size_t lf = t.find(L'\n', i);
        if (lf == std::wstring_view::npos) break;
        i = lf + 1;
    }
    return false;
}

std::string first_error_line(std::string_view log) {
    size_t p = log.find("ERROR");
    if (p == std::string_view::npos) return {};
    size_t e = p;
    while (e < log.size() && e - p < 399 && log[e] != '\r' && log[e] != '\n') ++e;
    return std::string(log.substr(p, e - p));
}

bool results_summary(std::string_view json, std::wstring& out) {
    size_t design = json_value_at(json, "design");
    if (design == std::string_view::npos) return false;
    auto d = [&](const char* key) { return json_number(json, key, design); };
    double f = d("f"), zr = d("zr"), zi = d("zi"), swr = d("swr"), gmax = d("gmax");
    double thmax = d("thmax"), phmax = d("phmax"), fb = d("fb"), agt = d("agt"), eff = d("eff");
    double bwaz = d("bwaz"), bwel = d("bwel");
    double z0ref = json_number(json, "z0ref", 0, 50);
    size_t conv_at = json_value_at(json, "convdz", design);
    std::wstring ground = jstr(json, "ground");

    if (fb > 99) fb = 99;
    // Over a lossy ground or a board the average-gain test does not apply; the share of the
    // input power that reaches the far field says more.
    bool lossy = ground == L"real ground" || ground == L"printed board";
    std::string mesh = "-";
    if (conv_at != std::string_view::npos) {
        double dz = json_number_at(json, conv_at);
        if (!(dz < 0))
            mesh = fmt("%.1f %% change with 2\u00d7 segments%s", 100 * dz, dz < 0.05 ? " (ok)" : " (refine)");
    }
    std::string s = fmt(
        "Frequency\t%.6g MHz\r\n"
        "Feed impedance\t%.2f %s j%.2f \u03a9\r\n"
        "SWR\t\t%.2f : 1 (%.0f \u03a9)\r\n"
        "Max gain\t\t%.2f dBi\r\n"
        "Direction\t\televation %.1f\u00b0, azimuth %.1f\u00b0\r\n"
        "Front / back\t%.1f dB\r\n"
        "Beam width\taz %.0f\u00b0,  el %.0f\u00b0\r\n"
        "%s\t%.4f%s\r\n"
        "Mesh check\t%s",
        f / 1000000, zr, zi < 0 ? "\u2212" : "+", std::fabs(zi), swr, z0ref, gmax, 90 - thmax, phmax, fb, bwaz, bwel,
        lossy ? "Far-field power" : "Avg. gain test", lossy ? eff : agt, lossy ? " of input" : "", mesh.c_str());
    out = utf8_to_wide(s);
    return true;
}
