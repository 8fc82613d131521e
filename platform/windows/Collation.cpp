#include "platform/windows/Collation.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "platform/windows/CodePage.h"

namespace win {
namespace {

constexpr const char* kRootLocale = "";

int Sign(int number) { return (number > 0) - (number < 0); }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

/// The C locale would order by code point, with B before a.
const char* OrderLocale() {
  const icu::Locale& user = icu::Locale::getDefault();
  const bool isC =
      std::string_view(user.getVariant()) == "POSIX" || std::string_view(user.getLanguage()) == "c";
  return isC ? kRootLocale : user.getName();
}

/// Turkish and Azeri would part "i" from "I", which names and keywords rely on.
const char* CaseLocale() {
  const icu::Locale& user = icu::Locale::getDefault();
  const std::string_view language = user.getLanguage();
  return language == "tr" || language == "az" ? kRootLocale : user.getName();
}

class Collator {
 public:
  explicit Collator(UColAttributeValue strength) {
    UErrorCode status = U_ZERO_ERROR;
    FCollator.adoptInstead(ucol_open(OrderLocale(), &status));
    ucol_setAttribute(FCollator.getAlias(), UCOL_STRENGTH, strength, &status);
    ucol_setAttribute(FCollator.getAlias(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status)) throw std::runtime_error("The locale's sort order is not available");
  }

  int Compare(std::string_view a, std::string_view b) const {
    UErrorCode status = U_ZERO_ERROR;
    return ucol_strcollUTF8(FCollator.getAlias(), a.data(), static_cast<std::int32_t>(a.size()), b.data(),
                            static_cast<std::int32_t>(b.size()), &status);
  }

 private:
  icu::LocalUCollatorPointer FCollator;
};

/// The character at `position` without its case. A malformed byte gives a value of its own beyond Unicode.
UChar32 NextFolded(std::string_view text, std::size_t& position) {
  const std::size_t start = position;
  if (U8_IS_SINGLE(text[start])) return AsciiLower(text[position++]);
  UChar32 character = 0;
  U8_NEXT(text, position, text.size(), character);
  if (character >= 0) return u_foldCase(character, U_FOLD_CASE_DEFAULT);
  position = start + 1;
  return UCHAR_MAX_VALUE + static_cast<std::uint8_t>(text[start]);
}

int CompareFolded(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size())
    if (const int difference = NextFolded(a, i) - NextFolded(b, j)) return Sign(difference);
  return (i < a.size()) - (j < b.size());
}

using CaseMapping = void(const char*, std::uint32_t, icu::StringPiece, icu::ByteSink&, icu::Edits*,
                         UErrorCode&);

std::string MapCase(std::string_view text, char (*mapAscii)(char), CaseMapping* map) {
  std::string result;
  if (IsAscii(text)) {
    result = text;
    std::ranges::transform(result, result.begin(), mapAscii);
    return result;
  }
  static const std::string locale = CaseLocale();
  icu::StringByteSink sink(&result);
  UErrorCode status = U_ZERO_ERROR;
  map(locale.c_str(), 0, {text.data(), static_cast<std::int32_t>(text.size())}, sink, nullptr, status);
  return result;
}

}  // namespace

int CompareString(std::string_view a, std::string_view b, Case mode) {
  if (a == b) return 0;
  static const Collator withoutCase(UCOL_SECONDARY);
  if (const int order = withoutCase.Compare(a, b)) return order;
  // The locale overlooks more than case, such as control characters and the difference of "2" and "²".
  if (const int order = CompareFolded(a, b); order != 0 || mode == Case::Ignore) return order;
  static const Collator withCase(UCOL_TERTIARY);
  if (const int order = withCase.Compare(a, b)) return order;
  return Sign(a.compare(b));
}

bool SameText(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (!U8_IS_SINGLE(a[i] | b[i])) return CompareFolded(a.substr(i), b.substr(i)) == 0;
    if (a[i] != b[i] && AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return a.size() == b.size();
}

std::string UpperCase(std::string_view text) { return MapCase(text, AsciiUpper, icu::CaseMap::utf8ToUpper); }

std::string LowerCase(std::string_view text) { return MapCase(text, AsciiLower, icu::CaseMap::utf8ToLower); }

}  // namespace win
