/// The entry points for a connection's transactions, options and information.

#include "embedded/calls/Arguments.h"
#include "embedded/calls/Request.h"
#include "platform/windows/CodePage.h"
#include "platform/windows/Collation.h"

using namespace embedded;

namespace {

Outcome GiveText(std::string_view text, esql::Tsqlda* sqlda) {
  const esql::Tsqlvar& entry = FirstEntry(sqlda, esql::Type::String);
  entry.SetIndicator(0);
  return {CopyText(text, entry.sqldata, entry.sqllen) ? Code::Ok : Code::Truncated};
}

std::string TakeText(esql::Tsqlda* sqlda) {
  const esql::Tsqlvar& entry = FirstEntry(sqlda, esql::Type::String);
  const auto* text = static_cast<const char*>(entry.sqldata);
  return win::FromAnsi({text, strnlen(text, entry.sqllen)});
}

std::string_view InformationOn(const Attachment& attachment, esql::ConnectionInfo item) {
  switch (item) {
    case esql::ConnectionInfo::EngineVersion: return kVersionText;
    case esql::ConnectionInfo::EngineName: return attachment.GetEngineName();
    case esql::ConnectionInfo::DatabaseName: return attachment.GetDatabaseName();
  }
  throw Error(Code::BadArgument, "Unknown item of connection information");
}

}  // namespace

void esql::dbpp_commit(Tsqlca* sqlca, const void*) {
  Request(sqlca, [](Connection& connection) { connection.Commit(); });
}

void esql::dbpp_rollback(Tsqlca* sqlca, const void*) {
  Request(sqlca, [](Connection& connection) { connection.Rollback(); });
}

void esql::dbpp_getoption(Tsqlca* sqlca, std::int32_t, const char*, const char* name, Tsqlda* sqlda) {
  Request(sqlca, [&](Connection& connection) {
    return GiveText(connection.GetOptions().Get(TextFrom(name)), sqlda);
  });
}

void esql::dbpp_setoption(Tsqlca* sqlca, std::int32_t temporary, const char*, const char* name,
                          Tsqlda* sqlda) {
  Request(sqlca, [&](Connection& connection) {
    if (!temporary)
      throw Error(embedded::Code::NotSupported, "An option lasts only as long as its connection");
    connection.GetOptions().Set(TextFrom(name), TakeText(sqlda));
  });
}

std::uint16_t esql::db_connection_info(Tsqlca* sqlca, ConnectionInfo item, Tsqlda* sqlda) {
  Call(sqlca, [&](Client& client) { return GiveText(InformationOn(client.GetAttachment(), item), sqlda); });
  return sqlca && sqlca->sqlcode >= 0;
}

void esql::db_change_nchar_charset(Tsqlca* sqlca, const char* charset) {
  Call(sqlca, [&](Client&) {
    if (!win::SameText(TextFrom(charset), "UTF-8"))
      throw Error(embedded::Code::NotSupported, "National characters always travel as UTF-8");
  });
}
