// kelmo-page: builds results.html for a results folder written by kelmo, the same page the
// Windows front end makes after a run, for users who run the solver on its own.
//
//   kelmo-page [-t template.html] [-o page.html] <results folder> [model file]
//
// The folder must hold results.json; log.txt is pasted when it is there (the solver's
// report, e.g. "kelmo model.ant -o out -conv > out/log.txt"). The model shown is the file
// named, else model_opt.ant, model.ant or model.nec in the folder, else the model path the
// run recorded in results.json. Exit codes: 0 page written, 1 usage, 2 results.json (or the
// model file named) cannot be read, 3 no template, 4 the page could not be written.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "results_page.h"
#include "text_helpers.h"

namespace fs = std::filesystem;

#ifndef KELMO_VIEWER_DIR
#define KELMO_VIEWER_DIR ""
#endif

namespace {

std::optional<std::string> slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return s;
}

// Where the template may be: beside the program as in the Windows installation folder
// (viewer/ next to it or next to its bin/), where "cmake --install" puts it, and the
// source tree of the build.
std::vector<fs::path> template_places(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    fs::path dir = exe.parent_path();
    std::vector<fs::path> places = {dir / "viewer", dir / ".." / "viewer", dir / ".." / "share" / "vantrel" / "viewer"};
    if (*KELMO_VIEWER_DIR) places.emplace_back(KELMO_VIEWER_DIR);
    for (fs::path& p : places) p /= PAGE_TEMPLATE_NAME;
    return places;
}

int usage() {
    std::fprintf(stderr, "usage: kelmo-page [-t template.html] [-o page.html] <results folder> [model file]\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const char* tmpl_arg = nullptr;
    const char* out_arg = nullptr;
    std::vector<const char*> pos;
    for (int i = 1; i < argc; ++i) {
        if ((!std::strcmp(argv[i], "-t") || !std::strcmp(argv[i], "-o")) && i + 1 < argc) {
            (argv[i][1] == 't' ? tmpl_arg : out_arg) = argv[i + 1];
            ++i;
        } else if (argv[i][0] == '-' && argv[i][1]) {
            return usage();
        } else {
            pos.push_back(argv[i]);
        }
    }
    if (pos.empty() || pos.size() > 2) return usage();
    const fs::path folder = pos[0];

    const fs::path json_path = folder / "results.json";
    std::optional<std::string> data = slurp(json_path);
    if (!data) {
        std::fprintf(stderr, "kelmo-page: cannot read %s\n", json_path.c_str());
        return 2;
    }

    std::optional<std::string> tmpl;
    fs::path tmpl_path;
    std::vector<fs::path> places = tmpl_arg ? std::vector<fs::path>{tmpl_arg} : template_places(argv[0]);
    for (const fs::path& p : places) {
        if ((tmpl = slurp(p))) {
            tmpl_path = p;
            break;
        }
    }
    if (!tmpl) {
        std::fprintf(stderr, "kelmo-page: viewer template not found; looked for:\n");
        for (const fs::path& p : places) std::fprintf(stderr, "  %s\n", p.c_str());
        std::fprintf(stderr, "name it with -t\n");
        return 3;
    }

    std::vector<fs::path> models;
    if (pos.size() == 2) {
        models.emplace_back(pos[1]);
    } else {
        for (const char* name : {"model_opt.ant", "model.ant", "model.nec"}) models.push_back(folder / name);
        std::string recorded = jstr_bytes(*data, "input");
        if (!recorded.empty()) models.emplace_back(recorded);
    }
    std::optional<std::string> input;
    for (const fs::path& m : models)
        if ((input = slurp(m))) break;
    if (!input) {
        if (pos.size() == 2) {
            std::fprintf(stderr, "kelmo-page: cannot read %s\n", pos[1]);
            return 2;
        }
        std::fprintf(stderr, "kelmo-page: no model file found; the page shows none\n");
    }
    std::string log = slurp(folder / "log.txt").value_or(std::string());

    // Models and logs from the Windows front end are in its ANSI code page, which for Western
    // European languages is Windows-1252.
    std::string page = page_paste(*tmpl, *data, input.value_or(std::string()), log, cp1252_to_wide);
    const fs::path out = out_arg ? fs::path(out_arg) : folder / "results.html";
    {
        std::ofstream o(out, std::ios::binary | std::ios::trunc);
        o.write(page.data(), std::streamsize(page.size()));
        o.close();
        if (!o) {
            std::fprintf(stderr, "kelmo-page: cannot write %s\n", out.c_str());
            return 4;
        }
    }
    std::printf("%s\n", out.c_str());
    return 0;
}
