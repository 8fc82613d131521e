#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/FieldDefs.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Variant.h"

namespace vcl {
class TField;
}

namespace kestrune {

/// The ordinals are stored in form files.
enum TVeluneParamType : std::uint8_t { vptUnknown, vptInput, vptInputOutput, vptOutput, vptResult };

/// `vtUnknown` to `vtBlob`.
using TVeluneParamDataType = TVeluneFieldTypes;
/// `vtMemo` or `vtBlob`.
using TVeluneParamBlobType = TVeluneFieldTypes;

/// An interface in a Variant that can give its bytes to `TVeluneParam::GetAsBytes`.
class IByteAccess : public vcl::IInterface {
 public:
  virtual vcl::TBytes GetBytes() const = 0;
};

/// One parameter of a query or procedure. A new one has no type, holds 0, and is neither null nor bound.
class TVeluneParam : public vcl::TPersistent {
 public:
  explicit TVeluneParam(std::string_view name = {}) : FName(name) {}

  static const vcl::TClass& Class();
  const vcl::TClass& ClassType() const override { return Class(); }

  const std::string& GetName() const { return FName; }
  void SetName(std::string_view name) { FName = name; }
  /// The name that editors show and that a procedure's call uses.
  const std::string& GetAlias() const { return FAlias; }
  void SetAlias(std::string_view alias) { FAlias = alias; }
  TVeluneParamDataType GetDataType() const { return FDataType; }
  /// The value becomes 0.
  void SetDataType(TVeluneParamDataType type);
  TVeluneParamType GetParamType() const { return FParamType; }
  void SetParamType(TVeluneParamType type) { FParamType = type; }
  /// Whether a value was given. A parameter without one follows the master dataset's field of its name.
  bool GetBound() const { return FBound; }
  void SetBound(bool bound) { FBound = bound; }

  bool IsNull() const { return FNull; }
  /// Makes it null; its type and `Bound` stay.
  void Clear();

  /// Null for a null parameter; a binary or blob one gives its bytes, also when there are none.
  vcl::Variant GetAsVariant() const;
  /// Only a parameter without a type takes the value's; an unsigned 64-bit value takes `vtInt64`. When no
  /// type fits the value (Null among them), the parameter is cleared instead: null, and holding 0.
  void SetAsVariant(const vcl::Variant& value);
  vcl::Variant GetValue() const { return GetAsVariant(); }
  void SetValue(const vcl::Variant& value) { SetAsVariant(value); }

  std::string GetText() const { return GetAsString(); }
  /// Converts the text to the parameter's type; one that doesn't convert gives 0.
  void SetText(std::string_view text);

  // Typed access. A setter gives the parameter its type and binds it. A getter converts the value, and raises
  // `EVariantError` when it can't.

  std::string GetAsString() const;
  void SetAsString(std::string_view value) { Give(vtString, value); }
  std::string GetAsMemo() const { return FValue.ToString(); }
  void SetAsMemo(std::string_view value) { Give(vtMemo, value); }
  /// The text stands for its ANSI bytes.
  std::string GetAsBinary() const { return GetAsString(); }
  void SetAsBinary(std::string_view value) { Give(vtBinary, value); }
  /// The bytes of the value as it is held; a text gives UTF-16.
  vcl::TBytes GetAsBytes() const;
  vcl::TBytes GetAsBlob() const { return GetAsBytes(); }
  void SetAsBlob(vcl::TBytes value) { Give(vtBlob, std::move(value)); }
  void SetBlobData(vcl::ByteView bytes) { SetAsBlob({bytes.begin(), bytes.end()}); }

  std::int32_t GetAsInteger() const { return FValue.ToInteger(); }
  void SetAsInteger(std::int32_t value) { Give(vtInteger, value); }
  std::int32_t GetAsSmallInt() const { return GetAsInteger(); }
  void SetAsSmallInt(std::int32_t value) { SetAsInteger(value); }
  std::int32_t GetAsWord() const { return GetAsInteger(); }
  void SetAsWord(std::int32_t value) { SetAsInteger(value); }
  /// Raises the dataset's error for a value beyond the signed 64-bit range.
  std::int64_t GetAsLargeInt() const {
    return Checked([&] { return FValue.ToInt64(); });
  }
  void SetAsLargeInt(std::int64_t value) { Give(vtInt64, value); }
  double GetAsFloat() const { return FValue.ToDouble(); }
  void SetAsFloat(double value) { Give(vtFloat, value); }
  double GetAsCurrency() const { return GetAsFloat(); }
  void SetAsCurrency(double value) { Give(vtCurrency, value); }
  bool GetAsBoolean() const { return FValue.ToBoolean(); }
  void SetAsBoolean(bool value) { Give(vtBoolean, value); }

  vcl::TDateTime GetAsDateTime() const { return FNull ? vcl::TDateTime{} : FValue.ToDateTime(); }
  void SetAsDateTime(vcl::TDateTime value) { Give(vtDateTime, value); }
  vcl::TDateTime GetAsDate() const { return GetAsDateTime(); }
  /// Raises the dataset's error for a value outside the calendar, as does `SetAsTime`.
  void SetAsDate(vcl::TDateTime value) {
    Give(vtDate, Checked([&] { return vcl::DateOf(value); }));
  }
  vcl::TDateTime GetAsTime() const { return GetAsDateTime(); }
  void SetAsTime(vcl::TDateTime value) {
    Give(vtTime, Checked([&] { return vcl::TimeOf(value); }));
  }

  /// Take the whole stream, from its start, or the whole file.
  void LoadFromStream(vcl::TStream& stream, TVeluneParamBlobType type) { Give(type, stream.ReadAll()); }
  void LoadFromFile(const std::string& fileName, TVeluneParamBlobType type);

  // The value's binary form, which form files hold. All three raise for a parameter without a type.

  std::size_t GetDataSize() const { return GetData().size(); }
  vcl::TBytes GetData() const;
  /// Texts and bytes end at the first zero byte. Too few bytes for the type raise `EReadError`.
  void SetData(vcl::ByteView data);

  /// From a parameter, a field, a string list (as a memo), or an object with a stream format (as a blob).
  void Assign(const vcl::TPersistent& source) override;
  /// Takes everything but a direction that this parameter has already.
  void AssignParam(const TVeluneParam& param);
  /// Takes the field's name and value.
  void AssignField(const vcl::TField& field);
  /// Takes `value`, unless the field is null.
  void AssignFieldValue(const vcl::TField& field, const vcl::Variant& value);

  bool IsEqual(const TVeluneParam& param) const;

 protected:
  /// A field takes the value.
  void AssignTo(vcl::TPersistent& dest) const override;

 private:
  friend class TVeluneParams;

  void Give(TVeluneParamDataType type, vcl::Variant value);
  bool IsBinary() const { return FDataType == vtBinary || FDataType == vtBlob; }
  vcl::TBytes BinaryValue() const;
  [[noreturn]] void RaiseUnknownType() const;
  /// The result of `convert`. A value that has no such form raises the dataset's error, which names the
  /// parameter, rather than the conversion's, which doesn't.
  template <class Convert>
  auto Checked(const Convert& convert) const -> decltype(convert()) {
    try {
      return convert();
    } catch (const vcl::EVariantError& error) {
      RaiseInvalidValue(error);
    } catch (const vcl::EConvertError& error) {
      RaiseInvalidValue(error);
    }
  }
  [[noreturn]] void RaiseInvalidValue(const vcl::Exception& cause) const;

  std::string FName;
  std::string FAlias;
  TVeluneParamDataType FDataType = vtUnknown;
  vcl::Variant FValue = 0;
  bool FNull = false;
  bool FBound = false;
  TVeluneParamType FParamType = vptUnknown;
};

}  // namespace kestrune
