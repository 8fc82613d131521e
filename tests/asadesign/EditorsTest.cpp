#include "asacomponents/ZelAsaDS.h"
#include "asacomponents/ZelAsaLg.h"
#include "asadesign/ZelAsaEd.h"
#include "design/ZelAbout.h"
#include "tests/support/Database.h"
#include "tests/support/ScriptedDisplay.h"

namespace kestrune {
namespace {

class AsaEditors : public testing::Test {
 protected:
  AsaEditors() {
    ZelAsaEd::Register();
    session.SetDesigning(true);
  }

  std::vector<std::string> ProcedureNames(const vcl::TSelection& selection) {
    std::vector<std::string> names;
    vcl::FindPropertyEditor(designer, selection, "StoredProcName")->GetValues([&](std::string_view name) {
      names.emplace_back(name);
    });
    return names;
  }

  test::ScriptedDisplay display;
  vcl::TDesigner designer;
  TAsaSession session;
};

TEST_F(AsaEditors, TheAboutVerbNamesTheDatabaseAndTheVersion) {
  const auto editor = vcl::FindComponentEditor(designer, session);
  EXPECT_EQ(editor->GetVerb(1), "");
  editor->ExecuteVerb(1);
  display.ExpectForm<TVeluneAboutBox>([](TVeluneAboutBox& box) {
    EXPECT_EQ(box.lblDBSupport.GetCaption(), "for Sybase SQL Anywhere");
    EXPECT_EQ(box.lblVersion.GetCaption(), "Version 1.97d");
    box.Escape();
    EXPECT_EQ(box.GetModalResult(), vcl::mrOk);
  });
  editor->ExecuteVerb(0);
  EXPECT_FALSE(designer.IsModified());
}

TEST_F(AsaEditors, TheLoginVerbMarksTheFormUnlessTheLoginRaises) {
  const test::Database database;
  database.Configure(session);
  TAsaLogin login;
  login.SetSession(&session);
  const auto editor = vcl::FindComponentEditor(designer, login);
  const auto logInWith = [&](const char* password) {
    display.ExpectForm<TAsaLoginForm>([password](TAsaLoginForm& form) {
      form.edPassword.Type(password);
      form.btnOK.Click();
    });
    editor->ExecuteVerb(0);
  };
  editor->ExecuteVerb(1);
  EXPECT_THROW(logInWith("wrong"), EAsaException);
  EXPECT_FALSE(designer.IsModified());
  logInWith(test::Database::kPassword);
  EXPECT_TRUE(session.GetConnected());
  EXPECT_TRUE(designer.IsModified());
}

TEST_F(AsaEditors, TheProcedureListComesFromTheFirstSelectedComponentsSession) {
  test::Database database;
  database.Run("create procedure restock() begin select 1 as one end");
  database.Configure(session);
  TAsaStoredProc linked, unlinked;
  linked.SetSession(&session);

  EXPECT_THAT(ProcedureNames({&linked, &unlinked}), testing::Contains("owner.restock"));
  EXPECT_EQ(session.GetDataSetCount(), 0);
  EXPECT_THROW(ProcedureNames({&unlinked, &linked}), vcl::Exception);
}

}  // namespace
}  // namespace kestrune
