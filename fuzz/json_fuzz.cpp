// The JSON writers on any text and any numbers: results.json, mesh.json and the error form
// must be valid JSON (strict UTF-8 included) whatever bytes the title, the input path, the
// warnings and the message hold, and whatever the numbers are (NaN and infinities too).
// Text that is valid UTF-8 comes back unchanged, less its control characters.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "driver/result_files.h"
#include "test_mesh.h"
#include "fuzz_util.h"

using json = nlohmann::json;

namespace {

// Any double, NaN, infinities and subnormals included.
double any_double(FuzzedDataProvider& in) {
    const uint64_t bits = in.ConsumeIntegral<uint64_t>();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The text a JSON reader should see for bytes that are valid UTF-8: control bytes 1..31 are
// dropped by the writer. False when the bytes are not valid UTF-8 (the writer then converts
// them, and only the file's validity is checked).
bool expected_text(const std::string& bytes, std::string& out) {
    // Validity is judged on the bytes as given: a control byte inside a sequence cuts it (so
    // "\xcc\x19\x88" is converted byte by byte, not read as U+0308 once the 0x19 is dropped).
    out.clear();
    for (char c : bytes)
        if ((unsigned char)c >= 32) out += c;
    try {
        (void)json(bytes).dump();  // throws on ill-formed UTF-8
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

void check_text(const json& got, const std::string& bytes) {
    FUZZ_CHECK(got.is_string());
    std::string want;
    if (expected_text(bytes, want)) FUZZ_CHECK(got.get<std::string>() == want);
}

json parse_file(const std::string& path) {
    json j = json::parse(fuzz_read(path), nullptr, false);
    FUZZ_CHECK(!j.is_discarded());
    return j;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string results = fuzz_scratch("results.json"), meshfile = fuzz_scratch("mesh.json");
    FuzzedDataProvider in(data, size);
    Model m;
    Mesh mesh;
    RunResult res;
    const std::string title = in.ConsumeRandomLengthString(300).substr(0, sizeof m.title - 1);
    std::memcpy(m.title, title.c_str(), title.size() + 1);
    const std::string input = in.ConsumeRandomLengthString(300);
    const std::string message = in.ConsumeRandomLengthString(600);
    m.ground = in.ConsumeIntegralInRange(0, 4);
    m.f0 = any_double(in);
    m.gnd_eps = any_double(in);

    // A straight wire in n segments, with a source, a load and a line on its nodes.
    const int n = in.ConsumeIntegralInRange(2, 8);
    double a[3], b[3];
    for (int k = 0; k < 3; k++) a[k] = any_double(in), b[k] = any_double(in);
    Wire w;
    std::memcpy(w.a, a, sizeof a);
    std::memcpy(w.b, b, sizeof b);
    m.wires.push_back(w);
    TestWire tw{};
    std::memcpy(tw.a, a, sizeof a);
    std::memcpy(tw.b, b, sizeof b);
    tw.nseg = n;
    mesh = test_mesh({tw});
    Source s;
    s.unk = in.ConsumeIntegralInRange(-1, mesh.nunk);
    s.v = {any_double(in), any_double(in)};
    m.sources.push_back(s);
    Load l;
    l.unk = in.ConsumeIntegralInRange(-1, mesh.nunk);
    m.loads.push_back(l);
    TLine t;
    t.unk1 = in.ConsumeIntegralInRange(-1, mesh.nunk);
    t.unk2 = in.ConsumeIntegralInRange(-1, mesh.nunk);
    t.z0 = any_double(in);
    m.tlines.push_back(t);
    std::vector<std::string> warnings;
    mesh.nwarn = in.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < mesh.nwarn; i++) {
        warnings.push_back(in.ConsumeRandomLengthString(250).substr(0, 199));
        std::memcpy(mesh.warnings[i], warnings[i].c_str(), warnings[i].size() + 1);
    }

    res.cur.resize((size_t)mesh.nunk);
    for (auto& c : res.cur) c = {any_double(in), any_double(in)};
    res.src_cur = {{any_double(in), any_double(in)}};
    for (int i = in.ConsumeIntegralInRange(1, 3); i > 0; i--) {
        FreqSolution f;
        f.f = any_double(in);
        f.zin = {any_double(in), any_double(in)};
        f.swr = any_double(in);
        f.ps.gmax = any_double(in);
        res.sweep.push_back(f);
    }
    res.design = res.sweep[0];
    res.design.pin = any_double(in);
    res.design.prad = any_double(in);
    res.fres = any_double(in);
    res.convdz = any_double(in);
    res.nth = 2;
    res.nph = 2;
    for (auto* g : {&res.gt, &res.gv, &res.gh, &res.gr, &res.gl}) {
        g->resize(4);
        for (float& v : *g) v = (float)any_double(in);
    }
    res.nmatch = lmatch(any_double(in), any_double(in), any_double(in), any_double(in), res.match[0], res.match[1]);

    FUZZ_CHECK(write_results_json(results.c_str(), input.c_str(), m, mesh, res) == 0);
    const json r = parse_file(results);
    check_text(r["title"], m.title);
    check_text(r["input"], input.substr(0, input.find('\0')));
    for (int i = 0; i < mesh.nwarn; i++) check_text(r["mesh"]["warnings"][i], mesh.warnings[i]);

    FUZZ_CHECK(write_mesh_json(meshfile.c_str(), m, mesh) == 0);
    const json j = parse_file(meshfile);
    check_text(j["title"], m.title);

    FUZZ_CHECK(write_mesh_error_json(meshfile.c_str(), message.c_str()) == 0);
    check_text(parse_file(meshfile)["error"], message.substr(0, message.find('\0')));
    return 0;
}
