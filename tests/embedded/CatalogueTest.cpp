/*
 * Reads the sys tables that describe the schema, such as sys.systable and sys.syscolumn, with long
 * metadata queries, and compares each result as one string with commas between columns and
 * semicolons between rows. The fixture builds a schema with two owners, dba and bob, which every
 * test starts from. The listing tests only read it; the later ones change it from this connection,
 * from another and from plain SQLite, and check that the sys tables and the rules of ownership
 * follow.
 */
#include "tests/embedded/PlainSqlite.h"
#include "tests/embedded/Statement.h"

namespace test {
namespace {

using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

class Catalogue : public SqlTest {
 protected:
  // The order matters: bob has to exist before he can own a table, and orders before its index and
  // view are made. The unique clause on item has a second use, as it gives an index without a
  // chosen name.
  Catalogue() {
    Given({"grant connect to bob identified by sesame",
           "create table orders(id int default autoincrement primary key, item varchar(20) not null,"
           " price decimal(8,2), note long varchar, unique (item))"});
    Given({"create index by_price on orders(price desc, item)",
           "create table bob.parts(a int, b int, primary key (b, a))",
           "create view totals as select item, count(*) n from orders group by item"});
    Given(
        {"create function bob.f(in a int, inout b varchar(9), out c long binary) returns double begin "
         "return 1; end",
         "create procedure p() result(x date) begin select null; end"});
  }

  /// The driver can hand on only short 8-bit text and 32-bit integers.
  std::string Metadata(const std::string& sql) {
    // A column described as `n 496 4?` passes. A 496 column of 8 bytes, or a text column whose
    // length has four digits, would not.
    EXPECT_THAT(Statement(client, sql).Describe(), Each(MatchesRegex(".* (496 4|(448|452) [0-9]{1,3})\\??")));
    return Select(sql);
  }

  std::string Tables() {
    // Views are left out, so totals does not show up in the expected strings.
    return Select(
        "select user_name, table_name from sys.systable, sys.sysuserperms"
        " where creator=user_id and table_type='BASE' order by 1,2");
  }
};

TEST_F(Catalogue, ListsTablesAndViewsWithTheirOwners) {
  // The type is 1 for a table and 2 for a view. The expected rows are complete, so the engine's
  // own tables, such as kestrune_owners, must not be listed.
  EXPECT_EQ(
      Metadata(
          "select null, null, user_name, user_name+'.'+table_name, (if table_type='BASE' then 1 else (if "
          "table_type='VIEW' then 2 else 1 endif) endif) as tab_type from sys.systable, sys.sysuserperms "
          "where creator=user_id and (table_type='BASE' or table_type='VIEW')  order by 3,4"),
      "NULL,NULL,bob,bob.parts,1;NULL,NULL,dba,dba.orders,1;NULL,NULL,dba,dba.totals,2");
}

TEST_F(Catalogue, ListsColumnsWithTheirTypes) {
  // The name is put into the SQL text as it stands, so it must not contain a quote.
  const auto columns = [&](const std::string& table) {
    return Metadata(
        "select null, null, user_name, table_name, column_name, column_id, 8, sc.domain_id as data_type, "
        "sd.domain_name "
        "as type_name, (if sc.domain_id=10 then 22 else (if sc.domain_id=12 then 23 else 0 endif) endif) as "
        "sub_type, "
        "sc.width as data_length, sc.width as data_prec, sc.scale as data_scale, (if sc.nulls='Y' then 1 "
        "else 0 endif) "
        "as data_nullable from sys.systable st, sys.syscolumn sc, sysdomain sd, sys.sysuserperms sp where "
        "st.table_id=sc.table_id and sc.domain_id=sd.domain_id and st.creator=user_id and st.table_name='" +
        table + "' order by 6");
  };
  // The capitals must still find orders. A decimal(8,2) comes back as numeric with width 8 and
  // scale 2, and a long varchar as type 10, which the query turns into sub-type 22, with 32767 as
  // its width.
  EXPECT_EQ(columns("ORDERS"),
            "NULL,NULL,dba,orders,id,1,8,2,integer,0,4,4,0,0;"
            "NULL,NULL,dba,orders,item,2,8,9,varchar,0,20,20,0,0;"
            "NULL,NULL,dba,orders,price,3,8,3,numeric,0,8,8,2,1;"
            "NULL,NULL,dba,orders,note,4,8,10,long varchar,22,32767,32767,0,1");
  // A view has columns as well: count(*) is the second one of totals, an integer.
  EXPECT_THAT(columns("totals"), HasSubstr("totals,n,2,8,2,integer"));
  // The key was declared as (b, a), but its columns come in the order of the table.
  EXPECT_EQ(Select("select column_name from sys.syscolumn, sys.systable where "
                   "(sys.systable.table_id=sys.syscolumn.table_id)"
                   " and (sys.systable.table_name=:table_name) and (pkey='Y')",
                   {"parts"}),
            "a;b");
  EXPECT_EQ(
      Select(
          "select column_name from sys.systable st, sys.syscolumn sc, sys.sysuserperms up where "
          "st.table_id=sc.table_id and creator=user_id and table_name=:table_name and user_name=:user_name "
          "order by column_id",
          {"parts", "BOB"}),
      "a;b");
}

TEST_F(Catalogue, ListsIndexes) {
  // Sequence numbers start at 0 within each index. The plain by_price gives type 1 with price
  // descending, and the unique clause gives type 2 under the name that SQLite chose. The integer
  // primary key has no index of its own and so no row here.
  EXPECT_EQ(
      Metadata(
          "select null, null, user_name, table_name, index_name, column_name, sequence, null, (if "
          "\"unique\"='N' "
          "then 1 else (if \"unique\"='Y' then 2 else (if \"unique\"='U' then 2 else 0 endif) endif) endif) "
          "as "
          "index_type, (if \"order\"='D' then 'd' else 'a' endif) as sort_order, null from sys.systable st, "
          "sys.sysindex si, sys.sysixcol sx, sys.syscolumn sc, sys.sysuserperms sp where "
          "st.table_id=si.table_id and si.table_id=sx.table_id and si.index_id=sx.index_id and "
          "sc.table_id=sx.table_id and sx.column_id=sc.column_id and si.creator=user_id and "
          "st.table_name='orders' order by 5,7"),
      "NULL,NULL,dba,orders,by_price,price,0,NULL,1,d,NULL;"
      "NULL,NULL,dba,orders,by_price,item,1,NULL,1,a,NULL;"
      "NULL,NULL,dba,orders,sqlite_autoindex_orders_1,item,0,NULL,2,a,NULL");
}

TEST_F(Catalogue, ListsProceduresWithTheReturnValueFirstAndResultColumnsLast) {
  EXPECT_THAT(
      Metadata("select null, null, user_name, user_name+'.'+proc_name, 1, 0, 0 from sys.sysprocedure, "
               "sys.sysuserperms where creator=user_id order by 3,4"),
      ::testing::StartsWith("NULL,NULL,bob,bob.f,1,0,0;NULL,NULL,dba,dba.p,1,0,0"));
  // The nested conditions give 1 for in, 2 for out, 3 for inout and 4 for a return value. What
  // fits none of these, such as a result column, gives 0.
  const auto parameters = [&](const std::string& procedure) {
    return Metadata(
        "select null, null, user_name, proc_name, parm_name, parm_id, (if (parm_mode_in='Y' and "
        "parm_mode_out='N' and "
        "parm_type=0) then 1 else (if (parm_mode_in='N' and parm_mode_out='Y' and parm_type=0) then 2 else "
        "(if "
        "(parm_mode_in='Y' and parm_mode_out='Y' and parm_type=0) then 3 else (if (parm_mode_in='N' and "
        "parm_mode_out='Y' and parm_type=4) then 4 else 0 endif) endif) endif) endif) as parm_type, "
        "pp.domain_id as "
        "data_type, (if pp.domain_id=10 then 22 else (if pp.domain_id=12 then 23 else 0 endif) endif) as "
        "sub_type, "
        "sd.domain_name as type_name, pp.width as data_length, pp.width as data_prec, pp.scale as "
        "data_scale, 1 as "
        "data_nullable from sys.sysprocedure sp, sys.sysprocparm pp, sysdomain sd, sys.sysuserperms up where "
        "sp.proc_id=pp.proc_id and pp.domain_id=sd.domain_id and sp.creator=user_id and proc_name='" +
        procedure + "' order by 6");
  };
  // The return value carries the function's name and takes parm_id 1, so the first declared
  // parameter, a, starts at 2.
  EXPECT_EQ(
      parameters("f"),
      "NULL,NULL,bob,f,f,1,4,5,0,double,8,8,0,1;NULL,NULL,bob,f,a,2,1,2,0,integer,4,4,0,1;"
      "NULL,NULL,bob,f,b,3,3,9,0,varchar,9,9,0,1;NULL,NULL,bob,f,c,4,2,12,23,long binary,32767,32767,0,1");
  EXPECT_EQ(parameters("p"), "NULL,NULL,dba,p,x,1,0,6,0,date,4,4,0,1");
  EXPECT_EQ(Select("select proc_defn from sys.sysprocedure where proc_name = 'P'"),
            "create procedure p() result(x date) begin select null; end");
}

TEST_F(Catalogue, FollowsEveryChangeOfTheSchema) {
  // The second statement makes nothing: the name pieces is already taken by bob's table, as table
  // names are shared by all owners. Otherwise the list below would also show one of dba's.
  Given({"alter table bob.parts rename to pieces", "create table if not exists pieces(z int)",
         "drop table orders"});
  EXPECT_EQ(Tables(), "bob,pieces");
  EXPECT_EQ(Select("select column_name from syscolumn"), "a;b") << "the view has lost its table";

  ASSERT_EQ(Execute("drop table bob.pieces"), 0);
  EXPECT_EQ(Tables(), "");
  // Brings back the dropped table, and the sys tables have to follow. It also ends this
  // connection's write transaction, which would keep plain SQLite from writing to the file.
  client.Rollback();
  ASSERT_EQ(PlainSqlite(PathOf("test.db"), "create table foreign_made(x)"), "");
  // A table made without the engine has no recorded owner and is listed under dba.
  EXPECT_EQ(Tables(), "bob,pieces;dba,foreign_made");
  EXPECT_EQ(Select("select column_name from syscolumn"), "a;b;x");
  // The view's table is long gone, but the view can still be dropped.
  EXPECT_EQ(Execute("drop view totals"), 0);
}

TEST_F(Catalogue, CurrentUserIsTheConnectionsOwn) {
  EXPECT_EQ(Select("select current user, count(*) from sys.sysuserperms where user_name = current user"),
            "dba,1");
  Client bob;
  // The name given at login is in capitals, while `current user` gives it as it was granted.
  bob.Open("uid=BOB;pwd=sesame");
  Statement statement(bob, "select current user");
  ASSERT_EQ(statement.Open(), 0);
  EXPECT_EQ(statement.Next(), "bob");
}

TEST_F(Catalogue, OwnersAreChecked) {
  EXPECT_EQ(Select("select count(bob.parts.a) from BOB.parts"), "0");
  // The table exists, but under bob, and a wrong owner counts as no such table.
  EXPECT_EQ(Select("select * from dba.parts"), Failed(Code::NotFound));
  EXPECT_EQ(Execute("create table nobody.t(a int)"), Code::NotFound);
  EXPECT_EQ(Execute("delete from kestrune_owners"), Code::PermissionDenied);
  EXPECT_LT(Execute("delete from sys.systable"), 0);
  // Ends any transaction that the refused statements may have left open before bob starts to
  // write.
  client.Rollback();

  Client bob;
  bob.Open("uid=bob;pwd=sesame");
  EXPECT_EQ(bob.Execute("create table dba.t(a int)"), Code::PermissionDenied);
  EXPECT_EQ(bob.Execute("create procedure dba.q() begin end"), Code::PermissionDenied);
  // Without an owner in front, a new table belongs to whoever creates it, as the list at the end
  // shows.
  EXPECT_EQ(bob.Execute("create table t(a int)"), 0);
  bob.Commit();
  EXPECT_EQ(Tables(), "bob,parts;bob,t;dba,orders");
}

}  // namespace
}  // namespace test
