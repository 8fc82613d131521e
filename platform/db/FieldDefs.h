#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class TDataSet;

/// Beside each type stands what its field buffer holds. Blobs have none: they go through streams.
enum TFieldType {
  ftUnknown,
  ftString,      ///< `Size` + 1 bytes: ANSI text and a zero.
  ftInteger,     ///< `std::int32_t`.
  ftLargeint,    ///< `std::int64_t`.
  ftFloat,       ///< `double`.
  ftCurrency,    ///< `double`.
  ftDate,        ///< 8 bytes that begin with a `TTimeStamp::Date`.
  ftTime,        ///< 8 bytes that begin with a `TTimeStamp::Time`.
  ftDateTime,    ///< `double`: the milliseconds of `TimeStampToMSecs`.
  ftBoolean,     ///< `std::uint16_t`; anything but 0 is true.
  ftBytes,       ///< `Size` bytes.
  ftVarBytes,    ///< A `std::uint16_t` length, then room for `Size` bytes.
  ftMemo,        ///< A stream of ANSI text.
  ftBlob,        ///< A stream of bytes.
  ftWideString,  ///< 2 * `Size` + 1 UTF-16 code units: `Size` characters of any plane and a zero.
  ftWideMemo,    ///< A stream of UTF-16 text.
};

/// "String", "Integer", ...
std::string_view FieldTypeName(TFieldType type);

/// One column of a dataset's cursor.
struct TFieldDef {
  std::string Name;
  TFieldType DataType = ftUnknown;
  int Size = 0;     ///< Characters of a string, (greatest) bytes of `ftBytes` and `ftVarBytes`; else 0.
  int FieldNo = 0;  ///< From 1.
};

class TFieldDefs {
 public:
  explicit TFieldDefs(TDataSet& dataSet) : FDataSet(dataSet) {}

  /// The new definition's `FieldNo` is the new count. A name that is taken raises `EDatabaseError`.
  void Add(std::string_view name, TFieldType type, int size = 0);
  void Clear() { FItems.clear(); }

  int GetCount() const { return static_cast<int>(FItems.size()); }
  const TFieldDef& GetItem(int index) const;
  const std::vector<TFieldDef>& GetItems() const { return FItems; }
  /// Without regard to case; -1 when there is none.
  int IndexOf(std::string_view name) const;

  /// Has the dataset fill the list unless it is up to date. A closed dataset opens its cursor for a moment.
  void Update();
  void SetUpdated(bool updated) { FUpdated = updated; }

 private:
  TDataSet& FDataSet;
  std::vector<TFieldDef> FItems;
  bool FUpdated = false;
};

}  // namespace vcl
