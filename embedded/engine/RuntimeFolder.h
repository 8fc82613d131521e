#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "embedded/storage/File.h"

namespace embedded {

/// The private folder in which one user's processes meet, locked against all other threads and processes for
/// as long as this object lives. The lock dies with its holder.
class RuntimeFolder {
 public:
  /// Creates the folder when it is missing. Throws when anybody else could write to it.
  RuntimeFolder();
  ~RuntimeFolder();

  std::string PathOf(std::string_view name) const { return FPath + '/' + std::string(name); }

  /// The paths of the files whose names begin with `prefix`, in order.
  std::vector<std::string> List(std::string_view prefix) const;

 private:
  std::string FPath;
  File FLock;
};

}  // namespace embedded
