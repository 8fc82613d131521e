/*
 * Holds the provider defaults that refuse an operation, and the default that wraps any standard
 * exception in an EUpdateError.
 */
#include "platform/db/ProviderSupport.h"

namespace vcl {

EUpdateError::EUpdateError(const std::string& message, std::string context, int errorCode, int previousError,
                           std::exception_ptr original)
    : EDatabaseError(message),
      FContext(std::move(context)),
      FErrorCode(errorCode),
      FPreviousError(previousError),
      FOriginal(std::move(original)) {}

void IProviderSupport::PSExecute() { DatabaseErrorFmt(SProviderNotSupported, {"Execute"}); }

int IProviderSupport::PSExecuteStatement(std::string_view, const TParams&, std::unique_ptr<TDataSet>*) {
  DatabaseErrorFmt(SProviderNotSupported, {"SQL"});
}

EUpdateError IProviderSupport::PSGetUpdateException(const std::exception_ptr& error,
                                                    const EUpdateError* previous) const {
  constexpr int kGeneralError = 1;
  try {
    // Rethrowing is the way to reach the message inside an exception_ptr. The pointer itself goes
    // along as the original exception.
    std::rethrow_exception(error);
  } catch (const std::exception& cause) {
    // The previous error's code is carried over, or 0 when this is the first error.
    return {cause.what(), {}, kGeneralError, previous ? previous->GetErrorCode() : 0, error};
  }
}

}  // namespace vcl
