// Values the optimizer imposes on model variables, read back by the model readers.
#pragma once

// 1 and the value when an override of that name (any case) is in force, else 0.
int model_get_override(const char* name, double* value);
// Defines every override as a variable of the expression table.
void model_overrides_to_vars();
