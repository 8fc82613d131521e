/// The entry points that the library answers by itself.

#include <ctime>

#include "embedded/calls/Arguments.h"
#include "embedded/calls/Request.h"
#include "platform/windows/Collation.h"

using namespace embedded;

namespace {

void SetClient(esql::Tsqlca& sqlca, void* client) {
  static_assert(sizeof client == sizeof sqlca.library);
  std::memcpy(sqlca.library, &client, sizeof client);
}

bool IsPlainIdentifier(std::string_view name) {
  const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  return !name.empty() && isLetter(name.front()) &&
         std::ranges::all_of(name, [&](char c) { return isLetter(c) || (c >= '0' && c <= '9'); });
}

bool IsReservedWord(std::string_view name) {
  constexpr std::string_view kDialectWords[] = {"call", "endif", "grant", "message", "variable", "waitfor"};
  return sqlite3_keyword_check(name.data(), static_cast<int>(name.size())) != 0 ||
         std::ranges::any_of(kDialectWords, [&](std::string_view word) { return win::SameText(word, name); });
}

}  // namespace

std::uint16_t esql::db_init(Tsqlca* sqlca) {
  if (!sqlca) return 0;
  *sqlca = {.sqlcaid = "SQLCA", .sqlcabc = sizeof *sqlca, .sqlstate = "00000"};
  try {
    SetClient(*sqlca, std::make_unique<Client>(*sqlca).release());
    return 1;
  } catch (const std::exception&) {
    return 0;
  }
}

void esql::db_fini(Tsqlca* sqlca) {
  const std::unique_ptr<Client> client(Client::Of(sqlca));
  if (client) SetClient(*sqlca, nullptr);
}

std::uint16_t esql::db_version_check(std::uint16_t version) { return version == kInterfaceVersion; }

void esql::db_register_a_callback(Tsqlca* sqlca, Callback kind, AnyCallback callback) {
  // Callers unregister between a failure and their look at it, so the SQLCA stays as it is.
  if (Client* client = Client::Of(sqlca)) client->GetCaller().Register(kind, callback);
}

std::uint16_t esql::db_is_working(Tsqlca* sqlca) {
  Client* client = Client::Of(sqlca);
  return client && client->GetCaller().IsWorking();
}

void esql::db_cancel_request(Tsqlca* sqlca) {
  if (Client* client = Client::Of(sqlca)) client->GetCaller().Cancel();
}

void esql::sqlerror_message(Tsqlca* sqlca, char* buffer, std::int32_t size) {
  const Client* client = Client::Of(sqlca);
  try {
    CopyText(client ? client->GetMessage(sqlca->sqlcode) : InfoOf(embedded::Code::NotInitialised).text,
             buffer, size);
  } catch (const std::bad_alloc&) {
    *buffer = '\0';
  }
}

void esql::db_get_property(Tsqlca* sqlca, Property property, char* buffer, std::int32_t size) {
  Call(sqlca, [&](Client& client) {
    const auto give = [&](std::string_view text) {
      return Outcome{CopyText(text, buffer, size) ? Code::Ok : Code::Truncated};
    };
    switch (property) {
      case Property::LibraryVersion: return give(kVersionText);
      case Property::ServerAddress: client.GetAttachment(); return give(kEngineAddress);
    }
    throw Error(embedded::Code::BadArgument, "Unknown property");
  });
}

void esql::sql_needs_quotes(Tsqlca* sqlca, const char* identifier) {
  Call(sqlca, [&](Client&) {
    const std::string name = TextFrom(identifier);
    return Outcome{IsPlainIdentifier(name) && !IsReservedWord(name) ? Code::Ok : Code::NeedsQuotes};
  });
}

void esql::db_time_change(Tsqlca* sqlca) {
  Call(sqlca, [](Client&) { tzset(); });
}
