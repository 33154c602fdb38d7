// EngineError: a computation that cannot deliver a result.
// Thrown by the significance engine, caught by the run control.
// Guarantees: what() is a complete sentence a user can act on.
#pragma once

#include <stdexcept>

namespace tarvek::engine {

class EngineError : public std::runtime_error {
  using runtime_error::runtime_error;
};

}  // namespace tarvek::engine
