// Splits one model line into tokens: separators are white space and commas; a token that
// starts with a double quote runs to the next double quote (quotes removed).
#pragma once

// Tokenizes line in place (separators overwritten with NULs); at most maxtok tokens.
int model_tokenize(char* line, char** tok, int maxtok);
// Integer value of a numeric token (atoi rules), held to the int range instead of overflowing.
int token_int(const char* text);
