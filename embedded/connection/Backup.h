#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "embedded/storage/File.h"

namespace embedded {

class Connection;

/// A backup in progress: one snapshot of what was committed when it began, in a temporary file that loses its
/// name as soon as it is open; a backup also removes those that a killed one left named. The snapshot is a
/// complete database, so the log that goes with it is only a name and has no pages.
class Backup {
 public:
  static constexpr std::int32_t kPageSize = 4096;

  /// Takes the snapshot. Other connections go on writing meanwhile. Only the database's owner may; anyone
  /// else is refused with `Code::PermissionDenied` before anything is written.
  explicit Backup(Connection& connection);

  // The names are ANSI and have no folder.

  const std::string& GetFileName() const { return FFileName; }
  const std::string& GetLogName() const { return FLogName; }

  std::int32_t GetPageCount() const { return static_cast<std::int32_t>((FSize + kPageSize - 1) / kPageSize); }

  /// The number of bytes read; only the last page can be short.
  std::size_t ReadPage(std::uint32_t page, std::span<std::byte, kPageSize> buffer) const;

 private:
  File FSnapshot;
  std::int64_t FSize = 0;
  std::string FFileName;
  std::string FLogName;
};

}  // namespace embedded
