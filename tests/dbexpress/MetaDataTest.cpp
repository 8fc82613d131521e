/*
 * Asks the driver for tables, columns, procedures and indices and compares the rows of the cursors
 * it returns. The fixture makes one table, orders, and a metadata object on the connected host;
 * each request puts its result into the host's `cursor`, which `Rows` then reads to the end. The
 * column numbers passed along pick fields of these rows, counted from 1. Other tests hold the rows
 * against a query's own cursor, or check what outlives the metadata object and the connection.
 */
#include "tests/dbexpress/Host.h"

namespace test {
namespace {

using testing::ElementsAre;

struct DriverMetaData : ConnectedHost {
  DriverMetaData() {
    Query(
        "create table orders(id integer primary key, item varchar(20) not null, price decimal(9,2), "
        "note long varchar)");
    connection->getSQLMetaData(metaData.Out());
  }

  /// The rows of the request that gave `result`.
  Lines Rows(SQLResult result, std::vector<Word> columns = {}) {
    // The request is the argument of this call, so it has already run and filled `cursor` when the
    // body starts.
    Require(result, *metaData);
    return ReadRows(*cursor, std::move(columns));
  }

  Ref<ISQLMetaData> metaData;
};

TEST_F(DriverMetaData, ListsTablesByKindOwnerAndName) {
  Query("create view cheap as select * from orders where price < 5");
  Query("grant connect to ann identified by pw");
  Query("create table ann.notes(a integer)");
  // With no owner and no kinds given, only the login's own tables come back: neither the view nor
  // the table of ann.
  EXPECT_THAT(Rows(metaData->getTables(nullptr, 0, cursor.Out())), ElementsAre("1|<NULL>|dba|dba.orders|1"));
  EXPECT_THAT(Rows(metaData->getTables("", kTables | kViews, cursor.Out()), {1, 4, 5}),
              ElementsAre("1|dba.cheap|2", "2|dba.orders|1"));
  EXPECT_THAT(Rows(metaData->getTables("ann.notes", kTables | kSystemTables, cursor.Out()), {1, 3}),
              ElementsAre("1|ann"));
  // A bare table name finds nothing here, although `getColumns` below accepts one.
  EXPECT_THAT(Rows(metaData->getTables("orders", kTables, cursor.Out())), ElementsAre());
}

TEST_F(DriverMetaData, ListsColumnsWithTheirTypes) {
  EXPECT_THAT(Rows(metaData->getColumns("dba.orders", nullptr, 0, cursor.Out()), {5, 6, 8, 10, 12, 13, 14}),
              ElementsAre("id|1|6|0|0|0|0", "item|2|1|0|20|0|0", "price|3|7|0|0|2|1", "note|4|3|22|0|0|1"));
  EXPECT_THAT(Rows(metaData->getColumns("orders", "item", 0, cursor.Out())),
              ElementsAre("1|<NULL>|dba|orders|item|2|8|1|varchar|0|21|20|0|0"));
}

/// A host may size its buffers by either.
TEST_F(DriverMetaData, DescribesEachColumnAsTheCursorOfAQueryOnItDoes) {
  const std::vector<std::string> types = {
      "bit",           "tinyint",       "smallint",     "unsigned smallint",
      "integer",       "unsigned int",  "bigint",       "unsigned bigint",
      "numeric(9,2)",  "money",         "float",        "double",
      "date",          "time",          "timestamp",    "char(5)",
      "varchar(20)",   "varchar(9000)", "long varchar", "nchar(3)",
      "nvarchar(4)",   "long nvarchar", "binary(5)",    "varbinary(6)",
      "binary(32765)", "long binary",
  };
  std::string columns;
  for (std::size_t i = 0; i < types.size(); ++i)
    columns += (i ? ", c" : "c") + std::to_string(i) + " " + types[i];
  Query("create table every(" + columns + ")");

  // Each as "declared type|field type|subtype|length|precision".
  Lines fromCursor;
  // Some of these types have no mapping, so this result is expected and the cursor can still
  // describe its columns. `Query` would throw on it.
  ASSERT_EQ(command->executeImmediate("select * from every", cursor.Out()), kUnmappedType);
  for (Word number = 1; number <= types.size(); ++number) {
    Word type = 0;
    Word subType = 0;
    LongWord length = 0;
    SmallInt precision = 0;
    cursor->getColumnType(number, type, subType);
    cursor->getColumnLength(number, length);
    cursor->getColumnPrecision(number, precision);
    std::ostringstream row;
    row << types[number - 1] << '|' << type << '|' << subType << '|' << length << '|' << precision;
    fromCursor.push_back(row.str());
  }
  Lines fromMetaData = Rows(metaData->getColumns("every", nullptr, 0, cursor.Out()), {8, 10, 11, 12});
  // Both sizes bound the loop, so a missing or extra row ends in a failed comparison and not in a
  // read past the end.
  for (std::size_t i = 0; i < fromMetaData.size() && i < types.size(); ++i)
    fromMetaData[i] = types[i] + "|" + fromMetaData[i];
  EXPECT_EQ(fromMetaData, fromCursor);
  // The length includes the two bytes that count the value, 5 + 2 = 7, while the precision stays
  // at the declared 5.
  EXPECT_THAT(fromCursor, testing::Contains("binary(5)|15|0|7|5"));
  EXPECT_THAT(fromCursor, testing::Contains("unsigned int|6|0|4|0"));
}

TEST_F(DriverMetaData, TakesANameOnlyAsAValue) {
  Query("create table \"it's\"(a integer)");
  EXPECT_THAT(Rows(metaData->getColumns("it's", "", 0, cursor.Out()), {5}), ElementsAre("a"));
  // Pasted into the SQL text, this name would turn the condition into one that holds for every
  // column; as a value it matches none.
  EXPECT_THAT(Rows(metaData->getColumns("x' or ''='", "", 0, cursor.Out())), ElementsAre());
  EXPECT_RAISES(Rows(metaData->getProcedureParams(std::string(200, 'p').c_str(), "", cursor.Out())),
                std::runtime_error, "256: The name is too long");
}

TEST_F(DriverMetaData, ListsProceduresAndTheirParameters) {
  Query("create procedure p(in a integer, out b char(5), inout c date) begin set b = 'x'; end");
  Query("create function f() returns double begin return 1; end");
  EXPECT_THAT(Rows(metaData->getProcedures("dba.p", 0, cursor.Out())),
              ElementsAre("1|<NULL>|dba|dba.p|1|0|0"));
  // The third field is the direction: 1 for in, 2 for out, 3 for inout.
  EXPECT_THAT(Rows(metaData->getProcedureParams("dba.p", nullptr, cursor.Out()), {4, 5, 7, 8, 12}),
              ElementsAre("p|a|1|6|0", "p|b|2|1|5", "p|c|3|2|0"));
  // A function's return value is listed as a parameter with the function's name and direction 4.
  EXPECT_THAT(Rows(metaData->getProcedureParams("f", nullptr, cursor.Out()), {5, 7, 8}),
              ElementsAre("f|4|7"));
}

TEST_F(DriverMetaData, ListsIndicesThroughACursorThatOutlivesIt) {
  Query("create unique index by_item on orders(item, price desc)");
  Require(metaData->getIndices("orders", 0, cursor.Out()), *metaData);
  // The cursor must not depend on the object that made it, so that object is released before the
  // first row is read.
  metaData.Reset();
  // `Read` gives "#5" when `getString` returns 5 instead of success. The last field is a for
  // ascending and d for descending.
  EXPECT_THAT(ReadRows(*cursor, {5, 6, 8, 9, 10}),
              ElementsAre("by_item|item|#5|2|a", "by_item|price|#5|2|d"));

  Word count = 0;
  char name[6];
  Flag flag = kFalse;
  cursor->getColumnCount(count);
  EXPECT_EQ(count, 11);
  // `count` is used again here, now for the length of the name: 5 for RECNO, which with its
  // closing zero fills the six bytes of `name`.
  cursor->getColumnNameLength(1, count);
  cursor->getColumnName(1, name);
  EXPECT_EQ(std::string_view(name, count), "RECNO");
  // `name` is too small for a double, so both calls must refuse before they write: one for the
  // column's type, the other because 12 is past the last of 11 columns.
  EXPECT_EQ(cursor->getDouble(1, name, flag), kNotSupported);
  EXPECT_EQ(cursor->getDouble(12, name, flag), kOutOfRange);

  connection->disconnect();
  // Unlike the release of the metadata object, the disconnect does close the cursor.
  EXPECT_EQ(cursor->next(), kDriverError);
  EXPECT_EQ(TakeError(*cursor), "The cursor is not opened\r\n");
}

TEST_F(DriverMetaData, AnswersItsOptions) {
  Integer value = 0;
  SmallInt length = 0;
  // The level is set on the connection but read through the metadata object made earlier, so the
  // answer must follow the connection's current state.
  connection->SetOption(eConnTxnIsoLevel, kReadUncommitted);
  EXPECT_EQ(metaData->GetOption(eMetaTransactionIsoLevel, &value, 4, length), kSuccess);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(metaData->GetOption(eMetaSupportsTransaction, &value, 4, length), kSuccess);
  // The answer is a single byte, as the length of 1 tells; `value` held 2 before, so its other
  // bytes are already zero.
  EXPECT_EQ(std::pair(value, int{length}), std::pair(1, 1));
  EXPECT_EQ(metaData->GetOption(6, &value, 4, length), kNotSupported);
  EXPECT_EQ(metaData->SetOption(eMetaDatabaseVersion, 0), kNotSupported);
  EXPECT_EQ(metaData->getObjectList(0, cursor.Out()), kNotSupported);
}

}  // namespace
}  // namespace test
