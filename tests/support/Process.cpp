#include "tests/support/Process.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <utility>

#include "tests/support/Testing.h"

namespace test {

Process::Process(const std::function<void()>& body) {
  std::fflush(nullptr);
  FId = fork();
  if (FId < 0) throw std::runtime_error("Cannot fork");
  if (FId > 0) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  EXPECT_NO_THROW(body());
  std::fflush(nullptr);
  _exit(testing::Test::HasFailure());
}

bool Process::Succeeds() {
  int status = -1;
  waitpid(std::exchange(FId, 0), &status, 0);
  return status == 0;
}

void Process::Kill() {
  if (FId == 0) return;
  kill(FId, SIGKILL);
  waitpid(std::exchange(FId, 0), nullptr, 0);
}

void Process::Suspend() {
  kill(FId, SIGSTOP);
  waitpid(FId, nullptr, WUNTRACED);
}

void Process::Resume() { kill(FId, SIGCONT); }

void Signal(const std::string& name) { std::filesystem::create_directory(PathOf("signal-" + name)); }

void Await(const std::string& name) {
  if (!Eventually([&] { return std::filesystem::exists(PathOf("signal-" + name)); }))
    throw std::runtime_error("Nobody signalled " + name);
}

}  // namespace test
