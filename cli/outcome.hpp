#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tintweave::cli {

// Why a step of the command line cannot go on: one line for standard error,
// without the program's name.
struct failure {
  std::string message;
};

// What a step of the command line returns: its value, or the failure that
// ends the run. The one shape every step of cli/ uses.
template <class T>
class outcome {
 public:
  outcome(T value) : state_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  outcome(failure f) : state_(std::move(f)) {}    // NOLINT(google-explicit-constructor)

  explicit operator bool() const { return state_.index() == 0; }
  T& operator*() { return std::get<0>(state_); }
  const T& operator*() const { return std::get<0>(state_); }
  T* operator->() { return &std::get<0>(state_); }
  const T* operator->() const { return &std::get<0>(state_); }
  const std::string& error() const { return std::get<1>(state_).message; }

 private:
  std::variant<T, failure> state_;
};

}  // namespace tintweave::cli
