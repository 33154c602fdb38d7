// InputField: one input of a Plot press, named by what it holds. Validation
// and the change watcher speak of fields; the window maps each field to its
// entry (or scale) and its watched variable. Guarantees: one name per input.
#pragma once

namespace tarvek::analysis {

enum class InputField { positives, negatives, resolution, uauc, f1, h1, title };

}  // namespace tarvek::analysis
