#pragma once

#include <exception>
#include <functional>
#include <stdexcept>

namespace vcl {

class TObject;

/// The base of the platform's and the components' errors. `what()` is the message, in UTF-8.
class Exception : public std::runtime_error {
 public:
  using runtime_error::runtime_error;
};

/// Ends an operation without a message; the application's handler ignores it.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

class EVariantError : public Exception {
 public:
  using Exception::Exception;
};

class EListError : public Exception {
 public:
  using Exception::Exception;
};

class EStreamError : public Exception {
 public:
  using Exception::Exception;
};

class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class EComponentError : public Exception {
 public:
  using Exception::Exception;
};

class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};

/// Raises `EListError` unless `index` is in 0 .. `count` - 1.
void CheckListIndex(int index, int count);

/// Shows an error that no caller can be told of.
using TExceptionHandler = std::function<void(TObject* sender, const std::exception& error)>;

/// Installs the application-wide handler, or none, and returns the one before. For the main thread.
TExceptionHandler SetApplicationExceptionHandler(TExceptionHandler handler);

/// Inside a catch block: passes the exception to the application-wide handler; without one, does nothing.
void ApplicationHandleException(TObject* sender) noexcept;

}  // namespace vcl
