/*
 * Drives a directory list box over real folders and an open dialog whose answers are scripted.
 * Both tests build their files relative to the current directory, then compare full paths from
 * PathOf and check whether the current directory moved.
 */
#include <fstream>

#include "platform/forms/FileControls.h"
#include "platform/rtl/Text.h"
#include "tests/support/ScriptedDisplay.h"

namespace vcl {
namespace {

namespace fs = std::filesystem;
using test::PathOf;

TEST(DirectoryListBox, BrowsesDownAndUpWithoutChangingTheCurrentDirectory) {
  fs::create_directories("B/inner");
  fs::create_directories("a");
  std::ofstream("a file").put('x');
  TDirectoryListBox list;
  const int start = list.GetItemIndex();
  // Below the open folder's line come "a" and "B", sorted without regard to case; "a file" is no
  // folder and is left out.
  ASSERT_EQ(list.GetItems().GetCount(), start + 3);
  EXPECT_EQ(Trim(list.GetItems().GetString(start + 1)), "a");

  list.Open(start + 2);
  EXPECT_EQ(list.GetDirectory(), PathOf("B"));
  EXPECT_EQ(Trim(list.GetItems().GetLines().back()), "inner");
  EXPECT_THROW(list.SetDirectory(PathOf("a file")), EInOutError);
  EXPECT_EQ(list.GetDirectory(), PathOf("B"));
  list.SetDirectory(PathOf("B/../a/"));
  EXPECT_EQ(list.GetDirectory(), PathOf("a"));
  list.Open(0);
  EXPECT_EQ(list.GetDirectory(), "/");
  EXPECT_EQ(fs::current_path(), test::Folder());
}

TEST(OpenDialog, AsksAgainUntilItsOptionsAreMet) {
  fs::create_directory("data");
  std::ofstream("data/shop.db").put('x');
  test::ScriptedDisplay display;
  TOpenDialog dialog;

  dialog.SetOptions({ofNoChangeDir, ofFileMustExist});
  display.ExpectFileDialog("", PathOf("data/new.db"));
  display.ExpectFileDialog("", PathOf("data/shop.db"));
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(fs::current_path(), test::Folder());

  dialog.SetOptions({ofPathMustExist});
  // The refused answer is not kept, so the second asking offers data/shop.db again.
  display.ExpectFileDialog(PathOf("data/shop.db"), PathOf("missing/new.db"));
  display.ExpectFileDialog(PathOf("data/shop.db"), PathOf("data/new.db"));
  EXPECT_TRUE(dialog.Execute());
  // Without ofNoChangeDir an accepted file takes the current directory along to its folder.
  EXPECT_EQ(fs::current_path(), PathOf("data"));

  display.ExpectFileDialog(PathOf("data/new.db"), std::nullopt);
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.GetFileName(), PathOf("data/new.db"));
}

}  // namespace
}  // namespace vcl
