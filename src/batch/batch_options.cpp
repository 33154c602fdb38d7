/*
 * Turns the command line into a BatchOptions, or into an exit status when the answer is already
 * given. Numbers and sizes are first held as text in locals, and small check functions judge them
 * while CLI11 parses; an empty string from a check means accepted, anything else is the error
 * shown. Only after a successful parse are the texts converted and moved into the options. The
 * option groups follow the same two steps: registered before the parse, applied after it.
 */
#include "batch/batch_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>

#include "batch/batch_outputs.h"
#include "batch/option_groups.h"
#include "batch/whole_number.h"
#include "engine/usable_cpus.h"
#include "export/zip_archive.h"
#include "figure/export_formats.h"
#include "text/ascii_lower.h"
#include "text/utf8.h"

namespace tarvek::batch {

namespace {

constexpr int min_side_px = 16;
constexpr int max_side_px = 10000;
constexpr int max_jobs = 256;
constexpr int max_resolution = 1000;

// An extension the figure layer writes, without its dot, any letter case.
std::string check_format(const std::string& text) {
  // The lookup gets lower case, so "PNG" passes here; distinct_lower later stores it as "png".
  if (figure::find_export_format(text::ascii_lower(text)) != nullptr) return {};
  return "unknown figure format \"" + text + "\"; the formats are " + figure::supported_extensions();
}

std::string check_size(const std::string& text) {
  if (parse_figure_size(text)) return {};
  return "the size must be WIDTHxHEIGHT in pixels, each from " + std::to_string(min_side_px) + " to " +
         std::to_string(max_side_px) + " (for example 695x600), not \"" + text + "\"";
}

// CLI11 would read "010" as octal and "0x10" as hexadecimal; these options
// keep their text and are read as the window reads its entries.
CLI::Validator whole_number(int min, int max) {
  // The validator only accepts or refuses the text; parse_options reads the number again with the
  // same limits. The empty description keeps the check itself out of the help text.
  return CLI::Validator(
      [min, max](const std::string& text) {
        return read_whole_number(text, min, max) ? std::string() : whole_number_problem(text, min, max);
      },
      "");
}

// The figures draw the title as text; bytes that are no UTF-8 would reach
// the drawing as replacement marks in some formats and fail in others.
std::string check_title(const std::string& text) {
  return text::valid_utf8(text) ? std::string() : std::string(title_not_utf8);
}

// An empty name is a slip on the command line, not a place to write to.
std::string check_named(const std::string& text) { return text.empty() ? "must not be empty" : std::string(); }

// The window's rule makes "x.csv" into "x.zip": a name that would not be
// written as given is refused rather than changed.
std::string check_zip(const std::string& text) {
  if (text.empty()) return "must not be empty";
  const std::filesystem::path chosen = zip_choice(text);
  std::filesystem::path archive;
  try {
    archive = exporting::zip_layout(chosen).archive;
  } catch (const exporting::ZipError&) {
    return {};  // no file name: the save says so
  }
  // The comparison is with the completed name, not the typed one: "x" has already become "x.zip"
  // and passes, while "x.csv" would be archived as "x.zip" and is refused. Only the file names are
  // compared, not their folders.
  if (archive.filename() == chosen.filename()) return {};
  return "the archive would be written as \"" + archive.filename().string() +
         "\"; give that name, or one without an extension, not \"" + text + "\"";
}

// Keeps the order of first mention: "PNG,pdf,png" gives png, pdf. A repeated format would plan the
// same figure file twice, and write_outputs refuses a request in which two files are one.
std::vector<std::string> distinct_lower(const std::vector<std::string>& formats) {
  std::vector<std::string> out;
  for (const std::string& f : formats) {
    const std::string l = text::ascii_lower(f);
    if (std::find(out.begin(), out.end(), l) == out.end()) out.push_back(l);
  }
  return out;
}

const char* description =
    "Runs TARVEK's ROC significance analysis without a window: the same input rules, tables, "
    "figures and archive as the application's Plot press and Save commands.";

const char* footer =
    "Examples:\n"
    "  tarvek-batch -P 15 -Q 35 --tables --figures png,pdf --out results\n"
    "  tarvek-batch --scores cases.csv --outcome disease --score marker --json --precise-tails\n"
    "  tarvek-batch --scores cases.csv --outcome disease --score marker_a,marker_b --conf-level 0.9\n"
    "  tarvek-batch --manifest markers.csv --zip all --out runs --jobs 2\n"
    "  tarvek-batch --manifest markers.csv --out runs --shard 3/8     (the third of eight processes)\n"
    "  tarvek-batch --merge-summaries runs/summary-*-of-8.csv --out runs/summary.csv\n"
    "\n"
    "Exit status: 0 when everything asked for was written; 1 when a file could not be written; "
    "2 for a usage error, a critical input fault, a data or scores file that cannot be read or an analysis "
    "that cannot be computed; 130 or 143 when SIGINT or SIGTERM stopped it.";

}  // namespace

// Splits at the first x of either case: "695x600" gives "695" and "600". A further x stays in the
// second part and has to pass as part of the height. An x at the very end is no range error, since
// taking the rest from the end of the text yields an empty part.
std::optional<std::pair<int, int>> parse_figure_size(const std::string& text) {
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos) return std::nullopt;
  auto side = [](std::string_view s) { return read_whole_number(s, min_side_px, max_side_px); };
  const auto w = side(std::string_view(text).substr(0, x));
  const auto h = side(std::string_view(text).substr(x + 1));
  if (!w || !h) return std::nullopt;
  return std::pair{*w, *h};
}

// The same clamp as the default in parse_options: at least 1 job, at most 256, so 300 usable CPUs
// still give 256.
int default_jobs() { return std::clamp(engine::usable_cpus(), 1, max_jobs); }

ParseOutcome parse_options(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  BatchOptions o;
  // The thread budget is not capped as the jobs are: with 300 usable CPUs it stays 300 while the
  // jobs default to 256.
  o.threads = engine::usable_cpus();
  o.jobs = std::clamp(o.threads, 1, max_jobs);
  // Optional, so that an option left out differs from one given with an empty text; the checks
  // after the parse depend on that.
  std::optional<std::string> positives, negatives, zip, manifest, summary;
  // These defaults are texts too, so the help can show them and the conversions below treat them
  // like typed values. They have to lie within the limits of their checks, because those
  // conversions do not test for failure.
  std::string out_dir = ".", size = "695x600", resolution = std::to_string(o.analysis.resolution);
  std::string jobs = std::to_string(o.jobs);
  std::vector<std::string> formats;

  CLI::App app{description, "tarvek-batch"};
  app.footer(footer);
  app.set_version_flag("--version", std::string("tarvek-batch ") + TARVEK_VERSION);
  app.get_formatter()->column_width(34);

  app.failure_message([](const CLI::App*, const CLI::Error& e) {
    return std::string("tarvek-batch: error: ") + e.what() + "\nRun with --help for more information.\n";
  });

  // Not marked as required for CLI11, because the need depends on other options; the test follows
  // once all of them have been parsed.
  app.add_option("-P,--positives", positives, "Number of positive events P (required without --manifest or --scores)")
      ->type_name("COUNT");
  app.add_option("-Q,--negatives", negatives, "Number of negative events Q (required without --manifest or --scores)")
      ->type_name("COUNT");
  app.add_option("-N,--resolution", resolution, "Lattice resolution N, from 0 to 1000")
      ->type_name("N")
      ->check(whole_number(0, max_resolution))
      ->capture_default_str();
  // No check is attached to these three texts, so a malformed number passes the parse and is left
  // to the analysis.
  app.add_option("--auc", o.analysis.auc, "User-defined AUC")->type_name("NUMBER")->capture_default_str();
  app.add_option("--f1", o.analysis.f1, "F1 of the point (F1, H1)")->type_name("NUMBER")->capture_default_str();
  app.add_option("--h1", o.analysis.h1, "H1 of the point (F1, H1)")->type_name("NUMBER")->capture_default_str();
  app.add_option("--title", o.analysis.title, "Title of the figures")
      ->type_name("TEXT")
      ->check(CLI::Validator(check_title, ""));
  app.add_option("--data", o.analysis.data, "File of the user's ROC points; - reads standard input")
      ->type_name("FILE");
  // The match is exact: "Earth" is refused, unlike the figure formats, which may be in any letter
  // case.
  app.add_option("--view", o.analysis.view, "Axis terms of the figures: earth, med or math")
      ->type_name("VIEW")
      ->check(CLI::IsMember({"earth", "med", "math"}).description(""))
      ->capture_default_str();
  app.add_option("--out", out_dir, "Folder the tables and figures are written to (made when missing)")
      ->type_name("DIR")
      ->check(CLI::Validator(check_named, ""))
      ->capture_default_str();
  app.add_flag("--tables", o.output.tables, "Write the five tables as CSV files");
  // The list is split at the commas before the check runs, so check_format sees "png" and "pdf"
  // one at a time and its message names the one that failed.
  app.add_option("--figures", formats, "Write both figures in these formats, for example png,pdf,svg")
      ->type_name("FORMATS")
      ->delimiter(',')
      ->check(CLI::Validator(check_format, ""));
  app.add_option("--zip", zip, "Write the archive of \"Save all (.zip)\" to this file")
      ->type_name("FILE")
      ->check(CLI::Validator(check_zip, ""));
  app.add_option("--size", size, "Size of the figures in pixels, at 100 dpi")
      ->type_name("WxH")
      ->check(CLI::Validator(check_size, ""))
      ->capture_default_str();
  app.add_flag("--json", o.json, "Print a summary as JSON on standard output");
  app.add_option("--manifest", manifest,
                 "CSV file with one analysis per row (columns P, Q, N, AUC, F1, H1, title, data, scores, score, out)")
      ->type_name("FILE");
  app.add_option("--jobs", jobs, "Analyses run at once with --manifest (default: one per CPU this process may use)")
      ->type_name("JOBS")
      ->check(whole_number(1, max_jobs));
  app.add_option("--summary", summary,
                 "Summary CSV of a manifest run (default: <out>/summary.csv, or summary-K-of-N.csv for a shard)")
      ->type_name("FILE")
      ->check(CLI::Validator(check_named, ""));
  OptionGroups groups;
  add_option_groups(app, groups);

  try {
    app.parse(argc, argv);
    // Without a manifest or a merge, both counts are needed unless scores supply them, and
    // --summary has no use. In the other modes the counts may be missing, but "-" as data is
    // refused: standard input can be read only once, while several rows could ask for it. A single
    // run never reaches that branch, so "-" stays open to it.
    if (!manifest && !groups.merging()) {
      if (!positives && groups.scores.empty()) throw CLI::RequiredError("--positives (or --scores, or --manifest)");
      if (!negatives && groups.scores.empty()) throw CLI::RequiredError("--negatives (or --scores, or --manifest)");
      if (summary) throw CLI::ValidationError("--summary", "needs --manifest");
    } else if (o.analysis.data == "-") {
      throw CLI::ValidationError("--data", "- (standard input) cannot serve the rows of a manifest");
    }
  } catch (const CLI::ParseError& e) {
    // Help and version also arrive here as exceptions, with code 0 and their text sent to `out`.
    // The codes CLI11 gives to real errors are folded into exit status 2, which the footer
    // promises for usage errors.
    const int code = app.exit(e, out, err);
    return {std::nullopt, code == 0 ? exit_ok : exit_input_failed};
  }
  // Dereferenced without a test: a typed value has passed the same reader with the same limits,
  // and the default is in range. If a limit changes in the check it must change here too, or an
  // accepted text could leave nothing to dereference. The size below relies on check_size in the
  // same way.
  o.analysis.resolution = *read_whole_number(resolution, 0, max_resolution);
  o.jobs = *read_whole_number(jobs, 1, max_jobs);
  o.analysis.positives = positives.value_or("");
  o.analysis.negatives = negatives.value_or("");
  o.output.out_dir = out_dir;
  o.output.figure_formats = distinct_lower(formats);
  if (zip) o.output.zip = *zip;
  const auto wh = parse_figure_size(size);
  o.output.width_px = wh->first;
  o.output.height_px = wh->second;
  if (manifest) o.manifest = *manifest;
  if (summary) o.summary = *summary;
  try {
    // The groups are told whether --out was typed, which out_dir alone cannot show: "." may be the
    // default or the user's own choice. A conflict found here is thrown as a parse error and ends
    // like one from the parse itself.
    apply_option_groups(groups, app.count("--out") > 0, o);
  } catch (const CLI::ParseError& e) {
    return {std::nullopt, app.exit(e, out, err) == 0 ? exit_ok : exit_input_failed};
  }
  return {std::move(o), exit_ok};
}

}  // namespace tarvek::batch
