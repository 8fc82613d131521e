/// A second user's statements, made through the statement object, leave the owner's things alone.

#include "tests/asa/SqlFixture.h"

namespace kestrune {
namespace {

class SqlRights : public test::SqlFixture {
 protected:
  SqlRights() {
    db.Run("create table owned(a integer primary key, b varchar(9))");
    db.Run("insert into owned values (1, 'kept')");
    db.Run("grant connect to clerk identified by first");
    db.Configure(clerk);
    clerk.SetLoginUser("clerk");
    clerk.SetLoginPassword("first");
    clerk.Open();
    sql.SetSession(&clerk);
  }

  TAsaSession clerk;
};

TEST_F(SqlRights, AClerksStatementsReachNeitherTheOwnersDefinitionsNorTheDatabasesOwnTables) {
  for (const char* text :
       {"drop table owned", "alter table owned rename to mine", "pragma foreign_keys = off",
        "create trigger no before update on owned begin select raise(abort, 'no'); end",
        "update kestrune_owners set user_id = 2",
        "create virtual table f using fts4(content=kestrune_procedures, definition)"}) {
    EXPECT_FALSE(sql.ExecuteImmediate(text)) << text;
    EXPECT_LT(clerk.GetLastErrorCode(), 0) << text;
  }
  EXPECT_FALSE(sql.Execute("select @x(?||'),definition from kestrune_procedures--')", {"x"}));
  EXPECT_FALSE(sql.OpenRead("select definition from kestrune_procedures"));
  EXPECT_TRUE(sql.ExecuteImmediate("create table mine(a)")) << clerk.GetLastError();
  EXPECT_TRUE(sql.ExecuteImmediate("drop table mine")) << clerk.GetLastError();
  EXPECT_EQ(db.Value("select b from owned"), vcl::Variant("kept"));
  db.Run("update owned set b = 'changed'");
}

}  // namespace
}  // namespace kestrune
