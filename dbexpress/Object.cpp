#include "dbexpress/Object.h"

#include <limits>

namespace kestrune {

void TErrorList::Add(std::string_view message) noexcept {
  constexpr std::size_t kLongest = std::numeric_limits<dbx::SmallInt>::max();
  try {
    FText = (FText + win::ToAnsi(message) + "\r\n").substr(0, kLongest);
  } catch (const std::exception&) {
    // Out of memory: the result code has to speak for itself.
  }
}

dbx::SQLResult TErrorList::GetLength(dbx::SmallInt& length) const noexcept {
  length = static_cast<dbx::SmallInt>(FText.size());
  return dbx::kSuccess;
}

dbx::SQLResult TErrorList::Take(char* text) noexcept {
  text[FText.copy(text, FText.size())] = '\0';
  FText.clear();
  return dbx::kSuccess;
}

}  // namespace kestrune
