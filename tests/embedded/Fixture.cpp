#include "tests/embedded/Fixture.h"

#include <atomic>
#include <fstream>
#include <utility>

#include "platform/windows/Library.h"

namespace test {

void* FindEntryPoint(const char* name) {
  static const win::Library library("dblib7.dll", KESTRUNE_LIB_DIR);
  void* address = library.GetProcAddress(name);
  if (!address) throw std::runtime_error(std::string("The library lacks ") + name);
  return address;
}

std::string NewDatabase(const std::string& name) {
  const std::filesystem::path path = PathOf(name);
  std::filesystem::create_directories(path.parent_path());
  // Opening a database that is in use would drop this process's locks on it.
  if (!std::filesystem::exists(path)) std::ofstream(path, std::ios::app).close();
  return path;
}

SingleEntry::SingleEntry(std::int16_t type, int length)
    : FSqlda(ENTRY(alloc_sqlda)(1), ENTRY(free_filled_sqlda)) {
  FSqlda->sqld = 1;
  FSqlda->Entries()[0].sqltype = type;
  FSqlda->Entries()[0].sqllen = static_cast<std::int16_t>(length);
  ENTRY(fill_sqlda)(Get());
}

Client::Client() { EXPECT_NE(ENTRY(db_init)(&sqlca), 0); }

Client::~Client() { ENTRY(db_fini)(&sqlca); }

int Client::SetOption(const char* name, const std::string& value) {
  const SingleEntry entry(esql::Type::String, static_cast<int>(value.size()) + 1);
  value.copy(entry.GetData(), value.size());
  return Call(ENTRY(dbpp_setoption), 1, nullptr, name, entry.Get());
}

void Client::Open(const std::string& login) {
  const int started = StartEngine("eng=test;dbf=" + NewDatabase());
  if ((started != Code::Ok && started != Code::EngineAlreadyRunning) ||
      Connect("eng=test;dbn=test;" + login) != 0)
    throw std::runtime_error(GetMessage());
}

std::jthread Client::OnceWaiting(std::function<void()> action) {
  static std::atomic<bool> waiting;
  waiting = false;
  Register<esql::SqlcaCallback>(esql::Callback::Wait, [](esql::Tsqlca*) { waiting = true; });
  return std::jthread([run = std::move(action)] {
    EXPECT_TRUE(Eventually([] { return waiting.load(); }));
    run();
  });
}

std::string Client::GetMessage() {
  char message[512];
  ENTRY(sqlerror_message)(&sqlca, message, sizeof message);
  return message;
}

}  // namespace test
