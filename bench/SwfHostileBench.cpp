// The hostile movies of the SWF tests' cost table (tests/swf/support/HostileMovies), each
// loaded and played frame by frame as the tests play it (advanced at 12 frames a second,
// drawn by the Direct3D handler on the recording device), here timed: the worst frame's
// wall time and the playing thread's processor time in it, the load's wall time, and the
// peak resident memory while the row plays. The tests assert what the player counts; this
// program shows what that costs on the machine it runs on. A row is one play from its load,
// run five times (the first, with cold caches, weighs little on the median); the program
// ends with one line a row of the medians. The rows play as the game runs, with the C
// heap told to keep freed memory (MemoryManager::KeepFreedMemory, as at the game's
// start-up); first, the rows that drop large blocks and make them again play with the C
// heap as it starts, to show what that saves.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/MemoryManager.h"
#include "engine/swf/base/limits.h"
#include "tests/swf/support/HostileMovies.h"

namespace {

// Sets the process's peak resident memory back to what it holds now (Linux).
void ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

// The process's peak resident memory in MB since the last reset.
double PeakResidentMB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0.0;
}

// What ended the frames' actions early, over all the frames played: the budget, the
// script clock, the memory bound, or nothing ("-").
std::string EndsOf(const std::vector<swftest::HostileStep>& steps) {
  bool budget = false, clock = false, memory = false;
  for (const swftest::HostileStep& step : steps) {
    budget = budget || step.counts.budget_spent;
    clock = clock || step.counts.clock_stopped;
    memory = memory || step.counts.memory_full;
  }
  std::string ends;
  for (const auto& [ended, name] : {std::pair{budget, "budget"}, {clock, "clock"}, {memory, "memory"}}) {
    if (ended) ends += ends.empty() ? name : std::string(", ") + name;
  }
  return ends.empty() ? "-" : ends;
}

struct Medians {
  double all_frames_ms = 0.0;
  double worst_wall_ms = 0.0;
  double worst_cpu_ms = 0.0;
  double worst_advance_ms = 0.0;
  double load_ms = 0.0;
  double peak_mb = 0.0;
  double units = 0.0;
};
std::map<std::string, Medians>& MediansByRow() {
  static auto* medians = new std::map<std::string, Medians>;
  return *medians;
}
std::map<std::string, std::string>& EndByRow() {
  static auto* ends = new std::map<std::string, std::string>;
  return *ends;
}

// The key of a row's figures played with the C heap as it starts.
const std::string kHeapAsItStarts = "(the C heap as it starts) ";

// Whether the C heap has been told to keep freed memory (the game does so at start-up);
// until then it gives the pages of large freed blocks back to the kernel.
bool g_freed_memory_kept = false;

void PlayRow(benchmark::State& state, const swftest::HostileMovie* row, bool keep_freed_memory) {
  if (keep_freed_memory && !g_freed_memory_kept) {
    MemoryManager::KeepFreedMemory();
    g_freed_memory_kept = true;
  }
  if (!keep_freed_memory && g_freed_memory_kept) {
    state.SkipWithError("the C heap already keeps freed memory: run this one first, or alone");
    return;
  }
  for (auto _ : state) {
    ResetPeakResident();
    double worst_wall = 0.0;
    double worst_cpu = 0.0;
    double worst_advance = 0.0;
    double load = 0.0;
    double units = 0.0;
    double all_frames = 0.0;
    {
      swftest::HostilePlayer player;
      player.Play(*row);
      const std::vector<swftest::HostileStep>& steps = player.steps();
      load = steps.front().wall_ms;
      for (size_t i = 1; i < steps.size(); ++i) {
        all_frames += steps[i].wall_ms;
        worst_wall = std::max(worst_wall, steps[i].wall_ms);
        worst_cpu = std::max(worst_cpu, steps[i].cpu_ms);
        worst_advance = std::max(worst_advance, steps[i].advance_ms);
      }
      units = player.HeaviestFrame().counts.units;
      EndByRow()[(keep_freed_memory ? std::string() : kHeapAsItStarts) + row->name] = EndsOf(player.steps());
    }
    state.SetIterationTime(worst_wall / 1000.0);
    state.counters["all_frames_ms"] = all_frames;
    state.counters["cpu_ms"] = worst_cpu;
    state.counters["advance_ms"] = worst_advance;
    state.counters["load_ms"] = load;
    state.counters["peak_MB"] = PeakResidentMB();
    state.counters["units"] = units;
  }
}

// The console output, and the medians of each row kept for the table at the end.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      std::string name = run.run_name.function_name;
      if (name.rfind("BM_HeapAsItStarts/", 0) == 0) {
        name = kHeapAsItStarts + name.substr(name.find('/') + 1);
      } else {
        name = name.substr(name.find('/') + 1);
      }
      Medians& m = MediansByRow()[name];
      m.worst_wall_ms = run.GetAdjustedRealTime();
      auto counter = [&run](const char* key) {
        auto it = run.counters.find(key);
        return it == run.counters.end() ? 0.0 : static_cast<double>(it->second);
      };
      m.all_frames_ms = counter("all_frames_ms");
      m.worst_cpu_ms = counter("cpu_ms");
      m.worst_advance_ms = counter("advance_ms");
      m.load_ms = counter("load_ms");
      m.peak_mb = counter("peak_MB");
      m.units = counter("units");
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

// The rows whose frames drop large blocks and make them again: played first with the C
// heap as it starts, before the table plays them (and every row) as the game runs, with
// freed memory kept.
const char* const kDroppingRows[] = {"20 objects of 64 KB made and dropped each frame",
                                     "eight text fields 1 twip wide given 512 KB each, one a frame"};

bool IsDroppingRow(const char* name) {
  for (const char* row : kDroppingRows) {
    if (std::string(name) == row) return true;
  }
  return false;
}

int main(int argc, char** argv) {
  for (const swftest::HostileMovie& row : swftest::HostileMovies()) {
    if (!IsDroppingRow(row.name)) continue;
    benchmark::RegisterBenchmark((std::string("BM_HeapAsItStarts/") + row.name).c_str(), PlayRow, &row, false)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  }
  for (const swftest::HostileMovie& row : swftest::HostileMovies()) {
    benchmark::RegisterBenchmark((std::string("BM_Hostile/") + row.name).c_str(), PlayRow, &row, true)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  }
  benchmark::Initialize(&argc, argv);
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nMedians (budget %d units a frame, clock stop %d ms, scripts' memory bound %zu MB):\n",
              swf::limits::kMaxActionsPerFrame, swf::limits::kMaxActionMillisecondsPerFrame,
              swf::limits::kMaxScriptBytesPerMovie >> 20);
  std::printf("| row | worst frame, wall ms | its CPU ms | worst advance ms | load ms | peak RSS MB | units | ended by |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (const swftest::HostileMovie& row : swftest::HostileMovies()) {
    auto it = MediansByRow().find(row.name);
    if (it == MediansByRow().end()) continue;
    const Medians& m = it->second;
    std::printf("| %s | %.1f | %.1f | %.1f | %.1f | %.0f | %.0f | %s |\n", row.name, m.worst_wall_ms, m.worst_cpu_ms,
                m.worst_advance_ms, m.load_ms, m.peak_mb, m.units, EndByRow()[row.name].c_str());
  }
  // What keeping freed memory saves the rows that drop large blocks.
  for (const char* row : kDroppingRows) {
    auto before = MediansByRow().find(kHeapAsItStarts + row);
    auto after = MediansByRow().find(row);
    if (before == MediansByRow().end() || after == MediansByRow().end()) continue;
    std::printf("\n%s, all frames (worst frame) in ms: %.1f (%.1f) with the C heap as it starts, %.1f (%.1f) with "
                "freed memory kept",
                row, before->second.all_frames_ms, before->second.worst_wall_ms, after->second.all_frames_ms,
                after->second.worst_wall_ms);
  }
  std::printf("\n");
  benchmark::Shutdown();
  return 0;
}
