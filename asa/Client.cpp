/*
 * Connects the entry-point members to a loaded library and runs that library's start and end. Each
 * entry adds itself to the client's list as it is constructed, which lets Bind look it up by name
 * and Init set its calling form. Init calls through the bound pointers, so Bind has to come first.
 */
#include "asa/Client.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "core/Errors.h"
#include "core/Util.h"

namespace kestrune {
namespace {

constexpr int kNewestVersion = 13;
constexpr int kFirstVersionWithoutMinfo = 7;

// What the module information of the old libraries points at.
constexpr std::uint16_t kModuleVersion4 = 4;
constexpr std::uint16_t kModuleVersion6 = 6;

esql::Tsqlda* Required(esql::Tsqlda* descriptor) {
  if (!descriptor) throw std::bad_alloc();
  return descriptor;
}

}  // namespace

TAsaEntryBase::TAsaEntryBase(TAsaClient& client, const char* name) : FClient(client), FName(name) {
  client.FEntries.push_back(this);
}

void TAsaClient::Bind(const win::Library& library) {
  for (TAsaEntryBase* entry : FEntries) {
    void* address = library.GetProcAddress(entry->FName);
    ZelAssignProcAddress(entry->FProc, address, ZelDummyProc);
    entry->FExported = address != nullptr;
  }
}

bool TAsaClient::Init() {
  minfo = {};
  if (!db_init()) return false;
  sql_lib_version = DetectVersion();

  // Versions 4 and 5 share one module version and 6 has its own; from 7 on the pointers stay null.
  const bool hasMinfo = sql_lib_version < kFirstVersionWithoutMinfo;
  if (hasMinfo)
    minfo.sqlpp_version_ptr = minfo.sqlpp_os_ptr = sql_lib_version == 6 ? &kModuleVersion6 : &kModuleVersion4;
  // Set for every entry, true or false, so that a flag from an earlier Init can't add an argument
  // that this library doesn't expect.
  for (TAsaEntryBase* entry : FEntries)
    entry->FTakesMinfo = hasMinfo && std::string_view(entry->FName).starts_with("dbpp_");

  std::memcpy(sqlca.sqlcaid, kSqlcaId, sizeof kSqlcaId);
  sqlca.sqlcabc = sizeof sqlca;
  return true;
}

void TAsaClient::Fini() {
  // A result left behind would have the next check ask an unloaded library for its message.
  const vcl::ScopeExit clear([this] { sqlca = {}; });
  db_fini();
}

int TAsaClient::DetectVersion() const {
  if (!db_version_check) return 4;
  // Counts down so that the highest accepted version wins: if 13 to 10 are refused and 9 is
  // accepted, the result is 9. Refusing even 6 means 5.
  for (int version = kNewestVersion; version >= 6; --version)
    if (db_version_check(version)) return version;
  return 5;
}

void TAsaClient::RestoreResult(const esql::Tsqlca& saved) const {
  esql::Tsqlca& area = Sqlca();
  area.sqlcode = saved.sqlcode;
  std::ranges::copy(saved.sqlerrd, area.sqlerrd);
  std::ranges::copy(saved.sqlstate, area.sqlstate);
}

void TAsaClient::Hold() noexcept {
  if (!FHeld) FHeld = std::current_exception();
}

void TAsaClient::ShowException() const noexcept { ZelApplicationHandleException(FOwner); }

TAsaDescriptor TAsaClient::AllocDescriptor(int entries) const {
  return {Required(alloc_sqlda(entries)), {&free_sqlda}};
}

TAsaDescriptor TAsaClient::AllocDescriptorNoInd(int entries) const {
  return {Required(alloc_sqlda_noind(entries)), {&free_sqlda_noind}};
}

TAsaDescriptor TAsaClient::AllocSingle(std::int16_t type, void* data, std::size_t length) const {
  TAsaDescriptor descriptor = AllocDescriptor(1);
  descriptor->sqld = 1;
  esql::Tsqlvar& entry = descriptor->Entries().front();
  entry.sqltype = type;
  // Keeps the low 16 bits, so 40000 is stored as -25536 and has to be read back as unsigned.
  entry.sqllen = static_cast<std::int16_t>(length);
  entry.sqldata = data;
  return descriptor;
}

bool TAsaClient::FillDescriptor(TAsaDescriptor& descriptor) const {
  if (!fill_sqlda(descriptor.get())) return false;
  // Switched only after success; a descriptor that could not be filled is still released by the
  // function that matches its allocation.
  descriptor.get_deleter().Free = &free_filled_sqlda;
  return true;
}

}  // namespace kestrune
