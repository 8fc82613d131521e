#pragma once

/// The description of result columns and host variables, and of the packed row that holds their values.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Bytes.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Variant.h"

namespace kestrune {

/// The ordinals are stored in form files.
enum TVeluneFieldTypes : std::uint8_t {
  vtUnknown,
  vtString,  ///< Zero-terminated 8-bit text.
  vtInteger,
  vtInt64,
  vtFloat,
  vtCurrency,
  vtDate,
  vtTime,
  vtDateTime,
  vtBoolean,
  vtBinary,
  vtMemo,
  vtBlob,
  vtWideString,  ///< Zero-terminated UTF-8.
  vtWideMemo,
};

/// A column of such a type has its value in a blob stream.
constexpr bool IsBlobType(TVeluneFieldTypes type) {
  return type == vtMemo || type == vtBlob || type == vtWideMemo;
}

/// The type that holds a short value of that kind; `vtUnknown` when there is none.
TVeluneFieldTypes TypeOfKind(vcl::TVarType kind);

enum TVeluneKeyIndicator : std::uint8_t {
  kiRegularField,
  kiKeyField,
  kiHiddenKeyField,  ///< Added by the statement for its own positioning.
};

enum TVeluneGraphicType : std::uint8_t { gtBitmap, gtMetafile, gtIcon };

enum TVeluneLocateOption : std::uint8_t { vloCaseInsensitive, vloPartialKey };
using TVeluneLocateOptions = vcl::Set<TVeluneLocateOption>;

/// What a database layer says of a column or host variable.
struct TVeluneFieldAttributes {
  TVeluneFieldTypes DataType = vtUnknown;
  int ExtDataType = 0;  ///< The client library's own type code.
  int Size = 0;         ///< Bytes in the row.
  int DisplayLen = 0;
  int Precision = 0;
  int Decimals = 0;
  bool Nulls = false;
  TVeluneKeyIndicator KeyIndicator = kiRegularField;
};

class TVeluneFieldDef {
 public:
  TVeluneFieldDef(std::string_view name, int fieldNo, int offset, const TVeluneFieldAttributes& attributes);

  const std::string& GetName() const { return FName; }
  /// Sets `AnsiName` too.
  void SetName(std::string_view name);
  const win::AnsiString& GetAnsiName() const { return FAnsiName; }
  void SetAnsiName(win::AnsiView name) { FAnsiName = name; }

  /// The position in the list, from 0; also that of the null indicator.
  int GetFieldNo() const { return FFieldNo; }
  int GetOffset() const { return FOffset; }
  TVeluneFieldTypes GetDataType() const { return FAttributes.DataType; }
  int GetExtDataType() const { return FAttributes.ExtDataType; }
  int GetSize() const { return FAttributes.Size; }
  int GetDisplayLen() const { return FAttributes.DisplayLen; }
  int GetPrecision() const { return FAttributes.Precision; }
  int GetDecimals() const { return FAttributes.Decimals; }
  bool GetNulls() const { return FAttributes.Nulls; }
  TVeluneKeyIndicator GetKeyIndicator() const { return FAttributes.KeyIndicator; }

  /// This value's bytes in a packed row, which holds them. Checked in a debug build alone, as a read asks for
  /// every value of every row.
  template <class Byte>
  std::span<Byte> In(std::span<Byte> row) const {
    const std::size_t size = FAttributes.Size;
    assert(FOffset >= 0 && FOffset + size <= row.size());
    return {row.data() + FOffset, size};
  }

 private:
  std::string FName;
  win::AnsiString FAnsiName;
  int FFieldNo;
  int FOffset;
  TVeluneFieldAttributes FAttributes;
};

/// Definitions in the order in which a row packs their values, without gaps or alignment. A pointer to one is
/// good until the next `AddFieldDef` or `Clear`.
class TVeluneFieldDefs {
 public:
  virtual ~TVeluneFieldDefs() = default;

  TVeluneFieldDef& AddFieldDef(std::string_view name, const TVeluneFieldAttributes& attributes);
  virtual void Clear() {
    FItems.clear();
    FAnyBlob = false;
  }

  int GetCount() const { return static_cast<int>(FItems.size()); }
  /// The bytes of one row.
  int Size() const { return FItems.empty() ? 0 : FItems.back().GetOffset() + FItems.back().GetSize(); }
  /// Kept as definitions are added, since every open of a cursor asks.
  bool AnyBlob() const { return FAnyBlob; }

  /// None outside the list.
  const TVeluneFieldDef* GetItem(int index) const { return Has(index) ? &FItems[index] : nullptr; }
  TVeluneFieldDef* GetItem(int index) { return Has(index) ? &FItems[index] : nullptr; }

  /// The first of that name, whatever its case; -1 or none when there is none.
  int IndexOf(std::string_view name) const;
  const TVeluneFieldDef* FieldByName(std::string_view name) const { return GetItem(IndexOf(name)); }

  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  bool Has(int index) const { return index >= 0 && index < GetCount(); }

  std::vector<TVeluneFieldDef> FItems;
  bool FAnyBlob = false;
};

/// Host variables, with the row that holds their values.
class TVeluneVariableDefs : public TVeluneFieldDefs {
 public:
  /// Also frees the buffer and ends the binding.
  void Clear() override;

  vcl::ByteSpan GetBuffer() { return FBuffer; }
  vcl::ByteView GetBuffer() const { return FBuffer; }
  int GetBufSize() const { return static_cast<int>(FBuffer.size()); }
  /// Replaces the buffer by one of zero bytes.
  void SetBufSize(int size) { FBuffer = vcl::TBytes(size); }
  void ClearBuffer();

  /// The database layer has pointed its client statement at these definitions and this buffer.
  bool GetIsBound() const { return FIsBound; }
  void SetIsBound(bool bound) { FIsBound = bound; }

 private:
  vcl::TBytes FBuffer;
  bool FIsBound = false;
};

}  // namespace kestrune
