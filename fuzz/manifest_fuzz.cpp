// The reference suite's manifest lines on any bytes: a check line splits into its trimmed
// fields (none holding the separator), and a reference field is a number, a reference to a
// case's result (none exists here), or refused.
#include <cmath>
#include <string>

#include "fuzz_util.h"
#include "optim/check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text((const char*)data, size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        CheckLine c;
        const int r = check_parse_line(text.substr(start, end - start), c);
        FUZZ_CHECK(r == 0 || r == 1);
        if (r == 1) {
            for (const std::string* f : {&c.id, &c.model, &c.quantity, &c.ref, &c.tol})
                FUZZ_CHECK(f->find(';') == std::string::npos);
            double v = 0;
            const int ref = check_reference("/nonexistent/kelmo_fuzz", c.ref, &v);
            FUZZ_CHECK(ref == 0 || ref == 1);
            if (ref == 0) FUZZ_CHECK(c.ref.empty() || c.ref[0] != '@');
            (void)check_tolerance(c.tol, v);
        }
        start = end + 1;
    }
    return 0;
}
