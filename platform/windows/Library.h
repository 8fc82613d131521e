#pragma once

#include <memory>
#include <optional>
#include <string>

namespace win {

/// The absolute path of the library `file`: as named when it has a folder, else beside the program, beside
/// the library that holds this code, in ../lib from the program, along LD_LIBRARY_PATH or in the system's
/// folders. The current directory is not searched, nor a folder that is relative to it.
std::optional<std::string> SearchPath(const std::string& file);

/// A loaded shared library, unloaded with this object; empty by default.
class Library {
 public:
  Library() = default;

  /// Loads `file` from `folder` when it is there, else from where `SearchPath` finds it. Throws
  /// `std::runtime_error` with the system's message.
  explicit Library(const std::string& file, const std::string& folder = {});

  explicit operator bool() const { return FHandle != nullptr; }

  /// The exported function of that name, or none.
  void* GetProcAddress(const char* name) const;

 private:
  struct Unload {
    void operator()(void* handle) const;
  };
  std::unique_ptr<void, Unload> FHandle;
};

}  // namespace win
