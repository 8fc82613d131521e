/*
 * Runs the login dialog against a real test database, with a scripted user in place of a person.
 * Each test sets up the session, hands the display a function that works the form once it appears,
 * and then checks what the dialog wrote back to the session. The script has to be registered
 * before the dialog runs, since the call returns after the form is closed. Expectations inside a
 * script check the form as the user sees it, and those after it check the session and its
 * connection.
 */
#include <fstream>

#include "asacomponents/ZelAsaLg.h"
#include "platform/rtl/FormFile.h"
#include "tests/support/Database.h"
#include "tests/support/ScriptedDisplay.h"

namespace kestrune {
namespace {

using test::Database;
using test::PathOf;

// The session knows the database file but no user or password, so a login depends on what the
// script types. The login is declared last and so is destroyed before the session it refers to.
class Login : public testing::Test {
 protected:
  Login() {
    session.SetLoginDatabase(database.File());
    login.SetSession(&session);
  }

  void Execute(const std::function<void(TAsaLoginForm&)>& user) {
    display.ExpectForm(user);
    login.Execute();
  }

  static void LogIn(TAsaLoginForm& form) {
    form.edUserID.Type(Database::kUser);
    form.edPassword.Type(Database::kPassword);
    form.btnOK.Click();
  }

  test::ScriptedDisplay display;
  Database database;
  TAsaSession session;
  TAsaLogin login;
};

TEST_F(Login, NeedsASessionAlsoAfterTheDialog) {
  auto brief = std::make_unique<TAsaSession>();
  login.SetSession(brief.get());
  // The session vanishes while the form is open. The component must notice this after OK and
  // raise, instead of using the freed object. The second call expects no form, so there the check
  // comes before the dialog.
  const auto freeTheSession = [&](TAsaLoginForm& form) {
    brief.reset();
    LogIn(form);
  };
  EXPECT_RAISES(Execute(freeTheSession), EVeluneException, "not linked to a session");
  EXPECT_RAISES(login.Execute(), EVeluneException, "not linked to a session");
}

TEST_F(Login, KeepsItsOptionsInAFormFileAndNeverBothDetailOptions) {
  login.SetSession(nullptr);
  EXPECT_THAT(vcl::WriteComponent(login), testing::Not(testing::HasSubstr("Options")));
  // Given both options, the reader keeps loAlwaysDetails and drops the other.
  vcl::ReadComponent("object Login: TAsaLogin Options = [loAllowDetails, loAlwaysDetails] end", login);
  EXPECT_EQ(login.GetOptions(), TAsaLoginOptions{loAlwaysDetails});
}

TEST_F(Login, ShowsTheDetailsAsItsOptionsSay) {
  session.SetLoginUser("clerk");
  // Gathers the layout in one tuple: details shown, More button usable, left edges of OK and
  // Cancel, height, and focused control.
  const auto looks = [](const TAsaLoginForm& form) {
    return std::tuple(form.pnlDatabaseParams.IsUsable(), form.btnMore.IsUsable(), form.btnOK.GetLeft(),
                      form.btnCancel.GetLeft(), form.GetHeight(), form.GetActiveControl()->GetName());
  };
  Execute([&](TAsaLoginForm& form) {
    // The user name is known, so the focus starts on the password. Showing the details adds 184 to
    // the height, from 151 to 335.
    EXPECT_EQ(looks(form), std::tuple(false, true, 72, 152, 151, "edPassword"));
    form.btnMore.Click();
    EXPECT_EQ(looks(form), std::tuple(true, true, 72, 152, 335, "btnMore"));
    EXPECT_EQ(form.btnMore.GetCaption(), "More <<");
    form.btnMore.Click();
    EXPECT_EQ(looks(form), std::tuple(false, true, 72, 152, 151, "btnMore"));
    EXPECT_EQ(form.btnMore.GetCaption(), "More >>");
  });
  login.SetOptions({loAlwaysDetails});
  Execute([&](TAsaLoginForm& form) {
    // Without the More button, OK and Cancel each move 80 to the right, from 72 to 152 and from
    // 152 to 232.
    EXPECT_EQ(looks(form), std::tuple(true, false, 152, 232, 335, "edUserID"));
  });
  login.SetOptions({});
  Execute([&](TAsaLoginForm& form) {
    EXPECT_EQ(looks(form), std::tuple(false, false, 152, 232, 151, "edPassword"));
  });
}

TEST_F(Login, WithoutDetailsStoresOnlyUserAndPassword) {
  session.SetServerType(stWorkgroup);
  // Without loAllowDetails the details must not be written back, so the server type stays and the
  // library folder is not set even though its option is on.
  login.SetOptions({loAutoLibraryPath});
  Execute(LogIn);
  EXPECT_TRUE(session.GetConnected());
  EXPECT_EQ(session.GetServerType(), stWorkgroup);
  EXPECT_EQ(session.GetLibraryPath(), "");
}

TEST_F(Login, CancelLeavesTheSessionAndItsConnection) {
  database.Configure(session);
  session.Open();
  // Catches a disconnect that a later reconnect would hide. The handler is removed at the end,
  // because the teardown does disconnect.
  session.BeforeDisconnect = [](vcl::TObject*) { ADD_FAILURE() << "Disconnected"; };
  const std::string before = vcl::WriteComponent(session);
  Execute([](TAsaLoginForm& form) {
    EXPECT_EQ(form.edPassword.GetText(), Database::kPassword);
    form.edUserID.Type("other");
    form.btnCancel.Click();
  });
  EXPECT_EQ(vcl::WriteComponent(session), before);
  session.BeforeDisconnect = nullptr;
}

TEST_F(Login, StartsTheDatabaseThatWasBrowsedTo) {
  std::filesystem::create_directory("new");
  std::ofstream("new/stock.db").close();
  // The file dialog has to start at the present database and then answers with the new one, whose
  // folder becomes the library path.
  display.ExpectFileDialog(database.File(), PathOf("new/stock.db"));
  Execute([](TAsaLoginForm& form) {
    form.btnMore.Click();
    form.edServerName.Type("depot");
    form.edStartLine.Type("dbeng7");
    form.edConnParams.Type("links=none");
    form.btnBrowse.Click();
    LogIn(form);
  });
  EXPECT_TRUE(session.GetConnected());
  EXPECT_EQ(session.GetLoginDatabase(), PathOf("new/stock.db"));
  EXPECT_EQ(session.GetLibraryPath(), PathOf("new/"));
  EXPECT_EQ(session.GetLoginEngineName(), "depot");
  EXPECT_EQ(session.GetClientParams(), "links=none");
}

TEST_F(Login, TurnsServerParamsIntoAStartLineAndBack) {
  const struct {
    // Shown is the text without its "start=", and Typed is what the user puts there, with null for
    // leaving it alone. On OK the prefix goes back before the last part, so "a=1;dbeng7" becomes
    // "a=1;start=dbeng7", unless the user typed one. Blanks alone clear the parameters and make
    // the type stClient.
    const char *Before, *Shown, *Typed, *After;
    TAsaServerType Type;
  } cases[] = {
      {"start=dbeng7 -q", "dbeng7 -q", " dbeng9", "start= dbeng9", stServer},
      {"a=1;START=dbeng7 ", "a=1;dbeng7", "a=1;Start=x", "a=1;Start=x", stServer},
      {"start=dbeng7", "dbeng7", "  ", "", stClient},
      {"a=1;start=dbeng7", "a=1;dbeng7", nullptr, "a=1;start=dbeng7", stServer},
      {"", "", nullptr, "", stClient},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Before);
    // Set to a type that no case expects, so a type left over from the round before cannot pass.
    session.SetServerType(stWorkgroup);
    session.SetServerParams(c.Before);
    Execute([&](TAsaLoginForm& form) {
      EXPECT_EQ(form.edStartLine.GetText(), c.Shown);
      if (c.Typed) form.edStartLine.SetText(c.Typed);
      LogIn(form);
    });
    EXPECT_EQ(session.GetServerParams(), c.After);
    EXPECT_EQ(session.GetServerType(), c.Type);
  }
}

TEST_F(Login, SetsTheLibraryFolderOnlyWhenThereIsNoneAndTheDatabaseHasOne) {
  // A bare file name has no folder to take. In the second half the database has one, but the path
  // that is already set must win.
  session.SetLoginDatabase("shop.db");
  Execute(LogIn);
  EXPECT_EQ(session.GetLibraryPath(), "");
  session.Close();
  session.SetLoginDatabase(database.File());
  session.SetLibraryPath(KESTRUNE_LIB_DIR);
  Execute(LogIn);
  EXPECT_EQ(session.GetLibraryPath(), KESTRUNE_LIB_DIR);
}

TEST_F(Login, ARefusedLoginRaisesAndTakesBackOnlyTheLibrarySettings) {
  // The blanks around the name must not keep the form from finding its version in the list.
  session.SetLibraryFile(" dblib9.dll ");
  const auto mistype = [](TAsaLoginForm& form) {
    EXPECT_EQ(form.cbVersion.GetItems().GetString(form.cbVersion.GetItemIndex()), "SQL Anywhere 9");
    form.btnMore.Click();
    test::Choose(form.cbVersion, "SQL Anywhere 7");
    form.edUserID.Type(Database::kUser);
    form.edPassword.Type("wrong");
    form.btnOK.Click();
  };
  EXPECT_RAISES(Execute(mistype), EAsaException, "-103");
  EXPECT_FALSE(session.GetConnected());
  // What the user typed stays in the session after the refusal, while the library file goes back
  // from version 7 to the earlier one.
  EXPECT_EQ(session.GetLoginPassword(), "wrong");
  EXPECT_EQ(session.GetLibraryFile(), "dblib9.dll");
  EXPECT_EQ(session.GetLibraryPath(), "");
}

TEST_F(Login, AnErrorAfterConnectingIsTheOneThatPasses) {
  // The connection is already made when this handler throws. It has to be closed again, and the
  // handler's own exception must reach the caller.
  session.AfterConnect = [](vcl::TObject*) { throw vcl::Exception("Not today"); };
  EXPECT_RAISES(Execute(LogIn), vcl::Exception, "Not today");
  EXPECT_FALSE(session.GetConnected());
}

TEST_F(Login, AutoConnectAsksOnlyAfterShowingWhyItFailed) {
  database.Configure(session);
  login.SetOptions({loAutoConnect});
  // No form is expected here: the stored user and password suffice, so the dialog must not appear.
  login.Execute();
  EXPECT_TRUE(session.GetConnected());

  session.SetLoginPassword("wrong");
  Execute([&](TAsaLoginForm& form) {
    // Checked while the form is open, which proves that the error was shown before the user was
    // asked.
    EXPECT_THAT(display.Errors, testing::ElementsAre(testing::HasSubstr("-103")));
    LogIn(form);
  });
  EXPECT_TRUE(session.GetConnected());
}

TEST(LoginForm, KeepsALibraryThatIsNotExactlyInItsList) {
  TAsaLoginForm form;
  // The name comes back in the spelling it was given. A library that the list lacks must also
  // survive, even when another name is passed to the getter.
  form.SetComboVendorLib("DBLIB8.DLL");
  EXPECT_EQ(form.GetComboVendorLib("DBLIB8.DLL"), "DBLIB8.DLL");
  form.SetComboVendorLib("dblib13.dll");
  EXPECT_EQ(form.GetComboVendorLib("other"), "dblib13.dll");
}

}  // namespace
}  // namespace kestrune
