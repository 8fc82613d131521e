#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "platform/windows/Descriptor.h"

namespace win {

/// A file written for exclusive use: it never takes the place of one that is open in this process or locked
/// by any other. It gets its name only when it is complete, so until then an older file of that name stays
/// whole, and an unfinished one leaves nothing behind. Each step answers false when it fails.
class ExclusiveFile {
 public:
  ExclusiveFile() = default;
  ExclusiveFile(const ExclusiveFile&) = delete;
  ExclusiveFile& operator=(const ExclusiveFile&) = delete;
  ~ExclusiveFile();

  /// An empty `folder` is the current one. The file has the permissions of the one that it replaces, and is
  /// otherwise for its owner alone.
  bool Create(const std::string& folder, const std::string& name);
  bool Write(std::span<const std::byte> bytes);
  /// Flushes the file to disk, closes it and puts it in place.
  bool Commit();
  /// After `Commit`: gives it another name in its folder, unless a file has that name.
  bool Rename(const std::string& name);

 private:
  bool MayReplace() const;
  bool Move(const std::string& from, const std::string& to) const;

  Descriptor FFolder;
  Descriptor FFile;
  std::string FName;
  std::string FUnfinishedName;  ///< Empty when there is no unfinished file.
};

}  // namespace win
