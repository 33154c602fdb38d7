// Source date environment: SOURCE_DATE_EPOCH set or cleared for one test and
// put back afterwards. Used by the tests of reproducible figures and archives.
// Guarantees: the variable holds what it held before once the object is gone.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

#include "files/source_date.h"

namespace tarvek::testing {

class SourceDateEnv {
 public:
  // nullptr clears the variable.
  explicit SourceDateEnv(const char* value) {
    if (const char* old = ::getenv(files::source_date_variable)) old_ = old;
    if (value)
      ::setenv(files::source_date_variable, value, 1);
    else
      ::unsetenv(files::source_date_variable);
  }
  ~SourceDateEnv() {
    if (old_)
      ::setenv(files::source_date_variable, old_->c_str(), 1);
    else
      ::unsetenv(files::source_date_variable);
  }
  SourceDateEnv(const SourceDateEnv&) = delete;
  SourceDateEnv& operator=(const SourceDateEnv&) = delete;

 private:
  std::optional<std::string> old_;
};

}  // namespace tarvek::testing
