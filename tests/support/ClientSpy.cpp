#include "tests/support/ClientSpy.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "platform/windows/Library.h"

namespace test {
namespace {

constexpr int kFirstVersionWithoutMinfo = 7;

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::ranges::find(names, name) != names.end();
}

bool IsRequest(std::string_view name) {
  return name.find("sqlda") == std::string_view::npos &&
         !IsOneOf(name, {"db_init", "db_version_check", "db_fini", "db_register_a_callback",
                         "sqlerror_message", "db_is_working", "db_cancel_request"});
}

bool OnlyReleases(std::string_view name) {
  return IsOneOf(name, {"dbpp_close", "dbpp_dropstmt", "dbpp_rollback", "db_string_disconnect"});
}

/// How an argument reads in the record; empty to leave it out.
template <class T>
std::string Describe(T value) {
  if constexpr (!std::is_pointer_v<T>) {
    return std::to_string(static_cast<std::int64_t>(value));
  } else {
    if (!value) return "nil";
    if constexpr (std::same_as<T, esql::Tsqlca*>) return "";
    if constexpr (std::same_as<T, const char*>) return *value ? value : "''";
    if constexpr (std::same_as<T, esql::StatementNumber*>) return "#" + std::to_string(*value);
    if constexpr (std::same_as<T, esql::Tminfo*>) {
      const bool sound = value->sqlpp_version_ptr && value->sqlpp_os_ptr &&
                         *value->sqlpp_version_ptr == *value->sqlpp_os_ptr;
      return "minfo" + (sound ? std::to_string(*value->sqlpp_version_ptr) : "?");
    }
    return std::same_as<T, esql::Tsqlda*> ? "sqlda" : "ptr";
  }
}

std::string CallText(std::string_view name, std::initializer_list<std::string> arguments) {
  std::string list;
  for (const std::string& argument : arguments)
    if (!argument.empty()) list += (list.empty() ? "" : ", ") + argument;
  return std::string(name) + "(" + list + ")";
}

std::string_view NameIn(std::string_view call) { return call.substr(0, call.find('(')); }

}  // namespace

/// Lasts as long as the program, since sessions may outlive a spy.
struct ClientSpy::State {
  struct Failure {
    std::optional<std::string> prefix;  ///< None for any request.
    int code;
    int callsToGo;
  };

  State() {
#define BIND(name) real.name = reinterpret_cast<decltype(real.name)>(embedded.GetProcAddress(#name));
    FOR_EACH_ENTRY_POINT(BIND)
    *static_cast<EntryResolver*>(wrapper.GetProcAddress("spy_resolver")) = Resolve;
  }

  /// Records a call, and gives the code with which it is to fail.
  std::optional<int> Note(const std::string& call) {
    const std::scoped_lock lock(mutex);
    calls.push_back(call);
    std::optional<int> code;
    for (Failure& failure : failures) {
      const bool matches = failure.prefix ? call.starts_with(*failure.prefix) : IsRequest(NameIn(call));
      if (matches && --failure.callsToGo == 0) code = failure.code;
    }
    std::erase_if(failures, [](const Failure& failure) { return failure.callsToGo == 0; });
    return code;
  }

  void Inject(esql::Tsqlca* sqlca, int code) {
    if (code == esql::Code::NotConnected || code == esql::Code::ConnectionTerminated)
      real.db_string_disconnect(sqlca, nullptr);
    sqlca->sqlcode = injected = code;
    sqlca->sqlerrd[esql::kCount] = 0;
    std::ranges::copy(kState, sqlca->sqlstate);
  }

  win::Library embedded{KESTRUNE_LIB_DIR "/dblib7.dll"};
  win::Library wrapper{File()};
  EntryPoints real;

  std::atomic<ClientSpy*> spy = nullptr;
  std::atomic<int> injected = 0;  ///< The last failure's code.
  int version = 0;
  std::set<std::string, std::less<>> omitted;

  std::mutex mutex;
  std::vector<std::string> calls;
  std::vector<Failure> failures;
};

template <class Tag, class Result, class First, class... Rest>
struct ClientSpy::Wrapper<Tag, Result(First, Rest...)> {
  static void* Address(bool minfo) {
    return minfo ? reinterpret_cast<void*>(WithMinfo) : reinterpret_cast<void*>(Plain);
  }

  static Result Plain(First first, Rest... rest) {
    return Run(CallText(Tag::kName, {Describe(first), Describe(rest)...}), first, rest...);
  }
  static Result WithMinfo(First first, esql::Tminfo* minfo, Rest... rest) {
    return Run(CallText(Tag::kName, {Describe(minfo), Describe(rest)...}), first, rest...);
  }

  static Result Run(const std::string& call, First first, Rest... rest) {
    const std::optional<int> code = Shared().Note(call);
    if (!code) return Forward(first, rest...);
    if (OnlyReleases(Tag::kName)) Forward(first, rest...);
    if constexpr (std::same_as<First, esql::Tsqlca*>) Shared().Inject(first, *code);
    return Result();
  }

  static Result Forward(First first, Rest... rest) {
    ClientSpy* spy = Shared().spy;
    if (spy && Tag::In(spy->Hooks)) return Tag::In(spy->Hooks)(first, rest...);
    return Tag::In(Shared().real)(first, rest...);
  }
};

namespace {

#define TAG(name)                                       \
  struct Tag_##name {                                   \
    static constexpr std::string_view kName = #name;    \
    static auto& In(auto& table) { return table.name; } \
  };
FOR_EACH_ENTRY_POINT(TAG)

}  // namespace

void* ClientSpy::Resolve(const char* name) {
  const State& state = Shared();
  if (state.omitted.contains(name)) return nullptr;
  const bool minfo = state.version < kFirstVersionWithoutMinfo && std::string_view(name).starts_with("dbpp_");
#define RESOLVE(entry) \
  if (name == Tag_##entry::kName) return Wrapper<Tag_##entry, decltype(esql::entry)>::Address(minfo);
  FOR_EACH_ENTRY_POINT(RESOLVE)
  return nullptr;
}

ClientSpy::State& ClientSpy::Shared() {
  static State state;
  return state;
}

ClientSpy::ClientSpy(int version) : Real(Shared().real) {
  Shared().version = version;
  if (version == 4) Omit("db_version_check");
  if (version < 7) Omit("dbpp_prepare_describe");
  if (version < 12) Omit("dbpp_prepare_describe_12");
  Hooks.db_version_check = [version](std::uint16_t asked) { return asked == version; };
  Hooks.sqlerror_message = [this](esql::Tsqlca* sqlca, char* buffer, std::int32_t size) {
    if (sqlca->sqlcode == Shared().injected)
      std::snprintf(buffer, size, "%s", kMessage);
    else
      Real.sqlerror_message(sqlca, buffer, size);
  };
  Clear();
  Shared().spy = this;
}

ClientSpy::~ClientSpy() {
  Disarm();
  State& state = Shared();
  state.spy = nullptr;
  state.injected = 0;
  state.omitted.clear();
}

std::string ClientSpy::File() { return KESTRUNE_LIB_DIR "/client_spy.dll"; }

void ClientSpy::Omit(std::string_view name) { Shared().omitted.emplace(name); }

std::vector<std::string> ClientSpy::Calls(std::string_view prefix) const {
  const std::scoped_lock lock(Shared().mutex);
  std::vector<std::string> calls = Shared().calls;
  std::erase_if(calls, [&](const std::string& call) { return !call.starts_with(prefix); });
  return calls;
}

std::vector<std::string> ClientSpy::Calls() const {
  std::vector<std::string> calls = Calls("");
  std::erase_if(calls, [](const std::string& call) { return !IsRequest(NameIn(call)); });
  return calls;
}

std::vector<std::string> ClientSpy::Names() const {
  std::vector<std::string> names = Calls();
  for (std::string& call : names) call.resize(NameIn(call).size());
  return names;
}

void ClientSpy::Clear() {
  const std::scoped_lock lock(Shared().mutex);
  Shared().calls.clear();
}

void ClientSpy::Fail(std::string_view prefix, int code, int nth) {
  const std::scoped_lock lock(Shared().mutex);
  Shared().failures.push_back({std::string(prefix), code, nth});
}

void ClientSpy::FailRequest(int nth, int code) {
  const std::scoped_lock lock(Shared().mutex);
  Shared().failures.push_back({std::nullopt, code, nth});
}

bool ClientSpy::Disarm() {
  const std::scoped_lock lock(Shared().mutex);
  return !std::exchange(Shared().failures, {}).empty();
}

}  // namespace test
