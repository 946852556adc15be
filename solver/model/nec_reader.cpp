// NEC-2 card decks: recognition by name or first card, and the card reader.
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "model/msg.h"
#include "model/nec_fields.h"
#include "model/nec_geom.h"
#include "model/readers.h"

// Structures beyond these sizes cannot be solved by a dense moment method anyway; a deck
// asking for more (for example a move card with a billion copies) is refused before any
// memory is taken for it.
static const double NEC_MAX_WIRES = 1000000;
static const double NEC_MAX_SEGS = 1000000;

static const int RECOG_LINE = 256;  // recognition looks at the first 255 characters
static const int CARD_LINE = 1024;  // a card is read from the first 1023 characters

// Reads one physical line ended by LF, CR LF or a lone CR. At most cap - 1 characters are
// kept and the rest of an over-long line is skipped, so that its tail is never taken for a
// card of its own. NUL bytes become blanks. False at the end of the file.
static bool nec_getline(FILE* f, char* buf, int cap) {
    int n = 0, ch = 0;
    bool any = false;
    while ((ch = std::getc(f)) != EOF) {
        any = true;
        if (ch == '\n') break;
        if (ch == '\r') {
            int nx = std::getc(f);
            if (nx != '\n' && nx != EOF) std::ungetc(nx, f);
            break;
        }
        if (n < cap - 1) buf[n++] = ch ? (char)ch : ' ';
    }
    buf[n] = 0;
    return any;
}

static void strip_bom(char* buf) {
    if ((unsigned char)buf[0] == 0xEF && (unsigned char)buf[1] == 0xBB && (unsigned char)buf[2] == 0xBF)
        std::memmove(buf, buf + 3, std::strlen(buf + 3) + 1);
}

static bool has_nec_extension(const char* path) {
    if (!path) return false;
    const char* base = path;
    for (const char* p = path; *p; p++)
        if (*p == '/' || *p == '\\') base = p + 1;
    const char* dot = std::strrchr(base, '.');
    if (!dot) return false;
    char ext[8];
    size_t n = std::strlen(dot + 1);
    if (n == 0 || n > 4) return false;
    for (size_t i = 0; i <= n; i++) ext[i] = (char)std::tolower((unsigned char)dot[1 + i]);
    return !std::strcmp(ext, "nec") || !std::strcmp(ext, "nec2");
}

int model_is_nec(const char* path, FILE* f) {
    if (has_nec_extension(path)) {
        if (f) std::rewind(f);
        return 1;
    }
    if (!f) return 0;
    int res = 0;
    char buf[RECOG_LINE];
    bool first = true;
    while (nec_getline(f, buf, RECOG_LINE)) {
        if (first) strip_bom(buf);
        first = false;
        const char* p = buf;
        while (*p && std::isspace((unsigned char)*p)) p++;
        if (!*p || *p == '#' || *p == ';') continue;
        if (std::strlen(buf) >= 2) {
            char a = (char)std::toupper((unsigned char)buf[0]);
            char b = (char)std::toupper((unsigned char)buf[1]);
            char c = buf[2];
            bool card = (a == 'C' && (b == 'M' || b == 'E')) || (a == 'G' && b == 'W');
            bool sep = c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n' || c == 0;
            res = card && sep;
        }
        break;
    }
    std::rewind(f);
    return res;
}

namespace {

struct NecReader {
    FILE* f;
    Model& m;
    char* msg;
    int msglen;
    int line = 0;
    bool sym = false;               // an SY card has been read: fields may be expressions
    bool ground_chosen = false;     // a GN card (or a GE that chose one) has been read
    char pending[CARD_LINE] = {0};  // a line read ahead and not consumed
    bool has_pending = false;
    double nsegs = 0;  // segments of all wires so far, kept as wires are added

    NecReader(FILE* file, Model& model, char* m_msg, int m_msglen) : f(file), m(model), msg(m_msg), msglen(m_msglen) {}

    int fail(const char* fmt, ...) {
        char text[400];
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(text, sizeof text, fmt, ap);
        va_end(ap);
        return model_msg(msg, msglen, "line %d: %s", line, text);
    }

    bool next(char* buf) {
        if (has_pending) {
            std::memcpy(buf, pending, CARD_LINE);
            has_pending = false;
        } else if (!nec_getline(f, buf, CARD_LINE)) {
            return false;
        }
        if (++line == 1) strip_bom(buf);
        return true;
    }

    double total_segs(size_t from) const {
        double s = 0;
        for (size_t i = from; i < m.wires.size(); i++) s += m.wires[i].nseg > 0 ? m.wires[i].nseg : 0;
        return s;
    }

    // Refuses growth by add_w wires carrying add_s segments beyond the limits; otherwise
    // counts the segments as added.
    int check_growth(double add_w, double add_s) {
        if ((double)m.wires.size() + add_w > NEC_MAX_WIRES)
            return fail("too many wires (more than %.0f)", NEC_MAX_WIRES);
        if (nsegs + add_s > NEC_MAX_SEGS) return fail("too many segments (more than %.0f)", NEC_MAX_SEGS);
        nsegs += add_s;
        return 0;
    }

    // Refuses tag numbering that would leave the int range: the largest tag magnitude among
    // the wires from index from on, grown by steps times the increment.
    int check_tags(size_t from, double steps, int inc) {
        double big = 0;
        for (size_t i = from; i < m.wires.size(); i++) big = std::fmax(big, std::fabs((double)m.wires[i].tag));
        if (big + steps * std::fabs((double)inc) > INT_MAX) return fail("tag numbers out of range");
        return 0;
    }

    int check_finite(size_t from) {
        for (size_t i = from; i < m.wires.size(); i++) {
            const Wire& w = m.wires[i];
            bool ok = std::isfinite(w.radius);
            for (int j = 0; j < 3; j++) ok = ok && std::isfinite(w.a[j]) && std::isfinite(w.b[j]);
            if (!ok) return fail("wire coordinates are not finite numbers");
        }
        return 0;
    }

    // Segment number of a field written as a percentage of the segments carrying tag.
    int segment(const NecCard& c, int tag_field, int seg_field) const {
        if (!c.pct[seg_field]) return c.iv[seg_field];
        double n = 0;
        for (const Wire& w : m.wires)
            if (w.tag == c.iv[tag_field]) n += w.nseg;
        if (n < 1) return 1;
        double s = std::floor(c.fv[seg_field] / 100.0 * n) + 1;
        return (int)std::fmax(1.0, std::fmin(n, s));
    }

    int card_gw(const NecCard& c) {
        if (c.iv[1] < 0) return fail("negative segment count %d", c.iv[1]);
        if (check_growth(1, c.iv[1])) return -1;
        Wire w;
        w.tag = c.iv[0];
        w.nseg = c.iv[1];
        for (int j = 0; j < 3; j++) {
            w.a[j] = c.fv[2 + j];
            w.b[j] = c.fv[5 + j];
        }
        w.radius = c.fv[8];
        w.sigma = -1;
        if (w.radius <= 0) {
            // A tapered wire: its radii come on the following GC card. A line that is
            // not a GC card is left to be read as a card of its own.
            char buf[CARD_LINE];
            if (next(buf)) {
                if (std::toupper((unsigned char)buf[0]) == 'G' && std::toupper((unsigned char)buf[1]) == 'C') {
                    NecCard gc;
                    nec_card_fields(cut_comment(buf + 2), sym, gc);
                    if (gc.nfield >= 5) {
                        // Segment lengths and radii taper geometrically (RDEL, RAD1, RAD2);
                        // the mean radius stands for the wire where one radius is needed.
                        w.radius = 0.5 * (gc.fv[3] + gc.fv[4]);
                        if (gc.fv[3] > 0 && gc.fv[4] > 0) {
                            w.rad1 = gc.fv[3];
                            w.rad2 = gc.fv[4];
                        }
                        if (gc.fv[2] > 0) w.rdel = gc.fv[2];
                    }
                } else {
                    std::memcpy(pending, buf, CARD_LINE);
                    has_pending = true;
                    line--;
                }
            }
            if (!(w.radius > 0)) w.radius = 0.001;
        }
        m.wires.push_back(w);
        return check_finite(m.wires.size() - 1);
    }

    int card_ga_gh(const NecCard& c, bool helix) {
        int n = c.iv[1] > 0 ? c.iv[1] : helix ? 16 : 8;
        if (check_growth(n, n)) return -1;
        size_t from = m.wires.size();
        double rad = helix ? c.fv[8] : c.fv[5];
        if (!(rad > 0)) rad = 0.001;  // a wire needs a radius; same default as GW
        if (helix) {
            if (c.fv[2] == 0 && c.fv[3] != 0) return fail("helix turn spacing is 0");
            nec_helix(m.wires, c.iv[0], n, c.fv[2], c.fv[3], c.fv[4], c.fv[6], rad);
        } else {
            nec_arc(m.wires, c.iv[0], n, c.fv[2], c.fv[3], c.fv[4], rad);
        }
        return check_finite(from);
    }

    int card_gm(const NecCard& c) {
        int first = nec_move_first(m.wires, c.nfield >= 9 ? c.iv[8] : 0);
        if (first < 0) return 0;
        int ncopy = c.iv[1] > 0 ? c.iv[1] : 0;
        double nsel = (double)(m.wires.size() - first);
        if (check_growth(nsel * ncopy, total_segs(first) * ncopy)) return -1;
        if (check_tags(first, ncopy > 0 ? ncopy : 1, c.iv[0])) return -1;
        const double t[3] = {c.fv[5], c.fv[6], c.fv[7]};
        NecMove mv = nec_move_make(c.fv[2], c.fv[3], c.fv[4], t);
        nec_move(m.wires, first, ncopy, c.iv[0], mv);
        return check_finite(first);
    }

    int card_gr(const NecCard& c) {
        int n = c.iv[1];
        if (n <= 1 || m.wires.empty()) return 0;
        if (check_growth((double)m.wires.size() * (n - 1), nsegs * (n - 1))) return -1;
        if (check_tags(0, n - 1, c.iv[0])) return -1;
        size_t from = m.wires.size();
        nec_rotate_copies(m.wires, n, c.iv[0]);
        return check_finite(from);
    }

    int card_gx(const NecCard& c) {
        int nr = nec_reflect_count(c.iv[1]);
        if (nr == 0 || m.wires.empty()) return 0;
        double grow = std::pow(2.0, nr) - 1;
        if (check_growth((double)m.wires.size() * grow, nsegs * grow)) return -1;
        if (check_tags(0, nr * (nr + 1) / 2, c.iv[0])) return -1;
        nec_reflect(m.wires, c.iv[1], c.iv[0]);
        return 0;
    }

    int card_fr(const NecCard& c) {
        m.f0 = c.fv[4] * 1e6;
        int n = c.iv[1];
        if (n > 1) {
            m.fstart = m.f0;
            m.nfreq = n;
            if (c.iv[0] == 1)
                m.fstop = m.fstart * std::pow(c.fv[5], n - 1);
            else
                m.fstop = m.fstart + c.fv[5] * (n - 1) * 1e6;
            m.f0 = (m.fstart + m.fstop) / 2;
        }
        if (!std::isfinite(m.f0) || !std::isfinite(m.fstop)) return fail("frequency is not a finite number");
        return 0;
    }

    static char* cut_comment(char* text) {
        char* q = std::strchr(text, '\'');
        if (q) *q = 0;
        return text;
    }

    void set_title(const char* text) {
        while (*text == ' ' || *text == '\t') text++;
        size_t n = std::strlen(text);
        while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n')) n--;
        if (n > sizeof m.title - 1) n = sizeof m.title - 1;
        std::memcpy(m.title, text, n);
        m.title[n] = 0;
    }

    // A factor of 0 would shrink every wire to a point of radius 0.
    int card_gs(const NecCard& c) {
        if (!(c.fv[2] > 0)) return fail("scale factor %g is not positive", c.fv[2]);
        nec_scale(m.wires, c.fv[2]);
        return check_finite(0);
    }

    // The end of the geometry: a ground flag of +-1 means a ground plane unless a GN card
    // has chosen the ground already.
    int card_ge(const NecCard& c) {
        if ((c.iv[0] == 1 || c.iv[0] == -1) && !ground_chosen) {
            m.ground = GND_PERFECT;
            ground_chosen = true;
        }
        return 0;
    }

    int card_gn(const NecCard& c) {
        ground_chosen = true;
        if (c.iv[0] == 1)
            m.ground = GND_PERFECT;
        else if (c.iv[0] == -1)
            m.ground = GND_FREE;
        else {
            m.ground = GND_REAL;
            m.gnd_eps = c.fv[4];
            m.gnd_sigma = c.fv[5];
            m.somm = c.iv[0] == 2 ? 1 : 0;
        }
        return 0;
    }

    int card_ex(const NecCard& c) {
        if (c.iv[0] != 0 && c.iv[0] != 5) return fail("only voltage sources (EX 0) are supported");
        Source s;
        s.wire = s.curve = -1;
        s.tag = c.iv[1];
        s.seg = segment(c, 1, 2);
        s.v = {c.fv[4], c.fv[5]};
        if (s.v == std::complex<double>(0, 0)) s.v = 1;
        s.unk = -1;
        m.sources.push_back(s);
        return 0;
    }

    // Loads keep their LD type as their kind (LoadKind); type -1 removes every load so far.
    int card_ld(const NecCard& c) {
        if (c.iv[0] == -1) {
            m.loads.clear();
            return 0;
        }
        Load l;
        l.kind = c.iv[0];
        l.wire = l.curve = -1;
        l.tag = c.iv[1];
        l.seg_from = segment(c, 1, 2);
        l.seg_to = segment(c, 1, 3);
        l.r = c.fv[4];
        l.l = c.fv[5];
        l.c = c.fv[6];
        l.unk = -1;
        m.loads.push_back(l);
        return 0;
    }

    // The two ends of a transmission line (TL) or two-port network (NT).
    TLine line_ends(const NecCard& c) const {
        TLine t;
        t.tag1 = c.iv[0];
        t.seg1 = segment(c, 0, 1);
        t.tag2 = c.iv[2];
        t.seg2 = segment(c, 2, 3);
        return t;
    }

    int card_tl(const NecCard& c) {
        TLine t = line_ends(c);
        t.z0 = std::fabs(c.fv[4]);
        t.rev = c.fv[4] < 0 ? 1 : 0;
        t.len = c.fv[5];
        m.tlines.push_back(t);
        return 0;
    }

    int card_nt(const NecCard& c) {
        TLine t = line_ends(c);
        t.y11r = c.fv[4];
        t.y11i = c.fv[5];
        t.y12r = c.fv[6];
        t.y12i = c.fv[7];
        t.y22r = c.fv[8];
        t.y22i = c.fv[9];
        if (!t.y11r && !t.y11i && !t.y12r && !t.y12i && !t.y22r && !t.y22i)
            t.y11r = 1e-12;  // still a network, not a line
        m.tlines.push_back(t);
        return 0;
    }

    int card_ga(const NecCard& c) { return card_ga_gh(c, false); }
    int card_gh(const NecCard& c) { return card_ga_gh(c, true); }

    int run();
};

// The cards read into the model, each with the member that reads its fields; every other
// card (program control, output requests) is skipped. Comment cards, the symbol card SY and
// the end card EN are text rather than fields and are handled before the table.
struct NecCardDef {
    const char* name;
    int (NecReader::*read)(const NecCard& c);  // 0, or -1 with the message set
};

const NecCardDef NEC_CARDS[] = {
    {"GW", &NecReader::card_gw}, {"GA", &NecReader::card_ga}, {"GH", &NecReader::card_gh}, {"GM", &NecReader::card_gm},
    {"GR", &NecReader::card_gr}, {"GX", &NecReader::card_gx}, {"GS", &NecReader::card_gs}, {"GE", &NecReader::card_ge},
    {"GN", &NecReader::card_gn}, {"EX", &NecReader::card_ex}, {"LD", &NecReader::card_ld}, {"TL", &NecReader::card_tl},
    {"NT", &NecReader::card_nt}, {"FR", &NecReader::card_fr},
};

int NecReader::run() {
    char buf[CARD_LINE];
    while (next(buf)) {
        if (std::strlen(buf) < 2) continue;
        char name[3] = {(char)std::toupper((unsigned char)buf[0]), (char)std::toupper((unsigned char)buf[1]), 0};
        if (!std::strcmp(name, "CM") || !std::strcmp(name, "CE")) {
            if (!m.title[0]) set_title(buf + 2);
            continue;
        }
        if (!std::strcmp(name, "EN")) break;
        char* text = cut_comment(buf + 2);
        if (!std::strcmp(name, "SY")) {
            char bad[256];
            int r = nec_symbols(text, bad, sizeof bad);
            if (r == -1) return fail("cannot evaluate '%s'", bad);
            if (r == -2) return fail("too many symbols, cannot define '%s'", bad);
            sym = true;
            continue;
        }
        for (const NecCardDef& card : NEC_CARDS) {
            if (std::strcmp(name, card.name)) continue;
            NecCard c;
            nec_card_fields(text, sym, c);
            if ((this->*card.read)(c) != 0) return -1;
            break;
        }
    }
    return 0;
}

}  // namespace

const char* nec_card_name(int i) {
    return i >= 0 && i < (int)(sizeof NEC_CARDS / sizeof NEC_CARDS[0]) ? NEC_CARDS[i].name : nullptr;
}

int read_nec(FILE* f, Model& m, char* msg, int msglen) {
    if (msglen > 0) msg[0] = 0;
    m.is_nec = 1;
    NecReader r(f, m, msg, msglen);
    return r.run();
}
