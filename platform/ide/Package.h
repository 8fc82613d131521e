#pragma once

/// A package is a shared library of components and their editors, which an IDE loads by its file name.

#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Bytes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Properties.h"

namespace vcl {

struct TBitmapResource {
  std::string_view Name;  ///< A component's class name in capitals.
  ByteView Bitmap;        ///< Device-independent: header, colours and pixels.
};

/// What a package offers. It, and the bytes that it refers to, live as long as the package.
struct TPackageInfo {
  std::vector<void (*)()> Units;  ///< The `Register` routine of each unit that has one.
  std::vector<TBitmapResource> Bitmaps;
};

struct TPaletteItem {
  const TClass* Component;
  ByteView Bitmap;  ///< Empty when its package has none for it.
};

struct TPalettePage {
  std::string Name;
  std::vector<TPaletteItem> Items;
};

class EPackageError : public Exception {
 public:
  using Exception::Exception;
};

/// Loads a package, found as `win::SearchPath` finds a library, and has its units register; a second time
/// does nothing. It stays for the life of the process, as its classes do. Raises `EPackageError` for a file
/// that cannot be loaded or is no package. For the main thread.
void LoadPackage(const std::string& file);

/// What the loaded packages have put on the palette, in their order.
const std::vector<TPalettePage>& GetPalette();

}  // namespace vcl

/// What each package defines in its own unit, and `LoadPackage` looks for.
extern "C" const vcl::TPackageInfo* GetPackageInfo();
