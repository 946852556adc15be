// The expression evaluator on any text: no crash, no sanitizer report, and the same answer
// twice (it keeps no state between calls but the variable table).
#include <cmath>
#include <string>

#include "fuzz_util.h"
#include "model/expr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool vars = [] {
        expr_clearvars();
        expr_setvar("a", 2);
        expr_setvar("len", 5.5);
        expr_setvar("pi", 3);  // hides the constant
        expr_setvar("big", 1e308);
        return true;
    }();
    (void)vars;
    const std::string text((const char*)data, size);  // a zero byte ends the text early
    double v = 0, w = 0;
    const int r = expr_eval(text.c_str(), 0.25, &v);
    FUZZ_CHECK(r == 0 || r == -1);
    FUZZ_CHECK(expr_eval(text.c_str(), 0.25, &w) == r);
    if (r == 0) FUZZ_CHECK(v == w || (std::isnan(v) && std::isnan(w)));
    return 0;
}
