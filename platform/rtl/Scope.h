#pragma once

#include <exception>
#include <utility>

namespace vcl {

/// Runs an action that doesn't throw at the end of a scope, unless it was dismissed.
template <class Action>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(Action action) : FAction(std::move(action)) {}
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  ~ScopeExit() {
    if (FArmed) FAction();
  }

  void Dismiss() { FArmed = false; }

 private:
  Action FAction;
  bool FArmed = true;
};

/// Gives a variable another value until the end of a scope.
template <class T>
class [[nodiscard]] ScopedValue {
 public:
  template <class U>
  ScopedValue(T& variable, U&& value)
      : FVariable(variable), FSaved(std::exchange(variable, std::forward<U>(value))) {}
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;
  ~ScopedValue() { FVariable = std::move(FSaved); }

 private:
  T& FVariable;
  T FSaved;
};

/// For a clean-up that may itself throw: runs `body`, then `cleanUp` in any case. When both throw, the body's
/// error is the one that passes.
void TryFinally(auto body, auto cleanUp) {
  try {
    body();
  } catch (...) {
    try {
      cleanUp();
    } catch (const std::exception&) {
    }
    throw;
  }
  cleanUp();
}

}  // namespace vcl
