#pragma once

/// Between the client library's date-time record and the platform's date-time.

#include "platform/esql/Records.h"
#include "platform/rtl/DateTime.h"

namespace kestrune {

/// To the millisecond. A record without a valid date gives a pure time; one without a valid time, midnight.
vcl::TDateTime GetAsaTimeStamp(const esql::Tsqldatetime& record);

/// Without `forceDate`, a value on day 0 is written as a pure time. A value outside the years 1 to 9999
/// raises `EConvertError` and leaves the record as it was.
void PutAsaTimeStamp(bool forceDate, vcl::TDateTime value, esql::Tsqldatetime& record);

}  // namespace kestrune
