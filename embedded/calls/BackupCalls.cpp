/// The entry points of a backup.

#include "embedded/calls/Arguments.h"
#include "embedded/calls/Request.h"

using namespace embedded;

namespace {

constexpr std::int32_t kDatabaseFile = 0;

const Backup& RunningBackup(Connection& connection) {
  const std::optional<Backup>& backup = connection.GetBackup();
  if (!backup) throw Error(Code::BadArgument, "No backup has begun");
  return *backup;
}

/// Empty when the backup has no such file.
std::string_view NameOf(const Backup& backup, std::int32_t file) {
  switch (file) {
    case kDatabaseFile: return backup.GetFileName();
    case esql::kLogFile: return backup.GetLogName();
    default: return {};
  }
}

Outcome DescribeFile(const Backup& backup, std::int32_t file, esql::Tsqlca& sqlca) {
  const std::string_view name = NameOf(backup, file);
  if (name.empty()) return {Code::NoRow};
  std::ranges::fill(sqlca.sqlerrmc, '\0');
  sqlca.sqlerrml = static_cast<std::int16_t>(name.copy(sqlca.sqlerrmc, sizeof sqlca.sqlerrmc));
  return {.count = file == kDatabaseFile ? backup.GetPageCount() : 0};
}

void ReadPage(const Backup& backup, std::int32_t file, std::uint32_t page, esql::Tsqlda* sqlda) {
  if (file != kDatabaseFile) throw Error(Code::BadArgument, "File " + std::to_string(file) + " has no pages");
  const esql::Tsqlvar& entry = FirstEntry(sqlda, esql::Type::Binary);
  const std::span area(static_cast<std::byte*>(entry.sqldata), entry.sqllen);
  std::uint16_t length = 0;
  if (area.size() < sizeof length + Backup::kPageSize)
    throw Error(Code::BadDescriptor, "The descriptor has no room for a page");
  length =
      static_cast<std::uint16_t>(backup.ReadPage(page, area.subspan<sizeof length, Backup::kPageSize>()));
  std::memcpy(area.data(), &length, sizeof length);
}

}  // namespace

void esql::db_backup(Tsqlca* sqlca, BackupOp operation, std::int32_t file, std::uint32_t page,
                     Tsqlda* sqlda) {
  Request(sqlca, [&](Connection& connection) -> Outcome {
    switch (operation) {
      case BackupOp::Begin: connection.GetBackup().emplace(connection); return {.count = Backup::kPageSize};
      case BackupOp::OpenFile: return DescribeFile(RunningBackup(connection), file, *sqlca);
      case BackupOp::ReadPage:
      case BackupOp::ReadPageAndRenameLog: ReadPage(RunningBackup(connection), file, page, sqlda); return {};
      case BackupOp::CloseFile: RunningBackup(connection); return {};
      case BackupOp::End: connection.GetBackup().reset(); return {};
    }
    throw Error(embedded::Code::BadArgument, "Unknown backup operation");
  });
}

void esql::db_delete_file(Tsqlca* sqlca, const char* name) {
  // The log is no file, so nothing is removed: a file that happens to have its name is the user's own.
  Request(sqlca, [&](Connection& connection) {
    const std::optional<Backup>& backup = connection.GetBackup();
    if (!backup || !name || backup->GetLogName() != name)
      throw Error(embedded::Code::PermissionDenied,
                  "'" + TextFrom(name) + "' is not the log of a running backup");
  });
}
