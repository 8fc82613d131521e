/// Loading and unloading a session's client library.

#include <filesystem>

#include "core/Session.h"
#include "platform/rtl/FileName.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Text.h"
#include "platform/windows/CurrentDirectory.h"

namespace kestrune {

// Both steps after the load may raise, so the guard takes the library out again. Otherwise the
// test on the first line would pass a half-bound library as ready the next time.
void TVeluneSession::InternalNeedLibrary() {
  if (FLibraryHandle) return;
  InternalLoadLibrary();
  // This calls `UnloadLibrary` directly, so that `InternalFiniLibrary` doesn't run for a library
  // whose initialisation never finished.
  vcl::ScopeExit unload([this] { UnloadLibrary(); });
  InternalLoadLibraryProcs();
  InternalInitLibrary();
  unload.Dismiss();
}

void TVeluneSession::InternalLoadLibrary() {
  const auto fail = [this](std::string_view what, std::string_view name, std::string_view reason) {
    RaiseLastError(ExceptionClass<EVeluneException>, vcl::Format("%s (%s,%s)", {what, name, reason}), 0);
  };

  win::CurrentDirectoryScope directory;
  std::string file = FLibraryFile;
  std::string folder = vcl::IncludeTrailingPathDelimiter(vcl::Trim(FLibraryPath));
  if (folder.empty()) {
    // A find replaces both values: "C:\db\client.dll" gives the folder "C:\db\". Without one the
    // folder stays empty, and the load is tried with the bare name.
    if (const auto found = win::SearchPath(file)) {
      file = *found;
      folder = vcl::ExtractFilePath(file);
    }
  }
  if (!folder.empty()) {
    if (const std::error_code error = directory.Change(folder))
      fail(ZEL_ERR_LIB_PATH_NOT_FOUND, folder, error.message());
  }

  try {
    // The folder is current by now, so a relative `FLibraryPath` reaches the loader as an absolute
    // one.
    FLibraryHandle = win::Library(file, folder.empty() ? "" : std::filesystem::current_path());
  } catch (const std::runtime_error& error) {
    fail(ZEL_ERR_LIB_LOAD_FAILED, FLibraryFile, error.what());
  }
  FLibraryLocation = folder;
}

void TVeluneSession::InternalFreeLibrary() {
  if (!FLibraryHandle) return;
  // Runs last, even when a call below raises, as `InternalFiniLibrary` still needs the library
  // loaded.
  const vcl::ScopeExit unload([this] { UnloadLibrary(); });
  InternalInvalidateQueries();
  InternalFiniLibrary();
}

void TVeluneSession::UnloadLibrary() {
  FLibraryHandle = {};
  FLibraryLocation.clear();
}

void TVeluneSession::ChangeLibrary(std::string& setting, std::string_view value) {
  if (setting == value) return;
  if (GetConnected()) RaiseLastError(ExceptionClass<EVeluneException>, ZEL_ERR_SESS_CONNECTED, 0);
  std::string changed(value);  // It may be a view of the location, which unloading clears.
  InternalFreeLibrary();
  // Assigned last, so that the old setting stays when unloading raises.
  setting = std::move(changed);
}

}  // namespace kestrune
