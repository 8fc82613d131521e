#pragma once

/// One record in a dataset's memory.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/db/DataSetTypes.h"
#include "platform/rtl/Bytes.h"

namespace kestrune {

inline constexpr int kNoRow = -1;

/// Applications get these bytes as a bookmark.
struct TVeluneBookmark {
  std::int32_t BookmarkData = kNoRow;  ///< The cursor's row, from 0.
  vcl::TBookmarkFlag BookmarkFlag = vcl::bfInserted;
  std::uint8_t Unused[3] = {};
};
static_assert(sizeof(TVeluneBookmark) == 8);

/// The whole value of one blob column, shared by a record and the streams on it.
struct TVeluneBlobValue {
  int Column = 0;
  bool Transliterate = false;  ///< The server's bytes are those of `Bytes` in the session's code page.
  bool Modified = false;       ///< Written in the running edit, so the post sends it.
  vcl::TBytes Bytes;
};

/// One slot for each blob field; empty until it's used.
using TVeluneBlobDataArray = std::vector<std::shared_ptr<TVeluneBlobValue>>;

/// A record has everything that its post needs, blobs included, so no move of the cursor can harm an edit.
struct TVeluneRecord : vcl::TRecordBuffer {
  void ClearBlobCache() { std::ranges::fill(Blobs, nullptr); }

  vcl::TBytes Row;    ///< Packed as the statement's current row.
  vcl::TBytes Nulls;  ///< The statement's null indicators.
  vcl::TBytes CalcFields;
  TVeluneBlobDataArray Blobs;
  TVeluneBookmark Bookmark;
  /// Which run of the query the row came from; in any other, its number may be another row's.
  std::uint32_t Execution = 0;
};

}  // namespace kestrune
