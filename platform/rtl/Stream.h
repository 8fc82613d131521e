#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/Bytes.h"
#include "platform/windows/Descriptor.h"

namespace vcl {

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

/// Bytes with a position, which reading and writing move on. For one thread at a time.
class TStream {
 public:
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;
  virtual ~TStream() = default;

  /// Both answer the number of bytes moved; a read gives fewer than asked only at the end.
  virtual std::size_t Read(ByteSpan buffer) = 0;
  virtual std::size_t Write(ByteView bytes) = 0;
  /// Answers the new position.
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

  /// By default found by seeking to the end and back.
  virtual std::int64_t GetSize();
  std::int64_t GetPosition() { return Seek(0, soCurrent); }
  void SetPosition(std::int64_t position) { Seek(position, soBeginning); }

  /// Move all the bytes, or raise `EReadError` or `EStreamError`.
  void ReadBuffer(ByteSpan buffer);
  void WriteBuffer(ByteView bytes);

  /// The whole stream, from its start.
  TBytes ReadAll();
  /// Writes all of `source`, from its start.
  void CopyFrom(TStream& source);
};

/// Grows as it is written; a gap left by seeking beyond the end is filled with zero bytes.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(ByteView bytes) : FBytes(bytes.begin(), bytes.end()) {}

  std::size_t Read(ByteSpan buffer) override;
  std::size_t Write(ByteView bytes) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

  /// Cuts the content or adds zero bytes; a position beyond the new end moves to it.
  void SetSize(std::int64_t size);
  const TBytes& GetMemory() const { return FBytes; }

 private:
  TBytes FBytes;
  std::int64_t FPosition = 0;
};

enum TFileMode {
  fmOpenRead,
  fmCreate,  ///< For writing; replaces the content of a file that exists.
};

/// Every failure raises `EStreamError` with the file's name and the system's message.
class TFileStream : public TStream {
 public:
  TFileStream(std::string fileName, TFileMode mode);

  std::size_t Read(ByteSpan buffer) override;
  std::size_t Write(ByteView bytes) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

 private:
  [[noreturn]] void Raise(std::string_view action, int error) const;

  std::string FFileName;
  win::Descriptor FFile;
};

/// An object that has a stream format of its own.
class IStreamPersist {
 public:
  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SaveToStream(TStream& stream) const = 0;

 protected:
  ~IStreamPersist() = default;
};

}  // namespace vcl
