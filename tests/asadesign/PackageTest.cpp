#include <set>

#include "platform/ide/Editors.h"
#include "platform/ide/Package.h"
#include "tests/support/Testing.h"

namespace {

class Packages : public testing::Test {
 protected:
  Packages() {
    for (const char* file : {"libZelPack15.so", "libZelSa15.so", "libZelSa15.so"}) vcl::LoadPackage(file);
  }
};

TEST_F(Packages, PutSixComponentsOnOnePageEachWithItsOwnBitmap) {
  ASSERT_EQ(vcl::GetPalette().size(), 1);
  const vcl::TPalettePage& page = vcl::GetPalette().front();
  EXPECT_EQ(page.Name, "Kestrune");

  std::vector<std::string_view> names;
  std::set<std::string_view> bitmaps;
  for (const vcl::TPaletteItem& item : page.Items) {
    names.push_back(item.Component->GetName());
    bitmaps.insert(vcl::Utf8Of(item.Bitmap));
    ASSERT_EQ(item.Bitmap.size(), 392) << names.back();
    const auto header = vcl::Load<std::array<std::uint16_t, 10>>(item.Bitmap);
    EXPECT_THAT(header, testing::ElementsAre(/*size*/ 40, 0, /*width*/ 24, 0, /*height*/ 24, 0, /*planes*/ 1,
                                             /*bits*/ 4, /*compression*/ 0, 0));
  }
  EXPECT_THAT(names, testing::ElementsAre("TAsaSession", "TAsaSQL", "TAsaDataset", "TAsaStoredProc",
                                          "TAsaLogin", "TAsaAlert"));
  EXPECT_EQ(bitmaps.size(), 6);
}

TEST_F(Packages, RegisterTheirEditors) {
  vcl::TDesigner designer;
  std::vector<std::string> editors;
  for (const vcl::TPaletteItem& item : vcl::GetPalette().at(0).Items) {
    const auto component = item.Component->Create();
    const std::string prefix = std::string(item.Component->GetName()) + " ";
    if (const auto editor = vcl::FindComponentEditor(designer, *component))
      for (int verb = 0; verb < editor->GetVerbCount(); ++verb)
        editors.push_back(prefix + editor->GetVerb(verb));
    for (const vcl::TPropInfo* property : item.Component->GetProperties())
      if (vcl::FindPropertyEditor(designer, {component.get()}, property->Name))
        editors.push_back(prefix + std::string(property->Name));
  }
  EXPECT_THAT(editors, testing::UnorderedElementsAre(
                           "TAsaSession Abo&ut Kestrune 1.97d...", "TAsaSession LibraryFile",
                           "TAsaSession LibraryPath", "TAsaSession LoginDatabase", "TAsaDataset Params",
                           "TAsaStoredProc Params", "TAsaStoredProc StoredProcName", "TAsaLogin &Login..."));
}

}  // namespace
