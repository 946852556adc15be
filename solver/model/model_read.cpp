// model_read: picks the reader, then checks and completes the model.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "model/expr.h"
#include "model/model.h"
#include "model/msg.h"
#include "model/overrides.h"
#include "model/readers.h"

const char* ground_name(int kind) {
    switch (kind) {
        case GND_PERFECT: return "perfect ground";
        case GND_REAL:
        case GND_MININEC: return "real ground";
        case GND_PCB: return "printed board";
        default: return "free space";
    }
}

int model_read(const char* path, Model& m, char* msg, int msglen) {
    m = Model{};
    if (msg && msglen > 0) msg[0] = 0;
    if (!path) return model_msg(msg, msglen, "cannot open %s", "(null)");
    // A folder opens as a file on some systems and then reads as empty, and a device such
    // as /dev/zero never ends: neither is a model, so both are refused plainly.
    std::error_code ec;
    auto st = std::filesystem::status(path, ec);
    bool not_a_file = !ec && (std::filesystem::is_directory(st) || std::filesystem::is_character_file(st) ||
                              std::filesystem::is_block_file(st));
    FILE* f = not_a_file ? nullptr : std::fopen(path, "rb");
    if (!f) return model_msg(msg, msglen, "cannot open %s", path);

    m.is_nec = model_is_nec(path, f) ? 1 : 0;
    expr_clearvars();
    model_overrides_to_vars();
    int r = m.is_nec ? read_nec(f, m, msg, msglen) : read_native(f, m, msg, msglen);
    std::fclose(f);
    if (r != 0) return -1;

    if (m.wires.empty() && m.curves.empty()) return model_msg(msg, msglen, "no wires defined");
    if (m.f0 <= 0 && m.nfreq > 1) m.f0 = (m.fstart + m.fstop) / 2;
    if (m.f0 <= 0) return model_msg(msg, msglen, "no frequency (FREQ) given");
    if (m.sources.empty()) return model_msg(msg, msglen, "no source defined");
    // A source of 0 V is a shorted port (its current still tells the coupling), but with every
    // source at 0 V nothing drives the antenna and every current is 0.
    bool driven = false;
    for (const Source& s : m.sources) driven = driven || s.v != 0.0;
    if (!driven) return model_msg(msg, msglen, "every SOURCE drives 0 V: nothing excites the antenna");

    for (Wire& w : m.wires)
        if (w.sigma < 0) w.sigma = m.sigma;
    if (m.fmax <= 0) m.fmax = m.nfreq > 1 ? (m.fstart > m.fstop ? m.fstart : m.fstop) : m.f0;
    if (!m.title[0]) std::snprintf(m.title, sizeof m.title, "%s", path);
    return 0;
}
