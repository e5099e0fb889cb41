/*
 * Runs the program's benchmarks and collects each one's median through MedianReporter, keyed by
 * its full name. In the run that the environment marks as the second, it only writes those medians
 * to a file and exits. Otherwise, unless LP_NUM_THREADS was already set, it forks and re-runs the
 * same executable with LP_NUM_THREADS=0. It then reads the child's medians back and prints each
 * FrameRatio with both figures. The two processes share nothing but that text file, one line per
 * benchmark.
 */
#include "bench/BenchRatios.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "bench/BenchFrame.h"

namespace {

// Matched as a prefix, so "--benchmark_repetitions=3" counts as given.
constexpr const char* kRepetitionsFlag = "--benchmark_repetitions";
constexpr int kDefaultRepetitions = 5;
// Set for the second run of the program: where it writes its medians.
constexpr const char* kResultsVariable = "PELLAVO_BENCH_RESULTS";
constexpr const char* kThreadsVariable = "LP_NUM_THREADS";

// The median of one benchmark: times per iteration in nanoseconds, and its counters.
struct Median {
  double realNs = 0.0;
  double cpuNs = 0.0;
  std::map<std::string, double> counters;
};
using Medians = std::map<std::string, Median>;

// The console's report, keeping the median of every benchmark (or its only run, without
// repetitions).
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal.
  MedianReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // With repetitions, each repetition is an iteration run with repetitions above 1 and is
      // skipped; only the "median" aggregate is kept.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (!median && !single) continue;
      // GetTimeUnitMultiplier(kMillisecond) is 1e3, so toNs is 1e6, and an adjusted 2.5 ms becomes
      // 2.5e6 ns.
      const double toNs = 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      Median& entry = medians[run.run_name.str()];
      entry.realNs = run.GetAdjustedRealTime() * toNs;
      entry.cpuNs = run.GetAdjustedCPUTime() * toNs;
      for (const auto& [name, counter] : run.counters) entry.counters[name] = counter.value;
    }
    // Forwarded after recording, so the console output is what ConsoleReporter alone would print.
    ConsoleReporter::ReportRuns(runs);
  }

  Medians medians;
};

// The benchmark of that name, its arguments included ("BM_Frame/2000" finds
// "BM_Frame/2000/real_time"); null when it did not run.
const Median* Find(const Medians& medians, const std::string& name) {
  // The map runs in name order and the first match wins; the "/" keeps "BM_Frame" from matching
  // "BM_Frame2".
  for (const auto& [full, median] : medians) {
    if (full == name || full.rfind(name + "/", 0) == 0) return &median;
  }
  return nullptr;
}

// Fields are space-separated: name, real ns, CPU ns, then counter and value pairs, as ReadMedians
// splits them. Returns false if the file could not be opened or any write failed.
bool WriteMedians(const std::string& path, const Medians& medians) {
  std::ofstream out(path);
  for (const auto& [name, median] : medians) {
    out << name << ' ' << median.realNs << ' ' << median.cpuNs;
    for (const auto& [counter, value] : median.counters) out << ' ' << counter << ' ' << value;
    out << '\n';
  }
  return static_cast<bool>(out);
}

Medians ReadMedians(const std::string& path) {
  Medians medians;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name;
    Median median;
    // A line without a name and two numbers is skipped; counter pairs are read until one fails.
    if (!(fields >> name >> median.realNs >> median.cpuNs)) continue;
    std::string counter;
    double value = 0.0;
    while (fields >> counter >> value) median.counters[counter] = value;
    medians[name] = median;
  }
  return medians;
}

// Runs this program again with the rasteriser on the main thread; its medians, or none
// when it could not run.
Medians RunOnMainThreadRasteriser(char** argv) {
  // The parent's pid in the name keeps concurrent runs apart; the child learns the path through
  // kResultsVariable.
  const std::filesystem::path results =
      std::filesystem::temp_directory_path() / ("pellavo_bench_" + std::to_string(getpid()) + ".txt");
  // Flushed before fork, so the parent's text appears before the child's output and the child's
  // copy of the buffer is empty.
  std::fflush(stdout);
  std::printf("\n--- The same benchmarks with %s=0 (the rasteriser on the main thread) ---\n", kThreadsVariable);
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    setenv(kThreadsVariable, "0", 1);
    setenv(kResultsVariable, results.c_str(), 1);
    // The same executable with the untouched command line; the child adds the default repetitions
    // itself.
    execv("/proc/self/exe", argv);
    // Reached only when execv fails; the parent then sees exit status 127 and gives up.
    _exit(127);
  }
  int status = 0;
  // A failed fork, a failed wait, a signal or a non-zero exit all give no medians, and any partial
  // file is removed.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::error_code ignored;
    std::filesystem::remove(results, ignored);
    return {};
  }
  Medians medians = ReadMedians(results.string());
  std::error_code ignored;
  std::filesystem::remove(results, ignored);
  return medians;
}

double Counter(const Median& median, const char* name) {
  const auto found = median.counters.find(name);
  // -1.0 marks a missing counter; PrintRatios prints only values of 0 or more.
  return found == median.counters.end() ? -1.0 : found->second;
}

void PrintRatios(const std::vector<FrameRatio>& ratios, const Medians& wall, const Medians* single,
                 const char* threads) {
  std::printf("\nMedians:\n");
  for (const FrameRatio& ratio : ratios) {
    const Median* frame = Find(wall, ratio.frame);
    const Median* yardstick = Find(wall, ratio.yardstick);
    // A ratio whose benchmarks did not run, or whose yardstick measured 0, is left out rather than
    // divided by zero.
    if (!frame || !yardstick || yardstick->realNs <= 0.0) continue;
    std::printf("%s: %.2f ms against %.2f ms, %.2fx", ratio.label.c_str(), frame->realNs / 1e6,
                yardstick->realNs / 1e6, frame->realNs / yardstick->realNs);
    if (threads) std::printf(" (%s=%s)", kThreadsVariable, threads);
    const Median* singleFrame = single ? Find(*single, ratio.frame) : nullptr;
    const Median* singleYardstick = single ? Find(*single, ratio.yardstick) : nullptr;
    if (singleFrame && singleYardstick && singleYardstick->realNs > 0.0) {
      std::printf("; %s=0: %.2f ms against %.2f ms, %.2fx", kThreadsVariable, singleFrame->realNs / 1e6,
                  singleYardstick->realNs / 1e6, singleFrame->realNs / singleYardstick->realNs);
    }
    std::printf("; main-thread CPU %.2f ms a frame", frame->cpuNs / 1e6);
    const double calls = Counter(*frame, "draws");
    const double runs = Counter(*frame, "runs");
    if (calls >= 0.0) std::printf("; %.0f draw calls", calls);
    if (runs >= 0.0) std::printf(" in %.0f runs of one texture and state", runs);
    std::printf("\n");
  }
}

}  // namespace

int RunRatioBenchmarks(int argc, char** argv, const std::vector<FrameRatio>& ratios) {
  // The original command line, for the second run.
  std::vector<char*> original(argv, argv + argc);
  // Null-terminated, as execv needs; the pointers are copied before any argument is added.
  original.push_back(nullptr);

  std::vector<std::string> arguments(argv, argv + argc);
  bool repetitionsGiven = false;
  for (const std::string& argument : arguments) {
    if (argument.rfind(kRepetitionsFlag, 0) == 0) repetitionsGiven = true;
  }
  if (!repetitionsGiven) {
    arguments.push_back(std::string(kRepetitionsFlag) + "=" + std::to_string(kDefaultRepetitions));
    arguments.push_back("--benchmark_display_aggregates_only=true");
  }
  std::vector<char*> pointers;
  // The pointers point into arguments, which stays alive past Initialize.
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  int count = static_cast<int>(pointers.size());
  pointers.push_back(nullptr);
  benchmark::Initialize(&count, pointers.data());

  // Sets one thread a core only when LP_NUM_THREADS was unset; true means the user named a count,
  // so there is no second run.
  const bool threadsNamed = AskForRasteriserThreads();
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  if (const char* results = std::getenv(kResultsVariable)) {
    // This exit status is what the parent's WEXITSTATUS check reads.
    return WriteMedians(results, reporter.medians) ? 0 : 1;
  }
  if (threadsNamed) {
    PrintRatios(ratios, reporter.medians, nullptr, std::getenv(kThreadsVariable));
    return 0;
  }
  const Medians single = RunOnMainThreadRasteriser(original.data());
  // An empty result prints only the threaded figures.
  PrintRatios(ratios, reporter.medians, single.empty() ? nullptr : &single, nullptr);
  return 0;
}
