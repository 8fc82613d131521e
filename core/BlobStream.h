#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Stream.h"

namespace kestrune {

class TVeluneBlobManager;
class TVeluneSQL;

/// The value of one blob column of the current row, in memory.
///
/// An emptied stream loads the value from the server when it is first read or measured, and once only.
/// A write at the start of a value that isn't held starts a new value; one further in loads the value first
/// and changes it in place, as it does the one already loaded. A wide memo is read, written and measured as
/// UTF-16, in pieces of any length, and travels as UTF-8.
class TVeluneBlobStream : public vcl::TStream {
 public:
  explicit TVeluneBlobStream(std::string fieldName) : FFieldName(std::move(fieldName)) {}

  std::size_t Read(vcl::ByteSpan buffer) override;
  /// 0 when nothing was written: a write past the start of a value that can't be loaded changes nothing.
  std::size_t Write(vcl::ByteView bytes) override;
  /// Positions are not held to the value; a write beyond its end fills the gap with zero bytes.
  std::int64_t Seek(std::int64_t offset, vcl::TSeekOrigin origin) override;
  std::int64_t GetSize() override { return GetBlobSize(); }

  /// The size of what `Read` gives; 0 when the value can't be loaded. The position stays.
  std::int64_t GetBlobSize();
  std::int64_t GetBlobPos() const { return FBlobPos; }

  /// Makes sure that the stream holds the value. False when the load failed and the statement doesn't raise;
  /// the session has the error.
  bool Load();

  /// The value that the row has on the server, as it travels, whatever was written here since; nothing when
  /// it can't be loaded. Loads it on every call, and leaves the stream as it was.
  std::optional<vcl::TBytes> LoadStored() { return FManager ? InternalLoad() : std::nullopt; }

  /// The bytes held, as they travel to and from the server. Good until the stream changes. A wide memo that
  /// ends in half a UTF-16 code unit can't travel, and raises `ZEL_ERR_WIDE_MEMO_ODD`.
  vcl::ByteView GetBlobBuf();

  /// Hands over all that `Read` would give of the value held, without a copy, and then forgets it.
  vcl::TBytes TakeValue() {
    vcl::TBytes value = std::move(FContent);
    Clear();
    return value;
  }
  /// Forgets the value: empty, null and not dirty.
  void Clear();
  /// Makes the empty value the one to be sent: empty, null and dirty.
  void Truncate();

  /// Written or truncated since the last `Clear`.
  bool GetIsDirty() const { return FIsDirty; }
  bool GetIsNull() const { return FIsNull; }
  void SetIsNull(bool isNull) { FIsNull = isNull; }
  virtual bool IsWideMemo() const { return false; }

  const std::string& GetFieldName() const { return FFieldName; }
  /// None once the statement has let go of the stream.
  TVeluneBlobManager* GetManager() const { return FManager; }
  /// The column's position and its client type code; -1 when there is no such column.
  int GetFieldNo() const;
  int GetFieldExtType() const;

 protected:
  /// Fetches the column's bytes for the current row; nothing when that fails. Called only with a manager.
  virtual std::optional<vcl::TBytes> InternalLoad() { return vcl::TBytes(); }

 private:
  friend class TVeluneBlobManager;

  TVeluneBlobManager* FManager = nullptr;
  std::string FFieldName;
  vcl::TBytes FContent;              ///< What `Read` gives.
  std::optional<std::string> FUtf8;  ///< A wide memo's content as it travels, once that was needed.
  std::int64_t FBlobPos = 0;
  bool FHasValue = false;
  bool FIsDirty = false;
  bool FIsNull = false;
};

/// The blob streams of one statement's result columns.
///
/// A lost connection makes the statement let go of its streams, and that can happen inside a read. So they
/// are shared: hold on to the pointer while you use one.
class TVeluneBlobManager {
 public:
  using TBlob = std::shared_ptr<TVeluneBlobStream>;

  explicit TVeluneBlobManager(TVeluneSQL& sql) : FSQL(sql) {}
  TVeluneBlobManager(const TVeluneBlobManager&) = delete;
  TVeluneBlobManager& operator=(const TVeluneBlobManager&) = delete;
  ~TVeluneBlobManager() { Clear(); }

  TVeluneSQL& GetSQL() const { return FSQL; }
  int Count() const { return static_cast<int>(FItems.size()); }

  void AddBlob(TBlob blob);
  void RemoveBlob(TVeluneBlobStream& blob);
  /// Lets go of every stream.
  void Clear();
  /// Empties every stream, and keeps them.
  void ClearBlobs() {
    for (const TBlob& blob : FItems) blob->Clear();
  }

  TBlob GetBlob(int index) const;
  /// Raises `ZEL_ERR_BLOB_REQUIRED` when the column has no stream.
  TBlob BlobByName(std::string_view name) const;

 private:
  TVeluneSQL& FSQL;
  std::vector<TBlob> FItems;
};

}  // namespace kestrune
