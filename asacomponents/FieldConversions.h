#pragma once

/// Between a column's bytes in a `TAsaSQL` row and a field buffer. Blobs have no such form, and nothing is
/// written beyond the target.

#include "core/FieldDefs.h"

namespace kestrune {

void AsaRecBufToField(const TVeluneFieldDef& def, vcl::ByteView column, vcl::ByteSpan field);

/// A date or time out of range raises `EDatabaseError` and leaves the column as it was.
void AsaFieldToRecBuf(const TVeluneFieldDef& def, vcl::ByteSpan column, vcl::ByteView field);

}  // namespace kestrune
