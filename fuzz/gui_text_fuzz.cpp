// The front end's platform-free text logic on any bytes: the settings form reading and
// rewriting the model text, the syntax colouring, the JSON lookups, the geometry reader with
// the 3D view's framing, the results page, the run texts and the helpers. The first byte
// chooses how the rest becomes wide text (as UTF-8, or byte by byte as an ANSI code page
// would); the bytes are also fed as they are to the functions that take bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <string>

#include "colorize.h"
#include "form_text.h"
#include "fuzz_util.h"
#include "geometry.h"
#include "results_page.h"
#include "run_text.h"
#include "text_helpers.h"
#include "view_math.h"

namespace {

void check_wide(const std::wstring& w) {
    for (wchar_t c : w)
        FUZZ_CHECK((unsigned long)c <= 0x10FFFF && !((unsigned long)c >= 0xD800 && (unsigned long)c <= 0xDFFF));
}

// Every line of the text (a last one without its line end included) ended by CR LF.
std::wstring with_crlf(const std::wstring& text) {
    std::wstring out;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find(L'\n', pos);
        if (end == std::wstring::npos) end = text.size();
        std::wstring_view line(text.data() + pos, end - pos);
        if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
        out.append(line);
        out += L"\r\n";
        pos = end + 1;
    }
    return out;
}

void form(const std::wstring& text, FuzzedDataProvider& in) {
    FormState st;
    text_to_form(text, st);
    // Nothing changed in the form: the text comes back as it was, each line ended by CR LF
    // (a NEC-2 deck, which the form leaves alone, exactly as it was).
    FUZZ_CHECK(form_to_text(text, st) == (st.is_nec ? text : with_crlf(text)));
    const int row = in.ConsumeIntegralInRange(0, FORM_ROWS - 1);
    std::string value = in.ConsumeRandomLengthString(FORM_FIELD_MAX);
    st.field[row] = std::wstring(value.begin(), value.end());
    st.ground = in.ConsumeIntegralInRange(-1, 5);
    st.material = in.ConsumeIntegralInRange(-1, 6);
    const std::wstring written = form_to_text(text, st);
    FormState again = st;
    text_to_form(written, again);
    for (int r = 0; r < FORM_ROWS; r++) (void)form_field_enabled(again, r);
}

void colour(const std::wstring& text, int is_nec) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring_view line(text.data() + start, end - start);
        for (const ColorRun& r : color_line(line, is_nec)) {
            FUZZ_CHECK(r.start >= 0 && r.len > 0);
            FUZZ_CHECK((size_t)r.start + (size_t)r.len <= line.size());
        }
        start = end + 1;
    }
}

void geometry(std::string_view bytes, FuzzedDataProvider& in) {
    Geometry g;
    load_geometry(bytes, in.ConsumeBool(), g);
    check_wide(g.mesh_info);
    check_wide(g.mesh_warn);
    ViewFrame f;
    const int W = in.ConsumeIntegralInRange(-10, 5000), H = in.ConsumeIntegralInRange(-10, 5000);
    const double az = in.ConsumeFloatingPoint<double>(), el = in.ConsumeFloatingPoint<double>(),
                 zoom = in.ConsumeFloatingPoint<double>();
    if (view_frame(g, W, H, az, el, zoom, f)) {
        for (const GeoSeg& s : g.seg) {
            (void)view_project(f, s.x1, s.y1, s.z1);
            for (int m = 0; m < 4; m++) {
                const double v = piece_value(s, m, g.imax);
                FUZZ_CHECK(v >= 0 && v <= 1);
                (void)cmap_colour(v);
            }
            (void)wire_colour(s.wire);
        }
    }
    for (int axis = 0; axis < 3; axis++) (void)view_axis_label(view_axis_end(az, el, axis, W / 2, H / 2), W / 2, H / 2);
    (void)view_ground_note(az);
    (void)view_legend_top(el);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string_view bytes((const char*)data + 1, size - 1);
    const std::wstring text = data[0] & 1 ? utf8_to_wide(bytes) : std::wstring(bytes.begin(), bytes.end());
    check_wide(utf8_to_wide(bytes));
    FuzzedDataProvider in(data, size);

    form(text, in);
    colour(text, is_nec_text(text));
    geometry(bytes, in);

    const std::string crlf = lf_to_crlf(bytes);
    for (size_t i = 0; i < crlf.size(); i++) FUZZ_CHECK(crlf[i] != '\n' || (i > 0 && crlf[i - 1] == '\r'));
    FUZZ_CHECK(crlf.find('\0') == std::string::npos);
    FUZZ_CHECK(example_title(bytes).size() <= 255);
    FUZZ_CHECK(first_error_line(bytes).size() <= 399);
    (void)has_optvar_line(text);
    std::wstring summary;
    if (results_summary(bytes, summary)) check_wide(summary);
    for (const char* key : {"title", "error", "zr", "design", "warnings"}) {
        check_wide(jstr(bytes, key));
        (void)json_number(bytes, key);
        FUZZ_CHECK(jstr_bytes(bytes, key).size() <= 1023);
    }
    wchar_t out[16];
    const std::string nul(bytes);
    jstr(nul.c_str(), "title", out, 16);

    // The page: nothing pasted may close the script block it lands in.
    const size_t cut1 = bytes.size() / 4, cut2 = bytes.size() / 2, cut3 = 3 * bytes.size() / 4;
    const std::string tmpl =
        "<script>/*KELMO_DATA*/</script><script>/*KELMO_INPUT*/</script><script>/*KELMO_LOG*/</script>";
    const std::string page = page_paste(tmpl, bytes.substr(0, cut1), bytes.substr(cut1, cut2 - cut1),
                                        bytes.substr(cut2, cut3 - cut2), cp1252_to_wide);
    size_t closes = 0;
    for (size_t at = page.find("</"); at != std::string::npos; at = page.find("</", at + 2)) closes++;
    FUZZ_CHECK(closes == 3);
    (void)page_paste(bytes.substr(0, cut2), bytes.substr(cut2), bytes, bytes, cp1252_to_wide);

    const std::wstring base = run_base_name(text);
    const std::wstring dir = run_dir(text.substr(0, text.size() / 2), base, L"20260101_000000_000");
    FUZZ_CHECK(dir.size() <= RUN_DIR_MAX);
    return 0;
}
