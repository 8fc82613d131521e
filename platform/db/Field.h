#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/db/FieldDefs.h"
#include "platform/db/Watch.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Variant.h"

namespace vcl {

class TField;

enum TFieldKind { fkData, fkCalculated, fkLookup };
std::span<const std::string_view> EnumNames(TFieldKind);

using TFieldNotifyEvent = std::function<void(TField& sender)>;

/// One value of a dataset's current record.
///
/// A dataset without fields makes one for each column when it opens, and frees them when it closes. Fields
/// that were given to it before (persistent fields) stay, belong to their owners and are stored in form
/// files. What decides the record's layout (dataset, name, kind, size, lookup) can be set only while the
/// dataset is closed.
class TField : public TComponent {
 public:
  /// Leaves its dataset, which may be open.
  ~TField() override;

  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  TDataSet* GetDataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* dataSet);
  const std::string& GetFieldName() const { return FFieldName; }
  void SetFieldName(std::string_view name);
  TFieldKind GetFieldKind() const { return FFieldKind; }
  void SetFieldKind(TFieldKind kind);

  TFieldType GetDataType() const { return FDataType; }
  bool IsBlob() const { return FDataType == ftMemo || FDataType == ftBlob || FDataType == ftWideMemo; }
  /// As `TFieldDef::Size`. A data field takes its column's size when the dataset opens.
  int GetSize() const { return FSize; }
  void SetSize(int size);
  /// The bytes of the field buffer; see `TFieldType`.
  std::size_t GetDataSize() const;

  /// The column's number from 1; -1 for a calculated or lookup field; 0 while the dataset is closed.
  int GetFieldNo() const { return FFieldNo; }
  /// Of a calculated or lookup field: where its flag byte and value lie in a record's calculated area.
  /// Of a blob field: its position among the dataset's blob fields.
  std::size_t GetOffset() const { return FOffset; }

  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
  /// A post raises while a required field is null.
  bool GetRequired() const { return FRequired; }
  void SetRequired(bool required) { FRequired = required; }
  /// Whether a control may offer the field for editing.
  bool GetCanModify() const;

  /// The label, or else the field's name.
  const std::string& GetDisplayName() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
  const std::string& GetDisplayLabel() const { return FDisplayLabel; }
  void SetDisplayLabel(std::string_view label);

  /// A lookup field shows `LookupResultField` of the `LookupDataSet` record whose `LookupKeyFields` equal
  /// this record's `KeyFields`. That dataset is opened with this one.
  TDataSet* GetLookupDataSet() const;
  void SetLookupDataSet(TDataSet* dataSet);
  const std::string& GetKeyFields() const { return FKeyFields; }
  void SetKeyFields(std::string_view names);
  const std::string& GetLookupKeyFields() const { return FLookupKeyFields; }
  void SetLookupKeyFields(std::string_view names);
  const std::string& GetLookupResultField() const { return FLookupResultField; }
  void SetLookupResultField(std::string_view name);

  // Typed access. Null reads as zero, false or empty. A type that the field has no conversion for, and a
  // value that doesn't fit, raise `EDatabaseError` and leave the record as it was; but a text or bytes that
  // are too long are cut.

  bool IsNull() const { return !GetData({}); }
  virtual void Clear() { SetData({}); }

  virtual std::string GetAsString() const = 0;
  /// The empty text clears a field that holds no texts.
  virtual void SetAsString(std::string_view value) = 0;
  std::int32_t GetAsInteger() const;
  void SetAsInteger(std::int32_t value) { SetAsLargeInt(value); }
  virtual std::int64_t GetAsLargeInt() const;
  virtual void SetAsLargeInt(std::int64_t value);
  virtual double GetAsFloat() const;
  virtual void SetAsFloat(double value);
  virtual bool GetAsBoolean() const;
  virtual void SetAsBoolean(bool value);
  virtual TDateTime GetAsDateTime() const;
  virtual void SetAsDateTime(TDateTime value);
  /// For bytes and blob fields.
  virtual TBytes GetAsBytes() const;
  virtual void SetAsBytes(ByteView value);

  Variant GetValue() const { return IsNull() ? Variant(Null) : GetVarValue(); }
  /// Null and empty clear the field.
  void SetValue(const Variant& value);
  /// The value before the running edit; Null in a new record and for fields without a column.
  Variant GetOldValue() const;
  /// What a grid shows.
  virtual std::string GetDisplayText() const { return GetAsString(); }

  /// From another field: its value.
  void Assign(const TPersistent& source) override;

  /// Fills a field buffer and answers whether there is a value; with an empty buffer, only answers.
  bool GetData(ByteSpan buffer) const;
  /// Stores a field buffer; an empty one stores null.
  void SetData(ByteView buffer);
  /// For a dataset that is about to store `buffer`: fires `OnValidate`, in which the field reads as `buffer`.
  void Validate(ByteView buffer);

  /// Before a value is stored; raise to refuse it.
  TFieldNotifyEvent OnValidate;
  /// After a value was stored.
  TFieldNotifyEvent OnChange;

 protected:
  explicit TField(TFieldType type, int size = 0);

  void SetParentComponent(TComponent& parent) override;

  /// For values that are not null.
  virtual Variant GetVarValue() const = 0;
  virtual void SetVarValue(const Variant& value) = 0;

  /// The current value in the field's own buffer, valid until the next call; empty for null.
  ByteSpan ReadData() const;
  TDataSet& RequireDataSet() const;
  [[noreturn]] void RaiseInvalidValue() const;
  /// A character that ANSI lacks raises in an edit. In a search key or a calculated value it becomes "?".
  win::AnsiString AnsiValue(std::string_view value) const;

  /// What `convert` answers; its error is reported as an invalid value for this field.
  auto Converted(auto convert) const {
    try {
      return convert();
    } catch (const std::runtime_error&) {
      RaiseInvalidValue();
    }
  }

 private:
  friend class TDataSet;

  [[noreturn]] void RaiseAccessError(std::string_view typeName) const;
  void CheckInactive() const;
  void SetLookupText(std::string& property, std::string_view value);
  void CalcLookupValue();

  TDataSet* FDataSet = nullptr;
  std::string FFieldName;
  std::string FDisplayLabel;
  TFieldType FDataType;
  TFieldKind FFieldKind = fkData;
  int FSize;
  int FFieldNo = 0;
  std::size_t FOffset = 0;
  bool FReadOnly = false;
  bool FRequired = false;

  TLink<TComponent> FLookupDataSet;
  std::string FKeyFields;
  std::string FLookupKeyFields;
  std::string FLookupResultField;

  mutable TBytes FReadBuffer;
  std::optional<ByteView> FValidating;
  TLifetime FLifetime;
};

}  // namespace vcl
