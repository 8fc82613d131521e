#pragma once

/// The one road into the client library, for a session and its statements.

#include <atomic>
#include <exception>
#include <memory>
#include <vector>

#include "asa/ClientEntry.h"
#include "platform/esql/EntryPoints.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Scope.h"
#include "platform/windows/Library.h"

namespace kestrune {

/// How a communication area begins.
inline constexpr char kSqlcaId[] = "SQLCA";

/// Libraries from this version on exchange national-character text as UTF-8.
inline constexpr int kFirstUnicodeVersion = 10;

/// Owns a descriptor of the library's, and must go before the library is unloaded.
struct TAsaDescriptorDeleter {
  void operator()(esql::Tsqlda* descriptor) const {
    if (*Free) (*Free)(descriptor);
  }
  const TAsaEntry<void(esql::Tsqlda*)>* Free = nullptr;
};
using TAsaDescriptor = std::unique_ptr<esql::Tsqlda, TAsaDescriptorDeleter>;

/// A session's binding to the client library: the entry points, the version and the communication area.
/// It is for the session's thread, but for the entry points that the library allows in any.
class TAsaClient {
 public:
  /// `owner` is the sender of the errors that go to the application's handler.
  explicit TAsaClient(vcl::TObject* owner) : FOwner(owner) {}

  /// Looks every entry point up.
  void Bind(const win::Library& library);
  /// Initialises the library and detects its version; false when it refuses.
  bool Init();
  void Fini();
  /// 4 to 13.
  int GetVersion() const { return sql_lib_version; }

  /// The communication area in use, which holds the last call's result.
  esql::Tsqlca& Sqlca() const { return *sqlcaptr.load(std::memory_order_relaxed); }
  int SqlCode() const { return Sqlca().sqlcode; }
  /// Neither an error nor a warning.
  bool Succeeded() const { return SqlCode() == esql::Code::Ok || SqlCode() == esql::Code::OkWithNotice; }
  /// The rows, pages or bytes that the last call counted.
  int SqlCount() const { return Sqlca().sqlerrd[esql::kCount]; }
  /// Makes the area show the result that `saved`, a copy of it, has. The library's own part stays as it is.
  void RestoreResult(const esql::Tsqlca& saved) const;
  /// Directs the calls to a foreign area or, with none, to the client's own.
  void UseSqlca(esql::Tsqlca* area) { sqlcaptr.store(area ? area : &sqlca, std::memory_order_relaxed); }

  /// Inside a callback's catch block: keeps the exception, unless an earlier one is waiting.
  void Hold() noexcept;
  /// Raises the exception that is held, if any.
  void RaiseHeld() {
    if (FHeld && !FUninterrupted) [[unlikely]]
      std::rethrow_exception(std::exchange(FHeld, nullptr));
  }
  /// Runs calls that belong together. A handler's exception is raised only after the last of them, and then
  /// takes the place of any that they raised themselves.
  void Uninterrupted(auto calls) {
    try {
      const vcl::ScopedValue uninterrupted(FUninterrupted, true);
      calls();
    } catch (...) {
      RaiseHeld();
      throw;
    }
    RaiseHeld();
  }

  // Descriptors. The allocators raise `std::bad_alloc` when the library gives none.

  TAsaDescriptor AllocDescriptor(int entries) const;
  TAsaDescriptor AllocDescriptorNoInd(int entries) const;
  /// With one entry, which is in use and points at the caller's data.
  TAsaDescriptor AllocSingle(std::int16_t type, void* data, std::size_t length) const;
  /// Gives each used entry a data area, which is freed with the descriptor; false when the library has none.
  bool FillDescriptor(TAsaDescriptor& descriptor) const;

 private:
  friend class TAsaEntryBase;
  template <class Function>
  friend class TAsaEntry;

  int DetectVersion() const;
  /// Inside a catch block: hands the exception to the application's handler.
  void ShowException() const noexcept;

  vcl::TObject* FOwner;
  std::vector<TAsaEntryBase*> FEntries;  ///< Filled by the constructors of the entry points below.
  std::exception_ptr FHeld;
  bool FUninterrupted = false;
  esql::Tsqlca sqlca{};
  std::atomic<esql::Tsqlca*> sqlcaptr = &sqlca;  ///< A thread that cancels a request reads it, too.
  esql::Tminfo minfo{};
  int sql_lib_version = 0;

 public:
// NOLINTBEGIN(bugprone-macro-parentheses): the argument is the name being declared.
#define ENTRY(name) \
  TAsaEntry<decltype(esql::name)> name { *this, #name }
  // NOLINTEND(bugprone-macro-parentheses)
  ENTRY(db_init);
  ENTRY(db_version_check);
  ENTRY(db_fini);
  ENTRY(db_start_engine);
  ENTRY(db_start_database);
  ENTRY(db_stop_database);
  ENTRY(db_register_a_callback);
  ENTRY(db_string_connect);
  ENTRY(db_stop_engine);
  ENTRY(db_string_disconnect);
  ENTRY(sqlerror_message);
  ENTRY(db_cancel_request);
  ENTRY(db_is_working);
  ENTRY(db_backup);
  ENTRY(db_delete_file);
  ENTRY(db_connection_info);
  ENTRY(db_get_property);
  ENTRY(db_locate_servers);
  ENTRY(sql_needs_quotes);
  ENTRY(db_string_ping_server);
  ENTRY(db_find_engine);
  ENTRY(db_time_change);
  ENTRY(db_change_nchar_charset);
  ENTRY(dbpp_commit);
  ENTRY(dbpp_rollback);
  ENTRY(dbpp_getoption);
  ENTRY(dbpp_setoption);

  ENTRY(dbpp_prepare);
  ENTRY(dbpp_prepare_describe);
  ENTRY(dbpp_prepare_describe_12);
  ENTRY(dbpp_dropstmt);
  ENTRY(dbpp_execute_into);
  ENTRY(dbpp_execute_imm);
  ENTRY(dbpp_describe);
  ENTRY(dbpp_describe_cursor);
  ENTRY(dbpp_describe_names);
  ENTRY(dbpp_declare);
  ENTRY(dbpp_open);
  ENTRY(dbpp_explain);
  ENTRY(dbpp_fetch);
  ENTRY(dbpp_fetch_array);
  ENTRY(dbpp_get_data);
  ENTRY(dbpp_put_into);
  ENTRY(dbpp_update);
  ENTRY(dbpp_delete);
  ENTRY(dbpp_resume);
  ENTRY(dbpp_close);

 private:
  ENTRY(alloc_sqlda);
  ENTRY(free_sqlda);
  ENTRY(alloc_sqlda_noind);
  ENTRY(free_sqlda_noind);
  ENTRY(fill_sqlda);
  ENTRY(free_filled_sqlda);
#undef ENTRY
};

template <class Result, class... Args>
Result TAsaEntry<Result(esql::Tsqlca*, Args...)>::On(esql::Tsqlca* area, Args... args) const {
  if (FTakesMinfo) [[unlikely]]
    return Invoke<Result>(area, &FClient.minfo, args...);
  return Invoke<Result>(area, args...);
}

template <class Result, class... Args>
Result TAsaEntry<Result(esql::Tsqlca*, Args...)>::Holding(Args... args) const {
  return On(&FClient.Sqlca(), args...);
}

template <class Result, class... Args>
Result TAsaEntry<Result(esql::Tsqlca*, Args...)>::operator()(Args... args) const {
  if constexpr (std::is_void_v<Result>) {
    Holding(args...);
    FClient.RaiseHeld();
  } else {
    const Result result = Holding(args...);
    FClient.RaiseHeld();
    return result;
  }
}

template <class Result, class... Args>
void TAsaEntry<Result(esql::Tsqlca*, Args...)>::Quietly(Args... args) const noexcept {
  // Mostly nothing is held and nothing runs uninterrupted, so there is nothing to set aside: each close and
  // commit of a cursor comes this way, and takes the call in line.
  if (!FClient.FHeld && !FClient.FUninterrupted) [[likely]]
    return QuietCall(args...);
  const vcl::ScopedValue earlier(FClient.FHeld, nullptr);
  const vcl::ScopedValue raising(FClient.FUninterrupted, false);
  QuietCall(args...);
}

template <class Result, class... Args>
void TAsaEntry<Result(esql::Tsqlca*, Args...)>::QuietCall(Args... args) const noexcept {
  try {
    // As `operator()` does it, with the call in line.
    On(&FClient.Sqlca(), args...);
    FClient.RaiseHeld();
  } catch (...) {
    FClient.ShowException();
  }
}

}  // namespace kestrune
