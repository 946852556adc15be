// Fields of one NEC-2 card, and the symbol extension of later NEC dialects: SY cards define
// variables, and a field may be a symbol or an expression.
#pragma once

constexpr int NEC_NFIELD = 16;  // fields converted per card
constexpr int NEC_MAXTOK = 64;  // fields split per card

struct NecCard {
    int nfield = 0;                  // fields found on the card (at most NEC_MAXTOK)
    int iv[NEC_NFIELD] = {0};        // each field read as an integer
    double fv[NEC_NFIELD] = {0};     // and as a real; missing fields are 0
    bool pct[NEC_NFIELD] = {false};  // written "nn%": a position along a tag, in percent
};

// Splits the text after a card name into fields and converts the first NEC_NFIELD. A field
// that is wholly a number reads as atoi/atof read it; any other is evaluated as an expression
// ("#nn": wire-gauge radius in metres, "nn%": a percentage; units such as "ft" appear in
// decks with and without SY cards). A field that cannot be evaluated still reads as atoi/atof
// read it.
void nec_card_fields(const char* text, NecCard& c);

// Evaluates an expression of the symbol dialect: trigonometric functions in degrees, int,
// min, max, sqr, unit names (mm, cm, in, ft, pF, nF, uF, nH, uH) alone or after a number.
// 0 and the value, or -1.
int nec_eval(const char* text, double* value);

// Reads the assignments "name=expression[, name=expression ...]" of an SY card into the
// variable table. 0; -1 with the offending text copied into bad (at most badlen bytes) when
// an expression cannot be evaluated; -2 when the variable table is full.
int nec_symbols(const char* text, char* bad, int badlen);

// Radius in metres of an American Wire Gauge size (#12 -> 1.03 mm).
double nec_awg_radius(double gauge);
