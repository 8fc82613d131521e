/*
 * Gives each kind of field one pair of storage accessors and builds the conversions on it.
 * Integers rest on GetAsLargeInt and SetAsLargeInt, floats on GetAsFloat and SetAsFloat, booleans
 * and dates on their own pairs; GetVarValue and SetVarValue link these to variants. The
 * constructors pass a type code to TField, and the date and time fields share one implementation
 * that picks its storage form by that code.
 */
#pragma once

/// Fields of numbers, truth values, dates and times.

#include "platform/db/Field.h"

namespace vcl {

/// The base of the two integer fields. Integers and texts never pass through a double.
class TOrdinalField : public TField {
 public:
  std::string GetAsString() const override;
  void SetAsString(std::string_view value) override;
  // Exact for every integer up to 2^53 only: 9007199254740993 comes out as 9007199254740992.
  double GetAsFloat() const override { return static_cast<double>(GetAsLargeInt()); }
  /// Rounds.
  void SetAsFloat(double value) override { SetVarValue(value); }

 protected:
  using TField::TField;

  // Shared by both integer fields; any narrower range is enforced by the SetAsLargeInt that it
  // calls.
  void SetVarValue(const Variant& value) override;
};

// Stored in 32 bits; a value outside that range is rejected instead of wrapping.
class TIntegerField : public TOrdinalField {
 public:
  TIntegerField() : TOrdinalField(ftInteger) {}

  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  std::int64_t GetAsLargeInt() const override;
  void SetAsLargeInt(std::int64_t value) override;

 protected:
  Variant GetVarValue() const override { return GetAsInteger(); }
};

class TLargeintField : public TOrdinalField {
 public:
  TLargeintField() : TOrdinalField(ftLargeint) {}

  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  std::int64_t GetAsLargeInt() const override;
  void SetAsLargeInt(std::int64_t value) override;

 protected:
  // Yields 0 for a null field, as GetAsLargeInt does, so null must be told apart by IsNull.
  Variant GetVarValue() const override { return GetAsLargeInt(); }
};

class TFloatField : public TField {
 public:
  TFloatField() : TField(ftFloat) {}

  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  std::string GetAsString() const override;
  void SetAsString(std::string_view value) override;
  /// Rounds.
  std::int64_t GetAsLargeInt() const override;
  void SetAsLargeInt(std::int64_t value) override { SetAsFloat(static_cast<double>(value)); }
  double GetAsFloat() const override;
  void SetAsFloat(double value) override;

 protected:
  using TField::TField;

  Variant GetVarValue() const override { return GetAsFloat(); }
  void SetVarValue(const Variant& value) override;
};

// Stores a plain double, not a scaled integer. Only the display text is formatted differently from
// TFloatField: 2.5 shows as "2.50", while GetAsString is inherited unchanged.
class TCurrencyField : public TFloatField {
 public:
  TCurrencyField() : TFloatField(ftCurrency) {}

  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  /// With two decimals.
  std::string GetDisplayText() const override;
};

/// Its texts are "True" and "False".
class TBooleanField : public TField {
 public:
  TBooleanField() : TField(ftBoolean) {}

  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  std::string GetAsString() const override;
  void SetAsString(std::string_view value) override;
  bool GetAsBoolean() const override;
  void SetAsBoolean(bool value) override;

 protected:
  Variant GetVarValue() const override { return GetAsBoolean(); }
  void SetVarValue(const Variant& value) override;
};

/// Holds the years 1 to 9999, to the millisecond.
class TDateTimeField : public TField {
 public:
  TDateTimeField() : TField(ftDateTime) {}

  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  std::string GetAsString() const override;
  void SetAsString(std::string_view value) override;
  // Days since 30 December 1899 with the time as the fraction, so 1.5 is noon on 31 December 1899.
  double GetAsFloat() const override { return GetAsDateTime().Days; }
  void SetAsFloat(double value) override { SetAsDateTime({value}); }
  TDateTime GetAsDateTime() const override;
  void SetAsDateTime(TDateTime value) override;

 protected:
  using TField::TField;

  Variant GetVarValue() const override { return GetAsDateTime(); }
  void SetVarValue(const Variant& value) override;
};

/// Keeps the day of the value that it is given.
class TDateField : public TDateTimeField {
 public:
  // This code makes the accessors store a 32-bit day number, so the time of day is dropped.
  TDateField() : TDateTimeField(ftDate) {}

  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }
};

/// Keeps the time of day of the value that it is given.
class TTimeField : public TDateTimeField {
 public:
  // This code makes the accessors store milliseconds since midnight; reading supplies day zero in
  // place of the date.
  TTimeField() : TDateTimeField(ftTime) {}

  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }
};

}  // namespace vcl
