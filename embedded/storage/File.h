#pragma once

#include <string>

#include "platform/windows/Descriptor.h"

namespace embedded {

/// Throws the `Error` for the system call on `path` that has just failed.
[[noreturn]] void ThrowFileError(const std::string& path);

/// Never open a database as one: closing any descriptor of a file drops all of this process's SQLite locks on
/// it.
using File = win::Descriptor;

/// `flags` are those of `open`. A new file is private to the user. Throws on failure.
File OpenFile(const std::string& path, int flags);

}  // namespace embedded
