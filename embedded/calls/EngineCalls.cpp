/// The entry points that start, stop and find engines and databases.

#include "embedded/calls/Arguments.h"
#include "embedded/calls/Request.h"
#include "embedded/engine/Registry.h"
#include "platform/windows/CodePage.h"

using namespace embedded;

namespace {

void Manage(esql::Tsqlca* sqlca, const char* params, void (Client::*action)(const Parameters&)) {
  EngineRequest(sqlca, [&](Client& client) { (client.*action)(Parameters::Parse(TextFrom(params))); });
}

}  // namespace

void esql::db_start_engine(Tsqlca* sqlca, const char* params) { Manage(sqlca, params, &Client::StartEngine); }

void esql::db_stop_engine(Tsqlca* sqlca, const char* params) { Manage(sqlca, params, &Client::StopEngine); }

void esql::db_start_database(Tsqlca* sqlca, const char* params) {
  Manage(sqlca, params, &Client::StartDatabase);
}

void esql::db_stop_database(Tsqlca* sqlca, const char* params) {
  Manage(sqlca, params, &Client::StopDatabase);
}

void esql::db_string_connect(Tsqlca* sqlca, const char* params) { Manage(sqlca, params, &Client::Connect); }

void esql::db_string_disconnect(Tsqlca* sqlca, const char*) {
  EngineRequest(sqlca, [](Client& client) { client.Disconnect(); });
}

void esql::db_find_engine(Tsqlca* sqlca, const char* name) {
  Call(sqlca, [&](Client&) { Registry().GetEngine({.engine = TextFrom(name)}); });
}

void esql::db_string_ping_server(Tsqlca* sqlca, const char* params, std::int32_t) {
  Call(sqlca, [&](Client&) { Registry().GetEngine(Parameters::Parse(TextFrom(params))); });
}

void esql::db_locate_servers(Tsqlca* sqlca, LocateCallback callback, void* userData) {
  Call(sqlca, [&](Client&) {
    if (!callback) throw Error(embedded::Code::BadArgument, "No callback is given");
    const std::vector<std::string> names = Registry().GetEngineNames();
    for (const std::string& name : names) {
      const win::AnsiString ansiName = win::ToAnsi(name);
      const TServerInfo server{.name = ansiName.c_str(), .address = kEngineAddress};
      if (callback(sqlca, &server, userData) == 0) break;
    }
  });
}
