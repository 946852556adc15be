// Text encodings met by the front end: UTF-8 (the solver's JSON, the results page), wide
// text (the window), Windows-1252, and text of unknown encoding on its way into the UTF-8
// results page. No platform calls: a conversion from the system's ANSI code page is passed
// in by the caller.
#pragma once
#include <string>
#include <string_view>

// UTF-8 to wide text (UTF-16 where wchar_t has 16 bits, UTF-32 otherwise); malformed bytes
// become U+FFFD.
std::wstring utf8_to_wide(std::string_view s);

// Wide text to UTF-8; a surrogate without its partner becomes U+FFFD.
std::string wide_to_utf8(std::wstring_view w);

// True when the bytes are well-formed UTF-8: no stray continuation bytes, no cut-off,
// overlong or surrogate sequences, nothing past U+10FFFF. Empty text and zero bytes are fine.
bool utf8_valid(std::string_view s);

// Windows-1252 to wide text. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) become the control characters of the same value, as Windows converts them.
std::wstring cp1252_to_wide(std::string_view s);

// Decodes bytes written in a legacy code page (the system's ANSI code page, Windows-1252).
using LegacyDecoder = std::wstring (*)(std::string_view);

// Bytes of unknown encoding as UTF-8. Taken line by line (a line keeps its LF): a line that
// is valid UTF-8 is copied byte for byte, any other line is decoded with legacy and written
// as UTF-8. Line by line because one file can mix the two: a solver log echoes a UTF-8 file
// path and a model title typed in a legacy code page on separate lines. LF never occurs
// inside a character of the legacy code pages, single- or double-byte.
std::string text_to_utf8(std::string_view bytes, LegacyDecoder legacy);
