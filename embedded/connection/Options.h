#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace embedded {

/// A connection's options. Names have any case; an unknown name or an unfit value is thrown as an `Error`.
class Options {
 public:
  Options();

  std::string Get(std::string_view name) const;
  void Set(std::string_view name, std::string_view value);

  /// How long a change waits for another connection's transaction.
  std::chrono::milliseconds GetLockTimeout() const;

 private:
  std::vector<int> FValues;
};

}  // namespace embedded
