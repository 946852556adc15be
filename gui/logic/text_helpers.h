// Platform-free text helpers of the front end: the NEC-2 deck test, the JSON text-value
// lookup, line-end conversion of loaded files and example titles. No state, re-entrant.
#pragma once
#include <string>
#include <string_view>

// 1 when the text is a NEC-2 card deck: its first line that is not blank and not a "#"
// or ";" comment begins with CM, CE or GW (any case) followed by a blank, tab, CR, LF or
// comma; else 0.
int is_nec_text(std::wstring_view text);

// Plain key search in the solver's JSON output, without a parser: the first occurrence of
// "key" in double quotes at or after from, then any blanks, tabs and colons after it.
// Returns the position of the value, or npos when the key is absent.
size_t json_value_at(std::string_view text, std::string_view key, size_t from = 0);

// The number at pos as strtod reads it (at most 63 characters); 0 for text that is no
// number, "null" included.
double json_number_at(std::string_view text, size_t pos);

// The number after "key" (first occurrence at or after from); dflt when the key is absent.
double json_number(std::string_view text, std::string_view key, size_t from = 0, double dflt = 0);

// The text value of "key" in a JSON text found by a plain search: the first occurrence
// of the key in double quotes, then blanks and colons, then a quoted value (at most 1023
// bytes, a backslash takes the next byte literally), decoded from UTF-8. Empty when the
// key is absent or not followed by a quoted value.
std::wstring jstr(std::string_view text, std::string_view key);
// The same value as raw bytes, not decoded.
std::string jstr_bytes(std::string_view text, std::string_view key);
// Same, written into out (capacity in wide characters, always zero-terminated when cap > 0).
void jstr(const char* text, const char* key, wchar_t* out, int cap);

// Bytes of a loaded model file ready for the editor: the text ends at the first zero byte
// and every LF not preceded by CR becomes CR LF (CR LF and lone CR stay).
std::string lf_to_crlf(std::string_view bytes);

// Title of an example file (raw bytes, at most 255, ANSI code page): the text after the
// first "TITLE " anywhere in the file, else after the first "CM ", up to CR, LF or the
// end. Empty when neither occurs; the caller then shows the file name.
std::string example_title(std::string_view bytes);
