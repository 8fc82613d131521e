#include "embedded/engine/Parameters.h"

#include <algorithm>
#include <filesystem>

#include "embedded/Error.h"
#include "embedded/values/Trim.h"
#include "platform/windows/Collation.h"

namespace embedded {
namespace {

constexpr auto npos = std::string_view::npos;

/// The keys that this library reads. A client writes their values as they stand, so that a password may hold
/// a quote or a bracket.
constexpr std::string_view kOwnKeys[] = {"eng", "dbn", "dbf", "uid", "pwd"};

/// A key without what a client trims from a setting: blanks and control characters.
std::string_view TrimKey(std::string_view key) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!key.empty() && blank(key.front())) key.remove_prefix(1);
  while (!key.empty() && blank(key.back())) key.remove_suffix(1);
  return key;
}

bool IsOwnKey(std::string_view key) {
  return std::ranges::any_of(kOwnKeys, [&](std::string_view own) { return win::SameText(key, own); });
}

/// Where the piece at the start of `text` ends, as a client that builds a connection string sees it. A value
/// of one of our keys runs to the next semicolon. Any other is meant for a real server and may hold
/// semicolons in quotes or brackets, which don't nest; one that is not closed would take the pieces that
/// follow with it.
std::size_t EndOfPiece(std::string_view text, int position) {
  if (const std::size_t equals = text.find_first_of("=;");
      equals != npos && text[equals] == '=' && IsOwnKey(TrimKey(text.substr(0, equals))))
    return text.find(';');
  constexpr std::string_view kOpening = "\"'`({";
  constexpr std::string_view kClosing = "\"'`)}";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ';') return i;
    if (const std::size_t kind = kOpening.find(text[i]); kind != npos) {
      i = text.find(kClosing[kind], i + 1);
      if (i == npos)
        throw Error(Code::BadParameters, "Connection parameter " + std::to_string(position) +
                                             " has a quote or a bracket that is not closed");
    }
  }
  return npos;
}

std::string* FindValue(Parameters& parameters, std::string_view key) {
  std::string* const values[] = {&parameters.engine, &parameters.database, &parameters.file,
                                 &parameters.login.user, &parameters.login.password};
  for (std::size_t i = 0; i < std::size(kOwnKeys); ++i)
    if (win::SameText(key, kOwnKeys[i])) return values[i];
  return nullptr;
}

}  // namespace

Parameters Parameters::Parse(std::string_view text) {
  Parameters parameters;
  for (int position = 1; !text.empty(); ++position) {
    const std::size_t end = EndOfPiece(text, position);
    if (const std::string_view piece = text.substr(0, end); !Trim(piece).empty()) {
      const std::size_t equals = piece.find('=');
      const std::string_view key = TrimKey(piece.substr(0, equals));
      // The piece itself is not shown: it may be part of a password.
      if (equals == npos || key.empty())
        throw Error(Code::BadParameters,
                    "Connection parameter " + std::to_string(position) + " does not have the form key=value");
      const std::string_view written = piece.substr(equals + 1);
      if (std::string* value = FindValue(parameters, key))
        *value = value == &parameters.login.password ? written : Trim(written);
    }
    text = end == npos ? "" : text.substr(end + 1);
  }
  if (parameters.database.empty()) parameters.database = std::filesystem::path(parameters.file).stem();
  return parameters;
}

}  // namespace embedded
