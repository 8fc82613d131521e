#pragma once

/// Fields whose values go through `TDataSet::CreateBlobStream`.

#include "platform/db/Field.h"
#include "platform/rtl/Stream.h"

namespace vcl {

class TRecordBuffer;

/// Its value is a byte array, and its text is its bytes as ANSI.
class TBlobField : public TField {
 public:
  TBlobField() : TField(ftBlob) {}

  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  /// Whether the active record's value was written in the running edit. The dataset's stream sets it; the end
  /// of the edit clears it.
  bool GetModified() const;
  void SetModified(bool modified);
  /// Whether the dataset's stream converts the bytes between the code pages. On for `TMemoField` only.
  bool GetTransliterate() const { return FTransliterate; }
  void SetTransliterate(bool transliterate) { FTransliterate = transliterate; }

  std::int64_t GetBlobSize() const;
  /// Takes the whole of `stream`, from its start.
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;

  void Clear() override { SetAsBytes({}); }
  std::string GetAsString() const override;
  void SetAsString(std::string_view value) override;
  TBytes GetAsBytes() const override;
  void SetAsBytes(ByteView value) override;
  /// The type's name in brackets, so that painting loads nothing.
  std::string GetDisplayText() const override;

 protected:
  explicit TBlobField(TFieldType type) : TField(type), FTransliterate(type == ftMemo) {}

  Variant GetVarValue() const override { return GetAsBytes(); }
  void SetVarValue(const Variant& value) override;

 private:
  std::unique_ptr<TStream> OpenToRead() const;

  const TRecordBuffer* FModifiedRecord = nullptr;
  bool FTransliterate = false;
};

/// Its value is a text.
class TMemoField : public TBlobField {
 public:
  TMemoField() : TBlobField(ftMemo) {}

  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

 protected:
  Variant GetVarValue() const override { return GetAsString(); }
};

/// Its value is a text, and its bytes are UTF-16.
class TWideMemoField : public TBlobField {
 public:
  TWideMemoField() : TBlobField(ftWideMemo) {}

  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  std::string GetAsString() const override;
  void SetAsString(std::string_view value) override;

 protected:
  Variant GetVarValue() const override { return GetAsString(); }
};

}  // namespace vcl
