/*
 * Takes online backups through the db_backup entry and checks the resulting copy.db with plain
 * SQLite. Most tests go through Copy, which runs the operations in the order they need: Begin
 * fixes the snapshot, OpenFile gives the name and the number of pages, ReadPage hands over the
 * pieces, then CloseFile and End. Results travel in the client's sqlca, so a count or a name has
 * to be picked up before the next call replaces it. Where a second process takes part, the two
 * keep step through named signals, and both work on test.db in the current folder.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "tests/embedded/Fixture.h"
#include "tests/embedded/PlainSqlite.h"

namespace test {
namespace {

using esql::BackupOp;

int Backup(Client& client, BackupOp operation, int file = 0, int page = 0, esql::Tsqlda* sqlda = nullptr) {
  return client.Call(ENTRY(db_backup), operation, file, page, sqlda);
}

/// Copies the database to copy.db, and calls `meanwhile` once the backup has begun.
void Copy(Client& client, const std::function<void()>& meanwhile) {
  ASSERT_EQ(Backup(client, BackupOp::Begin), Code::Ok) << client.GetMessage();
  // After Begin the count is the size of the largest piece that ReadPage gives, and two more bytes
  // hold the length in front of it. It has to be taken now, because OpenFile puts the number of
  // pages in its place.
  const SingleEntry entry(esql::Type::Binary, client.GetCount() + 2);
  meanwhile();
  ASSERT_EQ(Backup(client, BackupOp::OpenFile), Code::Ok);
  EXPECT_EQ(esql::TextOf(client.sqlca.sqlerrmc), "test.db");
  // Opening truncates what an earlier Copy left, and the last bytes reach the disk when the stream
  // closes on return, so callers may read copy.db only after Copy has ended.
  std::ofstream copy("copy.db");
  // The number of pages is read once, before the first ReadPage can change the client's count.
  for (int page = 0, pages = client.GetCount(); page < pages; ++page) {
    ASSERT_EQ(Backup(client, BackupOp::ReadPage, 0, page, entry.Get()), Code::Ok);
    std::uint16_t length = 0;
    // The length is copied out bytewise, since the buffer need not be aligned for a 16-bit number.
    // Only that many bytes are written, not the whole buffer.
    std::memcpy(&length, entry.GetData(), sizeof length);
    copy.write(entry.GetData() + sizeof length, length);
  }
  EXPECT_EQ(Backup(client, BackupOp::CloseFile), Code::Ok);
  EXPECT_EQ(Backup(client, BackupOp::End), Code::Ok);
}

TEST(Backup, IsOneSnapshotWhileAnotherProcessWrites) {
  // 2000 rows of 3000 random bytes make about 6 MB, so that reading the pages takes a while as the
  // writer works.
  PlainSqlite("test.db", R"(
    create table ballast as with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000)
      select randomblob(3000) from n;
    create table ledger(amount integer))");
  // Each transaction adds 1 and -1, so every committed state sums to 0. A copy that mixed pages of
  // two states could hold half a pair or fail the integrity check.
  const Process writer([] {
    Await("connected");
    for (;;)
      PlainSqlite("test.db", "begin; insert into ledger values (1); insert into ledger values (-1); commit");
  });
  const auto entries = [](const char* file) {
    return std::stoi(PlainSqlite(file, "select count(*) from ledger"));
  };
  Client client;
  client.Open();
  Signal("connected");

  // The snapshot is bracketed: `before` is counted ahead of Begin and `after` once Begin has
  // returned. With 4 entries before and 10 after, the copy must hold from 4 to 10; more than
  // `after` would mean that later commits had leaked in.
  int before = 0;
  ASSERT_TRUE(Eventually([&] { return (before = entries("test.db")) > 0; }));
  int after = 0;
  Copy(client, [&] {
    after = entries("test.db");
    // A further entry has to appear while the backup is open, which shows that it does not shut
    // other writers out.
    EXPECT_TRUE(Eventually([&] { return entries("test.db") > after; })) << "the writer goes on";
  });
  EXPECT_EQ(PlainSqlite("copy.db", "pragma integrity_check"), "ok");
  EXPECT_EQ(PlainSqlite("copy.db", "select sum(amount) from ledger"), "0");
  EXPECT_GE(entries("copy.db"), before);
  EXPECT_LE(entries("copy.db"), after);

  // The copy is started as a database of its own. That a wrong password is refused and the right
  // one accepted shows that the users came along.
  client.StartEngine("dbf=copy.db");
  EXPECT_EQ(client.Connect("eng=copy;uid=dba;pwd=wrong"), Code::InvalidLogin);
  EXPECT_EQ(client.Connect("eng=copy;uid=dba;pwd=secret"), Code::Ok);
}

TEST(Backup, LeavesOutItsOwnConnectionsUncommittedChanges) {
  PlainSqlite("test.db", "create table t as select 1 as n");
  Client client;
  client.Open();
  ASSERT_EQ(client.Execute("update t set n = 2"), Code::Ok);
  // The update is still uncommitted here. The commit after the copy has to bring 2 into test.db,
  // so the backup may neither commit nor roll back the caller's transaction.
  Copy(client, [] {});
  EXPECT_EQ(client.Commit(), Code::Ok);
  EXPECT_EQ(PlainSqlite("copy.db", "select n from t"), "1");
  EXPECT_EQ(PlainSqlite("test.db", "select n from t"), "2");
}

TEST(Backup, ARestoredCopyIsNotSpoiledByTheLogOfTheFileThatItReplaces) {
  Process crashing([] {
    Client client;
    client.Open();
    client.Execute("create table t as select 1 as n");
    client.Commit();
    Copy(client, [] {});
    // Committed after the copy was made, so the 2 is in the write-ahead log while copy.db still
    // has 1.
    client.Execute("update t set n = 2");
    client.Commit();
    Signal("written");
    // The process stays alive with its connection open until it is killed. An orderly close could
    // copy the log back into the database and delete it, and there would be nothing left to test.
    pause();
  });
  Await("written");
  crashing.Kill();
  ASSERT_GT(std::filesystem::file_size("test.db-wal"), 0);
  // The old copy now lies beside the log of the file it replaces. If that log were replayed onto
  // it, n would be 2 again.
  std::filesystem::rename("copy.db", "test.db");
  Client().Open();
  EXPECT_EQ(PlainSqlite("test.db", "select n from t"), "1");
}

TEST(Backup, RemovesTheSnapshotsThatKilledBackupsLeftButNotThoseOfLivingOnes) {
  std::filesystem::create_directory("tmp");
  // Set before the process is started and the client opened, so that both see the same temporary
  // folder.
  setenv("TMPDIR", PathOf("tmp").c_str(), 1);
  Process living([] {  // Between making its snapshot and letting go of the name.
    const int snapshot = open("tmp/kestrune-backup-living", O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // The kernel drops this lock when its process ends, however it ends. So a snapshot file that
    // is still locked belongs to a living backup, and one that can be locked was left behind.
    ASSERT_EQ(flock(snapshot, LOCK_EX), 0);
    Signal("holding");
    pause();
  });
  Await("holding");
  for (const char* name : {"kestrune-backup-killed", "kestrune-other"})
    std::ofstream("tmp/" + std::string(name));
  PlainSqlite("test.db", "create table t as select 7");
  Client client;
  client.Open();
  Copy(client, [] {});
  EXPECT_EQ(PlainSqlite("copy.db", "select * from t"), "7");
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator("tmp")) left.insert(entry.path().filename());
  // The unlocked snapshot is gone, the locked one stays, and so does the file with another prefix.
  // The set also shows that the backup left no file of its own.
  EXPECT_EQ(left, (std::set<std::string>{"kestrune-backup-living", "kestrune-other"}));
}

TEST(Backup, WithoutATemporaryFolderFailsCleanlyAndLeavesTheConnectionUsable) {
  setenv("TMPDIR", PathOf("missing").c_str(), 1);
  PlainSqlite("test.db", "create table t as select 7");
  Client client;
  client.Open();
  EXPECT_EQ(Backup(client, BackupOp::Begin), Code::FileError) << client.GetMessage();
  EXPECT_NE(client.GetMessage().find("missing"), std::string::npos) << client.GetMessage();
  EXPECT_EQ(client.Execute("insert into t values (8)"), Code::Ok) << client.GetMessage();
  client.Commit();
  // The same connection must succeed once the folder exists, without a new login. The copy then
  // has the row 7 and the 8 inserted after the failure.
  std::filesystem::create_directory("missing");
  Copy(client, [] {});
  EXPECT_EQ(PlainSqlite("copy.db", "select count(*) from t"), "2");
}

TEST(Backup, CopiesAFileOfAnyPageSize) {
  // The smallest and the largest page size that SQLite has. A piece's 16-bit length ends at 65535,
  // so a page of 65536 bytes cannot come in one piece: the pages of a backup are not always those
  // of the database.
  for (const std::string size : {"512", "65536"}) {
    std::filesystem::remove("test.db");
    PlainSqlite("test.db", "pragma page_size = " + size + "; create table t as select 7");
    Client client;
    client.Open();
    Copy(client, [] {});
    EXPECT_EQ(PlainSqlite("copy.db", "pragma integrity_check"), "ok");
    EXPECT_EQ(PlainSqlite("copy.db", "pragma page_size"), size);
    EXPECT_EQ(PlainSqlite("copy.db", "select * from t"), "7");
  }
}

TEST(Backup, HasOneFileAndAnEmptyLogAndDeletesNoFile) {
  Client client;
  client.Open();
  EXPECT_EQ(Backup(client, BackupOp::OpenFile), Code::BadArgument);
  ASSERT_EQ(Backup(client, BackupOp::Begin), Code::Ok);
  // `page` is exactly large enough and `small` lacks one byte: for pieces of 4096 bytes that is
  // 4098 against 4097.
  const SingleEntry page(esql::Type::Binary, client.GetCount() + 2),
      small(esql::Type::Binary, client.GetCount() + 1);
  EXPECT_EQ(Backup(client, BackupOp::ReadPage, 0, 0, small.Get()), Code::BadDescriptor);
  EXPECT_EQ(Backup(client, BackupOp::ReadPage, 0, 1000, page.Get()), Code::BadArgument);
  EXPECT_EQ(Backup(client, BackupOp::OpenFile, 1), Code::NoRow);
  EXPECT_EQ(Backup(client, BackupOp::OpenFile, esql::kExtraFile), Code::NoRow);
  // The log can be opened like a file but has no pages, so a caller's reading loop ends at once.
  EXPECT_EQ(Backup(client, BackupOp::OpenFile, esql::kLogFile), Code::Ok);
  EXPECT_EQ(client.GetCount(), 0);

  // Copied into a string, as the calls below may overwrite the sqlca field.
  const std::string log(esql::TextOf(client.sqlca.sqlerrmc));
  std::ofstream(log) << "the user's own";
  EXPECT_EQ(client.Call(ENTRY(db_delete_file), "test.db"), Code::PermissionDenied);
  // During a backup, deleting the log is answered with Ok, yet the file stays, as the last check
  // shows. The database itself is refused even then, and after End the log is refused too.
  EXPECT_EQ(client.Call(ENTRY(db_delete_file), log.c_str()), Code::Ok);
  Backup(client, BackupOp::End);
  EXPECT_EQ(client.Call(ENTRY(db_delete_file), log.c_str()), Code::PermissionDenied);
  EXPECT_TRUE(std::filesystem::exists(log) && std::filesystem::exists("test.db"));
}

TEST(Backup, IsTheOwnersAlone) {
  Client owner, clerk;
  owner.Open();
  ASSERT_EQ(owner.Execute("grant connect to clerk identified by first"), Code::Ok) << owner.GetMessage();
  owner.Commit();
  clerk.Open("uid=clerk;pwd=first");
  // The copy would hold the password hashes, which the clerk may not read.
  EXPECT_EQ(Backup(clerk, BackupOp::Begin), Code::PermissionDenied);
  EXPECT_THAT(clerk.GetMessage(), testing::HasSubstr("owner"));
  EXPECT_EQ(Backup(clerk, BackupOp::OpenFile), Code::BadArgument) << "no backup has begun";
  Copy(owner, [] {});
  // The owner and the clerk: the committed grant is part of the copy.
  EXPECT_EQ(PlainSqlite("copy.db", "select count(*) from kestrune_users"), "2");
}

TEST(Backup, ARunningDatabaseCanBeToldByItsLock) {
  // F_GETLK does not report locks that the asking process holds itself, so another process has to
  // ask.
  Process prober([] {
    Await("idle");
    // The fields left out are zero, and a start and length of zero cover the whole file. If
    // nothing stands in the way, the call changes l_type to F_UNLCK.
    struct flock lock {
      .l_type = F_WRLCK
    };
    ASSERT_EQ(fcntl(open("test.db", O_RDONLY), F_GETLK, &lock), 0);
    EXPECT_NE(lock.l_type, F_UNLCK);
  });
  Client client;
  client.Open();
  // A process loses its POSIX locks on a file as soon as it closes any descriptor of it. A second
  // client that comes and goes, and then a backup, must therefore leave the lock in place before
  // the prober looks.
  Client().Open();
  Copy(client, [] {});
  Signal("idle");
  EXPECT_TRUE(prober.Succeeds());
}

}  // namespace
}  // namespace test
