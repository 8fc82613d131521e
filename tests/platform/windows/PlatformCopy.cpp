#include <functional>

#include "platform/windows/CurrentDirectory.h"

extern "C" void InDirectory(const std::string& folder, const std::function<void()>& action) {
  win::CurrentDirectoryScope scope;
  if (!scope.Change(folder)) action();
}
