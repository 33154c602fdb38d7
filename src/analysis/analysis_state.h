// AnalysisState: the one record of the analysis inputs, the fault level and
// the snapshot of the last completed run. Written by the Plot press and the
// run control, read by every handler. Unset values are empty optionals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/user_roc_data.h"

namespace tarvek::analysis {

struct FaultMessages {
  std::vector<std::string> critical;
  std::vector<std::string> non_critical;
};

struct AnalysisState {
  // Values of the last Plot press. The "entered" numbers hold NaN as the
  // no-number mark, which equals nothing in any comparison.
  std::optional<std::int64_t> p;
  std::optional<std::int64_t> q;
  std::optional<int> N_entry;
  std::optional<int> N;
  std::optional<double> uauc_entry;
  std::optional<double> uauc;
  std::optional<double> f1_entry;
  std::optional<double> f1;
  std::optional<double> h1_entry;
  std::optional<double> h1;
  std::optional<std::string> ROCti;
  std::optional<std::string> ROCti_print;
  std::string inFile_temp;              // pending data-file path, empty at start
  std::optional<std::string> inFile;    // data-file path in force
  engine::SharedUserRocData raw_data = engine::share(engine::UserRocData::none());  // never null
  int ifault = 0;
  FaultMessages input_error_message;
  std::string text_error_message;

  // Kept by validation between presses: 1 when the last reading of F1 (H1)
  // was out of range and replaced by its substitute.
  std::optional<int> f1_crit_fault;
  std::optional<int> h1_crit_fault;

  // Snapshot of the last completed run.
  std::optional<std::int64_t> p_old;
  std::optional<std::int64_t> q_old;
  std::optional<int> N_old;
  std::optional<double> uauc_old;
  std::optional<double> f1_old;
  std::optional<double> h1_old;
  std::optional<std::string> ROCti_old;
  std::optional<std::string> view_style_old;  // the style its figures were drawn in
  engine::SharedUserRocData raw_data_old = engine::share(engine::UserRocData::none());  // never null

  int situation = 0;                    // 1 once a run has drawn its figures
  std::string act_view_style = "earth";  // "earth", "med" or "math"
};

}  // namespace tarvek::analysis
