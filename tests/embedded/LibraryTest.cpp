#include <atomic>
#include <fstream>

#include "platform/windows/Library.h"
#include "tests/embedded/Fixture.h"

namespace test {
namespace {

using testing::HasSubstr;
using testing::Not;

std::string Contents(const std::string& file) {
  return (std::ostringstream() << std::ifstream(file).rdbuf()).str();
}

TEST(Library, HidesItsOwnFunctionsAndSpeaksVersion13) {
  const win::Library library("dblib7.dll", KESTRUNE_LIB_DIR);
  EXPECT_EQ(library.GetProcAddress("_ZN8embedded6InfoOfEi"), nullptr);
  EXPECT_NE(ENTRY(db_version_check)(13), 0);
  EXPECT_EQ(ENTRY(db_version_check)(14), 0);
}

TEST(Library, AllocatesDescriptors) {
  esql::Tsqlda* sqlda = ENTRY(alloc_sqlda)(3);
  for (const esql::Tsqlvar& entry : sqlda->Entries()) entry.SetIndicator(entry.GetIndicator() - 1);
  for (const esql::Tsqlvar& entry : sqlda->Entries()) EXPECT_EQ(entry.GetIndicator(), -1);
  ENTRY(free_sqlda)(sqlda);

  sqlda = ENTRY(alloc_sqlda_noind)(esql::kMaxEntries);
  EXPECT_EQ(sqlda->Entries().back().sqlind, nullptr);
  ENTRY(free_sqlda_noind)(sqlda);
  EXPECT_EQ(ENTRY(alloc_sqlda_noind)(esql::kMaxEntries + 1), nullptr);

  for (const auto free : {ENTRY(free_sqlda), ENTRY(free_sqlda_noind), ENTRY(free_filled_sqlda)})
    free(nullptr);
}

TEST(Library, ReportsMisuseInTheCommunicationArea) {
  esql::Tsqlca raw{};
  ENTRY(dbpp_commit)(&raw, nullptr);
  EXPECT_EQ(raw.sqlcode, Code::NotInitialised);

  Client client;
  EXPECT_EQ(client.Commit(), Code::NotConnected);
  EXPECT_STREQ(client.sqlca.sqlstate, "08003");
  EXPECT_EQ(client.Connect("uid=dba;pwd=top;secret"), Code::BadParameters);
  EXPECT_EQ(client.GetMessage(), "Connection parameter 3 does not have the form key=value");

  char small[] = "........";
  client.Call(ENTRY(sqlerror_message), small, 5);
  EXPECT_EQ(std::string_view(small, 8), std::string_view("Conn\0...", 8));

  client.Call(ENTRY(db_time_change));
  client.sqlca.sqlcode = Code::BadParameters;
  EXPECT_THAT(client.GetMessage(), HasSubstr("parameter 3")) << "a saved code finds its message again";

  // It would take the login that follows with it.
  EXPECT_EQ(client.Connect("eng=x;links=(tcpip;uid=dba;pwd=top"), Code::BadParameters);
  EXPECT_EQ(client.GetMessage(), "Connection parameter 2 has a quote or a bracket that is not closed");
}

TEST(Library, KnowsWhichIdentifiersNeedQuotes) {
  Client client;
  for (const char* plain : {"name", "_a1", "Orders"})
    EXPECT_EQ(client.Call(ENTRY(sql_needs_quotes), plain), 0);
  for (const char* other : {"", "1a", "a b", "a\"b", "Select", "order", "ENDIF"})
    EXPECT_EQ(client.Call(ENTRY(sql_needs_quotes), other), Code::NeedsQuotes) << other;
}

TEST(Library, GivesPropertiesAndConnectionInformation) {
  Client client;
  char text[30];
  const SingleEntry entry(esql::Type::String, 4), wrongType(esql::Type::Int, 4);
  EXPECT_EQ(client.Call(ENTRY(db_get_property), esql::Property::LibraryVersion, text, sizeof text), Code::Ok);
  EXPECT_STREQ(text, "13.0.0");
  EXPECT_EQ(client.Call(ENTRY(db_get_property), esql::Property::ServerAddress, text, sizeof text), -101);
  EXPECT_EQ(ENTRY(db_connection_info)(&client.sqlca, esql::ConnectionInfo::EngineVersion, entry.Get()), 0);

  client.Open();
  EXPECT_EQ(client.Call(ENTRY(db_get_property), esql::Property::ServerAddress, text, sizeof text), Code::Ok);
  EXPECT_STREQ(text, "localhost");
  EXPECT_EQ(ENTRY(db_connection_info)(&client.sqlca, esql::ConnectionInfo::EngineVersion, entry.Get()), 1);
  EXPECT_EQ(client.sqlca.sqlcode, Code::Truncated);
  EXPECT_STREQ(entry.GetData(), "13.");
  EXPECT_EQ(client.Call(ENTRY(db_connection_info), esql::ConnectionInfo::EngineName, wrongType.Get()),
            Code::BadDescriptor);
  EXPECT_EQ(client.Call(ENTRY(db_change_nchar_charset), "UTF-8"), Code::Ok);
  EXPECT_EQ(client.Call(ENTRY(db_change_nchar_charset), "UTF-16"), Code::NotSupported);
}

TEST(Library, KeepsOptionsForEachConnection) {
  const auto get = [](Client& client, const char* name) -> std::string {
    const SingleEntry entry(esql::Type::String, 30);
    return client.Call(ENTRY(dbpp_getoption), 0, nullptr, name, entry.Get()) == 0 ? entry.GetData()
                                                                                  : "failed";
  };
  Client client, other;
  client.Open();
  other.Open();
  EXPECT_EQ(client.SetOption("Row_Counts", "off"), Code::Ok);
  EXPECT_EQ(client.SetOption("isolation_level", "3"), Code::Ok);
  for (const char* unfit : {"4", "-1", "2x", ""})
    EXPECT_EQ(client.SetOption("isolation_level", unfit), Code::BadArgument) << unfit;
  EXPECT_EQ(client.SetOption("row_counts", "perhaps"), Code::BadArgument);
  EXPECT_EQ(client.SetOption("colour", "red"), Code::UnknownOption);

  EXPECT_EQ(get(client, "row_counts"), "OFF");
  EXPECT_EQ(get(client, "isolation_level"), "3");
  EXPECT_EQ(get(other, "row_counts"), "ON");
  EXPECT_EQ(get(client, "colour"), "failed");
}

TEST(Library, FramesEachRequestWithCallbacksAndRefusesAnotherInside) {
  static std::string seen;
  seen.clear();
  Client client;
  client.Open();
  client.Register<esql::SqlcaCallback>(esql::Callback::Start, [](esql::Tsqlca* sqlca) {
    seen += ENTRY(db_is_working)(sqlca) == 1 ? "start " : "idle ";
    ENTRY(db_string_disconnect)(sqlca, nullptr);
    EXPECT_EQ(sqlca->sqlcode, Code::RequestInProgress);
  });
  client.Register<esql::SqlcaCallback>(esql::Callback::Finish, [](esql::Tsqlca*) { seen += "finish "; });
  EXPECT_EQ(client.Commit(), Code::Ok);
  EXPECT_EQ(client.SetOption("colour", "red"), Code::UnknownOption);
  client.Register<esql::SqlcaCallback>(esql::Callback::Start, nullptr);
  client.Commit();
  EXPECT_EQ(seen, "start finish start finish finish ");
  EXPECT_EQ(ENTRY(db_is_working)(&client.sqlca), 0);
}

TEST(Login, TheFirstBecomesTheOwnerAndNoPasswordIsShownOrStored) {
  static std::string shown;
  shown.clear();
  {
    Client client;
    client.Register<esql::DebugCallback>(esql::Callback::Debug,
                                         [](esql::Tsqlca*, const char* text) { shown += text; });
    client.StartEngine("dbf=" + NewDatabase());
    for (const char* incomplete : {"", "uid=ann", "pwd=Tulip"})
      EXPECT_EQ(client.Connect(incomplete), Code::InvalidLogin) << incomplete;
    EXPECT_EQ(client.Connect("uid=O'Hara;pwd=Tulip (1"), Code::Ok);
    for (const char* wrong :
         {"uid=O'Hara;pwd=tulip (1", "uid=O'Hara;pwd=Tulip (1 ", "uid=O'Hara", "uid=dba;pwd=Tulip (1"}) {
      EXPECT_EQ(client.Connect(wrong), Code::InvalidLogin) << wrong;
      shown += client.GetMessage();
      EXPECT_EQ(client.Commit(), Code::NotConnected);
    }
    EXPECT_EQ(client.Connect("pwd=Tulip (1;uid=o'hara"), Code::Ok);
  }
  EXPECT_THAT(shown, HasSubstr("Connecting to database 'test'"));
  EXPECT_THAT(shown + Contents("test.db"), Not(HasSubstr("ulip")));
  EXPECT_THAT(Contents("test.db"), HasSubstr("O'Hara$"));
}

TEST(Login, OnlyOneOfSeveralFirstLoginsWins) {
  Client starter;
  starter.StartEngine("dbf=" + NewDatabase());
  std::atomic<int> admitted = 0;
  {
    std::vector<std::jthread> threads;
    for (const char* login : {"uid=a;pwd=1", "uid=b;pwd=2", "uid=a;pwd=3", "uid=d;pwd=4"})
      threads.emplace_back([&, login] {
        const int code = Client().Connect(login);
        EXPECT_THAT(code, testing::AnyOf(Code::Ok, Code::InvalidLogin));
        admitted += code == Code::Ok;
      });
  }
  EXPECT_EQ(admitted, 1);
}

TEST(Login, LeavesAFileThatIsNoDatabaseAlone) {
  const std::string text(2000, 'x');
  std::ofstream("notes.txt") << text;
  Client client;
  client.StartEngine("dbf=notes.txt");
  EXPECT_EQ(client.Connect("uid=dba;pwd=secret"), Code::CannotStartDatabase);
  EXPECT_THAT(client.GetMessage(), HasSubstr(PathOf("notes.txt")));
  EXPECT_EQ(Contents("notes.txt"), text);
}

}  // namespace
}  // namespace test
