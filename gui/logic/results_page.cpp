// The results page (see results_page.h).
#include "results_page.h"

namespace {

void append_escaped(std::string& out, std::string_view text) {
    size_t from = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '<' && text[i + 1] == '/') {
            out.append(text, from, i + 1 - from);
            out += '\\';
            from = i + 1;
        }
    }
    out.append(text, from, std::string_view::npos);
}

}  // namespace

std::string page_paste(std::string_view tmpl, std::string_view data, std::string_view input, std::string_view log,
                       LegacyDecoder legacy) {
    static constexpr std::string_view MARK[3] = {"/*KELMO_DATA*/", "/*KELMO_INPUT*/", "/*KELMO_LOG*/"};
    const std::string_view text[3] = {data, input, log};
    std::string out;
    out.reserve(tmpl.size() + data.size() + input.size() + log.size() + 64);
    size_t pos = 0;
    for (int k = 0; k < 3; ++k) {
        size_t at = tmpl.find(MARK[k], pos);
        if (at == std::string_view::npos) continue;
        out.append(tmpl, pos, at - pos);
        if (utf8_valid(text[k]))
            append_escaped(out, text[k]);
        else
            append_escaped(out, text_to_utf8(text[k], legacy));
        pos = at + MARK[k].size();
    }
    out.append(tmpl, pos, std::string_view::npos);
    return out;
}
