#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "asa/AsaSession.h"
#include "platform/rtl/Variant.h"
#include "tests/support/Testing.h"

namespace test {

/// A new embedded database in the test's folder, running for as long as this object lives. Its name is that
/// of its engine, too.
class Database {
 public:
  static constexpr char kUser[] = "owner";
  static constexpr char kPassword[] = "sesame";

  /// Takes the file NAME.db as it is, when there is one.
  explicit Database(const std::string& name = "shop");

  const std::string& File() const { return FFile; }

  /// Gives a session the login, without connecting it.
  void Configure(kestrune::TAsaSession& session) const;
  /// A connected session with default settings, through the library file given (see `ClientSpy`), if any.
  std::unique_ptr<kestrune::TAsaSession> Connect(std::string_view libraryFile = {}) const;

  /// For a test that connects hundreds of times: stores the password under a hash that is quick to check.
  void MakeLoginCheap() const;

  // These use a connection of their own, so they see what is committed and nothing else. They raise on
  // errors.

  /// Runs one statement and commits.
  void Run(std::string_view sql, vcl::TOpenArray params = {});
  /// The first column of the first row; Null for NULL and for no row.
  vcl::Variant Value(std::string_view sql, vcl::TOpenArray params = {});

  /// Makes `children`, whose `parent` must name one of the `parents` by the commit, and answers an insert of
  /// a child without one that returns its id, 4: a change whose commit fails after the statement has run.
  std::string CreateOrphanInsert();

 private:
  std::string FFile;
  kestrune::TAsaSession FSession;
};

}  // namespace test
