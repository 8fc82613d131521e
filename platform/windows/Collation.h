#pragma once

/// Order and letter case of UTF-8 text by the user's locale, with a < B < c under the C locale too. Blanks
/// and punctuation count. For any thread.

#include <string>
#include <string_view>

namespace win {

enum class Case { Sensitive, Ignore };

/// -1, 0 or 1. Texts that differ only in case sort next to each other in either mode; texts that differ in
/// more than case are never equal.
int CompareString(std::string_view a, std::string_view b, Case mode);

/// Equality without regard to case; cheap for ASCII, and the same for ASCII in every locale.
bool SameText(std::string_view a, std::string_view b);

/// ASCII letters map to ASCII letters in every locale.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

}  // namespace win
