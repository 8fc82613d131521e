#pragma once

/// Dates and times. They are stored as the ISO text that SQLite's functions read, which sorts as they do.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "embedded/values/DataType.h"
#include "platform/esql/Records.h"

namespace embedded {

struct Moment {
  std::optional<std::chrono::year_month_day> date;  ///< None for a pure time.
  std::chrono::microseconds time{};

  /// From "YYYY-MM-DD", "HH:MM[:SS[.fraction]]" or both. None for anything else, or an impossible moment.
  static std::optional<Moment> Parse(std::string_view text);
  static std::optional<Moment> FromRecord(const esql::Tsqldatetime& record);

  esql::Tsqldatetime ToRecord() const;
  /// Replaces `text` with the parts that `domain` has. Only a time needs no date.
  void Format(Domain domain, std::string& text) const;
};

}  // namespace embedded
