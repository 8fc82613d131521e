#include "platform/rtl/Exception.h"

#include "platform/rtl/Object.h"
#include "platform/rtl/Text.h"

namespace vcl {
namespace {

TExceptionHandler applicationHandler;

void PassToHandler(TObject* sender, const std::exception_ptr& raised) {
  try {
    std::rethrow_exception(raised);
  } catch (const EAbort&) {
  } catch (const std::exception& error) {
    Fire(applicationHandler, sender, error);
  } catch (...) {
    Fire(applicationHandler, sender, Exception("Unknown exception"));
  }
}

}  // namespace

void CheckListIndex(int index, int count) {
  if (index < 0 || index >= count) throw EListError(Format("List index out of bounds (%d)", {index}));
}

TExceptionHandler SetApplicationExceptionHandler(TExceptionHandler handler) {
  return std::exchange(applicationHandler, std::move(handler));
}

void ApplicationHandleException(TObject* sender) noexcept {
  try {
    if (const std::exception_ptr raised = std::current_exception()) PassToHandler(sender, raised);
  } catch (...) {
    // The handler itself failed, and there is nobody left to tell.
  }
}

}  // namespace vcl
