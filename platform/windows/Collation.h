#pragma once

/// Order and letter case of UTF-8 text by the user's locale, with a < B < c under the C locale too. Blanks
/// and punctuation count. For any thread.

#include <memory>
#include <string>
#include <string_view>

struct UCollator;

namespace win {

enum class Case { Sensitive, Ignore };

/// -1, 0 or 1. Texts that differ only in case sort next to each other in either mode; texts that differ in
/// more than case are never equal.
int CompareString(std::string_view a, std::string_view b, Case mode);

/// The name of the order that most languages share.
inline constexpr const char* kCommonSortOrder = "root";

/// The name of the order that `CompareString` follows: the common one, or one such as "sv".
const std::string& UserSortOrder();

/// A sort order by its name, for stored data that must keep its order whoever reads it.
class SortOrder {
 public:
  /// Throws `std::runtime_error` when the system can't sort.
  explicit SortOrder(const std::string& name);

  /// As `CompareString`.
  int Compare(std::string_view a, std::string_view b, Case mode) const;

 private:
  std::shared_ptr<const UCollator> FWithoutCase;
  std::shared_ptr<const UCollator> FWithCase;
};

/// Equality without regard to case; cheap for ASCII, and the same for ASCII in every locale.
bool SameText(std::string_view a, std::string_view b);

/// ASCII letters map to ASCII letters in every locale.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

}  // namespace win
