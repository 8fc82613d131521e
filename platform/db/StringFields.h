#pragma once

/// Fields of texts and bytes that have a fixed greatest size. A longer value is cut to `Size`.

#include "platform/db/Field.h"

namespace vcl {

/// ANSI text. The other types convert to and from their texts.
class TStringField : public TField {
 public:
  static constexpr int kDefaultSize = 20;

  TStringField() : TField(ftString, kDefaultSize) {}

  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  /// Whether the text passes through `TDataSet::Translate`.
  bool GetTransliterate() const { return FTransliterate; }
  void SetTransliterate(bool transliterate) { FTransliterate = transliterate; }

  std::string GetAsString() const override;
  void SetAsString(std::string_view value) override;
  std::int64_t GetAsLargeInt() const override;
  void SetAsLargeInt(std::int64_t value) override { SetVarValue(value); }
  double GetAsFloat() const override;
  void SetAsFloat(double value) override { SetVarValue(value); }
  /// True for a text that begins with "T" or "Y".
  bool GetAsBoolean() const override;
  void SetAsBoolean(bool value) override { SetAsString(value ? "T" : "F"); }
  TDateTime GetAsDateTime() const override;
  void SetAsDateTime(TDateTime value) override { SetVarValue(value); }

 protected:
  using TField::TField;

  Variant GetVarValue() const override { return GetAsString(); }
  void SetVarValue(const Variant& value) override;

 private:
  bool FTransliterate = true;
};

/// Unicode text; `Size` counts characters, not code units.
class TWideStringField : public TStringField {
 public:
  TWideStringField() : TStringField(ftWideString, kDefaultSize) {}

  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  std::string GetAsString() const override;
  void SetAsString(std::string_view value) override;
};

/// Exactly `Size` bytes; a shorter value is filled up with zeros. Its text is its bytes as ANSI.
class TBytesField : public TField {
 public:
  static constexpr int kDefaultSize = 16;

  TBytesField() : TField(ftBytes, kDefaultSize) {}

  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  std::string GetAsString() const override;
  void SetAsString(std::string_view value) override;
  TBytes GetAsBytes() const override;
  void SetAsBytes(ByteView value) override;
  /// "(Bytes)", or "(VarBytes)"; empty for null.
  std::string GetDisplayText() const override;

 protected:
  using TField::TField;

  Variant GetVarValue() const override { return GetAsBytes(); }
  void SetVarValue(const Variant& value) override;
};

/// Up to `Size` bytes, which keep their length: x'07' stays one byte, and x'0700' two. The field buffer is a
/// `std::uint16_t` length and then the bytes.
class TVarBytesField : public TBytesField {
 public:
  TVarBytesField() : TBytesField(ftVarBytes, kDefaultSize) {}

  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  TBytes GetAsBytes() const override;
  void SetAsBytes(ByteView value) override;
};

}  // namespace vcl
