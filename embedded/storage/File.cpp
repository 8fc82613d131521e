#include "embedded/storage/File.h"

#include <fcntl.h>

#include <system_error>

#include "embedded/Error.h"

namespace embedded {

void ThrowFileError(const std::string& path) {
  const std::string reason = std::generic_category().message(errno);
  throw Error(Code::FileError, "Cannot use '" + path + "': " + reason);
}

File OpenFile(const std::string& path, int flags) {
  File file(open(path.c_str(), flags | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (!file) ThrowFileError(path);
  return file;
}

}  // namespace embedded
