/*
 * Fills the read-only results pad with text and colours it by character position.
 * init_results_panel sets up the tags, the three headings and the separators once;
 * write_results_panel later builds the full text from the state and the result tables. Both go
 * through rewrite, which replaces text and tags together. The tag ranges are fixed line and column
 * numbers, so a change to the wording or the order of lines must be matched in the tag list.
 */
#include "shell/results_panel.h"

#include <vector>

#include "app/widgets.h"
#include "engine/number_text.h"

namespace tarvek::shell {

namespace w = app::w;
namespace {

// Both ends are Tk text indices, and the character at `to` is not included.
struct TagRange {
  const char* tag;
  std::string from;
  std::string to;
};

// Tk counts lines from 1 but columns from 0, so at(2, 17) is the eighteenth character of the
// second line.
std::string at(int line, int column) { return std::to_string(line) + "." + std::to_string(column); }
std::string line_end(int line) { return std::to_string(line) + ".end"; }

// Where tags overlap, the one created later wins for an option both set. "small black" sets only
// the font and the others only the colour, so overlapping ranges combine.
void configure_tags(app::App& app) {
  const std::string pad = w::Results_pad;
  app.tk.call({pad, "tag", "configure", "blue-green", "-foreground", "#053740"});
  tk::Words small{pad, "tag", "configure", "small black", "-font",
                  *app.select("Calibri 11", "Calibri 12", "TkDefaultFont 14")};
  app.tk.call(small);
  app.tk.call({pad, "tag", "configure", "blue", "-foreground", "#00008B"});
  app.tk.call({pad, "tag", "configure", "dark_violet", "-foreground", "#7030A0"});
  app.tk.call({pad, "tag", "configure", "dark_cyan_lime_green", "-foreground", "#00B050"});
}

void place_separators(app::App& app) {
  const std::string tops[] = {"0.21", *app.select("0.545", "0.547", "0.545"),
                              *app.select("0.88", "0.87", "0.88")};
  const char* paths[] = {w::separator1, w::separator2, w::separator3};
  for (int i = 0; i < 3; ++i) {
    app.tk.call({"ttk::separator", paths[i], "-orient", "horizontal"});
    app.tk.call({"place", paths[i], "-in", w::Results_pad, "-relx", "0", "-x", "0", "-rely", tops[i],
                 "-relwidth", "1", "-relheight", "0.005"});
  }
}

// The tags follow from the text, so a panel that already shows the text is
// left as it is (Tk would lay out and draw every line again).
void rewrite(app::App& app, const std::string& text, const std::vector<TagRange>& tags) {
  const std::string pad = w::Results_pad;
  // Tk keeps a newline of its own at the end of the text; "end-1c" leaves it out, so the
  // comparison sees just what was inserted.
  if (app.tk.call({pad, "get", "1.0", "end-1c"}) == text) return;
  // A disabled text widget ignores inserts and deletes, even from the program, so it is enabled
  // for the change and disabled again afterwards to keep out typing.
  app.tk.call({pad, "configure", "-state", "normal"});
  app.tk.call({pad, "delete", "1.0", "end"});
  app.tk.call({pad, "insert", "1.0", text});
  for (const auto& t : tags) app.tk.call({pad, "tag", "add", t.tag, t.from, t.to});
  app.tk.call({pad, "configure", "-state", "disabled"});
}

int length(const std::string& utf8) {
  int n = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, because Tk columns
  // count characters: "F₁" has four bytes but length 2.
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

std::string print_result(double value, int decimals) {
  return engine::shortest_text(engine::round_decimals(value, decimals));
}

std::string print_input(double value) { return engine::shortest_text(value); }

void init_results_panel(app::App& app) {
  configure_tags(app);
  const std::string text = "out_p:\n\n\n\n\nout_F1H1:\n\n\n\n\n\n\nFiles_data_ROC:";
  rewrite(app, text,
          {{"blue", "1.0", "1.end"}, {"dark_violet", "6.0", "6.end"}, {"dark_cyan_lime_green", "13.0", "13.end"}});
  place_separators(app);
}

// Needs the result tables and the p, q, f1, h1 and uauc values to be present, as they are
// dereferenced without a test.
void write_results_panel(app::App& app) {
  const auto& st = app.state;
  const auto& r = *app.results.tables;
  const int decimals = app.os == app::Platform::macos_os ? 15 : 16;
  const std::string P = std::to_string(*st.p);
  const std::string Q = std::to_string(*st.q);
  const std::string F = print_input(*st.f1);
  const int LP = length(P);
  const int LF = length(F);

  std::vector<std::string> lines = {
      "out_p:",
      "p-value of AUC = " + print_result(r.valys, decimals),
      "User defined AUC = " + print_input(*st.uauc),
      "P = " + P + ", Q = " + Q,
      "",
      "out_F1H1:",
      "p-value of k-ellipse (F₁, H₁) =",
      print_result(r.mvals, decimals),
      "AUC of k-ellipse (F₁, H₁) =",
      print_result(r.mauc, decimals),
      "F₁= " + F + ", H₁= " + print_input(*st.h1),
      "",
  };
  // The area alone decides whether file results are shown, so PVAUC_file must be set whenever area
  // is.
  const bool with_data = r.area.has_value();
  if (with_data) {
    lines.insert(lines.end(), {"Files_data_ROC:", "p-value of user's ROC data AUC =",
                               print_result(*r.PVAUC_file, decimals), "File's ROC data AUC =",
                               print_result(*r.area, decimals), "P = " + P + ", Q = " + Q});
  } else {
    // Six lines, as in the other branch, keep the text at 18 lines. Tag ranges that reach past a
    // blank line's end are cut off there by Tk, so one tag list serves both cases.
    lines.insert(lines.end(), {"No input file", "", "", "", "", ""});
  }
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];

  std::vector<TagRange> tags = {
      {"blue", "1.0", line_end(1)},
      {"small black", "2.0", at(2, 16)},
      {"blue-green", at(2, 17), line_end(2)},
      {"blue", "3.0", at(3, 16)},
      {"small black", "3.0", at(3, 18)},
      {"blue-green", at(3, 19), line_end(3)},
      {"small black", "4.0", at(4, 3)},
      {"small black", at(4, 4 + LP), at(4, 9 + LP)},
      {"blue-green", at(4, 4), at(4, 4 + LP)},
      {"blue-green", at(4, 10 + LP), line_end(4)},
      {"dark_violet", "6.0", line_end(6)},
      {"small black", "7.0", line_end(7)},
      {"dark_violet", at(7, 22), at(7, 24)},
      {"dark_violet", at(7, 26), at(7, 28)},
      {"blue-green", "8.0", line_end(8)},
      {"small black", "9.0", line_end(9)},
      {"dark_violet", at(9, 18), at(9, 20)},
      {"dark_violet", at(9, 22), at(9, 24)},
      {"blue-green", "10.0", line_end(10)},
      {"small black", "11.0", at(11, 2)},
      {"dark_violet", "11.0", at(11, 2)},
      {"small black", at(11, 6 + LF), at(11, 8 + LF)},
      {"dark_violet", at(11, 6 + LF), at(11, 8 + LF)},
      {"blue-green", at(11, 4), at(11, 4 + LF)},
      {"blue-green", at(11, 9 + LF), line_end(11)},
      {"dark_cyan_lime_green", "13.0", line_end(13)},
      {"small black", "14.0", line_end(14)},
      {"blue-green", "15.0", line_end(15)},
      {"small black", "16.0", line_end(16)},
      {"blue-green", "17.0", line_end(17)},
      {"small black", "18.0", at(18, 4)},
      {"small black", at(18, 4 + LP), at(18, 9 + LP)},
      {"blue-green", at(18, 4), at(18, 4 + LP)},
      {"blue-green", at(18, 10 + LP), line_end(18)},
  };
  rewrite(app, text, tags);
}

}  // namespace tarvek::shell
