// The native (.ant) command language: line handling, substitution and the plain commands.
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/constants.h"
#include "model/expr.h"
#include "model/msg.h"
#include "model/native.h"
#include "model/nocase.h"
#include "model/overrides.h"
#include "model/readers.h"
#include "model/tokenize.h"

namespace {

constexpr int LINE_MAX_BYTES = 1023;
constexpr int NAME_LEN = 31;

// Substituted tokens of the current line; a replaced token points here until the next line.
char subbuf[NAT_MAXTOK][64];

void copy_name(char* dst, const char* src, size_t maxlen) {
    std::strncpy(dst, src, maxlen);
    dst[maxlen] = 0;
}

// Reads one piece of at most 1023 bytes; a longer line gives several pieces. The line end
// (LF or CR LF) is consumed but not stored. False at the end of the file.
bool read_piece(FILE* f, char* buf) {
    int n = 0, ch = 0;
    while (n < LINE_MAX_BYTES && (ch = std::getc(f)) != EOF && ch != '\n') buf[n++] = (char)ch;
    if (n == 0 && ch == EOF) return false;
    if (n == LINE_MAX_BYTES) {
        // A line of exactly the maximum length still ends here, not in an empty next piece.
        ch = std::getc(f);
        if (ch == '\r') {
            int nx = std::getc(f);
            if (nx != '\n' && nx != EOF) std::ungetc(nx, f);
        } else if (ch != '\n' && ch != EOF) {
            std::ungetc(ch, f);
        }
    }
    if (n > 0 && buf[n - 1] == '\r') n--;
    buf[n] = 0;
    return true;
}

// Replaces variable names and expressions in tok[from..] by their values ("%.12g").
void subst_tokens(NatCtx& c, int from) {
    for (int i = from; i < c.ntok && i < NAT_MAXTOK; i++) {
        const char* tk = c.tok[i];
        const char* val = tk;
        char key[NAME_LEN + 1] = {0};
        bool haskey = false;
        const char* eq = std::strchr(tk, '=');
        if (eq && std::isalpha((unsigned char)tk[0])) {
            size_t kl = (size_t)(eq - tk);
            if (kl > (size_t)NAME_LEN) kl = NAME_LEN;
            std::memcpy(key, tk, kl);
            key[kl] = 0;
            if (nocase_eq(key, "name") || nocase_eq(key, "mat") || nocase_eq(key, "insul") || nocase_eq(key, "axis") ||
                nocase_eq(key, "type"))
                continue;
            haskey = true;
            val = eq + 1;
        }
        if (!*val) continue;
        char* end = nullptr;
        std::strtod(val, &end);
        if (end != val && *end == 0) continue;
        if (std::isalpha((unsigned char)val[0])) {
            bool ident = true;
            for (const char* p = val; *p; p++)
                if (!std::isalnum((unsigned char)*p) && *p != '_') ident = false;
            double dummy;
            if (ident && !expr_getvar(val, &dummy)) continue;
        }
        double v;
        if (expr_eval(val, 0, &v) != 0) continue;
        if (haskey)
            std::snprintf(subbuf[i], sizeof subbuf[i], "%s=%.12g", key, v);
        else
            std::snprintf(subbuf[i], sizeof subbuf[i], "%.12g", v);
        c.tok[i] = subbuf[i];
    }
}

// Values read from one line must be usable numbers; an infinity or NaN (for example from
// 1/0 in a VAR) would poison the mesh and the solve far from the line that caused it.
bool finite_all(std::initializer_list<double> v) {
    for (double x : v)
        if (!std::isfinite(x)) return false;
    return true;
}

struct Counts {
    size_t w, c, s, l, t;
    int ov, g;
};

Counts counts_of(const Model& m) {
    return {m.wires.size(), m.curves.size(), m.sources.size(), m.loads.size(), m.tlines.size(), m.noptvar, m.ngoal};
}

bool model_finite(const Model& m, const Counts& k) {
    if (!finite_all({m.gnd_eps, m.gnd_sigma, m.pcb_eps, m.pcb_tand, m.pcb_h, m.f0, m.fstart, m.fstop, m.z0ref, m.segwl,
                     m.mesh_angle, m.sigma, m.dth, m.dph, m.fmax}))
        return false;
    for (size_t i = k.w; i < m.wires.size(); i++) {
        const Wire& w = m.wires[i];
        if (!finite_all({w.a[0], w.a[1], w.a[2], w.b[0], w.b[1], w.b[2], w.radius, w.sigma, w.ins_t, w.ins_eps}))
            return false;
    }
    for (size_t i = k.c; i < m.curves.size(); i++) {
        const Curve& cv = m.curves[i];
        if (!finite_all({cv.radius, cv.sigma, cv.ins_t, cv.ins_eps})) return false;
        for (const Point3& p : cv.pts)
            if (!finite_all({p.x, p.y, p.z})) return false;
    }
    for (size_t i = k.s; i < m.sources.size(); i++) {
        const Source& s = m.sources[i];
        if (!finite_all({s.pos, s.v.real(), s.v.imag()})) return false;
    }
    for (size_t i = k.l; i < m.loads.size(); i++) {
        const Load& l = m.loads[i];
        if (!finite_all({l.pos, l.r, l.l, l.c})) return false;
    }
    for (size_t i = k.t; i < m.tlines.size(); i++) {
        const TLine& t = m.tlines[i];
        if (!finite_all({t.pos1, t.pos2, t.z0, t.len, t.vf, t.loss})) return false;
    }
    for (int i = k.ov; i < m.noptvar; i++)
        if (!finite_all({m.optvars[i].lo, m.optvars[i].hi})) return false;
    for (int i = k.g; i < m.ngoal; i++) {
        const Goal& g = m.goals[i];
        if (!finite_all({g.theta, g.phi, g.target, g.weight})) return false;
    }
    return true;
}

// ---- the plain commands ----

int cmd_var(NatCtx& c) {
    for (int i = 1; i < c.ntok; i++) {
        char name[NAME_LEN + 1];
        const char* expr;
        const char* eq = std::strchr(c.tok[i], '=');
        if (eq) {
            size_t kl = (size_t)(eq - c.tok[i]);
            if (kl > (size_t)NAME_LEN) kl = NAME_LEN;
            std::memcpy(name, c.tok[i], kl);
            name[kl] = 0;
            expr = eq + 1;
        } else {
            copy_name(name, c.tok[i], NAME_LEN);
            if (i + 1 >= c.ntok) return nat_fail(c, "VAR needs name=value");
            expr = c.tok[++i];
        }
        double v;
        // An optimizer override wins over the file's own definition.
        if (!model_get_override(name, &v) && expr_eval(expr, 0, &v) != 0)
            return nat_fail(c, "cannot evaluate '%s'", expr);
        expr_setvar(name, v);  // a full table is ignored: later uses fail to evaluate
    }
    return 0;
}

int cmd_optvar(NatCtx& c) {
    Model& m = *c.m;
    if (m.noptvar >= MAX_OPTVAR) return 0;
    OptVar ov;
    copy_name(ov.name, c.tok[1], NAME_LEN);
    if (expr_eval(c.tok[2], 0, &ov.lo) != 0 || expr_eval(c.tok[3], 0, &ov.hi) != 0) return nat_fail(c, "OPTVAR limits");
    m.optvars[m.noptvar++] = ov;
    return 0;
}

int cmd_goal(NatCtx& c) {
    Model& m = *c.m;
    if (m.ngoal >= MAX_GOAL) return 0;
    Goal g;
    const char* k = c.tok[1];
    g.kind = nocase_eq(k, "gain")  ? GOAL_GAIN
             : nocase_eq(k, "fb")  ? GOAL_FB
             : nocase_eq(k, "swr") ? GOAL_SWR
             : nocase_eq(k, "r")   ? GOAL_R
             : nocase_eq(k, "x")   ? GOAL_X
                                   : GOAL_GMAX;
    g.target = g.kind == GOAL_R ? 50 : g.kind == GOAL_SWR ? 1.5 : 0;
    const char* v;
    if ((v = kv(c.tok, c.ntok, 2, "theta"))) g.theta = nat_num(v);
    if ((v = kv(c.tok, c.ntok, 2, "elev"))) g.theta = 90 - nat_num(v);
    if ((v = kv(c.tok, c.ntok, 2, "phi"))) g.phi = nat_num(v);
    if ((v = kv(c.tok, c.ntok, 2, "az"))) g.phi = nat_num(v);
    if ((v = kv(c.tok, c.ntok, 2, "target"))) g.target = nat_num(v);
    if ((v = kv(c.tok, c.ntok, 2, "weight"))) g.weight = nat_num(v);
    m.goals[m.ngoal++] = g;
    return 0;
}

int cmd_optset(NatCtx& c) {
    const char* v;
    if ((v = kv(c.tok, c.ntok, 1, "pop"))) c.m->pop = token_int(v);
    if ((v = kv(c.tok, c.ntok, 1, "gen"))) c.m->gen = token_int(v);
    if ((v = kv(c.tok, c.ntok, 1, "seed"))) c.m->seed = token_int(v);
    return 0;
}

int cmd_title(NatCtx& c) {
    char* t = c.m->title;
    t[0] = 0;
    size_t len = 0, cap = sizeof c.m->title - 1;
    for (int i = 1; i < c.ntok && len < cap; i++) {
        if (i > 1) t[len++] = ' ';
        for (const char* p = c.tok[i]; *p && len < cap; p++) t[len++] = *p;
    }
    t[len] = 0;
    return 0;
}

int cmd_units(NatCtx& c) {
    const char* u = c.tok[1];
    c.lf = nocase_eq(u, "cm")   ? 0.01
           : nocase_eq(u, "mm") ? 0.001
           : nocase_eq(u, "ft") ? 0.3048
           : nocase_eq(u, "in") ? 0.0254
                                : 1;
    return 0;
}

int cmd_freq(NatCtx& c) {
    double f = freq_unit(c.ntok > 2 ? c.tok[2] : "");
    c.m->f0 = nat_num(c.tok[1]) * f;
    c.ff = f;
    // 0 stands for no design frequency (the sweep's middle is taken); below 0 is a mistake
    // that would otherwise be solved with the sign of every reactance flipped.
    if (c.m->f0 < 0) return nat_fail(c, "frequency %g Hz must be above 0", c.m->f0);
    return 0;
}

int cmd_sweep(NatCtx& c) {
    double f = c.ntok > 4 ? freq_unit(c.tok[4]) : c.ff;
    Model& m = *c.m;
    m.fstart = nat_num(c.tok[1]) * f;
    m.fstop = nat_num(c.tok[2]) * f;
    m.nfreq = token_int(c.tok[3]);
    if (m.nfreq > MAX_SWEEP_POINTS) return nat_fail(c, "sweep of %d points (at most %d)", m.nfreq, MAX_SWEEP_POINTS);
    if (m.nfreq > 1 && !(m.fstart > 0 && m.fstop > 0))
        return nat_fail(c, "sweep frequencies %g and %g Hz must be above 0", m.fstart, m.fstop);
    return 0;
}

int cmd_wire(NatCtx& c) {
    Model& m = *c.m;
    if (m.nwire() >= NAT_MAX_WIRES) return nat_fail(c, "too many wires (at most %d)", NAT_MAX_WIRES);
    Wire& w = add_wire(m);
    for (int k = 0; k < 3; k++) {
        w.a[k] = nat_num(c.tok[1 + k]) * c.lf;
        w.b[k] = nat_num(c.tok[4 + k]) * c.lf;
    }
    w.radius = wire_radius(c.tok, c.ntok, 7, c.lf, true);
    const char* v;
    if ((v = kv(c.tok, c.ntok, 7, "seg"))) w.nseg = token_int(v);
    if ((v = kv(c.tok, c.ntok, 7, "name"))) copy_name(w.name, v, NAME_LEN);
    if ((v = kv(c.tok, c.ntok, 7, "mat"))) w.sigma = sigma_of(v);
    ins_opts(c.tok, c.ntok, 7, c.lf, &w.ins_t, &w.ins_eps);
    return 0;
}

// The record a SOURCE or LOAD line adds, placed on the wire or curve named by its first
// token at the percentage given by its second; null (message set) for an unknown name.
template <class Feed>
Feed* add_feed(NatCtx& c, Feed& (*add)(Model&)) {
    int wi, ci;
    if (wire_ref(c, c.tok[1], &wi, &ci) != 0) {
        nat_fail(c, "unknown wire '%s'", c.tok[1]);
        return nullptr;
    }
    Feed& f = add(*c.m);
    f.wire = wi;
    f.curve = ci;
    f.pos = nat_num(c.tok[2]) / 100;
    return &f;
}

int cmd_source(NatCtx& c) {
    Source* src = add_feed(c, add_src);
    if (!src) return -1;
    Source& s = *src;
    const char* v;
    double amp = 1, ph = 0;
    if ((v = kv(c.tok, c.ntok, 3, "v"))) amp = nat_num(v);
    if ((v = kv(c.tok, c.ntok, 3, "phase"))) ph = nat_num(v) * PI / 180;
    s.v = {amp * std::cos(ph), amp * std::sin(ph)};
    return 0;
}

int cmd_load(NatCtx& c) {
    Load* load = add_feed(c, add_load);
    if (!load) return -1;
    Load& l = *load;
    const char* v;
    if ((v = kv(c.tok, c.ntok, 3, "r"))) l.r = nat_num(v);
    if ((v = kv(c.tok, c.ntok, 3, "l"))) l.l = nat_num(v);
    if ((v = kv(c.tok, c.ntok, 3, "c"))) l.c = nat_num(v);
    if ((v = kv(c.tok, c.ntok, 3, "x"))) {
        l.kind = LOAD_IMPEDANCE;
        l.l = nat_num(v);
    }
    if (flag(c.tok, c.ntok, 3, "par") || flag(c.tok, c.ntok, 3, "parallel")) l.kind = LOAD_PARALLEL;
    // A negative resistance delivers power: the antenna would radiate more than it takes in.
    if (l.r < 0) return nat_fail(c, "LOAD resistance R=%g must not be negative", l.r);
    return 0;
}

int cmd_tl(NatCtx& c) {
    int w1, c1, w2, c2;
    if (wire_ref(c, c.tok[1], &w1, &c1) != 0 || wire_ref(c, c.tok[3], &w2, &c2) != 0)
        return nat_fail(c, "unknown wire in TL");
    TLine& t = add_tl(*c.m);
    t.wire1 = w1;
    t.curve1 = c1;
    t.pos1 = nat_num(c.tok[2]) / 100;
    t.wire2 = w2;
    t.curve2 = c2;
    t.pos2 = nat_num(c.tok[4]) / 100;
    const char* v;
    if ((v = kv(c.tok, c.ntok, 5, "z0"))) t.z0 = nat_num(v);
    if ((v = kv(c.tok, c.ntok, 5, "len"))) t.len = nat_num(v) * c.lf;
    if ((v = kv(c.tok, c.ntok, 5, "vf"))) t.vf = nat_num(v);
    if ((v = kv(c.tok, c.ntok, 5, "loss"))) t.loss = nat_num(v);
    if (flag(c.tok, c.ntok, 5, "rev")) t.rev = 1;
    if (!(t.z0 > 0)) return nat_fail(c, "TL impedance Z0=%g must be above 0", t.z0);
    if (t.loss < 0) return nat_fail(c, "TL loss=%g dB per 100 m must not be negative", t.loss);
    return 0;
}

int cmd_ground(NatCtx& c) {
    Model& m = *c.m;
    const char* w = c.tok[1];
    const char* v;
    bool real = nocase_eq(w, "real");
    if (nocase_eq(w, "perfect")) {
        m.ground = GND_PERFECT;
    } else if (real) {
        m.ground = GND_REAL;
    } else if (nocase_eq(w, "pcb") || nocase_eq(w, "board")) {
        m.ground = GND_PCB;
        m.pcb_eps = 4.4;
        m.pcb_tand = 0;
        m.pcb_h = 0.0016;
        m.pcb_gnd = 0;
        if ((v = kv(c.tok, c.ntok, 2, "eps"))) m.pcb_eps = nat_num(v);
        if ((v = kv(c.tok, c.ntok, 2, "tand"))) m.pcb_tand = nat_num(v);
        if ((v = kv(c.tok, c.ntok, 2, "h"))) m.pcb_h = len_unit(v, c.lf);
        if ((v = kv(c.tok, c.ntok, 2, "thickness"))) m.pcb_h = len_unit(v, c.lf);
        if (flag(c.tok, c.ntok, 2, "groundplane") || flag(c.tok, c.ntok, 2, "grounded")) m.pcb_gnd = 1;
        if (!(m.pcb_eps >= 1) || !(m.pcb_h > 0)) return nat_fail(c, "GROUND pcb needs eps >= 1 and h > 0");
        if (m.pcb_tand < 0) return nat_fail(c, "board loss tangent tand=%g must not be negative", m.pcb_tand);
    } else {
        m.ground = GND_FREE;
    }
    if ((v = kv(c.tok, c.ntok, 2, "eps"))) m.gnd_eps = nat_num(v);
    if ((v = kv(c.tok, c.ntok, 2, "sigma"))) m.gnd_sigma = nat_num(v);
    m.somm = 0;
    if (real) {
        if (flag(c.tok, c.ntok, 2, "mininec"))
            m.ground = GND_MININEC;
        else if (flag(c.tok, c.ntok, 2, "sommerfeld"))
            m.somm = 1;
        // No earth has a permittivity below that of vacuum or a negative conductivity; eps 0
        // with sigma 0 even makes the reflection coefficients 0/0.
        if (!(m.gnd_eps >= 1)) return nat_fail(c, "ground permittivity eps=%g must be at least 1", m.gnd_eps);
        if (m.gnd_sigma < 0) return nat_fail(c, "ground conductivity sigma=%g must not be negative", m.gnd_sigma);
    }
    return 0;
}

int cmd_material(NatCtx& c) {
    c.m->sigma = sigma_of(c.tok[1]);
    if (c.m->sigma < 0) return nat_fail(c, "conductivity %g must not be negative", c.m->sigma);
    return 0;
}

int cmd_mesh(NatCtx& c) {
    Model& m = *c.m;
    const char* v;
    if ((v = kv(c.tok, c.ntok, 1, "segwl"))) m.segwl = nat_num(v);
    if ((v = kv(c.tok, c.ntok, 1, "angle"))) m.mesh_angle = nat_num(v);
    if ((v = kv(c.tok, c.ntok, 1, "taper"))) m.taper = nocase_eq(v, "off") ? 0 : 1;
    if ((v = kv(c.tok, c.ntok, 1, "fmax"))) m.fmax = nat_num(v) * c.ff;
    return 0;
}

int cmd_z0(NatCtx& c) {
    c.m->z0ref = nat_num(c.tok[1]);
    if (!(c.m->z0ref > 0)) return nat_fail(c, "reference impedance Z0 %g must be above 0", c.m->z0ref);
    return 0;
}

int cmd_pattern(NatCtx& c) {
    const char* v;
    if ((v = kv(c.tok, c.ntok, 1, "dth"))) c.m->dth = nat_num(v);
    if ((v = kv(c.tok, c.ntok, 1, "dph"))) c.m->dph = nat_num(v);
    return 0;
}

int cmd_end(NatCtx&) { return 1; }

struct Command {
    const char* kw;
    int min_tokens;
    int subst_from;       // -1: no substitution
    bool ignore_short;    // too few tokens: skip the line instead of "unknown keyword"
    int (*run)(NatCtx&);  // 0 go on, 1 stop reading, -1 error
};

// In the order in which the keywords are tested.
const Command COMMANDS[] = {
    {"VAR", 2, -1, true, cmd_var},       {"PARAM", 2, -1, true, cmd_var},         {"OPTVAR", 4, -1, false, cmd_optvar},
    {"GOAL", 2, 2, false, cmd_goal},     {"OPTSET", 2, -1, true, cmd_optset},     {"TITLE", 1, 1, false, cmd_title},
    {"UNITS", 2, 1, false, cmd_units},   {"FREQ", 2, 1, false, cmd_freq},         {"SWEEP", 4, 1, false, cmd_sweep},
    {"WIRE", 7, 1, false, cmd_wire},     {"LOOP", 6, 1, false, cmd_loop},         {"HELIX", 7, 1, false, cmd_helix},
    {"SPLINE", 7, 1, false, cmd_points}, {"POLYLINE", 7, 1, false, cmd_points},   {"CURVE", 4, 4, false, cmd_curve},
    {"SOURCE", 3, 1, false, cmd_source}, {"LOAD", 3, 1, false, cmd_load},         {"TL", 5, 1, false, cmd_tl},
    {"GROUND", 2, 1, false, cmd_ground}, {"MATERIAL", 2, 1, false, cmd_material}, {"MESH", 1, 1, false, cmd_mesh},
    {"Z0", 2, 1, false, cmd_z0},         {"PATTERN", 1, 1, false, cmd_pattern},   {"END", 1, 1, false, cmd_end},
};

// Handles one line; 0 go on, 1 END met, -1 error.
int read_line(NatCtx& c, char* line) {
    char* p = line;
    while (*p && std::isspace((unsigned char)*p)) p++;
    if (nocase_prefix(p, "TITLE") && p[5] && std::isspace((unsigned char)p[5])) {
        p += 5;
        while (*p && std::isspace((unsigned char)*p)) p++;
        size_t n = std::strlen(p);
        while (n > 0 && std::isspace((unsigned char)p[n - 1])) n--;
        if (n > sizeof c.m->title - 1) n = sizeof c.m->title - 1;
        std::memcpy(c.m->title, p, n);
        c.m->title[n] = 0;
        return 0;
    }
    for (char* q = p; *q; q++)
        if (*q == '#' || *q == ';') {
            *q = 0;
            break;
        }
    c.ntok = model_tokenize(p, c.tok, NAT_MAXTOK);
    if (c.ntok == 0) return 0;
    for (const Command& cmd : COMMANDS) {
        if (!nocase_eq(c.tok[0], cmd.kw)) continue;
        if (c.ntok < cmd.min_tokens) {
            if (cmd.ignore_short) return 0;
            break;
        }
        if (cmd.subst_from >= 0) subst_tokens(c, cmd.subst_from);
        Counts before = counts_of(*c.m);
        int r = cmd.run(c);
        if (r == 0 && !model_finite(*c.m, before)) return nat_fail(c, "value is infinite or not a number");
        // A wire's own material, on any of the wire commands.
        const char* mat = r == 0 && cmd.subst_from >= 0 ? kv(c.tok, c.ntok, 1, "mat") : nullptr;
        if (mat && sigma_of(mat) < 0) return nat_fail(c, "conductivity mat=%s must not be negative", mat);
        return r;
    }
    return nat_fail(c, "unknown keyword '%s'", c.tok[0]);
}

}  // namespace

const char* native_keyword(int i) {
    return i >= 0 && i < (int)(sizeof COMMANDS / sizeof COMMANDS[0]) ? COMMANDS[i].kw : nullptr;
}

// ---- helpers shared with the shape commands ----

int nat_fail(NatCtx& c, const char* fmt, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    return model_msg(c.msg, c.msglen, "line %d: %s", c.line, text);
}

double nat_num(const char* text) { return std::strtod(text, nullptr); }

const char* kv(char* const* tok, int n, int first, const char* key) {
    size_t kl = std::strlen(key);
    for (int i = first; i < n; i++)
        if (nocase_prefix(tok[i], key) && tok[i][kl] == '=') return tok[i] + kl + 1;
    return nullptr;
}

bool flag(char* const* tok, int n, int first, const char* word) {
    for (int i = first; i < n; i++)
        if (nocase_eq(tok[i], word)) return true;
    return false;
}

double freq_unit(const char* word) {
    if (nocase_eq(word, "hz")) return 1;
    if (nocase_eq(word, "khz")) return 1e3;
    if (nocase_eq(word, "ghz")) return 1e9;
    return 1e6;
}

double len_unit(const char* text, double lf) {
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (end == text) return 0;
    double f = nocase_eq(end, "mm")    ? 0.001
               : nocase_eq(end, "cm")  ? 0.01
               : nocase_eq(end, "m")   ? 1
               : nocase_eq(end, "in")  ? 0.0254
               : nocase_eq(end, "mil") ? 2.54e-5
                                       : lf;
    return v * f;
}

double sigma_of(const char* w) {
    static const struct {
        const char* name;
        double sigma;
    } MATK[] = {{"copper", 5.8e7},    {"aluminum", 3.5e7}, {"aluminium", 3.5e7}, {"brass", 1.5e7}, {"steel", 1e7},
                {"stainless", 1.4e6}, {"silver", 6.2e7},   {"gold", 4.1e7},      {"perfect", 0},   {"pec", 0}};
    for (const auto& k : MATK)
        if (nocase_eq(w, k.name)) return k.sigma;
    return nat_num(w);
}

void ins_opts(char* const* tok, int n, int first, double lf, double* t, double* eps) {
    const char* v;
    if ((v = kv(tok, n, first, "ins"))) *t = nat_num(v) * lf;
    if ((v = kv(tok, n, first, "insmm"))) *t = nat_num(v) * 0.001;
    if ((v = kv(tok, n, first, "inseps"))) *eps = nat_num(v);
    if ((v = kv(tok, n, first, "insul"))) {
        *eps = nocase_eq(v, "teflon") || nocase_eq(v, "ptfe")       ? 2.1
               : nocase_eq(v, "pvc")                                ? 3.5
               : nocase_eq(v, "pe") || nocase_eq(v, "polyethylene") ? 2.3
                                                                    : nat_num(v);
    }
    if (*t > 0 && *eps <= 1) *eps = 2.1;
}

double wire_radius(char* const* tok, int n, int first, double lf, bool with_dmm) {
    double r = 0.001;
    const char* v;
    if ((v = kv(tok, n, first, "r"))) r = nat_num(v) * lf;
    if ((v = kv(tok, n, first, "d"))) r = nat_num(v) * lf / 2;
    if (with_dmm && (v = kv(tok, n, first, "dmm"))) r = nat_num(v) * 0.001 / 2;
    if ((v = kv(tok, n, first, "awg"))) r = 0.5 * 1.27e-4 * std::pow(92.0, (36 - nat_num(v)) / 39);
    // A flat strip of width w carries current like a round wire of radius w/4.
    if ((v = kv(tok, n, first, "w"))) r = nat_num(v) * lf * 0.25;
    return r;
}

int wire_ref(NatCtx& c, const char* ref, int* wire, int* curve) {
    const Model& m = *c.m;
    NameIndex& ix = c.names;
    // Names never change after their line, so only records added since the last call are new;
    // emplace keeps the first record of a name.
    for (; ix.ncurve < m.ncurve(); ix.ncurve++) ix.curves.emplace(nocase_lower(m.curves[ix.ncurve].name), ix.ncurve);
    for (; ix.nwire < m.nwire(); ix.nwire++)
        if (m.wires[ix.nwire].name[0]) ix.wires.emplace(nocase_lower(m.wires[ix.nwire].name), ix.nwire);
    *wire = -1;
    *curve = -1;
    std::string key = nocase_lower(ref);
    if (auto it = ix.curves.find(key); it != ix.curves.end()) {
        *curve = it->second;
        return 0;
    }
    if (auto it = ix.wires.find(key); it != ix.wires.end()) {
        *wire = it->second;
        return 0;
    }
    int k = token_int(ref);
    if (k >= 1 && k <= m.nwire()) {
        *wire = k - 1;
        return 0;
    }
    return -1;
}

Wire& add_wire(Model& m) {
    m.wires.emplace_back();
    m.wires.back().tag = m.nwire();
    return m.wires.back();
}

Source& add_src(Model& m) {
    m.sources.emplace_back();
    return m.sources.back();
}

Load& add_load(Model& m) {
    m.loads.emplace_back();
    return m.loads.back();
}

TLine& add_tl(Model& m) {
    m.tlines.emplace_back();
    return m.tlines.back();
}

int read_native(FILE* f, Model& m, char* msg, int msglen) {
    NatCtx c;
    c.m = &m;
    c.msg = msg;
    c.msglen = msglen;
    char line[LINE_MAX_BYTES + 1];
    while (read_piece(f, line)) {
        c.line++;
        int r = read_line(c, line);
        if (r < 0) return -1;
        if (r > 0) break;
    }
    return 0;
}
