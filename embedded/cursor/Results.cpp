#include "embedded/cursor/Results.h"

#include <algorithm>

#include "embedded/values/SqliteValues.h"

namespace embedded {

void ResultSet::ReadUpTo(std::int64_t count) {
  if (count <= static_cast<std::int64_t>(rows.GetCount())) return;
  if (failure)
    throw Error(
        Code::CursorState,
        std::string("The cursor has lost the rest of its rows; open it again. Its reading ended with: ") +
            failure->what());
  // Rows are read well ahead of where they are given out, which also keeps the processor from reading a row's
  // bytes back while it is still storing them.
  const std::int64_t target = std::max(count, static_cast<std::int64_t>(rows.GetCount()) + kRowsAtATime);
  try {
    while (reading && static_cast<std::int64_t>(rows.GetCount()) < target) {
      for (std::size_t i = 0; i < rows.GetWidth(); ++i) rows.Add(ColumnOf(reading, i));
      if (!reading.Step()) reading = {};
    }
  } catch (const Error& error) {
    failure = error;
    reading = {};
    throw;
  } catch (const std::bad_alloc&) {
    failure = Error(Code::OutOfMemory);
    reading = {};
    throw;
  }
}

}  // namespace embedded
