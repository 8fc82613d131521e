#pragma once

/// The arguments and events of `TDataSet`.

#include <functional>

#include "platform/db/Errors.h"
#include "platform/rtl/Bytes.h"
#include "platform/rtl/Set.h"

namespace vcl {

class TDataSet;

/// One record in memory. A dataset class derives its own, with whatever members it needs.
class TRecordBuffer {
 public:
  virtual ~TRecordBuffer() = default;
};

/// Marks a record; empty for none. Only the dataset that made it knows what the bytes mean.
using TBookmark = TBytes;

enum TBookmarkFlag : std::uint8_t {
  bfCurrent,   ///< A record that was read from the cursor.
  bfBOF,       ///< A record inserted into an empty dataset.
  bfEOF,       ///< An appended record.
  bfInserted,  ///< An inserted record; its bookmark is that of the record that it stands before.
};

enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };

enum TResyncOption {
  rmExact,   ///< Raise when the cursor is on no record, rather than take a neighbour.
  rmCenter,  ///< Put the record in the middle of the window, rather than where the active one was.
};
using TResyncMode = Set<TResyncOption>;

enum TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = Set<TLocateOption>;

enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

/// What follows an error event: the error goes on, `EAbort` goes in its place, or the operation runs again.
enum TDataAction { daFail, daAbort, daRetry };

using TDataSetNotifyEvent = std::function<void(TDataSet& dataSet)>;
using TDataSetErrorEvent =
    std::function<void(TDataSet& dataSet, const EDatabaseError& error, TDataAction& action)>;
using TFilterRecordEvent = std::function<void(TDataSet& dataSet, bool& accept)>;

}  // namespace vcl
