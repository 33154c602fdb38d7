/*
 * Runs validate_inputs on entry texts and checks the two things it produces: the AnalysisState
 * with the accepted values, and a list of WidgetEffect records that say how each field should
 * look. State is carried from press to press, so many tests press once with good values and again
 * with the text under test, to see whether a value is replaced, kept or swapped. The fault level
 * ifault is 0 for clean input, 1 when a default or a swap was applied, and 2 when there is a
 * critical message, even if milder ones stand beside it.
 */
#include "analysis/validation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvek::analysis {
namespace {

using F = InputField;
using Kind = WidgetEffect::Kind;
using Strings = std::vector<std::string>;

// Each sentence comes in two forms. The bare one goes to the critical list, and the one with the
// suffix goes to the non-critical list when a default took the value's place.
const std::string auc_crit =
    "User-defined AUC must have a numerical value in the closed interval [0.5, 1]";
const std::string auc_sub = auc_crit + " (else: use of default value)";
const std::string f1_crit = "F₁ must have a numerical value in the closed interval [0, 1]";
const std::string f1_sub = f1_crit + " (else: use of default value)";
const std::string h1_crit = "H₁ must have a numerical value in the closed interval [0, 1]";
const std::string h1_sub = h1_crit + " (else: use of default value)";
const std::string order_msg = "Value H1 must be greater than value F1 (else: input values inversion)";

// Fields in order: P, Q, slider, AUC, F1, H1, title. The title is one blank, not empty, which
// matters for ROCti_print below.
EntryTexts startup_texts() { return {"15", "35", 100, "0.51", "0.65", "0.75", " "}; }

// The first colour is expected on entry text without a complaint, the second on the resolution
// slider's highlight when its value is accepted.
const EntryLook look{"black", "#d9d9d9"};

// One user session. The state outlives each run, so a later press sees the values accepted
// earlier, while effects holds the latest press alone.
struct Press {
  AnalysisState state;
  std::vector<WidgetEffect> effects;

  void run(const EntryTexts& texts) {
    effects.clear();
    validate_inputs(texts, look, state, effects);
  }
  // The value the last effect of this kind left on the field, if any.
  std::optional<std::string> last(Kind kind, InputField field) const {
    // The loop runs to the end so that a later effect overrides an earlier one, which gives what
    // the field finally shows. An empty result means the press left that property untouched, and
    // tests rely on telling this apart from a repaint in the usual colour.
    std::optional<std::string> v;
    for (const auto& e : effects)
      if (e.kind == kind && e.field == field) v = e.value;
    return v;
  }
  const Strings& critical() const { return state.input_error_message.critical; }
  const Strings& non_critical() const { return state.input_error_message.non_critical; }
};

TEST(Validation, StartupValuesHaveNoFault) {
  Press p;
  p.run(startup_texts());
  EXPECT_EQ(p.state.ifault, 0);
  EXPECT_TRUE(p.critical().empty());
  EXPECT_TRUE(p.non_critical().empty());
  EXPECT_EQ(p.state.p, 15);
  EXPECT_EQ(p.state.q, 35);
  EXPECT_EQ(p.state.N, 100);
  EXPECT_EQ(p.state.N_entry, 100);
  EXPECT_EQ(p.state.uauc, 0.51);
  EXPECT_EQ(p.state.f1, 0.65);
  EXPECT_EQ(p.state.h1, 0.75);
  // The title is trimmed to nothing here, but the printed form stays one blank.
  EXPECT_EQ(p.state.ROCti, "");
  EXPECT_EQ(p.state.ROCti_print, " ");
  EXPECT_EQ(p.last(Kind::foreground, F::f1), "black");
  EXPECT_EQ(p.last(Kind::foreground, F::h1), "black");
  EXPECT_EQ(p.last(Kind::highlight_background, F::resolution), "#d9d9d9");
  // Write-backs in the order AUC, F1, H1, each as its shortest text.
  std::vector<WidgetEffect> writes;
  // Comparing the whole filtered list also proves that no other field, such as P or Q, gets its
  // text rewritten.
  for (const auto& e : p.effects)
    if (e.kind == Kind::write_back) writes.push_back(e);
  const std::vector<WidgetEffect> expected{{Kind::write_back, F::uauc, "0.51"},
                                           {Kind::write_back, F::f1, "0.65"},
                                           {Kind::write_back, F::h1, "0.75"}};
  EXPECT_EQ(writes, expected);
}

// The first press accepts 15, so a 15 after a rejected text means the old value was kept. Rejected
// numbers below the limit are still stored, cut towards zero: 2.5 leaves 2, 0.5 leaves 0, and
// -1e300 ends at INT64_MIN. Texts that give no finite number, and numbers above 1000000000, leave
// 15 in place. The longer message is for whole numbers above the limit; 3000000000.5 is not whole
// and gets the plain one.
TEST(Validation, CountsOfEvents) {
  const std::string p_msg = "P must be positive integer";
  const struct {
    const char* text;
    std::optional<std::int64_t> p;  // accepted value afterwards (start: 15 kept)
    bool rejected;
    std::string message;
  } cases[] = {
      {"15.0", 15, false, ""},
      {"1.5e1", 15, false, ""},
      {" 7 ", 7, false, ""},
      {"1", 1, false, ""},
      {"1000000000", 1'000'000'000, false, ""},
      {"2.5", 2, true, p_msg},
      {"-3", -3, true, p_msg},
      {"0.5", 0, true, p_msg},
      {"0", 0, true, p_msg},
      {"-1e300", INT64_MIN, true, p_msg},
      {"abc", 15, true, p_msg},
      {"", 15, true, p_msg},
      {"inf", 15, true, p_msg},
      {"1e999", 15, true, p_msg},
      {"nan", 15, true, p_msg},
      {"1000000001", 15, true, p_msg + " not greater than 1000000000"},
      {"1e300", 15, true, p_msg + " not greater than 1000000000"},
      {"3000000000.5", 15, true, p_msg},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Press press;
    press.run(startup_texts());
    auto texts = startup_texts();
    texts.positives = c.text;
    press.run(texts);
    EXPECT_EQ(press.state.p, c.p);
    EXPECT_EQ(press.last(Kind::background, F::positives), c.rejected ? "pink" : "white");
    // A count is judged through its background alone: its text colour and its text stay as the
    // user left them.
    EXPECT_FALSE(press.last(Kind::foreground, F::positives).has_value());
    EXPECT_FALSE(press.last(Kind::write_back, F::positives).has_value());
    EXPECT_EQ(press.critical(), c.rejected ? Strings{c.message} : Strings{});
    EXPECT_EQ(press.state.ifault, c.rejected ? 2 : 0);
  }
}

// With no earlier press there is nothing to fall back on, so the unreadable P stays unset. Q is
// rejected as well, yet the whole part of 2.5 is stored. One bad count does not stop the check of
// the other.
TEST(Validation, BothCountsWrongGiveTwoMessagesPFirst) {
  Press press;
  auto texts = startup_texts();
  texts.positives = "x";
  texts.negatives = "2.5";
  press.run(texts);
  EXPECT_EQ(press.critical(), (Strings{"P must be positive integer", "Q must be positive integer"}));
  EXPECT_EQ(press.last(Kind::background, F::negatives), "pink");
  EXPECT_FALSE(press.state.p.has_value());
  EXPECT_EQ(press.state.q, 2);
}

// N keeps the last accepted resolution, while N_entry records what the slider showed, here 100
// against 0. The third press shows that an accepted value clears both the fault and the crimson
// highlight.
TEST(Validation, ResolutionZeroKeepsTheAcceptedResolution) {
  Press press;
  press.run(startup_texts());
  auto texts = startup_texts();
  texts.slider = 0;
  press.run(texts);
  EXPECT_EQ(press.state.ifault, 2);
  EXPECT_EQ(press.critical(), Strings{"Resolution must be greater than 0"});
  EXPECT_EQ(press.state.N, 100);
  EXPECT_EQ(press.state.N_entry, 0);
  EXPECT_EQ(press.last(Kind::highlight_background, F::resolution), "crimson");
  texts.slider = 100;
  press.run(texts);
  EXPECT_EQ(press.state.ifault, 0);
  EXPECT_EQ(press.last(Kind::highlight_background, F::resolution), "#d9d9d9");
}

TEST(Validation, UserDefinedAuc) {
  // Differs from the default 0.51 on purpose: a result of 0.51 then means substitution and 0.7
  // means the old value was kept.
  const double kept = 0.7;  // accepted by an earlier press
  const struct {
    const char* text;
    std::optional<std::string> written;  // write-back text
    const char* background;
    std::optional<std::string> text_colour;  // nullopt: left unchanged
    double uauc;
    double entered;  // NaN: the no-number mark
    int ifault;
    std::string message;
  } cases[] = {
      {"0.49996", "0.5", "white", "black", 0.5, 0.5, 0, ""},
      {"0.00004", "0.0", "pink", "black", 0.0, 0.0, 2, auc_crit},
      {"1.00004", "1.0", "white", "black", 1.0, 1.0, 0, ""},
      {"0.3", "0.3", "white", "crimson", 0.51, 0.3, 1, auc_sub},
      {"1", "1.0", "white", "black", 1.0, 1.0, 0, ""},
      {"0.123456", "0.1235", "white", "crimson", 0.51, 0.1235, 1, auc_sub},
      {"0.03125", "0.0312", "white", "crimson", 0.51, 0.0312, 1, auc_sub},
      {"-0.2", "-0.2", "pink", "black", -0.2, -0.2, 2, auc_crit},
      {"1.5", "1.5", "pink", "black", 1.5, 1.5, 2, auc_crit},
      {"inf", "Inf", "pink", "black", HUGE_VAL, HUGE_VAL, 2, auc_crit},
      {"-inf", "-Inf", "pink", "black", -HUGE_VAL, -HUGE_VAL, 2, auc_crit},
      {"nan", std::nullopt, "pink", std::nullopt, kept, NAN, 2, auc_crit},
      {"abc", std::nullopt, "pink", std::nullopt, kept, NAN, 2, auc_crit},
      {"0,6", std::nullopt, "pink", std::nullopt, kept, NAN, 2, auc_crit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Press press;
    auto texts = startup_texts();
    texts.uauc = "0.7";
    press.run(texts);
    texts.uauc = c.text;
    press.run(texts);
    EXPECT_EQ(press.last(Kind::write_back, F::uauc), c.written);
    EXPECT_EQ(press.last(Kind::background, F::uauc), c.background);
    EXPECT_EQ(press.last(Kind::foreground, F::uauc), c.text_colour);
    EXPECT_EQ(press.state.uauc, c.uauc);
    // NaN is unequal to itself, so EXPECT_EQ could not match it. The entry must be set even for
    // unreadable text, since it is dereferenced here.
    if (std::isnan(c.entered)) {
      EXPECT_TRUE(std::isnan(*press.state.uauc_entry));
    } else {
      EXPECT_EQ(press.state.uauc_entry, c.entered);
    }
    EXPECT_EQ(press.state.ifault, c.ifault);
    Strings messages = c.ifault == 2 ? press.critical() : press.non_critical();
    EXPECT_EQ(messages, c.message.empty() ? Strings{} : Strings{c.message});
  }
}

// Unlike the AUC, a number out of range is not critical here: it is replaced by 0.65 and raises
// f1_crit_fault. H1 stays at 0.75 in all rows, so 1.00004, rounded to 1.0, is in range but too
// large, and the order check swaps it: F1 becomes 0.75.
TEST(Validation, PointF1) {
  const struct {
    const char* text;
    std::optional<std::string> written;
    const char* background;
    const char* text_colour;  // after the F1/H1 order check
    double f1;  // after the F1/H1 order check
    // Says that the default was substituted, not that the text is crimson: in the 1.00004 row the
    // colour comes from the swap and the flag stays 0.
    int crit_fault;
    int ifault;
    Strings critical, non_critical;
  } cases[] = {
      {"0.3", "0.3", "white", "black", 0.3, 0, 0, {}, {}},
      {"0", "0.0", "white", "black", 0.0, 0, 0, {}, {}},
      {"0.00004", "0.0", "white", "black", 0.0, 0, 0, {}, {}},
      {"1.00004", "1.0", "white", "crimson", 0.75, 0, 1, {}, {order_msg}},
      {"inf", "Inf", "white", "crimson", 0.65, 1, 1, {}, {f1_sub}},
      {"-0.1", "-0.1", "white", "crimson", 0.65, 1, 1, {}, {f1_sub}},
      {"-0.00001", "-0.0", "white", "black", -0.0, 0, 0, {}, {}},
      // Not parsing keeps the earlier 0.4 and its flag (0).
      {"nan", std::nullopt, "pink", "black", 0.4, 0, 2, {f1_crit}, {}},
      {"abc", std::nullopt, "pink", "black", 0.4, 0, 2, {f1_crit}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Press press;
    auto texts = startup_texts();
    texts.f1 = "0.4";
    press.run(texts);
    texts.f1 = c.text;
    press.run(texts);
    EXPECT_EQ(press.last(Kind::write_back, F::f1), c.written);
    EXPECT_EQ(press.last(Kind::background, F::f1), c.background);
    EXPECT_EQ(press.last(Kind::foreground, F::f1), c.text_colour);
    // -0.0 equals 0.0 in this comparison, so the sign is pinned down by the written text "-0.0"
    // alone.
    EXPECT_EQ(press.state.f1, c.f1);
    EXPECT_EQ(press.state.f1_crit_fault, c.crit_fault);
    EXPECT_EQ(press.state.ifault, c.ifault);
    EXPECT_EQ(press.critical(), c.critical);
    EXPECT_EQ(press.non_critical(), c.non_critical);
  }
}

// The range check comes before the order check. F1 = 1.5 is out of range and becomes 0.65; that
// exceeds H1 = 0.5, so the two change places. The fields and the _entry values still hold what was
// typed, 1.5 and 0.5, neither substituted nor swapped.
TEST(Validation, SubstituteThenSwap) {
  Press press;
  auto texts = startup_texts();
  texts.f1 = "1.5";
  texts.h1 = "0.5";
  press.run(texts);
  EXPECT_EQ(press.state.f1, 0.5);
  EXPECT_EQ(press.state.h1, 0.65);
  EXPECT_EQ(press.non_critical(), (Strings{f1_sub, order_msg}));
  EXPECT_EQ(press.state.ifault, 1);
  EXPECT_EQ(press.last(Kind::write_back, F::f1), "1.5");
  EXPECT_EQ(press.last(Kind::write_back, F::h1), "0.5");
  EXPECT_EQ(press.last(Kind::foreground, F::f1), "crimson");
  EXPECT_EQ(press.last(Kind::foreground, F::h1), "crimson");
  EXPECT_EQ(press.state.f1_entry, 1.5);
  EXPECT_EQ(press.state.h1_entry, 0.5);
}

// The swap needs F1 strictly above H1. Equal values pass without a fault, although the order
// message speaks of "greater than".
TEST(Validation, EqualPointsAreNotSwapped) {
  Press press;
  auto texts = startup_texts();
  texts.f1 = texts.h1 = "0.6";
  press.run(texts);
  EXPECT_EQ(press.state.ifault, 0);
  EXPECT_EQ(press.last(Kind::foreground, F::f1), "black");
}

// H1 = 2 is replaced by 0.75, which is still above 0.2, so no swap follows. Without a swap each
// field is coloured by its own flag, and F1 stays black.
TEST(Validation, H1SubstituteColoursOnlyH1) {
  Press press;
  auto texts = startup_texts();
  texts.f1 = "0.2";
  texts.h1 = "2";
  press.run(texts);
  EXPECT_EQ(press.state.h1, 0.75);
  EXPECT_EQ(press.non_critical(), Strings{h1_sub});
  EXPECT_EQ(press.last(Kind::foreground, F::f1), "black");
  EXPECT_EQ(press.last(Kind::foreground, F::h1), "crimson");
}

// The order check needs both values. F1 has neither a new nor a kept one here, so there is no
// order message and no text colour for it.
TEST(Validation, FirstPressWithUnreadableF1HasNoOrderMessage) {
  Press press;
  auto texts = startup_texts();
  texts.f1 = "abc";
  press.run(texts);
  EXPECT_EQ(press.state.ifault, 2);
  EXPECT_EQ(press.critical(), Strings{f1_crit});
  EXPECT_TRUE(press.non_critical().empty());
  EXPECT_FALSE(press.last(Kind::foreground, F::f1).has_value());
  EXPECT_FALSE(press.state.f1.has_value());
}

// The unreadable F1 falls back to 0.3 from the first press, and that kept value is compared with
// the new H1 of 0.2. They are swapped, and both fields turn crimson. The milder order message does
// not lower ifault from 2.
TEST(Validation, KeptValueIsSwappedByTheOrderCheck) {
  Press press;
  auto texts = startup_texts();
  texts.f1 = "0.3";
  texts.h1 = "0.8";
  press.run(texts);
  texts.f1 = "abc";
  texts.h1 = "0.2";
  press.run(texts);
  EXPECT_EQ(press.critical(), Strings{f1_crit});
  EXPECT_EQ(press.non_critical(), Strings{order_msg});
  EXPECT_EQ(press.state.f1, 0.2);
  EXPECT_EQ(press.state.h1, 0.3);
  EXPECT_EQ(press.last(Kind::foreground, F::f1), "crimson");
  EXPECT_EQ(press.last(Kind::foreground, F::h1), "crimson");
  EXPECT_EQ(press.state.ifault, 2);
}

TEST(Validation, SubstitutedFlagColoursALaterUnreadablePress) {
  // F1 out of range sets its flag; a later unreadable F1 keeps flag and value,
  // so the order check paints it crimson again.
  Press press;
  auto texts = startup_texts();
  texts.f1 = "7";
  press.run(texts);
  texts.f1 = "?";
  press.run(texts);
  // 0.65 is below the start-up H1 of 0.75, so nothing is swapped and the crimson can come from the
  // kept flag alone.
  EXPECT_EQ(press.state.f1, 0.65);
  EXPECT_EQ(press.state.f1_crit_fault, 1);
  EXPECT_EQ(press.last(Kind::foreground, F::f1), "crimson");
}

// Each check fails or substitutes in one press: AUC 0.2 becomes 0.51, F1 -1 becomes 0.65, and H1
// 0.1 is valid but smaller than 0.65, which adds the order message last. A title with visible
// characters is trimmed for both ROCti and ROCti_print. The good press afterwards must not inherit
// old messages.
TEST(Validation, MessagesStandInTheOrderOfTheChecksAndListsAreEmptiedEachPress) {
  Press press;
  EntryTexts texts{"0", "x", 0, "0.2", "-1", "0.1", "  My title\t"};
  press.run(texts);
  EXPECT_EQ(press.critical(), (Strings{"P must be positive integer", "Q must be positive integer",
                                       "Resolution must be greater than 0"}));
  EXPECT_EQ(press.non_critical(), (Strings{auc_sub, f1_sub, order_msg}));
  EXPECT_EQ(press.state.ROCti, "My title");
  EXPECT_EQ(press.state.ROCti_print, "My title");
  press.run(startup_texts());
  EXPECT_TRUE(press.critical().empty());
  EXPECT_TRUE(press.non_critical().empty());
  EXPECT_EQ(press.state.ifault, 0);
}

}  // namespace
}  // namespace tarvek::analysis
