// The console report of a benchmark program that runs each case as Engine_<case>/<args> and
// SQLite_<case>/<args>: after the usual report it prints, per case, the engine's time, SQLite's
// and their ratio (engine / SQLite), from the medians when repetitions are asked for and from
// the single runs otherwise. A case's last argument tells engine variants apart; its SQLite twin
// has 0 there. A case with a "peak_KiB" counter compares that instead of its time.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace orv {

class TRatioReporter : public benchmark::ConsoleReporter {
public:
  // Colours only on a terminal.
  TRatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      const std::string name = run.run_name.function_name + "/" + run.run_name.args;
      const auto peak = run.counters.find("peak_KiB");
      const double time = peak != run.counters.end() ? peak->second.value : run.GetAdjustedRealTime();
      if (median || !FTimes.count(name)) FTimes[name] = time;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-48s %12s %12s %8s\n", "case", "engine", "SQLite", "ratio");
    for (const auto& [name, time] : FTimes) {
      if (name.rfind("Engine_", 0) != 0) continue;
      const std::string pair = "SQLite_" + name.substr(7, name.rfind('/') - 7) + "/0";
      const auto other = FTimes.find(pair);
      if (other == FTimes.end() || other->second <= 0) continue;
      std::printf("%-48s %12.3f %12.3f %8.2f\n", name.substr(7).c_str(), time, other->second,
                  time / other->second);
    }
  }

private:
  std::map<std::string, double> FTimes;
};

}  // namespace orv
