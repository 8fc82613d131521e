#include "platform/ide/Package.h"

#include <algorithm>
#include <map>

#include "platform/rtl/Scope.h"
#include "platform/windows/Collation.h"
#include "platform/windows/Library.h"

namespace vcl {
namespace {

struct THost {
  std::map<const TPackageInfo*, win::Library> Packages;
  std::vector<TPalettePage> Palette;
};

THost& Host() {
  // Never freed: registered classes and living components point into the packages until the very end.
  static auto& host = *new THost;
  return host;
}

win::Library Load(const std::string& file) {
  try {
    return win::Library(file);
  } catch (const std::runtime_error& error) {
    throw EPackageError("Cannot load package " + file + ": " + error.what());
  }
}

void AddToPalette(std::string_view pageName, const TClass& component, const TPackageInfo& package) {
  auto& palette = Host().Palette;
  auto page = std::ranges::find(palette, pageName, &TPalettePage::Name);
  if (page == palette.end()) page = palette.insert(page, {std::string(pageName)});

  const auto resource =
      std::ranges::find(package.Bitmaps, win::UpperCase(component.GetName()), &TBitmapResource::Name);
  page->Items.push_back({&component, resource == package.Bitmaps.end() ? ByteView() : resource->Bitmap});
}

}  // namespace

void LoadPackage(const std::string& file) {
  win::Library library = Load(file);
  const auto getInfo = reinterpret_cast<decltype(&GetPackageInfo)>(library.GetProcAddress("GetPackageInfo"));
  if (!getInfo) throw EPackageError(file + " is not a package");
  const TPackageInfo& package = *getInfo();
  if (!Host().Packages.try_emplace(&package, std::move(library)).second) return;

  const ScopedValue listening(RegisterComponentsProc, [&](std::string_view page, const TClass& component) {
    AddToPalette(page, component, package);
  });
  for (const auto registerUnit : package.Units) registerUnit();
}

const std::vector<TPalettePage>& GetPalette() { return Host().Palette; }

}  // namespace vcl
