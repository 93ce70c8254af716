// What saving a coin costs the game thread. A coin picked up in flight is one
// SetCoins, made in the middle of a frame, so its cost counts against the
// frame: the budget is a p99 under 0.05 ms and a worst case under 1 ms, over
// thousands of writes, also while another program on the same disk keeps
// syncing a file of its own (which stalls anything that waits for the disk).
//
// SetCoins runs two ways: a tight loop, and bursts of four coins with 20 ms
// between them, as in a streak in play (the worker then applies the save
// journal to SQLite, syncs and copies the log between bursts). The first
// write after a pause is the dearest one: the caches have gone cold.
//
// Each benchmark times every write on its own and reports the median, the 99th
// percentile and the worst in milliseconds, how many writes over 0.5 ms had
// the thread blocked or preempted (a fault of the store, or a busy machine),
// and how many disk syncs the game thread made (none is the design). The
// floor beside them is the bare system call a save made straight into SQLite
// could not do without: appending one log frame to a file, without a sync.
// A save into the journal makes no system call, so it can come in under it.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "config/PrefsKey.h"
#include "engine/Log.h"
#include "engine/prefs/PrefStore.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A scratch folder on the disk the store would use (TMPDIR, else /var/tmp,
// which unlike /tmp is disk rather than memory on many systems).
fs::path ScratchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = (fs::path(tmp && *tmp ? tmp : "/var/tmp") / "skydart-prefs-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

// Another program's writes: a page and a sync, over and over.
class CompetingWriter final {
 public:
  explicit CompetingWriter(const fs::path& file) {
    fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    thread = std::thread([this] {
      const std::string page(4096, 'w');
      off_t offset = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        if (::pwrite(fd, page.data(), page.size(), offset) < 0) break;
        offset = (offset + 4096) % (4096 * 256);
        ::fsync(fd);
        ++syncs;
      }
    });
  }
  ~CompetingWriter() {
    stop = true;
    thread.join();
    ::close(fd);
  }
  CompetingWriter(const CompetingWriter&) = delete;
  CompetingWriter& operator=(const CompetingWriter&) = delete;
  std::atomic<long> syncs{0};

 private:
  int fd = -1;
  std::atomic<bool> stop{false};
  std::thread thread;
};

// A slow write (over half a millisecond) either waited for something (the
// thread blocked: a lock, the disk) or was descheduled by a busy machine.
// Counting both tells a fault of the store from noise of the machine.
struct SlowWrites {
  int blocked = 0;
  int preempted = 0;

  static rusage Now() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage;
  }
  void Count(double ms, const rusage& before, const rusage& after) {
    if (ms < 0.5) return;
    if (after.ru_nvcsw != before.ru_nvcsw) ++blocked;
    if (after.ru_nivcsw != before.ru_nivcsw) ++preempted;
  }
  void Report(benchmark::State& state) const {
    state.counters["slow_blocked"] = blocked;
    state.counters["slow_preempted"] = preempted;
  }
};

void Report(benchmark::State& state, std::vector<double>& ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.counters["worst_ms"] = ms.back();
  state.counters["writes"] = static_cast<double>(ms.size());
}

void SetCoins(benchmark::State& state) {
  const bool competing = state.range(0) != 0;
  const int burst = static_cast<int>(state.range(1));  // 0: no pauses
  const fs::path folder = ScratchFolder();
  engine::Log::SetEcho(false);
  auto& store = engine::PrefStore::Get();
  store.SetDirectory(folder / "saves");
  config::PrefsKey::SetCoins(0);  // the store exists before timing starts
  store.SyncNow();
  std::vector<double> ms;
  ms.reserve(static_cast<std::size_t>(state.max_iterations));
  {
    std::unique_ptr<CompetingWriter> writer;
    if (competing) writer = std::make_unique<CompetingWriter>(folder / "other-program.dat");
    int coins = 0;
    SlowWrites slow;
    const auto syncsBefore = engine::PrefStore::GameSyncCount();
    for (auto _ : state) {
      const rusage before = SlowWrites::Now();
      const auto start = Clock::now();
      config::PrefsKey::SetCoins(++coins);
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      slow.Count(seconds * 1000.0, before, SlowWrites::Now());
      state.SetIterationTime(seconds);
      ms.push_back(seconds * 1000.0);
      if (burst > 0 && coins % burst == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    slow.Report(state);
    // Disk syncs the game thread made itself: there should be none.
    state.counters["game_syncs"] = static_cast<double>(engine::PrefStore::GameSyncCount() - syncsBefore);
    if (writer) state.counters["competing_syncs"] = static_cast<double>(writer->syncs.load());
  }
  Report(state, ms);
  if (config::PrefsKey::GetCoins() != static_cast<int>(ms.size())) state.SkipWithError("a coin was not saved");
  store.Close();
  std::error_code ec;
  fs::remove_all(folder, ec);
}

// Coins picked up while another program (a tool, a second copy of the game)
// holds the store's write lock: each write meets the lock, is held, and must
// cost the game thread no more than a free one. Once the lock goes, the held
// balance must reach the file.
void SetCoinsWhileLocked(benchmark::State& state) {
  const fs::path folder = ScratchFolder();
  engine::Log::SetEcho(false);
  engine::Log::SetEnabled(false);
  auto& store = engine::PrefStore::Get();
  store.SetDirectory(folder / "saves");
  config::PrefsKey::SetCoins(0);
  store.SyncNow();
  sqlite3* other = nullptr;
  sqlite3_open((folder / "saves" / engine::PrefStore::FileName).c_str(), &other);
  if (sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE prefs SET int_value = 0 WHERE key = 'COIN_KEY'", nullptr, nullptr,
                   nullptr) != SQLITE_OK)
    state.SkipWithError("could not take the lock");
  std::vector<double> ms;
  ms.reserve(static_cast<std::size_t>(state.max_iterations));
  int coins = 0;
  SlowWrites slow;
  for (auto _ : state) {
    const rusage before = SlowWrites::Now();
    const auto start = Clock::now();
    config::PrefsKey::SetCoins(++coins);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    slow.Count(seconds * 1000.0, before, SlowWrites::Now());
    state.SetIterationTime(seconds);
    ms.push_back(seconds * 1000.0);
  }
  slow.Report(state);
  // The first write lands in the journal; the worker then meets the lock
  // and the game holds the writes from there on.
  store.Settle();
  if (store.Status().saving) state.SkipWithError("the writes were not held");
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  store.SyncNow();
  Report(state, ms);
  store.Close();
  store.SetDirectory(folder / "saves");
  if (config::PrefsKey::GetCoins() != coins) state.SkipWithError("the held balance was not saved");
  store.Close();
  engine::Log::SetEnabled(true);
  std::error_code ec;
  fs::remove_all(folder, ec);
}

// The floor: one page appended to a file, no sync; with bursts, the same
// pause between them as SetCoins makes (the first write after it meets the
// same cold caches).
void AppendPageFloor(benchmark::State& state) {
  const fs::path folder = ScratchFolder();
  const auto burst = state.range(1);  // 0: no pauses
  std::int64_t writes = 0;
  std::unique_ptr<CompetingWriter> writer;
  if (state.range(0) != 0) writer = std::make_unique<CompetingWriter>(folder / "other-program.dat");
  const int fd = ::open((folder / "floor.dat").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const std::string page(4096 + 24, 'f');
  off_t offset = 0;
  std::vector<double> ms;
  ms.reserve(static_cast<std::size_t>(state.max_iterations));
  SlowWrites slow;
  for (auto _ : state) {
    const rusage before = SlowWrites::Now();
    const auto start = Clock::now();
    if (::pwrite(fd, page.data(), page.size(), offset) < 0) state.SkipWithError("write failed");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    slow.Count(seconds * 1000.0, before, SlowWrites::Now());
    offset += static_cast<off_t>(page.size());
    state.SetIterationTime(seconds);
    ms.push_back(seconds * 1000.0);
    if (burst > 0 && ++writes % burst == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  writer.reset();
  slow.Report(state);
  Report(state, ms);
  ::close(fd);
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace

BENCHMARK(AppendPageFloor)
    ->ArgNames({"competing_fsync", "burst"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->UseManualTime()
    ->Iterations(5000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(AppendPageFloor)
    ->ArgNames({"competing_fsync", "burst"})
    ->Args({0, 4})
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(SetCoins)
    ->ArgNames({"competing_fsync", "burst"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->UseManualTime()
    ->Iterations(5000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(SetCoins)
    ->ArgNames({"competing_fsync", "burst"})
    ->Args({0, 4})
    ->Args({1, 4})
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(SetCoinsWhileLocked)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
