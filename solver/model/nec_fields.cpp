#include "model/nec_fields.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/constants.h"
#include "model/expr.h"
#include "model/nocase.h"
#include "model/tokenize.h"

static const int MAX_DEPTH = 32;  // nesting of function calls the rewriter follows

static std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace((unsigned char)s[a])) a++;
    while (b > a && std::isspace((unsigned char)s[b - 1])) b--;
    return s.substr(a, b - a);
}

static bool unit_factor(const std::string& lname, double* f) {
    static const struct {
        const char* name;
        double f;
    } UNITS[] = {{"mm", 1e-3}, {"cm", 1e-2}, {"in", 0.0254}, {"ft", 0.3048}, {"pf", 1e-12},
                 {"nf", 1e-9}, {"uf", 1e-6}, {"nh", 1e-9},   {"uh", 1e-6}};
    for (const auto& u : UNITS)
        if (lname == u.name) {
            *f = u.f;
            return true;
        }
    return false;
}

static std::string num_text(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "(%.17g)", v);
    return b;
}

// Splits s at commas that are not inside parentheses.
static std::vector<std::string> split_top(const std::string& s) {
    std::vector<std::string> parts;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == '(')
            depth++;
        else if (s[i] == ')')
            depth--;
        else if (s[i] == ',' && depth == 0) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(s.substr(start));
    return parts;
}

static int eval_depth(const std::string& text, int depth, double* v);

// Functions whose meaning differs from the plain evaluator's (angles in degrees) or that it
// lacks; their arguments are evaluated here and the call replaced by its value.
static bool own_function(const std::string& f, const std::vector<double>& a, double* r) {
    size_t n = a.size();
    if (n == 1) {
        if (f == "sin") return *r = std::sin(a[0] * DEG), true;
        if (f == "cos") return *r = std::cos(a[0] * DEG), true;
        if (f == "tan") return *r = std::tan(a[0] * DEG), true;
        if (f == "asin") return *r = std::asin(a[0]) / DEG, true;
        if (f == "acos") return *r = std::acos(a[0]) / DEG, true;
        if (f == "atan" || f == "atn") return *r = std::atan(a[0]) / DEG, true;
        if (f == "int") return *r = std::trunc(a[0]), true;
        if (f == "sqr") return *r = std::sqrt(a[0]), true;
    }
    if (n == 2 && f == "atan2") return *r = std::atan2(a[0], a[1]) / DEG, true;
    if (n >= 2 && (f == "max" || f == "min")) {
        double x = a[0];
        for (size_t i = 1; i < n; i++) x = f == "max" ? std::fmax(x, a[i]) : std::fmin(x, a[i]);
        *r = x;
        return true;
    }
    return false;
}

static bool is_own(const std::string& f) {
    static const char* OWN[] = {"sin", "cos", "tan", "asin",  "acos", "atan",
                                "atn", "int", "sqr", "atan2", "max",  "min"};
    for (const char* o : OWN)
        if (f == o) return true;
    return false;
}

// Rewrites an expression of the symbol dialect into the plain evaluator's language.
static bool rewrite(const std::string& s, int depth, std::string& out) {
    if (depth > MAX_DEPTH) return false;
    size_t n = s.size(), i = 0;
    while (i < n) {
        unsigned char c = (unsigned char)s[i];
        if (c == '#' && i + 1 < n && (std::isdigit((unsigned char)s[i + 1]) || s[i + 1] == '.')) {
            // A wire gauge: "#12" is the radius of AWG 12 in metres, and may take part in
            // an expression ("#12/ft").
            const char* p = s.c_str() + i + 1;
            char* end;
            double gauge = std::strtod(p, &end);
            out += num_text(nec_awg_radius(gauge));
            i += 1 + (size_t)(end - p);
            continue;
        }
        if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit((unsigned char)s[i + 1]))) {
            const char* p = s.c_str() + i;
            char* end;
            std::strtod(p, &end);
            size_t j = i + (size_t)(end - p);
            if (j == i) j = i + 1;
            std::string num = s.substr(i, j - i);
            // A unit may follow the number directly or after blanks ("5.8pF", "100 ft").
            size_t u = j;
            while (u < n && (s[u] == ' ' || s[u] == '\t')) u++;
            size_t k = u;
            while (k < n && std::isalpha((unsigned char)s[k])) k++;
            double f, v;
            bool glued = k < n && (std::isdigit((unsigned char)s[k]) || s[k] == '_');
            std::string word = s.substr(u, k - u);
            if (k > u && !glued && unit_factor(nocase_lower(word), &f) && (u == j || !expr_getvar(word.c_str(), &v))) {
                out += "(" + num + "*" + num_text(f) + ")";
                i = k;
            } else {
                out += num;
                i = j;
            }
            continue;
        }
        if (std::isalpha(c) || c == '_') {
            size_t j = i;
            while (j < n && (std::isalnum((unsigned char)s[j]) || s[j] == '_')) j++;
            std::string name = s.substr(i, j - i), lname = nocase_lower(name);
            size_t k = j;
            while (k < n && std::isspace((unsigned char)s[k])) k++;
            if (k < n && s[k] == '(') {
                int d = 0;
                size_t m = k;
                for (; m < n; m++) {
                    if (s[m] == '(')
                        d++;
                    else if (s[m] == ')' && --d == 0)
                        break;
                }
                if (m >= n) return false;  // unbalanced call
                std::vector<std::string> args = split_top(s.substr(k + 1, m - k - 1));
                if (is_own(lname)) {
                    std::vector<double> a;
                    for (const std::string& arg : args) {
                        double v;
                        if (eval_depth(arg, depth + 1, &v) != 0) return false;
                        a.push_back(v);
                    }
                    double r;
                    if (!own_function(lname, a, &r) || !std::isfinite(r)) return false;
                    out += num_text(r);
                } else {
                    out += name + "(";
                    for (size_t q = 0; q < args.size(); q++) {
                        std::string sub;
                        if (!rewrite(args[q], depth + 1, sub)) return false;
                        if (q) out += ",";
                        out += sub;
                    }
                    out += ")";
                }
                i = m + 1;
                continue;
            }
            double v, f;
            if (!expr_getvar(name.c_str(), &v) && unit_factor(lname, &f))
                out += num_text(f);
            else
                out += name;
            i = j;
            continue;
        }
        out += (char)c;
        i++;
    }
    return true;
}

static int eval_depth(const std::string& text, int depth, double* v) {
    std::string out;
    if (!rewrite(text, depth, out)) return -1;
    double r;
    if (expr_eval(out.c_str(), 0, &r) != 0) return -1;
    *v = r;
    return 0;
}

int nec_eval(const char* text, double* value) { return eval_depth(text, 0, value); }

double nec_awg_radius(double gauge) {
    // Diameter 0.127 mm at gauge 36, growing by a factor of 92 over 39 gauge steps.
    return 0.5 * 0.127e-3 * std::pow(92.0, (36.0 - gauge) / 39.0);
}

static int round_int(double x) {
    if (std::isnan(x)) return 0;
    if (x >= (double)INT_MAX) return INT_MAX;
    if (x <= (double)INT_MIN) return INT_MIN;
    return (int)std::llround(x);
}

static bool whole_number(const char* s, double* v) {
    char* end;
    *v = std::strtod(s, &end);
    return end != s && *end == 0;
}

static void convert(const char* f, int* iv, double* fv, bool* pct) {
    double x;
    if (whole_number(f, &x)) {
        *iv = token_int(f);
        *fv = std::atof(f);
        return;
    }
    size_t len = std::strlen(f);
    if (len > 1 && f[len - 1] == '%') {
        std::string body(f, len - 1);
        if (nec_eval(body.c_str(), &x) == 0) {
            *fv = x;
            *iv = round_int(x);
            *pct = true;
            return;
        }
    } else if (nec_eval(f, &x) == 0) {
        *fv = x;
        *iv = round_int(x);
        return;
    }
    *iv = token_int(f);
    *fv = std::atof(f);
}

static int paren_balance(const char* s) {
    int b = 0;
    for (; *s; s++) b += *s == '(' ? 1 : *s == ')' ? -1 : 0;
    return b;
}

void nec_card_fields(const char* text, NecCard& c) {
    c = NecCard();
    std::string orig(text);
    std::vector<char> buf(orig.begin(), orig.end());
    buf.push_back(0);
    char* tok[NEC_MAXTOK];
    int nt = model_tokenize(buf.data(), tok, NEC_MAXTOK);
    std::vector<std::string> fields;
    for (int i = 0; i < nt; i++) {
        int b = paren_balance(tok[i]);
        if (b <= 0) {
            fields.emplace_back(tok[i]);
            continue;
        }
        // An expression split by blanks or commas inside parentheses: rejoin its pieces
        // from the original text.
        size_t from = (size_t)(tok[i] - buf.data());
        int j = i;
        while (b > 0 && j + 1 < nt) b += paren_balance(tok[++j]);
        size_t to = (size_t)(tok[j] - buf.data()) + std::strlen(tok[j]);
        fields.push_back(orig.substr(from, to - from));
        i = j;
    }
    c.nfield = (int)fields.size();
    for (int i = 0; i < c.nfield && i < NEC_NFIELD; i++) convert(fields[i].c_str(), &c.iv[i], &c.fv[i], &c.pct[i]);
}

int nec_symbols(const char* text, char* bad, int badlen) {
    for (const std::string& part : split_top(text)) {
        std::string a = trim(part);
        size_t eq = a.find('=');
        if (eq == std::string::npos) continue;  // no assignment: nothing to define
        std::string name = trim(a.substr(0, eq)), expr = trim(a.substr(eq + 1));
        bool ident = !name.empty() && (std::isalpha((unsigned char)name[0]) || name[0] == '_');
        for (char ch : name) ident = ident && (std::isalnum((unsigned char)ch) || ch == '_');
        double v;
        if (!ident || nec_eval(expr.c_str(), &v) != 0) {
            if (badlen > 0) std::snprintf(bad, badlen, "%s", a.c_str());
            return -1;
        }
        if (expr_setvar(name.c_str(), v) != 0) {
            if (badlen > 0) std::snprintf(bad, badlen, "%s", name.c_str());
            return -2;
        }
    }
    return 0;
}
