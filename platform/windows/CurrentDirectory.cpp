#include "platform/windows/CurrentDirectory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <tuple>

// The driver has its own copy of every static variable, so the turn is kept in the kernel: it is a lock on a
// folder that stands for this process. The holder also marks the byte whose offset is its thread's id, by
// which a nested scope knows that the turn is its own.

namespace win {
namespace {

using ByteLock = struct flock;

std::error_code LastError() { return {errno, std::generic_category()}; }

ByteLock ThreadMark(short type) {
  return {.l_type = type, .l_whence = SEEK_SET, .l_start = gettid(), .l_len = 1};
}

void SetThreadMark(const Descriptor& process, short type) {
  ByteLock mark = ThreadMark(type);
  fcntl(process.Get(), F_OFD_SETLK, &mark);
}

bool HasThreadMark(const Descriptor& process) {
  ByteLock mark = ThreadMark(F_WRLCK);
  return fcntl(process.Get(), F_OFD_GETLK, &mark) == 0 && mark.l_type != F_UNLCK;
}

Descriptor TakeTurn() {
  Descriptor process(open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!process || HasThreadMark(process)) return {};
  TEMP_FAILURE_RETRY(flock(process.Get(), LOCK_EX));
  SetThreadMark(process, F_RDLCK);
  return process;
}

/// Closing would not do: a child forked meanwhile shares the descriptor and its locks.
void EndTurn(const Descriptor& process) {
  SetThreadMark(process, F_UNLCK);
  flock(process.Get(), LOCK_UN);
}

}  // namespace

CurrentDirectoryScope::CurrentDirectoryScope()
    : FTurn(TakeTurn()), FSaved(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
  // A directory that the process may not enter is of no use to it, and no reason to refuse a change.
  if (!FSaved && errno != EACCES) FSaveError = LastError();
}

CurrentDirectoryScope::~CurrentDirectoryScope() {
  if (FSaved) std::ignore = fchdir(FSaved.Get());
  if (FTurn) EndTurn(FTurn);
}

std::error_code CurrentDirectoryScope::Change(const std::string& folder) {
  if (FSaveError) return FSaveError;
  return chdir(folder.c_str()) == 0 ? std::error_code() : LastError();
}

}  // namespace win
