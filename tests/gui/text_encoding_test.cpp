// Text encodings: UTF-8 checks and conversions, Windows-1252, and text of unknown encoding
// made UTF-8 for the results page.
#include <gtest/gtest.h>

#include <string>

#include "text_encoding.h"

namespace {

std::string hex(const std::string& s) {
    static const char* d = "0123456789abcdef";
    std::string h;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            h += char(c);
        } else {
            h += "\\x";
            h += d[c >> 4];
            h += d[c & 15];
        }
    }
    return h;
}

}  // namespace

TEST(TextToUtf8, ValidLinesStayOthersAreDecodedFromTheCodePage) {
    struct Case {
        std::string in, want;
    };
    const Case cases[] = {
        {"", ""},
        {"TITLE dipole\r\nFREQ 14 MHz\r\n", "TITLE dipole\r\nFREQ 14 MHz\r\n"},
        // Valid UTF-8, up to four-byte characters, and zero bytes stay byte for byte.
        {"f\xc3\xbcr 20 m \xc2\xb0 \xe2\x82\xac \xf0\x9f\x93\xa1",
         "f\xc3\xbcr 20 m \xc2\xb0 \xe2\x82\xac \xf0\x9f\x93\xa1"},
        {std::string("a\0b\n", 4), std::string("a\0b\n", 4)},
        // Windows-1252: Latin-1 letters and signs, the 0x80-0x9F block, an undefined byte.
        {"f\xfcr \xe9t\xe9 \xb0 \x80 \x84\x93\x94 \x81",
         "f\xc3\xbcr \xc3\xa9t\xc3\xa9 \xc2\xb0 \xe2\x82\xac "
         "\xe2\x80\x9e\xe2\x80\x9c\xe2\x80\x9d \xc2\x81"},
        {"\xff", "\xc3\xbf"},
        // Line by line: a UTF-8 path kept, a Windows-1252 title converted, CR LF kept.
        {"Title : f\xfcr\r\nResults written to /home/j\xc3\xb6rg\n",
         "Title : f\xc3\xbcr\r\nResults written to /home/j\xc3\xb6rg\n"},
        // One bad byte makes its whole line legacy text, UTF-8 look-alikes included.
        {"\xc3\xa9 \xe9\n\xc3\xa9", "\xc3\x83\xc2\xa9 \xc3\xa9\n\xc3\xa9"},
        // Cut-off, overlong and surrogate sequences and stray continuation bytes are no UTF-8.
        {"abc\xe2\x82", "abc\xc3\xa2\xe2\x80\x9a"},
        {"\xc0\xaf", "\xc3\x80\xc2\xaf"},
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac"},
        {"\xf4\x90\x80\x80", "\xc3\xb4\xc2\x90\xe2\x82\xac\xe2\x82\xac"},
        {"x\xa9y", "x\xc2\xa9y"},
        {std::string("\0\xff", 2), std::string("\0\xc3\xbf", 3)},
    };
    for (const Case& c : cases) {
        std::string got = text_to_utf8(c.in, cp1252_to_wide);
        EXPECT_EQ(hex(got), hex(c.want)) << hex(c.in);
        EXPECT_TRUE(utf8_valid(got)) << hex(c.in);
        EXPECT_EQ(utf8_valid(c.in), got == c.in) << hex(c.in);
    }
}

TEST(TextToUtf8, TheDecoderGetsWholeLines) {
    // A double-byte code page needs both bytes of a character together: the caller's decoder
    // is handed each invalid line whole, with its line end, and nothing else.
    auto mark = [](std::string_view b) { return L"<" + cp1252_to_wide(b) + L">"; };
    EXPECT_EQ(text_to_utf8("ok\n\x82\xa0\x82\xa2\r\nok\n\x93\xfa", mark),
              "ok\n<\xe2\x80\x9a\xc2\xa0\xe2\x80\x9a\xc2\xa2\r\n>ok\n<\xe2\x80\x9c\xc3\xba>");
}

TEST(WideText, Utf8RoundTrip) {
    const std::string s = "a\xc3\xa9\xe2\x88\x92\xf0\x9f\x93\xa1z";
    std::wstring w = utf8_to_wide(s);
    EXPECT_EQ(w.size(), sizeof(wchar_t) == 2 ? 6u : 5u);
    EXPECT_EQ(wide_to_utf8(w), s);
    // A surrogate without its partner is no character.
    EXPECT_EQ(wide_to_utf8(std::wstring(1, wchar_t(0xD800)) + L"x"), "\xef\xbf\xbdx");
    EXPECT_EQ(wide_to_utf8(std::wstring(1, wchar_t(0xDC00))), "\xef\xbf\xbd");
    // Malformed input decodes to U+FFFD per bad byte.
    EXPECT_EQ(utf8_to_wide("a\xff\xe2\x82"), std::wstring(L"a\uFFFD\uFFFD\uFFFD"));
}
