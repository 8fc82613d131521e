/*
 * Drives the design-time property editors and dialogs without a user. The scripted display is told
 * in advance which dialog will come and how to answer it, then the editor runs, and the test looks
 * at the session's property and at whether the designer was marked as modified. Files and folders
 * are created by relative name and expected under the test's own folder, so the tests count on
 * that folder being the current one.
 */
#include <fstream>

#include "asa/AsaSession.h"
#include "design/ZelAbout.h"
#include "design/ZelDirEd.h"
#include "design/ZelProps.h"
#include "tests/support/ScriptedDisplay.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;
using test::PathOf;

class StringEditors : public testing::Test {
 protected:
  template <class Editor>
  void Edit(std::string_view property) {
    // The property has to exist in TAsaSession, as the result of the lookup is dereferenced at
    // once.
    Editor(designer, {&session}, *TAsaSession::Class().FindProperty(property)).Edit();
  }

  test::ScriptedDisplay display;
  vcl::TDesigner designer;
  TAsaSession session;
};

TEST_F(StringEditors, TakeADatabasesFullNameAndALibrarysBareName) {
  std::ofstream("shop.db").put('x');
  std::ofstream("dblib9.dll").put('x');

  // The first argument is the name the dialog must open with, the second the user's choice. No
  // choice means Cancel, which must leave the property and the designer as they were.
  display.ExpectFileDialog("dblib7.dll", std::nullopt);
  Edit<TVeluneLibFileProperty>("LibraryFile");
  EXPECT_EQ(session.GetLibraryFile(), "dblib7.dll");
  EXPECT_FALSE(designer.IsModified());

  // The user picks a full path, but only the file name is stored for a library; for the database
  // below the full path is kept.
  display.ExpectFileDialog("dblib7.dll", PathOf("dblib9.dll"));
  Edit<TVeluneLibFileProperty>("LibraryFile");
  EXPECT_EQ(session.GetLibraryFile(), "dblib9.dll");
  EXPECT_THAT(display.LastFilter, testing::StartsWith("Library Files (*.dll)|"));
  EXPECT_TRUE(designer.IsModified());

  display.ExpectFileDialog("", PathOf("shop.db"));
  Edit<TVeluneDBFileProperty>("LoginDatabase");
  EXPECT_EQ(session.GetLoginDatabase(), PathOf("shop.db"));
  EXPECT_THAT(display.LastFilter, testing::StartsWith("Databases (*.db)|"));
  EXPECT_EQ(display.LastOptions,
            vcl::TOpenOptions({vcl::ofNoChangeDir, vcl::ofPathMustExist, vcl::ofFileMustExist}));
}

TEST_F(StringEditors, TakeTheFolderThatWasBrowsedToOrTypedButOnlyOnOk) {
  fs::create_directory("lib");
  const auto edit = [&](const std::function<void(TVelunePathDialog&)>& user) {
    display.ExpectForm(user);
    Edit<TVelunePathProperty>("LibraryPath");
    return session.GetLibraryPath();
  };
  const auto browse = [](TVelunePathDialog& dialog) {
    // Opens the entry after the current folder, which is its subfolder lib.
    dialog.dlDirList.Open(dialog.dlDirList.GetItemIndex() + 1);
    dialog.btnOK.Click();
  };
  const auto typeAnd = [](bool accept) {
    return [accept](TVelunePathDialog& dialog) {
      dialog.edPath.Type("/not/made/yet");
      (accept ? dialog.btnOK : dialog.btnCancel).Click();
    };
  };
  // Cancel has to be tried first, because the designer stays modified once an edit has been
  // accepted.
  EXPECT_EQ(edit(typeAnd(false)), "");
  EXPECT_FALSE(designer.IsModified());
  EXPECT_EQ(edit(browse), PathOf("lib"));
  EXPECT_EQ(edit(typeAnd(true)), "/not/made/yet");
}

TEST(PathDialog, ShowsTheFolderOrElseTheRoot) {
  fs::create_directory("lib");
  const std::string here = test::Folder();
  // Given is passed to SetPath, Shown is the folder then listed, and Path is what GetPath returns.
  // Blank text lists the current folder yet returns an empty path, while a relative, missing or
  // drive-letter path falls back to the root.
  const struct {
    std::string Given, Shown, Path;
  } cases[] = {
      {"  ", here, ""},      {here, here, here}, {PathOf("lib/"), PathOf("lib"), PathOf("lib")},
      {"/", "/", "/"},       {"lib", "/", "/"},  {PathOf("missing"), "/", "/"},
      {"c:\\lib", "/", "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Given);
    TVelunePathDialog dialog;
    dialog.SetPath(c.Given);
    EXPECT_EQ(dialog.dlDirList.GetDirectory(), c.Shown);
    EXPECT_EQ(dialog.GetPath(), c.Path);
  }
}

TEST(AboutBox, GivesItsLinksToTheDesktopsOpenerAsOneArgument) {
  // Stands in for the desktop's opener and logs the number of its arguments and the first one. A
  // target split at the space or run through a shell would not give the line "1 " plus the target.
  std::ofstream("xdg-open") << "#!/bin/sh\necho \"$# $1\" >> " << PathOf("opened") << '\n';
  fs::permissions("xdg-open", fs::perms::owner_all);
  // Copied, since setenv may invalidate the text that getenv returned. The variable belongs to the
  // whole process and is put back at the end.
  const std::string path = std::getenv("PATH");
  setenv("PATH", test::Folder().c_str(), 1);
  const auto opens = [](vcl::TLabel& link, const std::string& target) {
    // Removes the line of the previous click, which could otherwise pass for this one.
    fs::remove("opened");
    link.Click();
    // The opener is a process of its own and may write its line after Click has returned, so the
    // file is polled.
    return test::Eventually([&] {
      std::string line;
      return std::getline(std::ifstream("opened"), line) && line == "1 " + target;
    });
  };

  TVeluneAboutBox box;
  EXPECT_TRUE(opens(box.lblEmail, "mailto:" + box.lblEmail.GetCaption()));
  box.lblWeb.SetCaption("https://example.org/?a b;$(c)");
  EXPECT_TRUE(opens(box.lblWeb, "https://example.org/?a b;$(c)"));
  setenv("PATH", path.c_str(), 1);
}

}  // namespace
}  // namespace kestrune
