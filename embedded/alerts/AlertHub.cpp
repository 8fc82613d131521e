/*
 * Keeps subscribers and their waiting alerts in a SQLite store in the run-time folder, which
 * several processes visit in turn. Making a hub waits for the folder's lock, sweeps away dead
 * subscribers and begins a transaction; unless Commit ends it, its row changes are rolled back.
 * Rows carry the data, while named pipes carry the wake-up and the proof of life. A subscriber
 * leaves by losing his pipe: the next hub finds it gone and deletes his rows.
 */
#include "embedded/alerts/AlertHub.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/windows/Collation.h"

namespace embedded {
namespace {

constexpr std::string_view kDoorbellPrefix = "subscriber-";
constexpr std::string_view kStoreName = "alerts";

constexpr char kSetUp[] = R"(
  pragma synchronous = off;
  pragma foreign_keys = on;
  begin;
  create table if not exists subscriber(
    handle integer primary key autoincrement, file text not null, stopping integer not null default 0);
  create table if not exists subscription(
    handle integer references subscriber on delete cascade, topic text, primary key (handle, topic));
  create table if not exists alert(
    id integer primary key, handle integer references subscriber on delete cascade, topic text,
    name text, text text, parameter integer);
  create index if not exists queue on alert(handle, id);
)";

/// A pipe that nobody reads cannot be opened for writing.
bool IsAbandoned(const std::string& doorbell) {
  // ENXIO means that no process has the pipe open for reading. Other failures count as living, so
  // that a doubtful case loses no subscriber.
  const File probe(open(doorbell.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  return !probe && (errno == ENXIO || errno == ENOENT);
}

void Ring(const std::string& doorbell) {
  // Opened for reading too, so that a subscriber who dies at this moment causes no SIGPIPE.
  const File pipe(open(doorbell.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  if (!pipe && errno == ENOENT) return;
  // EAGAIN means a full pipe, which already holds rings enough to wake the subscriber.
  if (!pipe || (write(pipe.Get(), "!", 1) < 0 && errno != EAGAIN)) ThrowFileError(doorbell);
}

std::vector<std::string> SweepDoorbells(const RuntimeFolder& folder) {
  std::vector<std::string> living;
  for (std::string& doorbell : folder.List(kDoorbellPrefix)) {
    if (IsAbandoned(doorbell))
      unlink(doorbell.c_str());
    else
      living.push_back(std::move(doorbell));
  }
  // The store is never flushed to disk, so one that has outlived its subscribers is not to be trusted.
  if (living.empty())
    for (const std::string& file : folder.List(kStoreName)) unlink(file.c_str());
  return living;
}

}  // namespace

Doorbell::Doorbell(std::string path) : FPath(std::move(path)) {
  if (mkfifo(FPath.c_str(), S_IRUSR | S_IWUSR) != 0) ThrowFileError(FPath);
  FFile = OpenFile(FPath, O_RDWR | O_NONBLOCK);
}

Doorbell::~Doorbell() { unlink(FPath.c_str()); }

void Doorbell::Silence() const {
  for (char rings[256]; read(FFile.Get(), rings, sizeof rings) > 0;) {
  }
}

// The order of the members matters: the lock comes first, and the sweep may delete the store's
// file, so it has to run before the store is opened.
AlertHub::AlertHub(std::string databaseFile, const LockWait& wait)
    : FDatabaseFile(std::move(databaseFile)),
      FFolder(wait),
      FDoorbells(SweepDoorbells(FFolder)),
      FStore(FFolder.PathOf(kStoreName), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
  FStore.Check(sqlite3_exec(FStore.Get(), kSetUp, nullptr, nullptr, nullptr));
  for (auto subscribers = FStore.Prepare("select handle from subscriber"); subscribers.Step();) {
    const std::int64_t handle = subscribers.GetInteger(0);
    // The binary search relies on RuntimeFolder::List giving sorted paths; in text order
    // subscriber-10 comes before subscriber-9.
    if (!std::ranges::binary_search(FDoorbells, DoorbellOf(handle)))
      FStore.Execute("delete from subscriber where handle = ?", handle);
  }
}

std::string AlertHub::DoorbellOf(std::int64_t handle) const {
  return FFolder.PathOf(std::string(kDoorbellPrefix) + std::to_string(handle));
}

std::int64_t AlertHub::CountSubscribers() {
  auto count = FStore.Prepare("select count(*) from subscriber where file = ?", FDatabaseFile);
  count.Step();
  return count.GetInteger(0);
}

std::int32_t AlertHub::AddSubscriber(std::span<const std::string> names) {
  FStore.Execute("insert into subscriber(file) values (?)", FDatabaseFile);
  // Read before the subscriptions go in, as their inserts change the last rowid too.
  const auto handle = static_cast<std::int32_t>(sqlite3_last_insert_rowid(FStore.Get()));
  // Stock and STOCK become one topic and the second is ignored, so an alert arrives once.
  for (const std::string& name : names)
    FStore.Execute("insert or ignore into subscription values (?, ?)", handle, win::UpperCase(name));
  return handle;
}

bool AlertHub::Post(const Alert& alert) {
  // The join gives a row for each subscriber of the topic. The name is stored as it was sent; the
  // topic is its upper-case form.
  auto reached = FStore.Prepare(
      "insert into alert(handle, topic, name, text, parameter) select handle, topic, ?, ?, ? "
      "from subscriber natural join subscription where file = ? and topic = ? returning handle",
      alert.name, alert.text, alert.parameter, FDatabaseFile, win::UpperCase(alert.name));
  // Rung before the commit, so that a sender who is killed between the two leaves no alert unannounced.
  while (reached.Step()) Ring(DoorbellOf(reached.GetInteger(0)));
  return Changed();
}

std::optional<Alert> AlertHub::Take(std::int32_t handle) {
  auto oldest = FStore.Prepare(
      "delete from alert where id = (select min(id) from alert where handle = ?) returning name, text, "
      "parameter",
      handle);
  if (!oldest.Step()) return std::nullopt;
  Alert alert{.name = std::string(oldest.GetText(0))};
  if (!oldest.IsNull(1)) alert.text = oldest.GetText(1);
  if (!oldest.IsNull(2)) alert.parameter = oldest.GetInteger(2);
  return alert;
}

bool AlertHub::Withdraw(std::string_view name) {
  FStore.Execute(
      "delete from alert where topic = ? and handle in (select handle from subscriber where file = ?)",
      win::UpperCase(name), FDatabaseFile);
  return Changed();
}

bool AlertHub::RequestStop(std::int32_t handle) {
  FStore.Execute("update subscriber set stopping = 1 where handle = ? and file = ?", handle, FDatabaseFile);
  if (!Changed()) return false;
  Ring(DoorbellOf(handle));
  return true;
}

bool AlertHub::TakeStopRequest(std::int32_t handle) {
  // Clearing the flag as it is read lets a request end one receive; several made before that count
  // as one.
  FStore.Execute("update subscriber set stopping = 0 where handle = ? and stopping", handle);
  return Changed();
}

}  // namespace embedded
