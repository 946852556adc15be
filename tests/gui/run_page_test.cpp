// A simulation run's texts: the results page pasting, the run folder's name, the run mode,
// the error line from the log and the side panel's summary; and the kelmo-page tool.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "results_page.h"
#include "run_text.h"
#include "solver_files.h"
#include "text_encoding.h"
#include "text_helpers.h"

namespace {

std::string narrow(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w) s += c < 128 ? char(c) : '?';
    return s;
}

// kelmo on a model with the convergence check; returns results.json's text.
std::string run_kelmo_conv(const fs::path& dir, const char* name, const std::string& model) {
    EXPECT_EQ(run_kelmo(dir, name, model, "-conv"), 0) << slurp(dir / "log.txt");
    return slurp(dir / "results.json");
}

}  // namespace

TEST(PagePaste, PlaceholdersAreFilledInOrderFromWhereTheLastOneEnded) {
    struct Case {
        const char* tmpl;
        const char* want;
    };
    const Case cases[] = {
        {"<a>/*KELMO_DATA*/</a><b>/*KELMO_INPUT*/</b><c>/*KELMO_LOG*/</c>", "<a>D</a><b>I</b><c>L</c>"},
        // No INPUT placeholder: data and log still go in.
        {"[/*KELMO_DATA*/][/*KELMO_LOG*/]", "[D][L]"},
        // A LOG placeholder before DATA is not searched for again and stays as it is.
        {"/*KELMO_LOG*/ /*KELMO_DATA*/ /*KELMO_INPUT*/", "/*KELMO_LOG*/ D I"},
        // Only the first occurrence of each counts.
        {"/*KELMO_DATA*//*KELMO_DATA*//*KELMO_INPUT*//*KELMO_LOG*/", "D/*KELMO_DATA*/IL"},
        {"no placeholders at all", "no placeholders at all"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(page_paste(c.tmpl, "D", "I", "L", cp1252_to_wide), c.want) << c.tmpl;

    // Pasted text that holds a placeholder is not searched: the next one is looked for in the
    // template only.
    EXPECT_EQ(page_paste("1/*KELMO_DATA*/2/*KELMO_INPUT*/3", "/*KELMO_INPUT*/", "x", "", cp1252_to_wide),
              "1/*KELMO_INPUT*/2x3");
}

TEST(PagePaste, ClosingTagsInPastedTextAreDefused) {
    const std::string t =
        "<script>/*KELMO_DATA*/</script><script>/*KELMO_INPUT*/</script>"
        "<script>/*KELMO_LOG*/</script>";
    EXPECT_EQ(page_paste(t, "{\"t\":\"</script>\"}", "TITLE a<b </ c", "ERROR: x </SCRIPT><</\n<", cp1252_to_wide),
              "<script>{\"t\":\"<\\/script>\"}</script><script>TITLE a<b <\\/ c</script>"
              "<script>ERROR: x <\\/SCRIPT><<\\/\n<</script>");
    // UTF-8 and zero bytes go through unchanged.
    std::string bin("\xc3\xa9\0\xf0\x9f\x93\xa1", 7);
    EXPECT_EQ(page_paste("/*KELMO_DATA*/", bin, "", "", cp1252_to_wide), bin);
}

TEST(PagePaste, TextInALegacyCodePageIsPastedAsUtf8) {
    // The page is UTF-8; a model typed in the ANSI code page and the log echoing its title
    // would show replacement characters if pasted raw. The closing-tag rule still applies to
    // the converted text.
    const std::string t = "<a>/*KELMO_DATA*/</a><b>/*KELMO_INPUT*/</b><c>/*KELMO_LOG*/</c>";
    EXPECT_EQ(page_paste(t, "{\"title\":\"f\xc3\xbcr\"}", "TITLE f\xfcr 20 m</script>\r\n",
                         "Title       : f\xfcr 20 m</script>\nResults written to /home/j\xc3\xb6rg\n", cp1252_to_wide),
              "<a>{\"title\":\"f\xc3\xbcr\"}</a><b>TITLE f\xc3\xbcr 20 m<\\/script>\r\n</b>"
              "<c>Title       : f\xc3\xbcr 20 m<\\/script>\nResults written to /home/j\xc3\xb6rg\n</c>");
    // The caller chooses the code page: here one that marks what it was given.
    auto mark = [](std::string_view b) { return L"[" + cp1252_to_wide(b) + L"]"; };
    EXPECT_EQ(page_paste("/*KELMO_DATA*/", "ok\n\xe9</\n", "", "", mark), "ok\n[\xc3\xa9<\\/\n]");
}

TEST(RunFolder, NameFromModelBaseAndTimeStamp) {
    struct Case {
        const wchar_t* path;
        const wchar_t* base;
    };
    const Case cases[] = {
        {L"C:\\ant\\my.yagi.v2.ant", L"my.yagi.v2"},
        {L"C:\\a.b\\noext", L"noext"},
        {L"rel/dir/deck.nec", L"deck"},
        {L"C:\\x\\.ant", L""},
        {L"plain", L"plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(run_base_name(c.path), c.base) << narrow(c.path);

    std::wstring stamp = run_stamp(2024, 3, 5, 7, 8, 9, 12);
    EXPECT_EQ(stamp, L"20240305_070809_012");
    EXPECT_EQ(run_dir(L"C:\\Vantrel", run_base_name(L"C:\\m\\my.yagi.v2.ant"), stamp),
              L"C:\\Vantrel\\results\\my.yagi.v2_20240305_070809_012");

    // A long name is shortened so that the files in the folder still fit a Windows path; a
    // root that leaves no room gives no folder.
    std::wstring root = L"C:\\" + std::wstring(150, L'r');
    std::wstring dir = run_dir(root, std::wstring(200, L'n'), stamp);
    EXPECT_EQ(dir, root + L"\\results\\" + std::wstring(63, L'n') + L"_" + stamp);
    EXPECT_EQ(dir.size(), RUN_DIR_MAX);
    // The cut does not split a UTF-16 surrogate pair.
    std::wstring pair = std::wstring(62, L'n') + wchar_t(0xD83D) + wchar_t(0xDCE1);
    EXPECT_EQ(run_dir(root, pair, stamp), root + L"\\results\\" + std::wstring(62, L'n') + L"_" + stamp);
    EXPECT_EQ(run_dir(std::wstring(240, L'r'), L"m", stamp), L"");
}

TEST(RunMode, OptvarLinesMakeAnOptimizerRun) {
    struct Case {
        const wchar_t* text;
        bool opt;
    };
    const Case cases[] = {
        {L"WIRE 0 0 0 0 0 1 d=1\r\noptvar L 4.9 5.4\r\n", true},
        {L"  \tOptVar L 1 2", true},
        {L"OPTVARIABLE", true},  // six characters decide
        {L"# OPTVAR L 1 2\r\n", false},
        {L"VAR OPTVAR=1\r\n", false},
        {L"OPTVA", false},
        {L"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(has_optvar_line(c.text), c.opt) << narrow(c.text);
}

TEST(RunLog, FirstErrorLine) {
    EXPECT_EQ(first_error_line("Vantrel 1.1\r\nERROR: line 3: unknown wire 'w9'\r\nERROR: later\n"),
              "ERROR: line 3: unknown wire 'w9'");
    EXPECT_EQ(first_error_line("x ERRORS: y\nz"), "ERRORS: y");
    EXPECT_EQ(first_error_line("error: lower case does not count\n"), "");
    EXPECT_EQ(first_error_line(""), "");
    EXPECT_EQ(first_error_line("ERROR: " + std::string(1000, 'x')).size(), 399u);
}

namespace {

// results.json shaped like the solver's, with a source whose zr/zi and the run's "f0"
// precede the design values: the summary must take the design's own.
std::string results(const std::string& ground, const std::string& design_tail, const std::string& z0 = "\"z0ref\":75,",
                    const std::string& zi = "-0.2238") {
    return "{\"program\":\"Vantrel 1.1\",\"f0\":1e9,\"ground\":\"" + ground + "\"," + z0 +
           "\"sources\":[{\"x\":0,\"zr\":111,\"zi\":222}],\"design\":{\"fres\":7,\"fpeak\":8,"
           "\"f\":14150000,\"zr\":31.198,\"zi\":" +
           zi +
           ",\"swr\":1.6027,\"pin\":1,\"prad\":1,"
           "\"eff\":0.9,\"agt\":1.01,\"gmax\":7.9451,\"thmax\":90,\"phmax\":0" +
           design_tail + "},\"pattern\":{\"fb\":1}}\n";
}

}  // namespace

TEST(ResultsSummary, ExactTextFromTheDesignObject) {
    std::wstring s;
    ASSERT_TRUE(
        results_summary(results("real ground", ",\"fb\":20.455,\"bwaz\":64,\"bwel\":105,\"convdz\":0.0626"), s));
    EXPECT_EQ(s,
              L"Frequency\t14.15 MHz\r\n"
              L"Feed impedance\t31.20 \u2212 j0.22 \u03a9\r\n"
              L"SWR\t\t1.60 : 1 (75 \u03a9)\r\n"
              L"Max gain\t\t7.95 dBi\r\n"
              L"Direction\t\televation 0.0\u00b0, azimuth 0.0\u00b0\r\n"
              L"Front / back\t20.5 dB\r\n"
              L"Beam width\taz 64\u00b0,  el 105\u00b0\r\n"
              L"Far-field power\t0.9000 of input\r\n"
              L"Mesh check\t6.3 % change with 2\u00d7 segments (refine)");
}

TEST(ResultsSummary, SignsCapsThresholdsAndGroundLabels) {
    // One line of the summary for a variation of the file.
    auto line = [](const std::string& json, int n) {
        std::wstring s;
        if (!results_summary(json, s)) return std::wstring(L"(none)");
        size_t b = 0;
        for (int k = 0; k < n; ++k) b = s.find(L"\r\n", b) + 2;
        return s.substr(b, s.find(L"\r\n", b) - b);
    };
    struct Case {
        std::string json;
        int line;
        std::wstring want;
    };
    const Case cases[] = {
        {results("free space", "", "", "0"), 1, L"Feed impedance\t31.20 + j0.00 \u03a9"},
        {results("free space", "", "", "12.345"), 1, L"Feed impedance\t31.20 + j12.35 \u03a9"},
        {results("free space", ",\"fb\":120"), 5, L"Front / back\t99.0 dB"},
        {results("free space", ",\"fb\":-3"), 5, L"Front / back\t-3.0 dB"},
        {results("free space", ",\"convdz\":0.0499"), 8, L"Mesh check\t5.0 % change with 2\u00d7 segments (ok)"},
        {results("free space", ",\"convdz\":0.05"), 8, L"Mesh check\t5.0 % change with 2\u00d7 segments (refine)"},
        {results("free space", ",\"convdz\":-1"), 8, L"Mesh check\t-"},
        {results("free space", ""), 8, L"Mesh check\t-"},
        {results("free space", ""), 7, L"Avg. gain test\t1.0100"},
        {results("perfect ground", ""), 7, L"Avg. gain test\t1.0100"},
        {results("printed board", ""), 7, L"Far-field power\t0.9000 of input"},
        {results("free space", "", ""), 2, L"SWR\t\t1.60 : 1 (50 \u03a9)"},  // no z0ref: 50
        // Values the solver writes as null (not a number) read as 0.
        {"{\"design\":{\"f\":null,\"zr\":null,\"zi\":null}}", 1, L"Feed impedance\t0.00 + j0.00 \u03a9"},
        {"{\"program\":\"Vantrel 1.1\"}", 0, L"(none)"},
    };
    for (const Case& c : cases) EXPECT_EQ(line(c.json, c.line), c.want) << c.json;

    // No "design": the text given is left as it was.
    std::wstring keep = L"Press Run to simulate.";
    EXPECT_FALSE(results_summary("{\"mesh\":{}}", keep));
    EXPECT_EQ(keep, L"Press Run to simulate.");

    // A file cut off anywhere gives a summary or none, never a fault.
    std::string full = results("real ground", ",\"fb\":20,\"convdz\":0.01");
    for (size_t n = 0; n <= full.size(); ++n) {
        std::wstring s;
        results_summary(full.substr(0, n), s);
    }
}

// The plain key search against a JSON parser, on a file the solver wrote.
TEST(ResultsSummary, AgreesWithAParserOnSolverOutput) {
    fs::path dir = fresh_dir("summary");
    std::string text = run_kelmo_conv(dir, "low dipole.ant",
                                      "TITLE dipole 3 m over real ground\r\nFREQ 14.2 MHz\r\n"
                                      "WIRE 0 -5.1 3 0 5.1 3 d=0.002 name=d\r\nSOURCE d 50\r\n"
                                      "GROUND real eps=13 sigma=0.005\r\n");
    nlohmann::json j = nlohmann::json::parse(text);
    const auto& d = j["design"];
    std::wstring s;
    ASSERT_TRUE(results_summary(text, s));
    char want[512];
    double zi = d["zi"].get<double>();
    std::snprintf(want, sizeof want,
                  "Frequency\t%.6g MHz\r\nFeed impedance\t%.2f %s j%.2f \u03a9\r\nSWR\t\t%.2f : 1 (%.0f \u03a9)\r\n",
                  d["f"].get<double>() / 1e6, d["zr"].get<double>(), zi < 0 ? "\u2212" : "+", std::fabs(zi),
                  d["swr"].get<double>(), j["z0ref"].get<double>());
    EXPECT_EQ(s.substr(0, utf8_to_wide(want).size()), utf8_to_wide(want));
    EXPECT_NE(s.find(L"Far-field power\t"), std::wstring::npos);
    char mesh[128];
    std::snprintf(mesh, sizeof mesh, "Mesh check\t%.1f %% change", 100 * d["convdz"].get<double>());
    EXPECT_NE(s.find(utf8_to_wide(mesh)), std::wstring::npos) << narrow(s);
}

// kelmo-page builds the page from a results folder the way the front end does.
TEST(KelmoPage, BuildsThePageFromAResultsFolder) {
    fs::path dir = fresh_dir("page");
    // A title typed in Windows-1252, which the log echoes.
    std::string model =
        "TITLE page test f\xfcr 20 m\r\nFREQ 14.2 MHz\r\n"
        "WIRE 0 -5 0 0 5 0 d=0.002 name=d\r\nSOURCE d 50\r\n";
    std::string json = run_kelmo_conv(dir, "mine.ant", model);
    spit(dir / "tmpl.html", "<p>/*KELMO_DATA*/|/*KELMO_INPUT*/|/*KELMO_LOG*/</p>");
    std::string log = slurp(dir / "log.txt");
    ASSERT_NE(log.find("Design frequency"), std::string::npos);

    // Runs the tool in the results folder (or in cwd) and returns its exit code.
    auto page = [&](const std::string& args, const fs::path& cwd = fs::path()) {
        std::string cmd = "cd '" + (cwd.empty() ? dir : cwd).string() + "' && '" + KELMO_PAGE + "' " + args + " > '" +
                          (dir / "out.txt").string() + "' 2>&1";
        int rc = std::system(cmd.c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    };
    const std::string d = std::string("'").append(dir.string()).append("'");
    const std::string want =
        page_paste("<p>/*KELMO_DATA*/|/*KELMO_INPUT*/|/*KELMO_LOG*/</p>", json, model, log, cp1252_to_wide);

    // The model named on the command line.
    ASSERT_EQ(page("-t " + d + "/tmpl.html " + d + " " + d + "/mine.ant"), 0) << slurp(dir / "out.txt");
    EXPECT_EQ(slurp(dir / "results.html"), want);
    EXPECT_EQ(slurp(dir / "out.txt"), (dir / "results.html").string() + "\n");
    EXPECT_TRUE(utf8_valid(want));
    EXPECT_NE(want.find("|TITLE page test f\xc3\xbcr 20 m\r\n"), std::string::npos);
    EXPECT_NE(want.find(": page test f\xc3\xbcr 20 m\n"), std::string::npos);
    // Without one: the model path the run recorded ("mine.ant", relative to the folder the
    // solver ran in, which here is the current folder of the tool too).
    ASSERT_EQ(page("-t tmpl.html -o p2.html ."), 0) << slurp(dir / "out.txt");
    EXPECT_EQ(slurp(dir / "p2.html"), want);
    // Run from elsewhere, the recorded path is not found: the page is built without a model.
    ASSERT_EQ(page("-t " + d + "/tmpl.html -o " + d + "/p3.html " + d, dir.parent_path()), 0);
    EXPECT_EQ(slurp(dir / "p3.html"),
              page_paste("<p>/*KELMO_DATA*/|/*KELMO_INPUT*/|/*KELMO_LOG*/</p>", json, "", log, cp1252_to_wide));
    // A front-end run folder holds model.ant (or the optimizer's model_opt.ant).
    spit(dir / "model.ant", "TITLE from the folder\r\n");
    ASSERT_EQ(page("-t " + d + "/tmpl.html -o " + d + "/p4.html " + d, dir.parent_path()), 0);
    EXPECT_NE(slurp(dir / "p4.html").find("|TITLE from the folder\r\n|"), std::string::npos);

    // The template found without -t (this build's source tree) carries the data.
    ASSERT_EQ(page("-o " + d + "/p5.html " + d), 0) << slurp(dir / "out.txt");
    std::string p5 = slurp(dir / "p5.html");
    EXPECT_NE(p5.find("\"program\":\"Vantrel 1.1\""), std::string::npos);
    EXPECT_EQ(p5.find("/*KELMO_DATA*/"), std::string::npos);

    // Failures: usage, no results.json, no template, page not writable.
    EXPECT_EQ(page(""), 1);
    EXPECT_EQ(page("-x " + d), 1);
    EXPECT_EQ(page("-t " + d + "/tmpl.html " + d + "/nowhere"), 2);
    EXPECT_EQ(page("-t " + d + "/tmpl.html " + d + " " + d + "/missing.ant"), 2);
    EXPECT_EQ(page("-t " + d + "/none.html " + d), 3);
    EXPECT_NE(slurp(dir / "out.txt").find("none.html"), std::string::npos);
    EXPECT_EQ(page("-t " + d + "/tmpl.html -o " + d + "/no/such/dir/x.html " + d), 4);
}
