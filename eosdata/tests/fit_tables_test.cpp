// Tables of a batch of fits: the csv summary's fixed columns over a mixed
// batch, the paper tables, the ESD scale of a confidence level, and the
// manifest of per-file choices.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "eosdata/data_table.h"
#include "eosdata/fit_file.h"
#include "eosdata/fit_tables.h"
#include "eosdata/manifest.h"

namespace {

using eosdata::FitRecord;
using eosdata::FitRequest;

FitRecord fitted(const std::string& text, FitRequest q, const std::string& file) {
  eosdata::DataTable t;
  eosdata::ReadError e;
  EXPECT_TRUE(eosdata::parseDataText(text, file, t, e)) << e.message;
  FitRecord r;
  eosdata::RequestError error;
  EXPECT_TRUE(eosdata::fitTable(t, q, r, error)) << error.message;
  r.file = file;
  return r;
}

const char* kEdges = "P,a,siga\n0.0,4.7592,0.0003\n2.1,4.7478,0.0003\n4.3,4.7364,0.0003\n6.2,4.7271,0.0003\n"
                     "8.8,4.7150,0.0003\n10.9,4.7056,0.0003\n";
const char* kVolumes = "P,V\n0,46.56\n4.76,45.82\n7.51,45.46\n10.7,45.03\n13.55,44.64\n16.19,44.32\n19.53,43.92\n";

std::vector<std::vector<std::string>> csvRows(const std::string& text) {
  std::vector<std::vector<std::string>> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    out.emplace_back();
    bool quoted = false;
    out.back().emplace_back();
    for (char c : line) {
      if (c == '"') quoted = !quoted;
      else if (c == ',' && !quoted) out.back().emplace_back();
      else out.back().back() += c;
    }
  }
  return out;
}

// The columns do not change with the mix of files: a linear fit, a volume
// fit with a fixed parameter, a Murnaghan fit and a file without a fit.
TEST(SummaryCsv, HasFixedColumnsWhateverTheMix) {
  FitRequest fixedKp;
  fixedKp.fixed[2] = true;
  fixedKp.fixValue[2] = 4.0;
  FitRequest murnaghan;
  murnaghan.eos = {eoscore::kMurnaghan, 3};
  const FitRecord records[] = {
      fitted(kEdges, {}, "edges.csv"), fitted(kVolumes, fixedKp, "volumes.csv"),
      fitted(kVolumes, murnaghan, "m.csv"),
      eosdata::unfittedRecord("gone.csv", {eoscore::kVinet, 3}, false, eosdata::kUnreadable, "gone.csv: cannot open")};
  for (std::size_t first = 0; first < 4; ++first) {
    // Alone or after the others: the same header.
    const auto rows = csvRows(eosdata::summaryCsv(std::span(records + first, 1)));
    EXPECT_EQ(rows[0], csvRows(eosdata::summaryCsv(records))[0]);
  }
  const auto rows = csvRows(eosdata::summaryCsv(records));
  const std::vector<std::string> header = {
      "file", "eos", "linear", "weighting", "status", "n", "dof", "chi2w", "rescaled", "aic", "aicc", "bic",
      "Vo", "esd_Vo", "state_Vo", "ao", "esd_ao", "state_ao", "Ko", "esd_Ko", "state_Ko", "Kp", "esd_Kp",
      "state_Kp", "Kpp", "esd_Kpp", "state_Kpp", "message"};
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], header);
  for (const auto& row : rows) EXPECT_EQ(row.size(), header.size());
  auto cell = [&](int row, const char* name) {
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (header[i] == name) return rows[static_cast<std::size_t>(row)][i];
    }
    return std::string("?");
  };
  // The linear fit fills ao and Vo = ao^3 with the ESD propagated.
  const FitRecord& edges = records[0];
  EXPECT_EQ(cell(1, "linear"), "true");
  EXPECT_EQ(std::stod(cell(1, "ao")), edges.parameters[0].value);
  EXPECT_EQ(std::stod(cell(1, "esd_ao")), edges.parameters[0].esd);
  EXPECT_DOUBLE_EQ(std::stod(cell(1, "Vo")), std::pow(edges.parameters[0].value, 3));
  EXPECT_NEAR(std::stod(cell(1, "esd_Vo")),
              3 * edges.parameters[0].value * edges.parameters[0].value * edges.parameters[0].esd, 1e-12);
  EXPECT_EQ(cell(1, "state_ao") + cell(1, "state_Vo") + cell(1, "state_Kpp"), "refinedrefinedimplied");
  EXPECT_EQ(cell(2, "ao") + cell(2, "state_ao"), "absent");
  EXPECT_EQ(cell(2, "Kp") + cell(2, "esd_Kp") + cell(2, "state_Kp"), "4fixed");
  EXPECT_EQ(cell(3, "Kpp") + cell(3, "state_Kpp"), "absent");
  EXPECT_EQ(cell(2, "status") + cell(2, "n") + cell(2, "dof") + cell(2, "weighting"), "converged75unit");
  // The file without a fit keeps its row: status and message, values empty.
  EXPECT_EQ(cell(4, "file") + "|" + cell(4, "eos") + "|" + cell(4, "status") + "|" + cell(4, "message"),
            "gone.csv|vinet|unreadable|gone.csv: cannot open");
  EXPECT_EQ(cell(4, "Vo") + cell(4, "Ko") + cell(4, "n") + cell(4, "chi2w") + cell(4, "state_Ko"), "");
}

TEST(PaperTable, LatexAndMarkdownInValueEsdNotation) {
  FitRequest fixedKp;
  fixedKp.fixed[2] = true;
  fixedKp.fixValue[2] = 4.0;
  FitRecord volumes = fitted(kVolumes, fixedKp, "runs/st_1.csv");
  // Fixed values so that the text is known whatever the engine's last digits.
  volumes.parameters[0] = {46.5566, 0.0113, true, false};
  volumes.parameters[1] = {296.12, 4.67, true, false};
  volumes.parameters[3] = {-0.0141, 0.0024, false, true};
  volumes.chi2w = 0.0061775;
  const FitRecord records[] = {
      volumes, eosdata::unfittedRecord("b&w.csv", {eoscore::kBirchMurnaghan, 3}, false, eosdata::kNoStart, "...")};
  EXPECT_EQ(eosdata::paperTable(records, {eosdata::TableFormat::Latex, 0.0}),
            "\\begin{table}\n"
            "  \\centering\n"
            "  \\caption{Equation-of-state fits: values with their ESDs in parentheses, in units of the last digit "
            "(standard uncertainties); fixed and implied values, and those fitted with a prior, are marked.}\n"
            "  \\begin{tabular}{llrllllr}\n"
            "    \\hline\n"
            "    File & EoS & $N$ & $V_0$ & $K_0$ & $K'_0$ & $K''_0$ & $\\chi^2_w$ \\\\\n"
            "    \\hline\n"
            "    runs/st\\_1.csv & BM3 & 7 & 46.557(11) & 296(5) & 4 (fixed) & $-$0.014(2) (implied) & 0.0061775 \\\\\n"
            "    b\\&w.csv (no start) & BM3 & -- & -- & -- & -- & -- & -- \\\\\n"
            "    \\hline\n"
            "  \\end{tabular}\n"
            "\\end{table}\n");
  // At 95 %: each ESD times 1.96, its place chosen again (0.0221: one digit).
  const std::string md = eosdata::paperTable(records, {eosdata::TableFormat::Markdown, 95.0});
  EXPECT_EQ(md.substr(0, md.find("\n\n")),
            "| File | EoS | N | V0 | K0 | K'0 | K''0 | chi2w |\n"
            "|---|---|---:|---|---|---|---|---:|\n"
            "| runs/st\\_1.csv | BM3 | 7 | 46.56(2) | 296(9) | 4 (fixed) | -0.014(5) (implied) | 0.0061775 |\n"
            "| b&w.csv (no start) | BM3 |  |  |  |  |  |  |");
  EXPECT_NE(md.find("scaled to the half-widths of 95 % confidence intervals (1.95996 standard uncertainties)"),
            std::string::npos);
}

TEST(PaperTable, EsdScaleIsTheNormalQuantile) {
  // Two-sided normal quantiles (tables of the normal distribution).
  EXPECT_NEAR(eosdata::esdScale(95.0), 1.959963984540054, 1e-14);
  EXPECT_NEAR(eosdata::esdScale(99.0), 2.5758293035489004, 1e-13);
  EXPECT_NEAR(eosdata::esdScale(68.26894921370859), 1.0, 1e-13);
  EXPECT_NEAR(eosdata::esdScale(50.0), 0.6744897501960817, 1e-13);
  EXPECT_TRUE(std::isnan(eosdata::esdScale(100.0)) && std::isnan(eosdata::esdScale(0.0)));
}

TEST(Manifest, ReadsRowsOfPerFileChoices) {
  std::vector<eosdata::ManifestRow> rows;
  eosdata::ReadError e;
  ASSERT_TRUE(eosdata::parseManifestText("\xEF\xBB\xBF" "File,EOS,fix,exclude,Linear\n"
                                         "# a comment\n"
                                         "a.csv,bm2,Vo=46.5;Ko=300,\"3,7-9\",\n"
                                         "/data/b.csv,,,3;5,yes\r\n"
                                         "sub/c.csv\n",
                                         "runs/list.csv", rows, e))
      << e.message;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].file, "runs/a.csv");
  EXPECT_EQ(rows[0].eos, "bm2");
  EXPECT_EQ(rows[0].fix, "Vo=46.5,Ko=300");
  EXPECT_EQ(rows[0].exclude, "3,7-9");
  EXPECT_EQ(rows[0].line, 3);
  EXPECT_EQ(rows[1].file, "/data/b.csv");
  EXPECT_EQ(rows[1].exclude, "3,5");
  EXPECT_EQ(eosdata::manifestFlag(rows[1].linear), 1);
  EXPECT_EQ(eosdata::manifestFlag(rows[2].linear), -1);
  EXPECT_EQ(rows[2].file, "runs/sub/c.csv");
  const struct {
    const char* text;
    const char* message;
  } faults[] = {
      {"file,weight\na.csv,unit\n",
       "m.csv:1: unknown column 'weight' (file, eos, weights, fix, start, prior, exclude, linear, sigma_p, sigma_v)"},
      {"eos\nbm3\n", "m.csv:1: no file column: name the data files in a column file"},
      {"file,eos,eos\na,b,c\n", "m.csv:1: column eos named twice"},
      {"file,eos\n,bm3\n", "m.csv:2: column file: no data file named"},
      {"file\na.csv,bm3\n", "m.csv:2: 2 cells where the first line names 1"},
      {"file,linear\na.csv,yes\nb.csv,maybe\n", "m.csv:3: column linear: 'maybe' is not true or false"},
      {"file\n", "m.csv: no rows"},
      {"file\n\"a.csv\n", "m.csv:2: a double quote is not closed"},
  };
  for (const auto& f : faults) {
    EXPECT_FALSE(eosdata::parseManifestText(f.text, "m.csv", rows, e)) << f.text;
    EXPECT_EQ(e.message, f.message);
    EXPECT_TRUE(rows.empty()) << f.text;  // none of the rows read before the fault
  }
}

}  // namespace
