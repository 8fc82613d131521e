#include "platform/windows/Collation.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

#include "platform/windows/CodePage.h"

namespace win {
namespace {

int Sign(int number) { return (number > 0) - (number < 0); }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

/// Turkish and Azeri would part "i" from "I", which names and keywords rely on.
const char* CaseLocale() {
  const icu::Locale& user = icu::Locale::getDefault();
  const std::string_view language = user.getLanguage();
  return language == "tr" || language == "az" ? "" : user.getName();
}

std::shared_ptr<const UCollator> OpenCollator(const std::string& order, UColAttributeValue strength) {
  UErrorCode status = U_ZERO_ERROR;
  std::shared_ptr<UCollator> collator(ucol_open(order.c_str(), &status), ucol_close);
  ucol_setAttribute(collator.get(), UCOL_STRENGTH, strength, &status);
  ucol_setAttribute(collator.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
  if (U_FAILURE(status)) throw std::runtime_error("The sort order " + order + " is not available");
  return collator;
}

int Collate(const UCollator& collator, std::string_view a, std::string_view b) {
  UErrorCode status = U_ZERO_ERROR;
  return ucol_strcollUTF8(&collator, a.data(), static_cast<std::int32_t>(a.size()), b.data(),
                          static_cast<std::int32_t>(b.size()), &status);
}

std::string FindUserSortOrder() {
  std::array<char, ULOC_FULLNAME_CAPACITY> name{};
  UErrorCode status = U_ZERO_ERROR;
  ucol_getFunctionalEquivalent(name.data(), name.size() - 1, "collation", uloc_getDefault(), nullptr,
                               &status);
  // The C locale would order by code point, with B before a.
  return U_FAILURE(status) || std::string_view(name.data()) == "en_US_POSIX" ? kCommonSortOrder : name.data();
}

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
  static const SortOrder order(UserSortOrder());
  return order.Compare(a, b, mode);
}

const std::string& UserSortOrder() {
  static const std::string name = FindUserSortOrder();
  return name;
}

SortOrder::SortOrder(const std::string& name)
    : FWithoutCase(OpenCollator(name, UCOL_SECONDARY)), FWithCase(OpenCollator(name, UCOL_TERTIARY)) {}

int SortOrder::Compare(std::string_view a, std::string_view b, Case mode) const {
  if (a == b) return 0;
  if (const int order = Collate(*FWithoutCase, a, b)) return order;
  // The locale overlooks more than case, such as control characters and the difference of "2" and "²".
  if (const int order = CompareFolded(a, b); order != 0 || mode == Case::Ignore) return order;
  if (const int order = Collate(*FWithCase, a, b)) return order;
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
