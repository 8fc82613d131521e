#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "tests/support/Testing.h"

namespace test {
namespace {

namespace fs = std::filesystem;

fs::path folder;

class FolderPerTest : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    std::string name = fs::temp_directory_path() / "kestrune-test-XXXXXX";
    if (!mkdtemp(name.data())) throw std::system_error(errno, std::generic_category(), name);
    folder = fs::canonical(name);
    fs::current_path(folder);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  }

  void OnTestEnd(const testing::TestInfo&) override {
    fs::current_path(folder.parent_path());
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

}  // namespace

const fs::path& Folder() { return folder; }

}  // namespace test

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new test::FolderPerTest);
  return RUN_ALL_TESTS();
}
