// Scores file: one case per row of a CSV or TSV file with a header, its outcome (an event or not)
// and its score, read with libcsv. Used by tarvek-batch's --scores and the manifest's scores
// column. Guarantees: every case is read or the reading fails naming the file and the line;
// nothing is guessed: an outcome is one of the accepted values, a score a finite number.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarvek::batch {

struct ScoresOptions {
  std::string outcome_column;            // header name; empty: the first column
  std::string score_column;              // header name; empty: the second column
  std::optional<std::string> positive;   // the outcome of an event; unset: 1, true or yes
};

struct Scores {
  std::vector<double> events;      // scores of the cases with the event, in file order
  std::vector<double> non_events;  // and of the cases without
  std::size_t last_line = 0;       // line of the last case
  // One list per further score column, aligned with `events` and `non_events`.
  std::vector<std::vector<double>> more_events, more_non_events;
};

class ScoresError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads the whole text of a scores file; `source` names it in messages
// ("scores file "x.csv": line 7: ..."). The delimiter is a tab when the
// header line holds one, a comma otherwise; cells may be quoted. Columns are
// found by name, ignoring letter case. Without `positive`, an outcome is 1,
// true or yes for an event and 0, false or no for none (any letter case);
// with it, the cell equal to `positive` is an event and one other value, the
// same throughout, is none. Throws ScoresError for a missing column, an
// empty cell, a score that is not a finite number, an outcome that is
// neither value, and a file whose cases are all of one class.
// `more_columns`: further score columns (header names) read beside the
// score, the same cases scored otherwise, for comparing their curves.
Scores read_scores(std::string_view text, const std::string& source, const ScoresOptions& options,
                   const std::vector<std::string>& more_columns = {});

// The same from a file (source: its path) or from a stream (standard input: "-").
Scores read_scores_file(const std::string& path, const ScoresOptions& options,
                        const std::vector<std::string>& more_columns = {});
Scores read_scores_stream(std::istream& in, const std::string& source, const ScoresOptions& options,
                          const std::vector<std::string>& more_columns = {});

}  // namespace tarvek::batch
