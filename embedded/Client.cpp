/*
 * Rethrows the exception being handled to sort it by type, so it may run only inside a catch
 * block.
 */
#include "embedded/Client.h"

namespace embedded {

std::int32_t Client::NoteFailure() noexcept {
  try {
    throw;
  } catch (const Error& error) {
    FLastError = error;
  } catch (const std::exception& error) {
    FLastError = Error(Code::Failure, error.what());
  }
  return FLastError.GetCode();
}

}  // namespace embedded
