// The console report of a plain run.
#pragma once
#include <cstdio>

#include "driver/run_result.h"
#include "mesh/mesh.h"
#include "model/model.h"

// Banner, model and mesh summary, mesh warnings.
void report_header(FILE* out, const Model& model, const Mesh& mesh);
// Column heading of the sweep table.
void report_sweep_heading(FILE* out);
// One sweep-table row.
void report_sweep_row(FILE* out, const FreqSolution& sol);
// Results at the design frequency, matching networks, convergence and run time.
void report_design(FILE* out, const Model& model, const RunResult& res);
