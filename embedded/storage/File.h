#pragma once

#include <cstdint>
#include <span>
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

/// The folder for temporary files. One that is missing, or that `TMPDIR` names wrongly, throws
/// `Code::FileError`.
std::string TemporaryFolder();

/// A file in the temporary folder that no other process can open, and that goes with its last descriptor.
/// Whatever keeps it from being made, even a temporary folder that is missing, throws an `Error`:
/// `Code::DiskFull` for a full folder, else `Code::FileError`.
File OpenNamelessFile();

/// These throw unless all the bytes are written or read; a full disk is `Code::DiskFull`.
void WriteAt(const File& file, std::span<const char> bytes, std::int64_t offset);
void ReadAt(const File& file, std::span<char> bytes, std::int64_t offset);

}  // namespace embedded
