#include "embedded/cursor/Results.h"

#include <algorithm>
#include <exception>
#include <new>
#include <utility>

#include "embedded/values/SqliteValues.h"

namespace embedded {

void ResultSet::AddRowOf(const SqliteStatement& statement) {
  rows.AddRow([&](std::size_t column) { return ColumnOf(statement, column); });
}

void ResultSet::ReadOn(std::int64_t needed, std::int64_t wanted) {
  const auto count = [&] { return static_cast<std::int64_t>(rows.GetCount()); };
  // Rows are read well ahead of where they are given out, which also keeps the processor from reading a row's
  // bytes back while it is still storing them.
  const std::int64_t target = std::max(wanted, count() + kRowsAtATime);
  if (reading && wanted > count()) {
    try {
      while (reading && count() < target) {
        AddRowOf(reading);
        if (!reading.Step()) reading = {};
      }
    } catch (const Error& error) {
      failure = error;
    } catch (const std::bad_alloc&) {
      failure = Error(Code::OutOfMemory);
    } catch (const std::exception& error) {
      failure = Error(Code::Failure, error.what());
    }
    if (failure) reading = {};
  }
  if (!failure || needed <= count()) return;
  if (!std::exchange(failureThrown, true)) throw *failure;
  throw Error(
      Code::CursorState,
      std::string("The cursor has lost the rest of its rows; open it again. Its reading ended with: ") +
          failure->what());
}

}  // namespace embedded
