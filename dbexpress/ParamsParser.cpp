#include "dbexpress/ParamsParser.h"

#include <algorithm>
#include <initializer_list>

#include "asa/ConnectionStrings.h"
#include "asa/Errors.h"
#include "core/Util.h"
#include "platform/rtl/Text.h"
#include "platform/windows/Collation.h"

namespace kestrune {
namespace {

constexpr std::string_view kCommitOnDisconnect = "commitondisconnect";
constexpr std::string_view kOemConvert = "oemconvert";
constexpr std::string_view kServerType = "servertype";
constexpr std::string_view kTrimBlanks = "trimblanks";
constexpr std::string_view kWantRowCounts = "wantrowcounts";

constexpr std::string_view kQuotes = "\"'`";
constexpr std::size_t npos = std::string_view::npos;

bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> words) {
  return std::ranges::any_of(words, [&](std::string_view word) { return win::SameText(text, word); });
}

/// Takes the text up to the next separator off `rest`, where the client library, too, will see the parameter
/// end.
std::string_view NextToken(std::string_view& rest) {
  const std::optional<std::size_t> end = TAsaConnectionStrings::EndOfParameter(rest);
  if (!end) throw EAsaException(vcl::Format(ZELASA_ERR_PARAMS_NOT_CLOSED, {"The server name"}));
  const std::string_view token = rest.substr(0, *end);
  rest.remove_prefix(std::min(*end + 1, rest.size()));
  return token;
}

}  // namespace

TSQLConnectionParamsParser::TSQLConnectionParamsParser(std::string_view params) {
  while (!params.empty()) {
    const std::string_view token = vcl::Trim(NextToken(params));
    const std::size_t equals = token.find('=');
    if (equals == npos) continue;
    const std::string_view name = vcl::Trim(token.substr(0, equals));
    FOptions.push_back({std::string(name), std::string(vcl::Trim(token.substr(equals + 1)))});
    if (!IsOneOf(name, {kCommitOnDisconnect, kOemConvert, kServerType, kTrimBlanks, kWantRowCounts}))
      ZelConcateField(FClientParams, ";", token);
  }
}

const std::string* TSQLConnectionParamsParser::Find(std::string_view name) const {
  for (const TOption& option : FOptions)
    if (win::SameText(option.Name, name)) return &option.Value;
  return nullptr;
}

std::string TSQLConnectionParamsParser::GetValue(std::string_view name) const {
  const std::string* value = Find(name);
  if (!value) return {};
  const bool quoted =
      value->size() >= 2 && value->front() == value->back() && kQuotes.find(value->front()) != npos;
  return quoted ? value->substr(1, value->size() - 2) : *value;
}

bool TSQLConnectionParamsParser::GetFlag(std::string_view name, bool fallback) const {
  const std::string* value = Find(name);
  return value ? IsOneOf(*value, {"true", "on", "1"}) : fallback;
}

bool TSQLConnectionParamsParser::GetCommitOnDisconnect(bool fallback) const {
  return GetFlag(kCommitOnDisconnect, fallback);
}

bool TSQLConnectionParamsParser::GetOEMConvert(bool fallback) const { return GetFlag(kOemConvert, fallback); }

bool TSQLConnectionParamsParser::GetTrimBlanks(bool fallback) const { return GetFlag(kTrimBlanks, fallback); }

bool TSQLConnectionParamsParser::GetWantRowCounts(bool fallback) const {
  return GetFlag(kWantRowCounts, fallback);
}

TAsaServerType TSQLConnectionParamsParser::GetServerType(TAsaServerType fallback) const {
  const std::string* value = Find(kServerType);
  if (!value) return fallback;
  if (IsOneOf(*value, {"stserver", "server", "1"})) return stServer;
  return IsOneOf(*value, {"stworkgroup", "workgroup", "2"}) ? stWorkgroup : stClient;
}

}  // namespace kestrune
