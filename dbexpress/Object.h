#pragma once

/// What the driver's interface objects share: counted references and the list of error messages.

#include <atomic>
#include <exception>
#include <string_view>
#include <type_traits>

#include "platform/dbx/Interfaces.h"
#include "platform/windows/CodePage.h"

namespace kestrune {

/// Frees `Derived` with its last reference, without a virtual destructor in the host's table.
template <class Derived, class Interface>
class TInterfacedObject : public Interface {
 public:
  /// Makes an object and hands it out with one reference.
  template <class... Args>
  static void HandOut(Interface*& out, Args&&... args) {
    out = nullptr;
    out = new Derived(std::forward<Args>(args)...);
    out->AddRef();
  }

  dbx::Integer QueryInterface(const dbx::Guid& id, void*& object) noexcept override {
    object = id == dbx::kUnknownId || id == dbx::Guid{} ? static_cast<Interface*>(this) : nullptr;
    if (!object) return dbx::kNoInterface;
    AddRef();
    return 0;
  }
  dbx::Integer AddRef() noexcept override { return ++FRefCount; }
  dbx::Integer Release() noexcept override {
    const dbx::Integer count = --FRefCount;
    if (count == 0) delete static_cast<Derived*>(this);
    return count;
  }

 protected:
  ~TInterfacedObject() = default;

 private:
  std::atomic<dbx::Integer> FRefCount = 0;
};

/// Messages that wait for the host, one to a line, cut to the length that the interface can announce.
class TErrorList {
 public:
  /// Runs the body of an interface method. Whatever it throws becomes a message and `kDriverError`.
  template <class Body>
  dbx::SQLResult Guard(Body body) noexcept {
    try {
      if constexpr (std::is_void_v<decltype(body())>) {
        body();
        return dbx::kSuccess;
      } else {
        return body();
      }
    } catch (const std::exception& error) {
      Add(error.what());
    } catch (...) {
      Add("Unknown error");
    }
    return dbx::kDriverError;
  }

  dbx::SQLResult GetLength(dbx::SmallInt& length) const noexcept;
  /// Copies the text and forgets it.
  dbx::SQLResult Take(char* text) noexcept;

  /// Replaces the messages by those of another interface object, when it has any.
  void CopyErrorText(auto& object) {
    dbx::SmallInt length = 0;
    if (object.getErrorMessageLen(length) != dbx::kSuccess || length == 0) return;
    FText.resize(length);
    object.getErrorMessage(FText.data());
  }

 private:
  void Add(std::string_view message) noexcept;

  win::AnsiString FText;
};

}  // namespace kestrune
