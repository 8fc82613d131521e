/*
 * Builds exact reads and writes, sizes and copies on the `Read`, `Write` and `Seek` that a stream
 * class supplies, and supplies these for memory and for files. Reading and writing share one
 * position, which `GetSize` puts back but `ReadAll` and `CopyFrom` leave moved.
 */
#include "platform/rtl/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Text.h"
#include "platform/windows/LargeBuffers.h"

namespace vcl {

std::int64_t TStream::GetSize() {
  const std::int64_t position = GetPosition();
  const std::int64_t size = Seek(0, soEnd);
  SetPosition(position);
  return size;
}

// A short count is an error here, though the bytes that were there have been consumed by then.
void TStream::ReadBuffer(ByteSpan buffer) {
  if (!buffer.empty() && Read(buffer) != buffer.size()) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(ByteView bytes) {
  if (!bytes.empty() && Write(bytes) != bytes.size()) throw EStreamError("Stream write error");
}

TBytes TStream::ReadAll() {
  SetPosition(0);
  const std::size_t size = GetSize();
  TBytes bytes;
  win::Reserve(bytes, size);
  bytes.resize(size);
  ReadBuffer(bytes);
  return bytes;
}

// Takes the source from its start, whatever its position, but writes at this stream's current one.
// 150000 bytes go in pieces of 65536, 65536 and 18928.
void TStream::CopyFrom(TStream& source) {
  constexpr std::int64_t kPieceSize = 0x10000;
  source.SetPosition(0);
  std::int64_t count = source.GetSize();
  for (TBytes piece; count > 0; count -= std::ssize(piece)) {
    piece.resize(std::min(count, kPieceSize));
    source.ReadBuffer(piece);
    WriteBuffer(piece);
  }
}

std::size_t TMemoryStream::Read(ByteSpan buffer) {
  // With 10 bytes, position 8 and room for 4, the count is 2. A position past the end makes it
  // negative, which reads as the end.
  const std::int64_t count = std::min(std::ssize(buffer), std::ssize(FBytes) - FPosition);
  if (count <= 0) return 0;
  std::memcpy(buffer.data(), &FBytes[FPosition], count);
  FPosition += count;
  return count;
}

std::size_t TMemoryStream::Write(ByteView bytes) {
  if (bytes.empty()) return 0;
  WriteAt(FBytes, FPosition, bytes);
  FPosition += std::ssize(bytes);
  return bytes.size();
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const std::int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : std::ssize(FBytes);
  // `base` isn't negative, so neither bound can overflow, as the sum itself could. Positions past
  // the end are allowed.
  if (offset < -base || offset > INT64_MAX - base) throw EStreamError("Invalid stream position");
  return FPosition = base + offset;
}

void TMemoryStream::SetSize(std::int64_t size) {
  if (size < 0) throw EStreamError("Invalid stream size");
  FBytes.resize(size);
  FPosition = std::min(FPosition, size);
}

TFileStream::TFileStream(std::string fileName, TFileMode mode) : FFileName(std::move(fileName)) {
  const int flags = mode == fmCreate ? O_RDWR | O_CREAT | O_TRUNC : O_RDONLY;
  FFile = win::Descriptor(open(FFileName.c_str(), flags | O_CLOEXEC, DEFFILEMODE));
  if (!FFile) Raise(mode == fmCreate ? "create" : "open", errno);
  // A directory can be opened for reading, so it is refused here rather than at the first read.
  if (struct stat status{}; fstat(FFile.Get(), &status) == 0 && S_ISDIR(status.st_mode))
    Raise("open", EISDIR);
}

std::size_t TFileStream::Read(ByteSpan buffer) {
  std::size_t done = 0;
  // One call may deliver less than was asked for, so only a count of 0 means the end of the file.
  while (done < buffer.size()) {
    const ssize_t count = TEMP_FAILURE_RETRY(read(FFile.Get(), &buffer[done], buffer.size() - done));
    if (count < 0) Raise("read", errno);
    if (count == 0) break;
    done += count;
  }
  return done;
}

std::size_t TFileStream::Write(ByteView bytes) {
  for (ByteView rest = bytes; !rest.empty();) {
    const ssize_t count = TEMP_FAILURE_RETRY(write(FFile.Get(), rest.data(), rest.size()));
    if (count < 0) Raise("write", errno);
    rest = rest.subspan(count);
  }
  return bytes.size();
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  const off_t position = lseek(FFile.Get(), offset, whence);
  if (position < 0) Raise("seek in", errno);
  return position;
}

// The error comes as a parameter because `errno` may change while the message is made.
void TFileStream::Raise(std::string_view action, int error) const {
  throw EStreamError(
      Format("Cannot %s file \"%s\": %s", {action, FFileName, std::generic_category().message(error)}));
}

}  // namespace vcl
