#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

/// Expects `statement` to throw `Error` with a message that holds `text`.
#define EXPECT_RAISES(statement, Error, text) \
  EXPECT_THAT([&] { statement; }, ::testing::ThrowsMessage<Error>(::testing::HasSubstr(text)))

namespace test {

/// The running test's own folder, removed when it ends. It is the current directory at the test's start and
/// holds its XDG_RUNTIME_DIR, so no test sees another's files or engines.
const std::filesystem::path& Folder();

/// The absolute path of `name` in the test's folder.
inline std::string PathOf(const std::string& name) { return Folder() / name; }

/// Sets an environment variable for as long as it lives, as for `TMPDIR` to name another temporary folder.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    setenv(name, value.c_str(), 1);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ~ScopedVariable() {
    if (FOld)
      setenv(FName, FOld->c_str(), 1);
    else
      unsetenv(FName);
  }

 private:
  const char* FName;
  std::optional<std::string> FOld;
};

/// Waits until `condition` holds; false when it still doesn't after a generous time.
bool Eventually(auto condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace test
