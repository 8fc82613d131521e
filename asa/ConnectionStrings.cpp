/*
 * Builds the library's parameter strings in two stages. The constructor first checks the settings,
 * raising before any piece is made, and then turns each into a "key=value" piece; the getters join
 * the pieces that a given call needs. The client and server parameters are free text that goes in
 * as written, which is why they are checked by other rules than the single values.
 */
#include "asa/ConnectionStrings.h"

#include <algorithm>

#include "asa/AsaSession.h"
#include "core/Util.h"
#include "platform/rtl/FileName.h"
#include "platform/rtl/Text.h"
#include "platform/windows/Collation.h"

namespace kestrune {
namespace {

constexpr std::string_view kSeparator = ";";
constexpr std::size_t npos = std::string_view::npos;

/// The keys of the pieces below.
constexpr std::string_view kOwnKeys[] = {"eng", "dbf", "dbn", "uid", "pwd"};

/// Else the character would travel as "?", and different passwords or files would become the same one.
void RequireAnsi(TAsaSession& session, std::string_view property, std::string_view value) {
  if (!win::TryToAnsi(value))
    session.RaiseLastError(ExceptionClass<EAsaException>, vcl::Format(ZEL_ERR_NOT_ANSI, {property}), 0);
}

/// The library would read free text up to its first zero character, and pass over what follows.
void RequireParams(TAsaSession& session, std::string_view property, std::string_view value) {
  if (value.find('\0') != std::string_view::npos)
    session.RaiseLastError(ExceptionClass<EAsaException>, vcl::Format(ZEL_ERR_ZERO_CHAR, {property}), 0);
  RequireAnsi(session, property, value);
}

void RequireSingleValue(TAsaSession& session, std::string_view property, std::string_view value) {
  RequireAnsi(session, property, value);
  // Values are written without quotes, so a semicolon would end this one and turn the rest into a
  // parameter of its own.
  if (value.find(kSeparator) != std::string_view::npos || value.find('\0') != std::string_view::npos)
    session.RaiseLastError(ExceptionClass<EAsaException>, vcl::Format(ZELASA_ERR_LOGIN_SETTING, {property}),
                           0);
}

void RequireClosedGroups(TAsaSession& session, std::string_view property, std::string_view params) {
  while (!params.empty()) {
    const std::optional<std::size_t> end = TAsaConnectionStrings::EndOfParameter(params);
    if (!end)
      session.RaiseLastError(ExceptionClass<EAsaException>,
                             vcl::Format(ZELASA_ERR_PARAMS_NOT_CLOSED, {property}), 0);
    // Steps over the parameter and its semicolon. The last one may have none: for "a=1" the end is
    // 3, and the minimum keeps the step at 3 instead of 4. An empty parameter still moves on by
    // one, so the loop ends.
    params.remove_prefix(std::min(*end + 1, params.size()));
  }
}

std::string Piece(std::string_view key, std::string_view value) {
  // Trimming only decides whether the value is blank; the piece itself keeps the spaces.
  return vcl::Trim(value).empty() ? std::string() : vcl::Format("%s=%s", {key, value});
}

}  // namespace

TAsaConnectionStrings::TAsaConnectionStrings(TAsaSession& session)
    : FClient(session.GetClientParams()), FServer(session.GetServerParams()) {
  RequireSingleValue(session, "LoginUser", session.GetLoginUser());
  RequireSingleValue(session, "LoginPassword", session.GetLoginPassword());
  RequireSingleValue(session, "LoginEngineName", session.GetLoginEngineName());
  RequireSingleValue(session, "LoginDatabase", session.GetLoginDatabase());
  RequireSingleValue(session, "DatabaseName", session.GetDatabaseName());
  RequireParams(session, "ClientParams", FClient);
  RequireParams(session, "ServerParams", FServer);
  // Runs after the copies are made but before any getter can join them: the client parameters
  // stand ahead of the name and login, which an open quote would swallow.
  RequireClosedGroups(session, "ClientParams", FClient);
  RequireClosedGroups(session, "ServerParams", FServer);

  const std::string prefix = ZelExtractFilePrefix(session.GetLoginDatabase());
  FEngine = Piece("eng", session.GetLoginEngineName());
  // A name that was set wins; the one derived from the database file only fills the gap, here and
  // for the database name below.
  if (FEngine.empty()) FEngine = Piece("eng", prefix);
  FFile = Piece("dbf", session.GetLoginDatabase());
  FBareFile = Piece("dbf", vcl::ExtractFileName(session.GetLoginDatabase()));
  FName = Piece("dbn", session.GetDatabaseName());
  if (FName.empty()) FName = Piece("dbn", prefix);
  FUser = Piece("uid", session.GetLoginUser());
  FPassword = Piece("pwd", session.GetLoginPassword());
}

std::optional<std::size_t> TAsaConnectionStrings::EndOfParameter(std::string_view text) {
  // A semicolon found before any equals sign means that this parameter has no key, so the scan
  // below handles it.
  if (const std::size_t equals = text.find_first_of("=;"); equals != npos && text[equals] == '=') {
    const std::string_view key = vcl::Trim(text.substr(0, equals));
    // In `pwd=a"b;x=1` the quote is part of the password, and the parameter ends at position 7.
    // Without this case the quote would count as one that is never closed.
    if (std::ranges::any_of(kOwnKeys, [&](std::string_view own) { return win::SameText(key, own); }))
      return std::min(text.find(';'), text.size());
  }
  // An opener and its closer share the same position in these two strings.
  constexpr std::string_view kOpeners = "\"'`({";
  constexpr std::string_view kClosers = "\"'`)}";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ';') return i;
    if (const std::size_t group = kOpeners.find(text[i]); group != npos) {
      // Jumps to the closer, so nothing in between is looked at: `k={a;b};x` ends at position 8,
      // not at the semicolon inside.
      i = text.find(kClosers[group], i + 1);
      // Has to come before the loop's increment, which would wrap `npos` to 0 and start the scan
      // again.
      if (i == npos) return std::nullopt;
    }
  }
  return text.size();
}

win::AnsiString TAsaConnectionStrings::Join(std::initializer_list<std::string_view> pieces) {
  std::string joined;
  for (const std::string_view piece : pieces) ZelConcateEmptyField(joined, kSeparator, piece);
  return win::ToAnsi(joined);
}

}  // namespace kestrune
