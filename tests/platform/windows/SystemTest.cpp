#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <set>

#include "platform/windows/CurrentDirectory.h"
#include "platform/windows/ExclusiveFile.h"
#include "platform/windows/ExecutableMemory.h"
#include "platform/windows/Library.h"
#include "platform/windows/NamedMutex.h"
#include "platform/windows/Shell.h"
#include "tests/support/Process.h"
#include "tests/support/Testing.h"

namespace win {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kCopy = "libplatform_copy.so";

class Environment {
 public:
  Environment(const char* name, const std::string& value) : FName(name) {
    if (const char* before = getenv(name)) FBefore = before;
    setenv(name, value.c_str(), 1);
  }
  ~Environment() { FBefore ? setenv(FName, FBefore->c_str(), 1) : unsetenv(FName); }

 private:
  const char* FName;
  std::optional<std::string> FBefore;
};

void WriteFile(const fs::path& path, const std::string& text = "no library") {
  fs::create_directories(fs::absolute(path).parent_path());
  std::ofstream(path) << text;
}

TEST(Library, IsSearchedBesideKestruneAndAlongTheSystemsPathButNeverInTheCurrentDirectory) {
  for (const char* decoy : {kCopy, "libmine.so", "near/libmine.so", "far/libfar.so"}) WriteFile(decoy);
  WriteFile(fs::path("far") / kCopy);
  const Environment path("LD_LIBRARY_PATH", ":.:near:" + test::PathOf("far") + ":");

  EXPECT_TRUE(fs::equivalent(SearchPath(kCopy).value(), fs::path(KESTRUNE_LIB_DIR) / kCopy));
  EXPECT_TRUE(fs::equivalent(SearchPath("windows_test").value(), "/proc/self/exe"));
  EXPECT_EQ(SearchPath("libfar.so"), test::PathOf("far/libfar.so"));
  EXPECT_TRUE(SearchPath("libm.so.6"));
  EXPECT_EQ(SearchPath("near/libmine.so"), test::PathOf("near/libmine.so"));
  EXPECT_FALSE(SearchPath("libmine.so"));
  EXPECT_FALSE(SearchPath(""));
  EXPECT_RAISES(Library("libmine.so"), std::runtime_error, "No such file");
}

TEST(Library, InTheGivenFolderWinsAndIsElseSearchedFor) {
  WriteFile(fs::path("own") / kCopy);
  EXPECT_RAISES(Library(kCopy, "own"), std::runtime_error, test::PathOf("own"));

  const Library library(kCopy, test::Folder());
  EXPECT_NE(library.GetProcAddress("InDirectory"), nullptr);
  EXPECT_EQ(library.GetProcAddress("Missing"), nullptr);
  EXPECT_EQ(Library().GetProcAddress("malloc"), nullptr);
}

TEST(CurrentDirectory, IsRestoredEvenWhenItWasRenamed) {
  fs::create_directory("before");
  fs::current_path("before");
  {
    CurrentDirectoryScope scope;
    EXPECT_EQ(scope.Change("missing"), std::errc::no_such_file_or_directory);
    EXPECT_FALSE(scope.Change(".."));
    fs::rename("before", "after");
  }
  EXPECT_EQ(fs::current_path(), test::PathOf("after"));
}

TEST(CurrentDirectory, ScopesNestAndTakeTurnsAcrossCopiesOfThePlatform) {
  const Library copy(kCopy);
  const auto inDirectory = reinterpret_cast<void (*)(const std::string&, const std::function<void()>&)>(
      copy.GetProcAddress("InDirectory"));
  fs::create_directory("ours");
  fs::create_directory("theirs");

  std::future<void> other;
  {
    CurrentDirectoryScope scope;
    EXPECT_FALSE(scope.Change("ours"));
    inDirectory("../theirs", [] { EXPECT_EQ(fs::current_path(), test::PathOf("theirs")); });
    other = std::async(std::launch::async, [&] { inDirectory(test::PathOf("theirs"), [] {}); });
    EXPECT_EQ(other.wait_for(50ms), std::future_status::timeout);
    EXPECT_EQ(fs::current_path(), test::PathOf("ours"));
  }
  other.get();
  EXPECT_EQ(fs::current_path(), test::Folder());
}

std::string ReadFile(const fs::path& path) {
  std::string text;
  std::getline(std::ifstream(path), text, '\0');
  return text;
}

std::string UniqueName() { return "KESTRUNE_TEST_" + test::Folder().filename().string(); }

TEST(NamedMutex, ExcludesOtherThreadsUntilItIsReleased) {
  std::optional<NamedMutex> first(UniqueName());
  ASSERT_TRUE(first->Wait(0ms));
  EXPECT_FALSE(NamedMutex(UniqueName()).Wait(10ms));
  EXPECT_TRUE(NamedMutex(UniqueName() + "2").Wait(0ms));

  auto second = std::async(std::launch::async, [] { return NamedMutex(UniqueName()).Wait(60s); });
  first.reset();
  EXPECT_TRUE(second.get());
}

TEST(NamedMutex, IsFreedByTheDeathOfItsHolder) {
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    NamedMutex mutex(UniqueName());
    if (mutex.Wait(0ms)) raise(SIGSTOP);
    _exit(1);
  }
  waitpid(holder, nullptr, WUNTRACED);
  EXPECT_FALSE(NamedMutex(UniqueName()).Wait(10ms));
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_TRUE(NamedMutex(UniqueName()).Wait(0ms));
}

std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

bool WriteWhole(ExclusiveFile& file, const std::string& text) {
  return file.Create("copies", "b.db") && file.Write(std::as_bytes(std::span(text))) && file.Commit();
}

TEST(ExclusiveFile, LeavesNothingWhenItsWriterIsKilledAndRemovesWhatAnUnfinishedOneLeftUnlessItIsHeld) {
  fs::create_directory("copies");
  test::Process holder([] {  // As a writer does where files cannot be made without a name.
    const int file = open("copies/b.db.part0", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    struct flock whole = {.l_type = F_WRLCK, .l_whence = SEEK_SET};
    ASSERT_EQ(fcntl(file, F_OFD_SETLK, &whole), 0);
    test::Signal("holding");
    pause();
  });
  test::Process killed([] {
    test::Await("holding");
    ExclusiveFile file;
    ASSERT_TRUE(file.Create("copies", "b.db"));
    ASSERT_TRUE(file.Write(std::as_bytes(std::span("unfinished"))));
    test::Signal("written");
    pause();
  });
  test::Await("written");
  killed.Kill();
  for (const char* name : {"b.db", "b.db.part7", "b.db.partial", "a.db.part1"})
    WriteFile(fs::path("copies") / name, "older");
  const std::set<std::string> others = {"b.db", "b.db.partial", "a.db.part1"};
  std::set<std::string> expected = others;
  expected.insert({"b.db.part0", "b.db.part7"});
  EXPECT_EQ(NamesIn("copies"), expected);

  ExclusiveFile newer;
  ASSERT_TRUE(WriteWhole(newer, "newer"));
  expected.erase("b.db.part7");
  EXPECT_EQ(NamesIn("copies"), expected);
  EXPECT_EQ(ReadFile("copies/b.db"), "newer");

  holder.Kill();
  ExclusiveFile again;
  ASSERT_TRUE(WriteWhole(again, "again"));
  EXPECT_EQ(NamesIn("copies"), others);
  EXPECT_EQ(ReadFile("copies/b.db"), "again");
}

TEST(ExecutableMemory, RunsTheCodeThatIsWrittenToIt) {
  const ExecutableMemory memory(4096);
  const std::string_view return42("\xB8\x2A\0\0\0\xC3", 6);
  std::ranges::copy(std::as_bytes(std::span(return42)), memory.Bytes().begin());
  EXPECT_EQ(reinterpret_cast<int (*)()>(memory.Bytes().data())(), 42);
}

TEST(Shell, GivesTheOpenerTheTargetAsOneArgumentThatIsNoOption) {
  const Environment path("PATH", test::Folder());
  EXPECT_FALSE(ShellOpen("https://example.org"));

  WriteFile("xdg-open", "#!/bin/sh\necho \"$# $1\" > opened\n");
  fs::permissions("xdg-open", fs::perms::owner_all);
  const auto opened = [](const std::string& expected) {
    return test::Eventually([&] {
      std::string line;
      std::getline(std::ifstream("opened"), line);
      return line == expected;
    });
  };
  ASSERT_TRUE(ShellOpen("mailto:a b; $(exit) *"));
  EXPECT_TRUE(opened("1 mailto:a b; $(exit) *"));
  ASSERT_TRUE(ShellOpen("--help"));
  EXPECT_TRUE(opened("1 ./--help"));
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "no child is left to reap";
}

}  // namespace
}  // namespace win
