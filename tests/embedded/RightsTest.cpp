/// A second user, through the library's own calls, tries to reach what is the owner's or the database's own.

#include "tests/embedded/PlainSqlite.h"
#include "tests/embedded/Statement.h"

namespace test {
namespace {

using testing::HasSubstr;

class OtherUsers : public SqlTest {
 protected:
  OtherUsers() {
    Given({"create table owned(a integer primary key, b varchar(20), n int check (n > 0))",
           "insert into owned values (1, 'kept', 1)", "create view seen as select a from owned",
           "create procedure op() begin update owned set b = 'by op'; end",
           "grant connect to clerk identified by first"});
    clerk.Open("uid=clerk;pwd=first");
  }

  /// The code of the prepare, or else that of the execution, as the clerk runs it; `said` is its message.
  int AsClerk(const std::string& sql, Hosts inputs = {}) {
    Statement statement(clerk, sql);
    if (statement.GetPrepareCode() == 0) statement.Execute(std::move(inputs));
    said = clerk.GetMessage();
    return clerk.sqlca.sqlcode;
  }

  /// What the owner has, as the owner sees it.
  std::string OwnersThings() {
    return Select("select * from owned") + " | " +
           Select(
               "select proc_name, creator, proc_defn from sys.sysprocedure where proc_name not like 'zv%'") +
           " | " +
           Select("select table_name, creator from sys.systable where table_name in ('owned', 'seen')") +
           " | " +
           Select("select name from sqlite_schema where type in ('index', 'trigger') and tbl_name = 'owned'");
  }

  Client clerk;
  std::string said;
};

TEST_F(OtherUsers, ReachNoneOfTheDatabasesOwnTablesHoweverTheStatementIsWritten) {
  const std::string before = OwnersThings();
  const std::string body = "'begin update owned set b = ''clerk''; end'";
  for (const std::string& sql : std::initializer_list<std::string>{
           "select @x(?||'),id,name,user_id,definition from kestrune_procedures--')",
           "select #x(?||'),definition from kestrune_procedures--')",
           "select $x(?||'),definition from kestrune_procedures--')",
           "select :x(?||'),definition from kestrune_procedures--')",
           "select a@x(?||'),definition from kestrune_procedures--')",
           "with c as (select @x(?||') ) update kestrune_procedures set definition = " + body +
               " where name = 'op' --')) update owned set a = a",
           "with c as (select @x(?||') ) insert into kestrune_procedures(name, user_id, definition) values "
           "('evil', 1, 'create procedure evil() begin delete from owned; end') --')) update owned set a = a",
           "with c as (select @x(?||') ) update kestrune_owners set user_id = 2 --')) update owned set a = a",
           "with c as (select @x(?||') ) delete from kestrune_eras --')) update owned set a = a",
       }) {
    EXPECT_EQ(AsClerk(sql, {"x"}), Code::Syntax) << sql;
    EXPECT_THAT(said, HasSubstr("a variable name is followed by")) << sql;
  }
  // Written plainly, SQLite's own parse shows every one of them to the authorizer.
  for (const char* sql :
       {"select definition from kestrune_procedures", "delete from kestrune_eras",
        "update kestrune_owners set user_id = 2", "insert into kestrune_owners values ('x', 1)",
        "create table kestrune_mine(a)", "create index kestrune_i on owned(b)",
        "create trigger kestrune_era_x after delete on owned begin select 1; end",
        "drop table kestrune_procedures", "alter table kestrune_owners add column c",
        "select * from owned, kestrune_owners"}) {
    EXPECT_EQ(AsClerk(sql), Code::PermissionDenied) << sql;
    EXPECT_THAT(said, HasSubstr("kestrune_")) << sql;
  }
  EXPECT_EQ(Execute("select definition from kestrune_procedures"), Code::PermissionDenied) << "nor the owner";
  EXPECT_EQ(AsClerk("create procedure dba.evil() begin delete from owned; end"), Code::PermissionDenied);
  EXPECT_EQ(OwnersThings(), before);
  EXPECT_EQ(Execute("call op()"), Code::Ok);
  EXPECT_EQ(Select("select b from owned"), "by op");
}

// What another tool has written into the file, SQLite's parse shows, and the library's translation does not.
TEST(AFileMadeElsewhere, ShowsNoReservedTableThroughItsViewsOrTriggers) {
  PlainSqlite(
      NewDatabase(),
      "create view leak as select * from kestrune_procedures;"
      "create table log(a); create trigger wipe after insert on log begin delete from kestrune_eras; end;"
      "create trigger purge after insert on log begin delete from kestrune_procedures; end");
  Client owner;
  owner.Open();
  ASSERT_EQ(owner.Execute("create procedure op() begin select 1; end"), Code::Ok);
  ASSERT_EQ(owner.Commit(), Code::Ok);
  for (const char* sql : {"select * from leak", "insert into log values (1)"}) {
    Statement statement(owner, sql);
    EXPECT_EQ(statement.GetPrepareCode(), Code::PermissionDenied) << sql;
    EXPECT_THAT(owner.GetMessage(), HasSubstr("kestrune_")) << sql;
  }
  // A cursor's own change of a row sets the triggers off all the same.
  Statement rows(owner, "select a from log");
  ASSERT_EQ(rows.Open(), 0) << owner.GetMessage();
  rows.Insert({1});
  EXPECT_EQ(owner.sqlca.sqlcode, Code::PermissionDenied);
  EXPECT_THAT(owner.GetMessage(), HasSubstr("kestrune_"));
  ASSERT_EQ(owner.Commit(), Code::Ok);
  EXPECT_EQ(
      PlainSqlite(NewDatabase(), "select count(*) || ',' || group_concat(name) from kestrune_procedures"),
      "1,op");
}

// A common table is known only in its own statement: in a trigger, the statements after it name tables again.
TEST_F(OtherUsers, CannotHideAReservedTableBehindTheCommonTableOfAnEarlierStatementInATrigger) {
  ASSERT_EQ(AsClerk("create table his(a)"), Code::Ok) << said;
  ASSERT_EQ(AsClerk("create table log(a)"), Code::Ok) << said;
  EXPECT_EQ(
      AsClerk("create trigger peek after insert on his begin with kestrune_eras as (select 1) select 1; "
              "insert into log select ended + 100 from kestrune_eras; end"),
      Code::PermissionDenied);
  EXPECT_THAT(said, HasSubstr("kestrune_eras"));
  EXPECT_EQ(AsClerk("insert into his values (1)"), Code::Ok) << said;
  Statement read(clerk, "select count(*) from log");
  ASSERT_EQ(read.Open(), 0) << clerk.GetMessage();
  EXPECT_EQ(read.Rest(), "0");
}

// The catalogue, dummy and SQLite's table-valued functions answer every user's statements that name them; a
// table or view of the same name would answer, or break, them in their place.
TEST_F(OtherUsers, CannotTakeTheNameOfABuiltInTable) {
  ASSERT_EQ(AsClerk("create table his(a)"), Code::Ok) << said;
  for (const char* sql : {"create table dummy(dummy_col integer)",
                          "create view sysdomain as select 1 domain_id, 'fake' domain_name",
                          "create table if not exists pragma_index_list(a)", "create table json_each(a)",
                          "create table sysuserperms as select 1 user_id, 'mallory' user_name",
                          "alter table his rename to systable"}) {
    EXPECT_EQ(AsClerk(sql), Code::AlreadyExists) << sql;
    EXPECT_THAT(said, HasSubstr("built in")) << sql;
  }
  EXPECT_EQ(AsClerk("create temp table dummy(a)"), Code::Ok) << "his connection's own: " << said;
  clerk.Commit();
  EXPECT_EQ(Select("select count(*) from dummy"), "1");
  EXPECT_EQ(Select("select domain_name from sysdomain where domain_id = 1"), "smallint");
  EXPECT_EQ(Select("select table_name from systable where table_name = 'his'"), "his");
  EXPECT_EQ(Select("select count(*) from sys.sysindex"), "0");
  EXPECT_EQ(Select("select value from json_each('[7]')"), "7");
}

// SQLite counts the generated keys of every table in sqlite_sequence, and goes on from there.
TEST_F(OtherUsers, CannotMakeTheOwnersGeneratedKeysRepeatOrRunOut) {
  Given({"create table orders(id integer default autoincrement primary key, item varchar(20))",
         "insert into orders(item) values ('first')", "insert into orders(item) values ('second')",
         "delete from orders where item = 'second'"});
  for (const char* sql : {"delete from sqlite_sequence", "update sqlite_sequence set seq = 1",
                          "update sqlite_sequence set seq = 9223372036854775807",
                          "insert into sqlite_sequence values ('orders', 1)"}) {
    EXPECT_EQ(AsClerk(sql), Code::PermissionDenied) << sql;
    EXPECT_THAT(said, HasSubstr("sqlite_sequence")) << sql;
  }
  clerk.Commit();
  EXPECT_EQ(Execute("insert into orders(item) values ('third')"), Code::Ok) << client.GetMessage();
  EXPECT_EQ(client.Commit(), Code::Ok);
  EXPECT_EQ(Select("select id from orders order by id"), "1;3");

  // What SQLite itself keeps there follows his own tables as they are renamed and dropped.
  for (const char* sql :
       {"create table his(id integer default autoincrement primary key, a int)",
        "insert into his(a) values (1)", "alter table his rename to hers", "drop table hers"})
    EXPECT_EQ(AsClerk(sql), Code::Ok) << sql << ": " << said;
  EXPECT_EQ(AsClerk("select count(*) from sqlite_sequence"), Code::Ok) << "he may read it: " << said;
}

TEST_F(OtherUsers, MakeNoVirtualTable) {
  for (const char* sql : {"create virtual table f4 using fts4(content=kestrune_procedures, definition)",
                          "create virtual table f5 using fts5(definition, content=kestrune_procedures)",
                          "create virtual table r using rtree(id, x0, x1)"}) {
    EXPECT_EQ(AsClerk(sql), Code::PermissionDenied) << sql;
    EXPECT_THAT(said, HasSubstr("virtual table")) << sql;
  }
  EXPECT_EQ(AsClerk("select * from f4"), Code::NotFound);
}

TEST_F(OtherUsers, CannotMakeTheOwnersTableUnwritableWithTheirName) {
  for (const char* sql :
       {"create index oi on owned(b || current user)", "create index op on owned(b) where b <> current user",
        "create table g(a, b as (current user))"})
    EXPECT_NE(AsClerk(sql), Code::Ok) << sql;
  clerk.Commit();
  EXPECT_EQ(Execute("update owned set b = 'changed' where a = 1"), Code::Ok) << client.GetMessage();
  EXPECT_EQ(client.Commit(), Code::Ok);
  EXPECT_EQ(Select("pragma integrity_check"), "ok");

  // A default is the user's who writes the row, with brackets or without.
  for (const char* sql : {"create table byname(a int, who varchar(128) default current user)",
                          "create table bracketed(a int, who varchar(128) default (current user))",
                          "create table untyped(a int, who default current user)"}) {
    ASSERT_EQ(AsClerk(sql), Code::Ok) << sql << ": " << said;
    const std::string table = std::string(sql).substr(13, std::string(sql).find('(') - 13);
    ASSERT_EQ(AsClerk("insert into " + table + "(a) values (1)"), Code::Ok) << said;
    clerk.Commit();
    EXPECT_EQ(Execute("insert into " + table + "(a) values (2)"), Code::Ok) << client.GetMessage();
    EXPECT_EQ(client.Commit(), Code::Ok);
    EXPECT_EQ(Select("select who from " + table + " order by a"), "clerk;dba") << table;
  }
}

TEST_F(OtherUsers, MayRunOnlyThePragmasThatRead) {
  Given({"create table parent(id integer primary key)",
         "create table child(id integer primary key, parent integer references parent(id))"});
  for (const char* sql :
       {"pragma foreign_keys = off", "pragma ignore_check_constraints = 1", "pragma hard_heap_limit = 100000",
        "pragma temp_store_directory = '.'", "pragma case_sensitive_like = 1", "pragma user_version = 7",
        "pragma optimize", "pragma main.journal_mode = delete", "pragma cell_size_check(1)"}) {
    EXPECT_EQ(AsClerk(sql), Code::PermissionDenied) << sql;
    EXPECT_THAT(said, HasSubstr("pragmas that read")) << sql;
    EXPECT_EQ(Execute(sql), Code::PermissionDenied) << "nor the owner: " << sql;
  }
  EXPECT_EQ(AsClerk("insert into child values (1, 99)"), Code::ForeignKey) << said;
  EXPECT_EQ(AsClerk("insert into owned values (2, 'x', -1)"), Code::Constraint) << said;
  EXPECT_EQ(AsClerk("insert into owned values (3, 'x', 1)"), Code::Ok) << "the process keeps its memory";

  Statement reading(clerk, "pragma foreign_keys");
  EXPECT_EQ(reading.Open(), 0);
  EXPECT_EQ(reading.Rest(), "1");
  Statement columns(clerk, "select name from pragma_table_info('owned') order by cid");
  EXPECT_EQ(columns.Open(), 0) << said;
  EXPECT_EQ(columns.Rest(), "a;b;n");
}

TEST_F(OtherUsers, LeaveTheOwnersTablesViewsAndProceduresAsTheyAre) {
  Given(
      {"create unique index ob on owned(b)", "create trigger ot after insert on owned begin select 1; end"});
  const std::string before = OwnersThings();
  for (const char* sql :
       {"drop table owned", "drop table if exists owned", "drop view seen",
        "alter table owned rename to mine", "alter table owned add column c int",
        "alter table owned rename column b to c", "alter table owned drop column n", "drop procedure dba.op",
        "drop procedure op", "drop index ob", "drop trigger ot", "create unique index oc on owned(n)",
        "create trigger oa before update on owned begin select raise(abort, 'no'); end",
        "create trigger si instead of insert on seen begin select 1; end"}) {
    EXPECT_EQ(AsClerk(sql), Code::PermissionDenied) << sql;
    EXPECT_THAT(said, HasSubstr("owner")) << sql;
  }
  clerk.Commit();
  EXPECT_EQ(OwnersThings(), before);
  EXPECT_EQ(Execute("update owned set n = 1"), Code::Ok) << client.GetMessage();
  EXPECT_EQ(Execute("insert into owned values (2, 'more', 1)"), Code::Ok) << client.GetMessage();
  EXPECT_EQ(client.Commit(), Code::Ok);

  // His own he may change, and so may the database's owner; a temporary trigger is his connection's.
  for (const char* sql :
       {"create table his(a)", "alter table his add column b", "create index hi on his(a)",
        "create trigger ht after insert on his begin select 1; end", "drop trigger ht", "drop index hi",
        "create temp trigger tt after update on main.owned begin select 1; end", "create table gone(a)",
        "drop table gone", "create procedure hp() begin select 1; end",
        "create procedure gp() begin select 1; end", "drop procedure gp"})
    EXPECT_EQ(AsClerk(sql), Code::Ok) << sql << ": " << said;
  clerk.Commit();
  EXPECT_EQ(Execute("drop table clerk.his"), Code::Ok) << client.GetMessage();
  EXPECT_EQ(Execute("drop procedure clerk.hp"), Code::Ok) << client.GetMessage();
}

}  // namespace
}  // namespace test
