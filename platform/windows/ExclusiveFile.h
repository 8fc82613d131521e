#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "platform/windows/Descriptor.h"

namespace win {

/// A file written for exclusive use: it never takes the place of one that is open in this process or locked
/// by any other. It gets its name only when it is complete, so until then an older file of that name stays
/// whole. An unfinished one has no name at all, so that even a process that is killed leaves nothing behind.
/// Where the file system cannot make a file without a name, it is written under the name followed by ".part"
/// and a number, locked for as long as it is written; `Create` removes such files of the same name that
/// nobody holds, which a killed process left. Each step answers false when it fails.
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
  /// Flushes the file to disk, puts it in place and closes it.
  bool Commit();
  /// After `Commit`: gives it another name in its folder, unless a file has that name.
  bool Rename(const std::string& name);

 private:
  bool MayReplace() const;
  bool CreateNameless();
  bool CreateNamed();
  bool NameUnfinished();
  void RemoveAbandoned() const;
  bool Move(const std::string& from, const std::string& to) const;

  Descriptor FFolder;
  Descriptor FFile;
  std::string FName;
  std::string FUnfinishedName;  ///< Empty while the unfinished file has no name, and once it is in place.
};

}  // namespace win
