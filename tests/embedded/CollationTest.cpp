/*
 * Checks that a column made without a collate clause records its maker's locale order in the
 * table's SQL, and that a named order applies whoever writes the rows.
 */
#include <unistd.h>

#include <fstream>

#include "tests/embedded/Fixture.h"
#include "tests/embedded/PlainSqlite.h"

namespace test {
namespace {

[[noreturn]] void PrintASwedishUsersTable() {
  setenv("LC_ALL", "sv_SE.UTF-8", 1);
  std::filesystem::current_path(getenv("XDG_RUNTIME_DIR"));  // The folder of the test that started us.
  std::ofstream("test.db").close();
  Client client;
  client.StartEngine("dbf=test.db");
  client.Connect("uid=dba;pwd=secret");
  client.Execute("create table towns(name varchar(20) unique)");
  client.Commit();
  // The death test matches its pattern against what the child writes to standard error.
  std::cerr << PlainSqlite("test.db", "select sql from sqlite_schema where name = 'towns'");
  _exit(0);
}

TEST(Collation, AColumnNamesTheOrderOfTheUserWhoMadeIt) {
  // The locale is read once, so it needs a fresh process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(PrintASwedishUsersTable(), testing::ExitedWithCode(0), "collate \"locale_sv\"");
}

TEST(Collation, AColumnKeepsItsOrderForEveryUser) {
  Client client;
  client.Open();
  // In Swedish, ä (E4) comes after z; in the common order it stands next to a. So the first insert
  // meets both checks, while 'z' in the second is not greater than 'Z'.
  ASSERT_EQ(client.Execute("create table letters(swedish varchar(1) collate locale_sv check (swedish > 'Z'), "
                           "common varchar(1) collate locale check (common < 'B'))"),
            0);
  EXPECT_EQ(client.Execute("insert into letters values ('\xE4', '\xE4')"), 0) << client.GetMessage();
  EXPECT_LT(client.Execute("insert into letters values ('z', 'a')"), 0);
}

}  // namespace
}  // namespace test
