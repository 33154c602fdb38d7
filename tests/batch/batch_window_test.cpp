// One analysis both ways: pressed and saved through the window's own
// handlers, and run by the tarvek-batch process. The tables and figures must
// be the same bytes, the archives the same entries, and the JSON summary the
// numbers the Results panel prints.
#include <gtest/gtest.h>
#include <zip.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/widgets.h"
#include "commands/export.h"
#include "export/default_names.h"
#include "plots/figure_view.h"
#include "run_program.h"
#include "shell/run_control.h"
#include "support/gui_fixture.h"
#include "support/source_date_env.h"
#include "support/zip_entries.h"

namespace tarvek::batch {
namespace {

namespace fs = std::filesystem;
namespace w = app::w;
using commands::FigureId;
using commands::TableId;

struct Analysis {
  std::string p, q;
  int n;
  std::string auc, f1, h1, title;  // title as typed; the window starts with " "
  std::string data;                // file content; empty: no data file
  std::string view;
};

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Entry name -> content of every entry of a zip archive.
std::map<std::string, std::string> zip_entries(const fs::path& archive) {
  std::map<std::string, std::string> out;
  for (auto& [name, entry] : testing::read_zip(archive)) out[name] = std::move(entry.bytes);
  return out;
}

class BatchAndWindow : public testing::GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    std::string tmpl = (fs::temp_directory_path() / "tarvek-both-ways-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ / "window");
    fs::create_directories(dir_ / "batch");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    GuiFixture::TearDown();
  }

  // The analysis pressed in the window and saved with its Save commands.
  void save_in_window(const Analysis& a) {
    shell::toggle_view(app(), a.view);  // before the first run: only the style
    set_entry(w::Positives_entry, a.p);
    set_entry(w::Negatives_entry, a.q);
    tk().set_var(w::iv_slider, std::to_string(a.n));
    set_entry(w::AUC_entry, a.auc);
    set_entry(w::F1_entry, a.f1);
    set_entry(w::H1_entry, a.h1);
    set_entry(w::Title_entry, a.title);
    if (!a.data.empty()) set_entry(w::file_entry, (dir_ / "points.csv").string());
    press_plot();
    ASSERT_TRUE(app().results.tables);
    // The figures are saved at the canvas size they are shown at.
    for (int i = 0; i < 2; ++i) {
      const figure::Figure shown = plots::figure_as_shown(app(), i);
      EXPECT_EQ(figure::width_px(shown), 695);
      EXPECT_EQ(figure::height_px(shown), 600);
    }
    app().started_as = (dir_ / "window" / "tarvek").string();
    for (TableId t : {TableId::out_field, TableId::out_CL, TableId::out_p, TableId::out_F1H1, TableId::out_k_F1H1})
      commands::save_csv(app(), t);
    commands::save_plot(app(), FigureId::roc_curve);
    commands::save_plot(app(), FigureId::plot_f1h1);
    // The vector formats through "Save as...", under the default names.
    for (const char* ext : vector_formats) {
      const analysis::AnalysisState& st = app().state;
      for (const auto& [figure, name] :
           {std::pair{FigureId::roc_curve, exporting::roc_curve_name(*st.p, *st.q)},
            std::pair{FigureId::plot_f1h1, exporting::plot_f1h1_name(*st.f1, *st.h1)}}) {
        dialogs.save_answers.push_back((dir_ / "window" / (name + "." + ext)).string());
        commands::save_as_plot(app(), figure);
      }
    }
    dialogs.save_answers.push_back((dir_ / "window" / "all.zip").string());
    commands::save_zip(app());
    for (const auto& box : dialogs.boxes) ADD_FAILURE() << box.title << ": " << box.message;
  }

  // The same analysis through the tarvek-batch process.
  int run_batch(const Analysis& a) {
    std::vector<std::string> args = {TARVEK_BATCH_PATH, "-P", a.p, "-Q", a.q, "-N", std::to_string(a.n),
                                     "--auc", a.auc, "--f1", a.f1, "--h1", a.h1, "--title", a.title, "--view",
                                     a.view, "--tables", "--figures", "png,pdf,ps,eps,svg", "--out", (dir_ / "batch").string(),
                                     "--zip", (dir_ / "batch" / "all.zip").string(), "--json"};
    if (!a.data.empty()) {
      args.push_back("--data");
      args.push_back((dir_ / "points.csv").string());
    }
    return testing::run_program({args, "/dev/null", (dir_ / "json").string(), (dir_ / "stderr").string()});
  }

  // The value text of line `line` of the Results panel after `prefix`.
  std::string panel_value(int line, const std::string& prefix = "") {
    const std::string text = call({w::Results_pad, "get", std::to_string(line) + ".0", std::to_string(line) + ".end"});
    EXPECT_TRUE(text.starts_with(prefix)) << text;
    return text.substr(prefix.size());
  }

  void expect_json(const std::string& key, const std::string& value) {
    const std::string json = read_all(dir_ / "json");
    EXPECT_NE(json.find("\"" + key + "\": " + value + ","), std::string::npos) << key << " " << value << "\n" << json;
  }

  void compare_both_ways(const Analysis& a) {
    if (!a.data.empty()) std::ofstream(dir_ / "points.csv", std::ios::binary) << a.data;
    save_in_window(a);
    ASSERT_EQ(run_batch(a), 0) << read_all(dir_ / "stderr");

    // Every file the window wrote, byte for byte: the tables, the figures in
    // every format and, with the source date set, the archive.
    int compared = 0;
    for (const auto& e : fs::directory_iterator(dir_ / "window")) {
      const std::string name = e.path().filename().string();
      SCOPED_TRACE(name);
      ASSERT_TRUE(fs::exists(dir_ / "batch" / name));
      EXPECT_TRUE(read_all(e.path()) == read_all(dir_ / "batch" / name));
      ++compared;
    }
    EXPECT_EQ(compared, 16);
    const auto window_zip = zip_entries(dir_ / "window" / "all.zip");
    EXPECT_EQ(window_zip.size(), 7u);
    EXPECT_TRUE(window_zip == zip_entries(dir_ / "batch" / "all.zip"));

    // The JSON summary holds the numbers of the Results panel.
    expect_json("p_value_auc", panel_value(2, "p-value of AUC = "));
    expect_json("AUC", panel_value(3, "User defined AUC = "));
    expect_json("ellipse_p_value", panel_value(8));
    expect_json("ellipse_auc", panel_value(10));
    const std::string point = panel_value(11, "F₁= ");
    const auto comma = point.find(", H₁= ");
    expect_json("F1", point.substr(0, comma));
    expect_json("H1", point.substr(comma + std::string(", H₁= ").size()));
    if (!a.data.empty()) {
      expect_json("data_p_value", panel_value(15));
      expect_json("data_auc", panel_value(17));
    } else {
      EXPECT_EQ(panel_value(13), "No input file");
      expect_json("data_auc", "null");
    }
  }

  static constexpr const char* vector_formats[] = {"pdf", "ps", "eps", "svg"};
  fs::path dir_;
  // Dated formats and archives take this date, in both programs.
  testing::SourceDateEnv source_date_{"1700000000"};
};

TEST_F(BatchAndWindow, StartValuesGiveTheSameFilesAndNumbers) {
  compare_both_ways({"15", "35", 100, "0.51", "0.65", "0.75", " ", "", "earth"});
}

TEST_F(BatchAndWindow, ExactCountsDataTitleViewAndReplacedValuesGiveTheSameFilesAndNumbers) {
  compare_both_ways({"8", "12", 40, "0.3", "0.9", "0.2", "Study A, exact", "FPR;TPR\n0.1,0.3\n0.35,0.7\n0.6,0.9\n",
                     "med"});
}

}  // namespace
}  // namespace tarvek::batch
