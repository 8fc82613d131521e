#include "embedded/storage/File.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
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

File OpenNamelessFile() {
  const std::string folder = std::filesystem::temp_directory_path();
  File file(open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (file) return file;
  // Some file systems know no such files; a name that is gone at once is nearly as good.
  std::string path = folder + "/kestrune-rows-XXXXXX";
  file = File(mkostemp(path.data(), O_CLOEXEC));
  if (!file) ThrowFileError(path);
  unlink(path.c_str());
  return file;
}

void WriteAt(const File& file, std::span<const char> bytes, std::int64_t offset) {
  while (!bytes.empty()) {
    const ssize_t written = pwrite(file.Get(), bytes.data(), bytes.size(), offset);
    if (written <= 0) {
      if (written < 0 && errno == EINTR) continue;
      if (written == 0 || errno == ENOSPC) throw Error(Code::DiskFull, "The temporary folder is full");
      ThrowFileError("a temporary file");
    }
    bytes = bytes.subspan(written);
    offset += written;
  }
}

void ReadAt(const File& file, std::span<char> bytes, std::int64_t offset) {
  while (!bytes.empty()) {
    const ssize_t read = pread(file.Get(), bytes.data(), bytes.size(), offset);
    if (read <= 0) {
      if (read < 0 && errno == EINTR) continue;
      if (read == 0) throw Error(Code::FileError, "A temporary file has lost its end");
      ThrowFileError("a temporary file");
    }
    bytes = bytes.subspan(read);
    offset += read;
  }
}

}  // namespace embedded
