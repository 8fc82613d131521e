#include "embedded/engine/Parameters.h"

#include <filesystem>

#include "embedded/Error.h"
#include "embedded/values/Trim.h"
#include "platform/windows/Collation.h"

namespace embedded {
namespace {

constexpr auto npos = std::string_view::npos;

/// Where a value that is meant for a real server ends: it may hold semicolons in quotes or brackets.
std::size_t EndOfForeignValue(std::string_view text) {
  constexpr std::string_view kOpening = "\"'`({";
  constexpr std::string_view kClosing = "\"'`)}";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ';') return i;
    if (const std::size_t kind = kOpening.find(text[i]); kind != npos)
      if (const std::size_t closing = text.find(kClosing[kind], i + 1); closing != npos) i = closing;
  }
  return npos;
}

std::string* FindValue(Parameters& parameters, std::string_view key) {
  const std::pair<std::string_view, std::string*> values[] = {{"eng", &parameters.engine},
                                                              {"dbn", &parameters.database},
                                                              {"dbf", &parameters.file},
                                                              {"uid", &parameters.login.user},
                                                              {"pwd", &parameters.login.password}};
  for (const auto& [name, value] : values)
    if (win::SameText(key, name)) return value;
  return nullptr;
}

}  // namespace

Parameters Parameters::Parse(std::string_view text) {
  Parameters parameters;
  for (int position = 1; !text.empty(); ++position) {
    std::size_t end = text.find(';');
    if (const std::string_view piece = text.substr(0, end); !Trim(piece).empty()) {
      const std::size_t equals = piece.find('=');
      const std::string_view key = Trim(piece.substr(0, equals));
      // The piece itself is not shown: it may be part of a password.
      if (equals == npos || key.empty())
        throw Error(Code::BadParameters,
                    "Connection parameter " + std::to_string(position) + " does not have the form key=value");
      const std::string_view written = piece.substr(equals + 1);
      if (std::string* value = FindValue(parameters, key))
        *value = value == &parameters.login.password ? written : Trim(written);
      else
        end = EndOfForeignValue(text);
    }
    text = end == npos ? "" : text.substr(end + 1);
  }
  if (parameters.database.empty()) parameters.database = std::filesystem::path(parameters.file).stem();
  return parameters;
}

}  // namespace embedded
