#pragma once

/// What a dataset searches for, and how.

#include <utility>

#include "core/FieldDefs.h"
#include "dataset/Record.h"
#include "platform/db/Field.h"

namespace kestrune {

/// How a search compares rows with its key, and where it starts and ends.
struct TVeluneSearch {
  bool CaseInsensitive = false;
  bool PartialKey = false;       ///< A text matches when it begins with the key.
  bool Wild = false;             ///< A text matches when it contains the key.
  bool Nearest = false;          ///< A row that sorts after the key matches too.
  bool MoveCursor = false;       ///< Leave the cursor on the row found; else copy that row into the key.
  bool CheckIndex = false;       ///< The key's fields may be others than the index's.
  bool TryCurrentFirst = false;  ///< Test the cursor's row before the scan.
  bool FromCurrent = false;      ///< Scan on from the cursor, not from the first row.
};

/// The values to search for, in their columns.
struct TVeluneKey : TVeluneRecord {
  explicit TVeluneKey(TVeluneRecord record) : TVeluneRecord(std::move(record)) {}

  /// False when a value was cut or lost a character on its way in. No row has that value, but one may have
  /// what is left of it.
  bool IsExact = true;
};

/// As the number of characters to compare: all.
inline constexpr int kWholeText = -1;

/// One column of a key.
struct TVeluneKeyColumn {
  TVeluneFieldDef Column;
  vcl::ByteView Value = {};  ///< None for null.
  int Length = kWholeText;   ///< The characters of a partial key.
  /// The value of a field of fixed bytes, which shows a row's bytes filled up with zeros: a row matches when
  /// its bytes so filled are the key's.
  bool IsFilledBytes = false;
};

/// A field of bytes of a fixed length on a column of bytes that keep their length, as a form that was written
/// before these had a field of their own may hold. It reads its value filled up with zeros to its size, and
/// writes all of its bytes.
inline bool IsFixedOnVarying(const vcl::TField& field, const TVeluneFieldDef& column) {
  return field.GetDataType() == vcl::ftBytes && column.GetDataType() == vtBinary;
}

inline bool IsText(const TVeluneFieldDef& column) {
  return column.GetDataType() == vtString || column.GetDataType() == vtWideString;
}

}  // namespace kestrune
