/// Prints Kestrune's time on the embedded database over that of plain SQLite on the same file, each as the
/// median of five, the time of a connect, four figures of growth and two of memory.
///
///     bench [--rows N] [--benchmark_filter=NAME]

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>

#include "bench/KestruneSide.h"
#include "bench/SqliteSide.h"
#include "platform/rtl/Scope.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

constexpr int kFullSize = 1'000'000;
constexpr int kRepetitions = 5;
/// Has the program do one scan of this file and print its peak memory in KB.
constexpr char kScanAlone[] = "KESTRUNE_BENCH_SCAN_ALONE";
/// Through a dataset, unless this says "statement".
constexpr char kScanKind[] = "KESTRUNE_BENCH_SCAN_KIND";
/// The table whose time to the first row is set against that of the usual one has this many times its rows.
constexpr int kGrowth = 4;
constexpr int kFirstRowsTimed = 50;

Orders MakeOrders(int firstId, int count) {
  const char* names[] = {"Ada Marsh", "Bruno Keller-Brandt", "Carla Neves da Silva", "Dora Lind"};
  const char* cities[] = {"Leeds", "Basel", "Vila Nova de Gaia", "Stockholm", "Lyon"};
  Orders orders;
  for (int id = firstId; id < firstId + count; ++id)
    orders.push_back(
        {id, id % 9973, names[id % 4] + (' ' + std::to_string(id)), cities[id % 5], id % 4000 * 0.25});
  return orders;
}

Keys MakeKeys(int rows, int count) {
  std::mt19937 random(1);
  Keys keys(count);
  for (std::int32_t& key : keys) key = static_cast<std::int32_t>(random() % rows) + 1;
  return keys;
}

struct Run {
  double Seconds;
  Checksum Sum;
};

Run Timed(const std::function<Checksum()>& work) {
  const auto start = std::chrono::steady_clock::now();
  const Checksum sum = work();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), sum};
}

double Ratio(const Run& measured, const Run& yardstick) {
  if (measured.Sum.Value != yardstick.Sum.Value) throw std::runtime_error("The checksums differ");
  return measured.Seconds / yardstick.Seconds;
}

void AddFigure(const char* name, const std::function<double()>& measure) {
  const auto body = [=](benchmark::State& state) {
    for (auto _ : state) state.counters["figure"] = measure();
  };
  benchmark::RegisterBenchmark(name, body)->Iterations(1)->Repetitions(kRepetitions);
}

class MedianReporter : public benchmark::BenchmarkReporter {
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.aggregate_name == "median")
        std::printf("%s %.2f\n", run.run_name.function_name.c_str(), run.counters.at("figure").value);
    std::fflush(stdout);
  }
};

/// Connecting checks the password with a hash that takes many megabytes for a moment, so the peak is counted
/// from after the connect, when the reading begins.
void ScanAlone(const char* file) {
  KestruneSide side(file);
  std::ofstream("/proc/self/clear_refs") << "5";
  const char* kind = std::getenv(kScanKind);
  if (kind && std::string_view(kind) == "statement")
    side.ScanStatement();
  else
    side.ScanDataset();
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word && word != "VmHWM:") {
  }
  status >> word;
  std::puts(word.c_str());
}

double MegabytesOfScanAlone(const std::string& file, const char* kind) {
  setenv(kScanAlone, file.c_str(), 1);
  setenv(kScanKind, kind, 1);
  const std::unique_ptr<FILE, int (*)(FILE*)> child(popen("exec /proc/$PPID/exe", "r"), pclose);
  double kilobytes = 0;
  if (!child || std::fscanf(child.get(), "%lf", &kilobytes) != 1)
    throw std::runtime_error("The lone scan failed");
  return kilobytes / 1024;
}

void Fill(KestruneSide& side, int rows) {
  side.Run(kCreateTable);
  for (int first = 1; first <= rows; first += kFullSize)
    side.Insert(MakeOrders(first, std::min(rows - first + 1, kFullSize)));
}

void Measure(const std::string& file, int rows) {
  KestruneSide kestrune(file);
  Fill(kestrune, rows);
  kestrune.Run("create table files(id integer default autoincrement primary key, content long binary)");
  DriverSide driver(file);
  SqliteSide sqlite(file);
  sqlite.Run("pragma wal_checkpoint(truncate)");

  const auto compare = [](const char* name, auto measured, auto yardstick) {
    AddFigure(name, [=] { return Ratio(Timed(measured), Timed(yardstick)); });
  };
  const auto scan = [&] { return sqlite.Scan(); };
  compare(
      "scan-statement", [&] { return kestrune.ScanStatement(); }, scan);
  compare(
      "scan-driver", [&] { return driver.Scan(); }, scan);
  compare(
      "scan-dataset", [&] { return kestrune.ScanDataset(); }, scan);

  const Orders more = MakeOrders(rows + 1, rows / 5);
  const auto insert = [&](auto& side) {
    const Run timed = Timed([&] { return side.Insert(more), Checksum(); });
    const Checksum written = sqlite.Scan();
    sqlite.Run("delete from orders where id > " + std::to_string(rows));
    sqlite.Run("pragma wal_checkpoint(truncate)");
    return Run{timed.Seconds, written};
  };
  AddFigure("insert", [&] { return Ratio(insert(kestrune), insert(sqlite)); });

  const Keys keys = MakeKeys(rows, rows / 10);
  compare(
      "lookup", [&] { return kestrune.LookUp(keys); }, [&] { return sqlite.LookUp(keys); });

  // Most of a connect is the hash that checks the password, which is meant to take its time. The disconnect,
  // as the session goes, is not counted.
  AddFigure("connect-ms", [&] {
    std::optional<KestruneSide> side;
    return Timed([&] { return side.emplace(file), Checksum(); }).Seconds * 1000;
  });

  AddFigure("dataset-memory-mb", [&] { return MegabytesOfScanAlone(file, "dataset"); });
  AddFigure("statement-memory-mb", [&] { return MegabytesOfScanAlone(file, "statement"); });

  // Both tables are made afresh, each in a file of its own, when a figure first needs them.
  std::optional<KestruneSide> smaller;
  std::optional<KestruneSide> larger;
  const auto pathOf = [&](const char* name) { return std::string(fs::path(file).replace_filename(name)); };
  const auto makeSized = [&] {
    const auto make = [&](std::optional<KestruneSide>& side, const char* name, int count) {
      std::ofstream(pathOf(name)).close();
      Fill(side.emplace(pathOf(name)), count);
    };
    if (!larger) {
      make(smaller, "smaller.db", rows);
      make(larger, "larger.db", kGrowth * rows);
    }
  };
  const auto firstRows = [](KestruneSide& side) {
    return [&side] {
      Checksum sum;
      for (int i = 0; i < kFirstRowsTimed; ++i) sum = side.FirstRows();
      return sum;
    };
  };
  AddFigure("first-row-growth", [&] {
    makeSized();
    return Ratio(Timed(firstRows(*larger)), Timed(firstRows(*smaller)));
  });
  AddFigure("statement-memory-growth", [&] {
    makeSized();
    return MegabytesOfScanAlone(pathOf("larger.db"), "statement") -
           MegabytesOfScanAlone(pathOf("smaller.db"), "statement");
  });

  const auto blob = [&](std::size_t megabytes) {
    const Run timed =
        Timed([&] { return kestrune.RoundTripBlob((megabytes << 20) * rows / kFullSize), Checksum(); });
    kestrune.Run("delete from files");
    sqlite.Run("pragma wal_checkpoint(truncate)");
    return timed;
  };
  AddFigure("blob-growth", [&] { return Ratio(blob(64), blob(8)); });

  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
}

void MeasureInTemporaryFolder(int rows) {
  std::string folder = fs::temp_directory_path() / "kestrune-bench-XXXXXX";
  if (!mkdtemp(folder.data())) throw std::runtime_error("No temporary folder");
  const vcl::ScopeExit remove([&] {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  });
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  std::ofstream(folder + "/bench.db").close();
  Measure(folder + "/bench.db", rows);
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) try {
  benchmark::Initialize(&argc, argv);
  const bool sized = argc == 3 && std::string_view(argv[1]) == "--rows";
  const int rows = sized ? std::atoi(argv[2]) : bench::kFullSize;
  if (rows < 1000 || (argc > 1 && !sized))
    throw std::runtime_error("Usage: bench [--rows N, at least 1000] [--benchmark_filter=NAME]");

  if (const char* file = std::getenv(bench::kScanAlone))
    bench::ScanAlone(file);
  else
    bench::MeasureInTemporaryFolder(rows);
} catch (const std::exception& error) {
  std::fprintf(stderr, "%s\n", error.what());
  return 1;
}
