#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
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
