#include <fcntl.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <map>

#include "tests/asa/SessionFixture.h"
#include "tests/embedded/PlainSqlite.h"
#include "tests/support/Process.h"

namespace test {
namespace {

using namespace kestrune;
using esql::BackupOp;
using testing::IsEmpty;
namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

Files FilesIn(const fs::path& folder) {
  Files files;
  for (const auto& entry : fs::directory_iterator(folder))
    std::getline(std::ifstream(entry.path()), files[entry.path().filename()], '\0');
  return files;
}

TEST(AsaBackup, HoldsWhatWasCommittedWhileAnotherProcessWrites) {
  const Process writer([] {
    Await("ready");
    Database database;
    while (true) database.Run("insert into ledger values (1), (-1)");
  });
  Database database;
  database.Run("create table ledger(amount integer)");
  Signal("ready");
  const auto entries = [&] { return database.Value("select count(*) from ledger").ToInteger(); };
  int before = 0;
  ASSERT_TRUE(Eventually([&] { return (before = entries()) > 0; }));

  const auto session = database.Connect();
  fs::create_directories("copies/new");
  int pages = 0;
  session->OnBackup = [&](vcl::TObject*, const std::string& file, int page, int count, bool&) {
    EXPECT_EQ(file, "copies/new/shop.db");
    EXPECT_EQ(page, ++pages);
    EXPECT_LE(page, count);
    EXPECT_TRUE(Eventually([&, now = entries()] { return entries() > now; })) << "the writer goes on";
  };
  ASSERT_TRUE(session->Backup("copies\\new", btFullRestartLog)) << session->GetLastError();

  EXPECT_EQ(fs::file_size("copies/new/shop.db"), pages * 4096);
  EXPECT_EQ(PlainSqlite("copies/new/shop.db", "pragma integrity_check"), "ok");
  fs::rename("copies/new/shop.db", "restored.db");
  Database restored("restored");
  EXPECT_GE(restored.Value("select count(*) from ledger").ToInteger(), before);
  EXPECT_EQ(restored.Value("select sum(amount) from ledger").ToInteger(), 0);
}

TEST(AsaBackup, NeverReplacesARunningDatabaseOrDropsItsLocks) {
  Process other([] {
    Await("refused");
    struct flock lock = {.l_type = F_WRLCK};
    ASSERT_EQ(fcntl(open("shop.db", O_RDONLY), F_GETLK, &lock), 0);
    EXPECT_NE(lock.l_type, F_UNLCK);

    fs::create_directory("elsewhere");
    setenv("XDG_RUNTIME_DIR", PathOf("elsewhere").c_str(), 1);  // So that its engine may have the same name.
    const Database namesake("elsewhere/shop");
    Signal("running");
    Await("done");
  });
  Database database;
  database.Run("create table t as select 7 as n");
  const auto session = database.Connect();
  fs::create_directory("linked");
  fs::create_symlink(database.File(), "linked/shop.db");
  for (const std::string& folder : Texts{"", Folder(), "linked"}) {
    EXPECT_FALSE(session->Backup(folder, btFull)) << folder;
    EXPECT_EQ(session->GetLastError(), ZELASA_ERR_BACKUP_WRITE);
  }
  Signal("refused");
  Await("running");
  EXPECT_FALSE(session->Backup("elsewhere", btFull));
  Signal("done");
  EXPECT_TRUE(other.Succeeds());
  database.Run("insert into t values (8)");
  EXPECT_EQ(database.Value("select sum(n) from t").ToInteger(), 15);
}

TEST(AsaBackup, IsNotSpoiledByWhatAnOlderCopyLeftBehind) {
  fs::create_directory("copy");
  Process([] {
    sqlite3* older = nullptr;  // Never closed, so its write-ahead log stays.
    sqlite3_open("copy/shop.db", &older);
    sqlite3_exec(older, "pragma journal_mode = wal; create table old(x)", nullptr, nullptr, nullptr);
  }).Succeeds();
  ASSERT_GT(fs::file_size("copy/shop.db-wal"), 0);

  Database database;
  database.Run("create table t as select 7 as n");
  ASSERT_TRUE(database.Connect()->Backup("copy", btFull));
  TAsaSession restored;
  database.Configure(restored);
  restored.SetServerType(stServer);
  restored.SetLoginEngineName("restored");
  restored.SetLoginDatabase(PathOf("copy/shop.db"));
  restored.Open();
  restored.Close();
  EXPECT_EQ(PlainSqlite("copy/shop.db", "pragma integrity_check"), "ok");
  EXPECT_EQ(PlainSqlite("copy/shop.db", "select n from t"), "7");
}

TEST(AsaBackup, ThatIsKilledLeavesTheOlderCopyAndNothingElse) {
  fs::create_directory("copy");
  std::ofstream("copy/shop.db") << "older";
  Process backup([] {
    Database database;
    database.Run("create table t as select 7 as n");
    const auto session = database.Connect();
    session->OnBackup = [](vcl::TObject*, const std::string&, int, int, bool&) {
      Signal("copying");
      pause();
    };
    session->Backup("copy", btFull);
  });
  Await("copying");
  backup.Kill();
  EXPECT_EQ(FilesIn("copy"), (Files{{"shop.db", "older"}}));
}

TEST(AsaBackup, IsRefusedToAnyoneButTheOwnerAndWritesNothing) {
  Database database;
  database.Run("grant connect to clerk identified by first");
  TAsaSession clerk;
  database.Configure(clerk);
  clerk.SetLoginUser("clerk");
  clerk.SetLoginPassword("first");
  clerk.Open();
  fs::create_directory("copy");
  EXPECT_FALSE(clerk.Backup("copy", btFull));
  EXPECT_LT(clerk.GetLastErrorCode(), 0);
  EXPECT_THAT(clerk.GetLastError(), testing::HasSubstr("owner"));
  clerk.SetWantExceptions(true);
  EXPECT_THROW(clerk.Backup("copy", btFullRenameLocalLog), EAsaException);
  EXPECT_THAT(FilesIn("copy"), IsEmpty());
  EXPECT_TRUE(clerk.GetConnected());

  EXPECT_TRUE(database.Connect()->Backup("copy", btFull));
  EXPECT_TRUE(FilesIn("copy").contains("shop.db"));
}

/// A server with two database files and a log that has pages, which the embedded database never has.
struct AsaBackupSteps : testing::Test, SpiedSession {
  static constexpr int kPageSize = 4;
  struct ServerFile {
    std::string name;
    Texts pages;
  };

  AsaBackupSteps() {
    spy.Hooks.db_backup = std::bind_front(&AsaBackupSteps::Serve, this);
    spy.Hooks.db_delete_file = [this](esql::Tsqlca* sqlca, const char* name) {
      steps += std::string(" delete:") + name;
      copiedAtDelete = FilesIn("out");
      sqlca->sqlcode = 0;
    };
    session.Open();
  }

  void Serve(esql::Tsqlca* sqlca, BackupOp op, int file, std::uint32_t page, esql::Tsqlda* sqlda) {
    const auto report = [&](const std::string& name) { std::strncpy(sqlca->sqlerrmc, name.c_str(), 69); };
    sqlca->sqlcode = 0;
    sqlca->sqlerrd[esql::kCount] = kPageSize;
    steps += " " + std::to_string(static_cast<int>(op)) + "/" + std::to_string(file);
    if (op == BackupOp::OpenFile && !files.contains(file)) {
      sqlca->sqlcode = esql::Code::NoRow;
    } else if (op == BackupOp::OpenFile) {
      report(files[file].name);
      sqlca->sqlerrd[esql::kCount] = static_cast<int>(files[file].pages.size());
    } else if (sqlda) {
      const esql::Tsqlvar& entry = sqlda->UsedEntries().front();
      EXPECT_TRUE(entry.sqltype == esql::Type::Binary && entry.sqllen == kPageSize + 2);
      const std::string& bytes = files[file].pages.at(page);
      const auto length = static_cast<std::uint16_t>(bytes.size());
      std::memcpy(entry.sqldata, &length, 2);
      bytes.copy(static_cast<char*>(entry.sqldata) + 2, kPageSize);
      if (op == BackupOp::ReadPageAndRenameLog && page + 1 == files[file].pages.size()) report(renamedLog);
    }
  }

  bool Backup(TBackupType type) {
    fs::remove_all("out");
    fs::create_directory("out");
    for (const auto& [name, content] : older) std::ofstream("out/" + name) << content;
    steps.clear();
    return session.Backup("out", type);
  }

  /// With and without exceptions, the backup fails with this error and ends with these steps.
  void ExpectFailure(
      TBackupType type, std::string_view error, const std::string& lastSteps,
      const std::function<void()>& arrange = [] {}) {
    for (const bool raise : {false, true}) {
      session.SetWantExceptions(raise);
      arrange();
      if (raise)
        EXPECT_RAISES(Backup(type), EVeluneException, std::string(error));
      else
        EXPECT_FALSE(Backup(type));
      EXPECT_THAT(session.GetLastError(), testing::HasSubstr(std::string(error)));
      EXPECT_THAT(steps, testing::EndsWith(lastSteps));
      EXPECT_THAT(steps, testing::Not(testing::HasSubstr("delete")));
    }
  }

  std::map<int, ServerFile> files = {{0, {"C:\\data\\a.db", {"abcd", "ef"}}},
                                     {1, {"../../ b.db ", {"gh"}}},
                                     {esql::kLogFile, {"/srv/a.log", {"log1", "log2"}}}};
  std::string renamedLog = "/srv/01.log";
  Files older;        ///< What the folder holds at the start.
  std::string steps;  ///< Each as operation/file.
  Files copiedAtDelete;
};

TEST_F(AsaBackupSteps, FollowTheType) {
  const std::string data = " 2/0 3/0 3/0 4/0 2/1 3/1 4/1 2/2 2/-1";
  const std::string log = " 2/-2 6/-2 6/-2";
  const auto all = [](const char* logName) {
    return Files{{"a.db", "abcdef"}, {"b.db", "gh"}, {logName, "log1log2"}};
  };
  const std::tuple<TBackupType, std::string, Files> cases[] = {
      {btFull, data + " 2/-2 3/-2 3/-2", all("a.log")},
      {btFullRenameLog, data + log, all("a.log")},
      {btRenameLog, log, {}},
      {btFullRenameLocalLog, data + log, all("01.log")},
      {btRenameLocalLog, log, {{"01.log", "log1log2"}}},
      {btRestartLog, log + " delete:/srv/01.log", {}},
      {btFullRestartLog, data + log + " delete:/srv/01.log", all("a.log")},
  };
  for (const auto& [type, expectedSteps, copies] : cases) {
    SCOPED_TRACE(type);
    EXPECT_TRUE(Backup(type));
    EXPECT_EQ(steps, " 1/0" + expectedSteps + " 4/-2 5/0");
    EXPECT_EQ(FilesIn("out"), copies);
  }
  EXPECT_EQ(copiedAtDelete, all("a.log"));

  spy.Fail("db_backup(3, 0, 1", esql::Code::BackupBusy);
  EXPECT_TRUE(Backup(btFull));
  EXPECT_EQ(FilesIn("out"), all("a.log"));
}

TEST_F(AsaBackupSteps, EndAtAnyFailureOfTheLibrary) {
  const std::pair<const char*, const char*> cases[] = {
      {"db_backup(2, 0", " 1/0 5/0"},      {"db_backup(2, 1", " 4/0 5/0"},
      {"db_backup(3, 1", " 2/1 4/1 5/0"},  {"db_backup(2, -1", " 2/2 5/0"},
      {"db_backup(2, -2", " 2/-1 5/0"},    {"db_backup(6, -2, 1", " 2/-2 6/-2 4/-2 5/0"},
      {"db_delete_file", " 6/-2 4/-2 5/0"}};
  for (const auto& c : cases)
    ExpectFailure(btFullRestartLog, ClientSpy::kMessage, c.second, [&] { spy.Fail(c.first); });

  spy.Fail("db_backup(1");
  EXPECT_THROW(Backup(btFull), EAsaException);
  EXPECT_EQ(steps, "");
  files.erase(0);
  EXPECT_FALSE(Backup(btFull)) << "a warning excuses any file but the first";
}

TEST_F(AsaBackupSteps, EndAtAnAbortAndKeepTheOlderCopyOfThatFile) {
  older = {{"b.db", "older"}};
  std::string abortIn = "out/b.db";
  session.OnBackup = [&](vcl::TObject*, const std::string& file, int page, int pages, bool& abort) {
    abort = file == abortIn && page == pages;
  };
  ExpectFailure(btFullRestartLog, ZELASA_ERR_BACKUP_ABORTED, " 3/1 4/1 5/0");
  EXPECT_EQ(FilesIn("out"), (Files{{"a.db", "abcdef"}, {"b.db", "older"}}));
  abortIn = "out/a.log";
  ExpectFailure(btFullRestartLog, ZELASA_ERR_BACKUP_ABORTED, " 6/-2 4/-2 5/0");

  session.OnBackup = kThrowing;
  EXPECT_THROW(Backup(btFull), HandlerError);
  EXPECT_EQ(steps, " 1/0 2/0 3/0 4/0 5/0");
}

TEST_F(AsaBackupSteps, EndWhenACopyCannotBeWrittenFinishedOrRenamed) {
  older = {{"01.log", "old"}};
  ExpectFailure(btRenameLocalLog, ZELASA_ERR_BACKUP_RENAMELOG, " 6/-2 4/-2 5/0");
  EXPECT_EQ(FilesIn("out"), (Files{{"01.log", "old"}, {"a.log", "log1log2"}}));

  // Room for the database files, but not for the log.
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  const rlimit small{7, limit.rlim_max};
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  session.OnBackup = [&](vcl::TObject*, const std::string&, int, int, bool&) {
    setrlimit(RLIMIT_FSIZE, &small);
  };
  session.SetWantExceptions(false);
  const bool succeeded = Backup(btFullRestartLog);
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, handler);
  EXPECT_FALSE(succeeded);
  EXPECT_EQ(session.GetLastError(), ZELASA_ERR_BACKUP_WRITE);
  EXPECT_THAT(steps, testing::EndsWith(" 6/-2 6/-2 4/-2 5/0"));

  session.OnBackup = [](vcl::TObject*, const std::string& file, int page, int pages, bool&) {
    if (file == "out/a.log" && page == pages) fs::create_directory(file);
  };
  ExpectFailure(btFullRestartLog, ZELASA_ERR_BACKUP_WRITE, " 6/-2 6/-2 4/-2 5/0");
}

TEST_F(AsaBackupSteps, RefuseAFolderWithAZeroCharacterBeforeAskingTheLibrary) {
  fs::create_directories("out/bk");
  for (const bool raise : {false, true}) {
    session.SetWantExceptions(raise);
    steps.clear();
    EXPECT_RAISES(session.Backup(std::string("out/bk\0/../..", 13), btFull), EVeluneException,
                  "The backup folder must not contain a zero character");
    EXPECT_EQ(steps, "");
    EXPECT_THAT(FilesIn("out/bk"), IsEmpty());
  }
}

TEST_F(AsaBackupSteps, RefuseAPageOrANameThatDoesNotFit) {
  renamedLog = "/srv/..";
  ExpectFailure(btRenameLocalLog, ZELASA_ERR_BACKUP_FILE_NAME, " 4/-2 5/0");
  for (const char* name : {"..", "data\\ .. ", "/srv/"}) {
    files[0].name = name;
    ExpectFailure(btFull, ZELASA_ERR_BACKUP_FILE_NAME, " 2/0 4/0 5/0");
  }
  files[0].name = "/other/b.db";
  ExpectFailure(btFull, ZELASA_ERR_BACKUP_FILE_NAME, " 2/1 4/1 5/0");
  files[0] = {"a.db", {"abcde"}};
  ExpectFailure(btFull, ZELASA_ERR_BACKUP_PAGE, " 3/0 4/0 5/0");
  EXPECT_THAT(FilesIn("out"), IsEmpty());
}

}  // namespace
}  // namespace test
