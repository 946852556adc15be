// Syntax colouring of editor lines: the runs applied in order give each character its
// final colour and weight.
#include <gtest/gtest.h>

#include <string>

#include "colorize.h"
#include "gui_data.h"

namespace {

// One letter per character after all runs are applied: K keyword, u unlisted first word,
// T bold title word, i title text, o option, c comment, t text, . untouched.
std::string paint(std::wstring_view line, int is_nec, int len = -1) {
    int n = len < 0 ? int(line.size()) : len;
    std::string out(size_t(n), '.');
    for (const ColorRun& r : color_line(line, is_nec, len)) {
        EXPECT_GT(r.len, 0);
        EXPECT_GE(r.start, 0);
        EXPECT_LE(r.start + r.len, n);
        char ch = '?';
        if (r.colour == CLR_KEYWORD && r.bold)
            ch = 'K';
        else if (r.colour == CLR_UNLISTED && r.bold)
            ch = 'u';
        else if (r.colour == CLR_TITLE)
            ch = r.bold ? 'T' : 'i';
        else if (r.colour == CLR_OPTION && !r.bold)
            ch = 'o';
        else if (r.colour == CLR_COMMENT && !r.bold)
            ch = 'c';
        else if (r.colour == CLR_TEXT && !r.bold)
            ch = 't';
        for (int k = r.start; k < r.start + r.len && k < n; ++k) out[size_t(k)] = ch;
    }
    return out;
}

std::string narrow(std::wstring_view w) { return std::string(w.begin(), w.end()); }

}  // namespace

TEST(ColorLine, CharactersGetTheirColours) {
    struct Case {
        const wchar_t* line;
        int nec;
        const char* want;
    };
    const Case cases[] = {
        {L"wire a=1", 0, "KKKKtoot"},  // keywords ignore case
        {L"FREQ\t14", 0, "KKKKttt"},
        {L"param a=1", 0, "KKKKKtoot"},  // the other spelling of VAR
        {L"SOURCE w1 50 V=1 # p=2", 0, "KKKKKKtttttttoottccccc"},
        {L"  # x=1", 0, "ccccccc"},  // comment after leading blanks
        {L";c", 0, "cc"},
        {L"TITLE a=b # c", 0, "TTTTTiiiiiiii"},  // a title stays a title
        {L"  title x", 0, "iiTTTTTii"},
        {L"WIREWIREWIREWIR 1", 0, "uuuuuuuuuuuuuuutt"},  // 15 letters: not a keyword
        {L"GW 1 2", 0, "uutttt"},                        // a card name in a native model
        {L"GW 1 2", 1, "KKtttt"},
        {L"cm a=1 # x", 1, "cccccccccc"},
        {L"CE", 1, "cc"},
        {L"WIRE 1", 1, "uuuutt"},  // native keyword in a deck
        {L"a=1", 0, "uuu"},        // one word: no option search
        {L"x y=1", 0, "utoot"},
        {L"LOAD w1 50 X==3", 0, "KKKKtttttttooot"},  // option name runs to each "="
        {L"   ", 0, "ttt"},
    };
    for (const Case& c : cases) EXPECT_EQ(paint(c.line, c.nec), c.want) << narrow(c.line) << " nec=" << c.nec;
}

TEST(ColorLine, LineLengthAndTrailingReturn) {
    EXPECT_TRUE(color_line(L"", 0).empty());
    EXPECT_TRUE(color_line(L"WIRE", 0, 0).empty());
    // The copied line may carry its CR; the first word stops there and runs stay in len.
    EXPECT_EQ(paint(L"WIRE\r", 0, 4), "KKKK");
    EXPECT_EQ(paint(L"Z0 50 # r\r", 0, 9), "KKttttccc");
}

TEST(ColorLine, LongLinesAreReadOnlyInTheirFirstPart) {
    std::wstring line = L"WIRE";
    line.append(COLOR_LINE_MAX + 100, L' ');
    line += L"d=1 # late";
    std::string p = paint(line, 0);
    EXPECT_EQ(p.substr(0, 4), "KKKK");
    // Whole-line runs cover the full length; "=" and "#" past the read part are not seen.
    EXPECT_EQ(p.find_first_not_of('t', 4), std::string::npos);

    std::wstring c = L"# " + std::wstring(10000, L'\u00e9');
    EXPECT_EQ(paint(c, 0), std::string(c.size(), 'c'));
}
