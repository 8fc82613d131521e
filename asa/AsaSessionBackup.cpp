/// Copying a database, page by page, into a folder of this machine.

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "asa/AsaSession.h"
#include "platform/rtl/FileName.h"
#include "platform/rtl/Text.h"
#include "platform/windows/ExclusiveFile.h"

namespace kestrune {
namespace {

using esql::BackupOp;
using TPageLength = std::uint16_t;

constexpr std::chrono::seconds kBusyWait(1);
constexpr int kLargestPage = UINT16_MAX - sizeof(TPageLength);

/// What a type of backup does.
struct TPlan {
  enum class TAfterLog { Nothing, RenameCopy, Delete };

  bool CopiesDatabase;
  bool CopiesLog;
  BackupOp ReadLog;
  TAfterLog AfterLog;
};

TPlan PlanOf(TBackupType type) {
  using enum TPlan::TAfterLog;
  constexpr BackupOp kRename = BackupOp::ReadPageAndRenameLog;
  switch (type) {
    case btFull: break;
    case btFullRenameLog: return {true, true, kRename, Nothing};
    case btRenameLog: return {false, false, kRename, Nothing};
    case btFullRenameLocalLog: return {true, true, kRename, RenameCopy};
    case btRenameLocalLog: return {false, true, kRename, RenameCopy};
    case btFullRestartLog: return {true, true, kRename, Delete};
    case btRestartLog: return {false, false, kRename, Delete};
  }
  return {true, true, BackupOp::ReadPage, Nothing};
}

/// One backup. Each step that answers false has left its error in the session.
class TBackup {
 public:
  TBackup(TAsaSession& session, std::string_view folder, TBackupType type)
      : FSession(session), FFolder(folder), FPlan(PlanOf(type)) {
    std::ranges::replace(FFolder, '\\', '/');
    FFolder = vcl::IncludeTrailingPathDelimiter(FFolder);
  }

  bool Run();

 private:
  enum class TOutcome { Copied, Missing, Failed };
  using TCopy = std::optional<win::ExclusiveFile>;

  bool Start(BackupOp op, int file);
  bool BackupDatabaseFiles();
  TOutcome BackupOneFile(int file);
  bool CopyOpenFile(int file);
  bool ReadPage(int file, int page);
  bool WritePage(TCopy& copy);
  bool FinishLog(TCopy& copy);
  void NoteFileName() { FFileName = esql::TextOf<win::AnsiView>(FClient.Sqlca().sqlerrmc); }
  std::string LocalName() const;
  bool Check() { return FSession.Check(FSession.GetWantExceptions()); }
  bool Fail(std::string_view message);

  TAsaSession& FSession;
  TAsaClient& FClient = FSession.GetClient();
  std::string FFolder;
  TPlan FPlan;
  std::vector<std::byte> FPage;  ///< Its length, then its bytes.
  TAsaDescriptor FDescriptor;
  std::set<std::string> FCopies;
  win::AnsiString FFileName;  ///< As the library last gave it; a log's changes with its last page.
};

bool TBackup::Run() {
  if (!Start(BackupOp::Begin, 0)) return false;
  const vcl::ScopeExit end([this] { FClient.db_backup.Quietly(BackupOp::End, 0, 0, nullptr); });
  FClient.RaiseHeld();

  const int pageSize = FClient.SqlCount();
  if (pageSize <= 0 || pageSize > kLargestPage) return Fail(ZELASA_ERR_BACKUP_PAGE);
  FPage.resize(sizeof(TPageLength) + pageSize);
  FDescriptor = FClient.AllocSingle(esql::Type::Binary, FPage.data(), FPage.size());

  if (FPlan.CopiesDatabase && !BackupDatabaseFiles()) return false;
  return BackupOneFile(esql::kLogFile) != TOutcome::Failed;
}

/// Begins the backup or opens a file. After a success a handler's exception is still held, so that the caller
/// can first see to the matching end.
bool TBackup::Start(BackupOp op, int file) {
  FClient.db_backup.Holding(op, file, 0, nullptr);
  if (Check()) return true;
  FClient.RaiseHeld();
  return false;
}

bool TBackup::BackupDatabaseFiles() {
  TOutcome outcome = TOutcome::Copied;
  for (int file = 0; file <= esql::kLastDatabaseFile && outcome == TOutcome::Copied; ++file)
    outcome = BackupOneFile(file);
  return outcome != TOutcome::Failed && BackupOneFile(esql::kExtraFile) != TOutcome::Failed;
}

TBackup::TOutcome TBackup::BackupOneFile(int file) {
  if (!Start(BackupOp::OpenFile, file))
    return file != 0 && FClient.SqlCode() > 0 ? TOutcome::Missing : TOutcome::Failed;
  const vcl::ScopeExit close([&] { FClient.db_backup.Quietly(BackupOp::CloseFile, file, 0, nullptr); });
  FClient.RaiseHeld();
  return CopyOpenFile(file) ? TOutcome::Copied : TOutcome::Failed;
}

bool TBackup::CopyOpenFile(int file) {
  const int pages = FClient.SqlCount();
  if (pages < 0) return Fail(ZELASA_ERR_BACKUP_PAGE);
  NoteFileName();
  const std::string name = LocalName();
  const std::string target = FFolder + name;

  TCopy copy;
  if (file != esql::kLogFile || FPlan.CopiesLog) {
    // Files of different folders may have one name, and the second copy would replace the first.
    if (name.empty() || !FCopies.insert(name).second) return Fail(ZELASA_ERR_BACKUP_FILE_NAME);
    if (!copy.emplace().Create(FFolder, name)) return Fail(ZELASA_ERR_BACKUP_WRITE);
  }
  for (int page = 0; page < pages; ++page) {
    if (!ReadPage(file, page) || !WritePage(copy)) return false;
    bool abortBackup = false;
    vcl::Fire(FSession.OnBackup, &FSession, target, page + 1, pages, abortBackup);
    if (abortBackup) return Fail(ZELASA_ERR_BACKUP_ABORTED);
  }
  if (copy && !copy->Commit()) return Fail(ZELASA_ERR_BACKUP_WRITE);
  return file != esql::kLogFile || FinishLog(copy);
}

bool TBackup::ReadPage(int file, int page) {
  const BackupOp read = file == esql::kLogFile ? FPlan.ReadLog : BackupOp::ReadPage;
  while (true) {
    FClient.db_backup(read, file, page, FDescriptor.get());
    if (FClient.SqlCode() != esql::Code::BackupBusy) break;
    std::this_thread::sleep_for(kBusyWait);
  }
  NoteFileName();
  return Check();
}

bool TBackup::WritePage(TCopy& copy) {
  TPageLength length = 0;
  std::memcpy(&length, FPage.data(), sizeof length);
  const auto room = std::span(FPage).subspan(sizeof length);
  if (length > room.size()) return Fail(ZELASA_ERR_BACKUP_PAGE);
  return !copy || copy->Write(room.first(length)) || Fail(ZELASA_ERR_BACKUP_WRITE);
}

bool TBackup::FinishLog(TCopy& copy) {
  if (FPlan.AfterLog == TPlan::TAfterLog::Delete) {
    FClient.db_delete_file(FFileName.c_str());
    return Check();
  }
  if (FPlan.AfterLog == TPlan::TAfterLog::RenameCopy) {
    const std::string name = LocalName();
    if (name.empty()) return Fail(ZELASA_ERR_BACKUP_FILE_NAME);
    if (!copy->Rename(name)) return Fail(ZELASA_ERR_BACKUP_RENAMELOG);
  }
  return true;
}

/// The server's file name without its folder; empty when that names no file inside ours.
std::string TBackup::LocalName() const {
  std::string name(vcl::Trim(vcl::ExtractFileName(win::FromAnsi(FFileName))));
  return name == "." || name == ".." ? std::string() : name;
}

bool TBackup::Fail(std::string_view message) {
  if (FSession.GetWantExceptions()) FSession.RaiseLastError(ExceptionClass<EVeluneException>, message, 0);
  FSession.SetLastError(message);
  FSession.SetLastErrorCode(0);
  return false;
}

}  // namespace

bool TAsaSession::Backup(std::string_view filePath, TBackupType backupType) {
  // The folder is opened by a system call that reads its name only up to a zero character.
  if (filePath.find('\0') != std::string_view::npos)
    RaiseOwnError(vcl::Format(ZEL_ERR_ZERO_CHAR, {"The backup folder"}));
  InternalNeedLibrary();
  return TBackup(*this, filePath, backupType).Run();
}

}  // namespace kestrune
