#include "analysis/watch_decision.h"

#include <optional>

#include "analysis/number_reading.h"
#include "text/text_space.h"

namespace tarvek::analysis {

namespace {

enum class Test { holds, fails, unreadable };

// A not-a-number reading parses here but equals nothing, and so does the
// no-number mark kept in the state.
template <class Kept>
Test compare(const std::optional<double>& now, const std::optional<Kept>& kept, bool unset) {
  if (!now) return Test::unreadable;
  if (unset) return Test::holds;
  if (!kept) return Test::fails;
  return static_cast<double>(*kept) == *now ? Test::holds : Test::fails;
}

}  // namespace

WatchVerdict watch_decision(const AnalysisState& s,
                            const std::function<std::string(InputField)>& read) {
  auto number = [&](InputField in) { return read_number(read(in)); };
  auto verdict = [](Test t) -> std::optional<WatchVerdict> {
    if (t == Test::unreadable) return WatchVerdict::keep;
    if (t == Test::fails) return WatchVerdict::changed;
    return std::nullopt;
  };

  if (auto v = verdict(compare(number(InputField::positives), s.p, !s.p))) return *v;
  if (auto v = verdict(compare(number(InputField::negatives), s.q, !s.q))) return *v;
  // The slider is compared with the value at the last press, but counts as
  // unset only while no press has accepted a resolution.
  if (auto v = verdict(compare(number(InputField::resolution), s.N_entry, !s.N))) return *v;
  if (auto v = verdict(compare(number(InputField::f1), s.f1_entry, !s.f1))) return *v;
  if (auto v = verdict(compare(number(InputField::h1), s.h1_entry, !s.h1))) return *v;
  if (auto v = verdict(compare(number(InputField::uauc), s.uauc_entry, !s.uauc))) return *v;

  if (s.ROCti && std::string(text::trim_space(read(InputField::title))) != *s.ROCti)
    return WatchVerdict::changed;

  const bool path_same = !s.inFile || s.inFile_temp.empty() ||
                         std::string(text::trim_space(s.inFile_temp)) == *s.inFile;
  return path_same ? WatchVerdict::unchanged : WatchVerdict::changed;
}

}  // namespace tarvek::analysis
