#pragma once

#include <string>
#include <vector>

#include "asa/ZelAsa.h"
#include "tests/support/ClientSpy.h"
#include "tests/support/Database.h"

namespace test {

using Texts = std::vector<std::string>;

/// A running database, and a session that is set up for it through the spy but not yet connected.
struct SpiedSession {
  explicit SpiedSession(int version = 13) : spy(version) {
    database.Configure(session);
    session.SetLibraryFile(spy.File());
  }

  Database database;
  ClientSpy spy;
  kestrune::TAsaSession session;
};

/// Collects what goes to the application's exception handler.
struct ShownErrors {
  ~ShownErrors() { vcl::SetApplicationExceptionHandler(former); }

  Texts texts;
  vcl::TExceptionHandler former = vcl::SetApplicationExceptionHandler(
      [this](vcl::TObject*, const std::exception& error) { texts.emplace_back(error.what()); });
};

/// What the tests' handlers throw.
struct HandlerError : std::runtime_error {
  HandlerError() : runtime_error("from the handler") {}
};

/// A handler for an event of any type.
inline constexpr auto kThrowing = [](auto&&...) { throw HandlerError(); };

}  // namespace test
