// What every model that model_read accepts must satisfy, whatever the file held: the
// checks of the readers, stated once for the reader harnesses.
#pragma once
#include <cmath>
#include <cstring>

#include "fuzz_util.h"
#include "model/model.h"

// A reader's message: one line that fits its 512-byte buffer, present on failure.
inline void check_message(int r, const char* msg, size_t cap) {
    FUZZ_CHECK(r == 0 || r == -1);
    const size_t len = strnlen(msg, cap);
    FUZZ_CHECK(len < cap);
    FUZZ_CHECK(!std::memchr(msg, '\n', len) && !std::memchr(msg, '\r', len));
    if (r != 0) FUZZ_CHECK(len > 0);
}

inline bool finite3(const double* p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

inline void check_model(const Model& m) {
    FUZZ_CHECK(m.nwire() + m.ncurve() > 0);
    FUZZ_CHECK(m.nsrc() > 0);
    FUZZ_CHECK(m.f0 > 0 && std::isfinite(m.f0));
    FUZZ_CHECK(m.fmax > 0 && std::isfinite(m.fmax));
    FUZZ_CHECK(m.nfreq <= MAX_SWEEP_POINTS);
    if (m.nfreq > 1) FUZZ_CHECK(m.fstart > 0 && m.fstop > 0 && std::isfinite(m.fstart) && std::isfinite(m.fstop));
    FUZZ_CHECK(m.noptvar >= 0 && m.noptvar <= MAX_OPTVAR);
    FUZZ_CHECK(m.ngoal >= 0 && m.ngoal <= MAX_GOAL);
    FUZZ_CHECK(std::strlen(m.title) < sizeof m.title);
    if (m.ground == GND_REAL || m.ground == GND_MININEC) FUZZ_CHECK(m.gnd_eps >= 1 && m.gnd_sigma >= 0);
    if (m.ground == GND_PCB) FUZZ_CHECK(m.pcb_eps >= 1 && m.pcb_h > 0 && m.pcb_tand >= 0);
    FUZZ_CHECK(m.z0ref > 0);
    for (const Wire& w : m.wires) {
        FUZZ_CHECK(finite3(w.a) && finite3(w.b) && std::isfinite(w.radius));
        FUZZ_CHECK(w.sigma >= 0);
    }
    for (const Curve& c : m.curves)
        for (const Point3& p : c.pts) FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    for (const Source& s : m.sources) FUZZ_CHECK(std::isfinite(s.v.real()) && std::isfinite(s.v.imag()));
    bool driven = false;
    for (const Source& s : m.sources) driven = driven || s.v != 0.0;
    FUZZ_CHECK(driven);
    for (const Load& l : m.loads) {
        FUZZ_CHECK(l.kind >= 0 && l.kind <= 5);
        FUZZ_CHECK(std::isfinite(l.r) && std::isfinite(l.l) && std::isfinite(l.c));
        FUZZ_CHECK(l.r >= 0);
    }
    for (const TLine& t : m.tlines) {
        FUZZ_CHECK(std::isfinite(t.z0) && std::isfinite(t.len) && std::isfinite(t.loss));
        FUZZ_CHECK(t.loss >= 0);
        const bool network = t.y11r || t.y11i || t.y12r || t.y12i || t.y22r || t.y22i;
        if (!network) FUZZ_CHECK(t.z0 > 0);
    }
}
