/*
 * Runs the linked driver, the driver loaded from the shared library and a kestrune session in one
 * process against one database, where each must see the others' work.
 */
#include "asa/ZelAsa.h"
#include "dbexpress/dbxzel.h"
#include "tests/dbexpress/Host.h"

namespace test {
namespace {

TEST(LinkedDriver, RegistersItselfAndWorksBesideTheLibraryAndThePackages) {
  Host loaded;
  // No statement here assigns `LinkedDriver`, so it was set before the test began.
  ASSERT_EQ(LinkedDriver, getSQLDriverZEL);
  ASSERT_NE(LinkedDriver, LoadDriver());
  Host linked("dblib7.dll", LinkedDriver);
  linked.Connect();
  loaded.Connect();
  linked.Query("create table t(a integer)");

  kestrune::TAsaSession session;
  session.SetLoginDatabase("shop");
  session.SetLoginUser("dba");
  session.SetLoginPassword("secret");
  session.Open();
  kestrune::TAsaSQL sql;
  sql.SetSession(&session);
  ASSERT_TRUE(sql.Execute("insert into t values(?)", {7}));

  EXPECT_THAT(loaded.Query("select a from t"), testing::ElementsAre("7"));
  EXPECT_RAISES(loaded.Query("nonsense"), std::runtime_error, "256: Error -");
}

}  // namespace
}  // namespace test
