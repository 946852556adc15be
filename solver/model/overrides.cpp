// The override table: at most 32 named values that survive between model reads.
#include "model/overrides.h"

#include <cstring>

#include "model/expr.h"
#include "model/model.h"
#include "model/nocase.h"

namespace {

constexpr int MAX_OV = 32;
constexpr int NAME_LEN = 31;

int n_ov = 0;
char ov_name[MAX_OV][NAME_LEN + 1];
double ov_val[MAX_OV];

int find_ov(const char* name) { return nocase_find(ov_name, n_ov, name); }

}  // namespace

void model_clear_overrides() { n_ov = 0; }

void model_set_override(const char* name, double value) {
    int i = find_ov(name);
    if (i >= 0) {
        ov_val[i] = value;
        return;
    }
    if (n_ov >= MAX_OV) return;
    std::strncpy(ov_name[n_ov], name, NAME_LEN);
    ov_name[n_ov][NAME_LEN] = 0;
    ov_val[n_ov] = value;
    n_ov++;
}

int model_get_override(const char* name, double* value) {
    int i = find_ov(name);
    if (i < 0) return 0;
    *value = ov_val[i];
    return 1;
}

void model_overrides_to_vars() {
    for (int i = 0; i < n_ov; i++) expr_setvar(ov_name[i], ov_val[i]);
}
