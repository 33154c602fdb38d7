#include "analysis/validation.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "analysis/number_reading.h"
#include "engine/limits.h"
#include "engine/number_text.h"
#include "text/text_space.h"

namespace tarvek::analysis {

namespace {

using Kind = WidgetEffect::Kind;

constexpr const char* pink = "pink";
constexpr const char* white = "white";
constexpr const char* crimson = "crimson";

constexpr std::string_view auc_message =
    "User-defined AUC must have a numerical value in the closed interval [0.5, 1]";

struct CountInput {
  InputField field;
  const char* letter;  // "P" or "Q"
};

// The number read, or nothing for text that does not parse or reads as nan:
// every check treats a not-a-number value as text that does not parse.
std::optional<double> read_checked(std::string_view text) {
  const auto v = read_number(text);
  if (!v || std::isnan(*v)) return std::nullopt;
  return v;
}

// P or Q. A count above the engine's maximum is rejected like any
// other wrong count, with a message naming the maximum, and is never stored,
// so no later run (a view change included) can hand it to the engine.
void check_count(const CountInput& in, std::string_view text, std::optional<std::int64_t>& accepted,
                 AnalysisState& state, std::vector<WidgetEffect>& effects) {
  const std::string plain = std::string(in.letter) + " must be positive integer";
  const auto v = read_checked(text);
  if (!v || std::isinf(*v)) {
    effects.push_back({Kind::background, in.field, pink});
    add_critical(state, plain);
    return;
  }
  const double truncated = std::trunc(*v);
  const auto max = static_cast<double>(engine::max_count);
  if (truncated != *v || *v < 1) {
    effects.push_back({Kind::background, in.field, pink});
    add_critical(state, plain);
    if (truncated <= max) {
      // Below the range of the type the value stays what it is: below 1.
      constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
      accepted = truncated < static_cast<double>(lowest) ? lowest
                                                         : static_cast<std::int64_t>(truncated);
    }
    return;
  }
  if (*v > max) {
    effects.push_back({Kind::background, in.field, pink});
    add_critical(state, plain + " not greater than " + std::to_string(engine::max_count));
    return;
  }
  effects.push_back({Kind::background, in.field, white});
  accepted = static_cast<std::int64_t>(*v);
}

// The number rounded to 4 decimals and written back at once, before any
// range test; nothing when the text does not parse (then nothing is written).
std::optional<double> read_rounded(std::string_view text, InputField field,
                                   std::vector<WidgetEffect>& effects) {
  const auto v = read_checked(text);
  if (!v) return std::nullopt;
  const double rounded = engine::round_decimals(*v, 4);
  effects.push_back({Kind::write_back, field, entry_text(rounded)});
  return rounded;
}

void check_uauc(const EntryTexts& texts, const EntryLook& look, AnalysisState& state,
                std::vector<WidgetEffect>& effects) {
  const auto a = read_rounded(texts.uauc, InputField::uauc, effects);
  const std::string message(auc_message);
  if (!a) {
    state.uauc_entry = std::numeric_limits<double>::quiet_NaN();
    effects.push_back({Kind::background, InputField::uauc, pink});
    add_critical(state, message);
    return;
  }
  state.uauc_entry = *a;
  if (*a <= 0 || *a > 1) {
    effects.push_back({Kind::background, InputField::uauc, pink});
    effects.push_back({Kind::foreground, InputField::uauc, look.normal_text});
    add_critical(state, message);
    state.uauc = *a;
  } else if (*a < 0.5) {
    effects.push_back({Kind::background, InputField::uauc, white});
    effects.push_back({Kind::foreground, InputField::uauc, crimson});
    add_non_critical(state, message + " (else: use of default value)");
    state.uauc = uauc_substitute;
  } else {
    effects.push_back({Kind::background, InputField::uauc, white});
    effects.push_back({Kind::foreground, InputField::uauc, look.normal_text});
    state.uauc = *a;
  }
}

struct PointInput {
  InputField field;
  const char* name;  // "F₁" or "H₁"
  double substitute;
};

// F1 or H1. The text colour of an accepted value is left to check_order,
// which may swap the two.
void check_point(const PointInput& in, std::string_view text, std::optional<double>& accepted,
                 std::optional<double>& entered, std::optional<int>& crit_fault,
                 AnalysisState& state, std::vector<WidgetEffect>& effects) {
  const auto v = read_rounded(text, in.field, effects);
  const std::string message =
      std::string(in.name) + " must have a numerical value in the closed interval [0, 1]";
  if (!v) {
    entered = std::numeric_limits<double>::quiet_NaN();
    effects.push_back({Kind::background, in.field, pink});
    add_critical(state, message);
    return;
  }
  entered = *v;
  effects.push_back({Kind::background, in.field, white});
  if (*v < 0 || *v > 1) {
    effects.push_back({Kind::foreground, in.field, crimson});
    add_non_critical(state, message + " (else: use of default value)");
    accepted = in.substitute;
    crit_fault = 1;
  } else {
    accepted = *v;
    crit_fault = 0;
  }
}

void check_order(const EntryLook& look, AnalysisState& state,
                 std::vector<WidgetEffect>& effects) {
  if (!state.f1 || !state.h1) {
    // Only when that input has never parsed; its critical message is listed.
    state.ifault = 2;
    return;
  }
  if (*state.f1 > *state.h1) {
    std::swap(state.f1, state.h1);
    effects.push_back({Kind::foreground, InputField::f1, crimson});
    effects.push_back({Kind::foreground, InputField::h1, crimson});
    add_non_critical(state, "Value H1 must be greater than value F1 (else: input values inversion)");
    return;
  }
  auto colour = [&](const std::optional<int>& flag) {
    return flag.value_or(0) == 1 ? std::string(crimson) : look.normal_text;
  };
  effects.push_back({Kind::foreground, InputField::f1, colour(state.f1_crit_fault)});
  effects.push_back({Kind::foreground, InputField::h1, colour(state.h1_crit_fault)});
}

}  // namespace

void add_non_critical(AnalysisState& state, std::string message) {
  state.input_error_message.non_critical.push_back(std::move(message));
  if (state.ifault < 1) state.ifault = 1;
}

void add_critical(AnalysisState& state, std::string message) {
  state.input_error_message.critical.push_back(std::move(message));
  state.ifault = 2;
}

void validate_inputs(const EntryTexts& texts, const EntryLook& look, AnalysisState& state,
                     std::vector<WidgetEffect>& effects) {
  state.input_error_message = {};
  state.ifault = 0;

  check_count({InputField::positives, "P"}, texts.positives, state.p, state, effects);
  check_count({InputField::negatives, "Q"}, texts.negatives, state.q, state, effects);

  state.N_entry = texts.slider;
  if (texts.slider == 0) {
    effects.push_back({Kind::highlight_background, InputField::resolution, crimson});
    add_critical(state, "Resolution must be greater than 0");
  } else {
    state.N = texts.slider;
    effects.push_back({Kind::highlight_background, InputField::resolution, look.results_background});
  }

  check_uauc(texts, look, state, effects);
  check_point({InputField::f1, "F₁", f1_substitute}, texts.f1, state.f1, state.f1_entry,
              state.f1_crit_fault, state, effects);
  check_point({InputField::h1, "H₁", h1_substitute}, texts.h1, state.h1, state.h1_entry,
              state.h1_crit_fault, state, effects);

  const std::string title(text::trim_space(texts.title));
  state.ROCti_print = title.empty() ? std::string(" ") : title;
  state.ROCti = title;

  check_order(look, state, effects);
}

}  // namespace tarvek::analysis
