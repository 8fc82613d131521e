#include "core/Util.h"

#include <algorithm>

#include "platform/rtl/FileName.h"
#include "platform/rtl/Text.h"

namespace kestrune {
namespace {

/// The first character of a UTF-8 text that is not empty.
std::string_view FirstCharacter(std::string_view text) {
  std::size_t length = 1;
  while (length < text.size() && (text[length] & 0xC0) == 0x80) ++length;
  return text.substr(0, length);
}

/// A name that is one quoted identifier as a whole loses its quotes; any other stands as it is written.
std::string Unquoted(std::string_view name) {
  if (name.size() < 2 || !name.starts_with('"') || !name.ends_with('"')) return std::string(name);
  std::string text;
  for (std::size_t i = 1; i + 1 < name.size(); ++i) {
    text += name[i];
    if (name[i] == '"') ++i;
  }
  return text;
}

}  // namespace

void ZelConcateField(std::string& list, std::string_view delimiter, std::string_view value) {
  if (!list.empty()) list += delimiter;
  list += value;
}

void ZelConcateEmptyField(std::string& list, std::string_view delimiter, std::string_view value) {
  if (!value.empty()) ZelConcateField(list, delimiter, value);
}

std::string ZelExtractField(std::string_view list, std::string_view delimiter, int index) {
  for (; index >= 1; --index) {
    const std::size_t end = delimiter.empty() ? std::string_view::npos : list.find(delimiter);
    if (index == 1) return std::string(list.substr(0, end));
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + FirstCharacter(delimiter).size());
  }
  return {};
}

bool ZelIsPlainIdentifier(std::string_view name) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const auto isPlain = [&](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || isDigit(c);
  };
  return !name.empty() && !isDigit(name.front()) && std::ranges::all_of(name, isPlain);
}

std::optional<TZelQualifiedName> ZelSplitQualifiedName(std::string_view text) {
  std::size_t point = std::string_view::npos;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == '.' && !quoted && point == std::string_view::npos) point = i;
  }
  if (quoted) return std::nullopt;
  if (point == std::string_view::npos) return TZelQualifiedName{.Name = Unquoted(vcl::Trim(text))};
  return TZelQualifiedName{Unquoted(vcl::Trim(text.substr(0, point))),
                           Unquoted(vcl::Trim(text.substr(point + 1)))};
}

std::string ZelQualifiedName(std::string_view owner, std::string_view name) {
  const auto part = [](std::string_view text) {
    if (text.find_first_of("\".") == std::string_view::npos && vcl::Trim(text) == text)
      return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string_view("\"\"") : std::string_view(&c, 1);
    return quoted + '"';
  };
  return owner.empty() ? part(name) : part(owner) + '.' + part(name);
}

bool ZelIsPath(std::string_view text) {
  const std::size_t points = text.find_first_not_of('.');
  return points <= 2 && (text[points] == '/' || text[points] == '\\');
}

std::string ZelExtractFilePrefix(std::string_view fileName) {
  const bool dropFolder = !vcl::ExtractFileDrive(fileName).empty() || ZelIsPath(fileName);
  return std::string(vcl::RemoveFileExt(dropFolder ? vcl::ExtractFileName(fileName) : fileName));
}

std::string ZelReplaceChar(std::string_view chars, std::string_view replacement, std::string_view text) {
  std::string result;
  while (!text.empty()) {
    const std::string_view character = FirstCharacter(text);
    result += chars.find(character) == std::string_view::npos ? character : replacement;
    text.remove_prefix(character.size());
  }
  return result;
}

std::span<char> ZelTrimTrailBlanks(std::span<char> area) {
  const std::string_view text(area.begin(), std::ranges::find(area, '\0'));
  std::ranges::fill(area.first(text.size()).subspan(vcl::TrimRight(text).size()), '\0');
  return area;
}

}  // namespace kestrune
