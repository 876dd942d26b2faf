// The cost of deciding one command call against the application's access table, against a baseline of
// the bare name lookup in the same table, and the allocations a decision makes (there should be none).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bench/support/allocation_counter.h"
#include "framework/acl/command_access_table.h"
#include "manifest/command_access.h"

namespace {

using zv::fw::acl::admit_command_call;
using zv::fw::acl::CallerOrigin;
using zv::fw::acl::CommandAccessTable;

const CommandAccessTable& table() {
  static const CommandAccessTable built = [] {
    auto result = zv::manifest::build_command_access_table();
    if (!result) {
      std::fprintf(stderr, "access table: %s\n", result.error().c_str());
      std::exit(1);
    }
    return std::move(*result);
  }();
  return built;
}

const CallerOrigin& app_page() {
  static const CallerOrigin caller =
      CallerOrigin::remote(zv::url::parse("https://app.zelvi.example/panel/room?x=1#top").value());
  return caller;
}

const CallerOrigin& local_page() {
  static const CallerOrigin caller = CallerOrigin::local();
  return caller;
}

struct Call {
  const char* name;
  const char* window;
  const CallerOrigin& (*caller)();
};

constexpr Call kRemoteAdmitted{"plugin:window|inner_size", "zelvi-battle-7", app_page};
constexpr Call kLocalAdmitted{"tts_available", "main", local_page};
constexpr Call kRefusedName{"plugin:window|set_size", "main", app_page};

void decide(benchmark::State& state, const Call& call) {
  const CommandAccessTable& t = table();
  const CallerOrigin& caller = call.caller();
  const std::string_view name = call.name, window = call.window;
  const std::size_t before = zv::bench::allocations();
  std::size_t admitted = 0;
  for (auto _ : state) {
    auto grants = admit_command_call(t, name, window, window, caller);
    benchmark::DoNotOptimize(grants);
    admitted += grants ? 1 : 0;
  }
  const double calls = static_cast<double>(state.iterations());
  state.counters["allocs_per_call"] = static_cast<double>(zv::bench::allocations() - before) / calls;
  state.counters["admitted"] = static_cast<double>(admitted) / calls;
}

// The baseline: only the name lookup that every decision starts with.
void lookup_only(benchmark::State& state) {
  const CommandAccessTable& t = table();
  const std::string_view name = kRemoteAdmitted.name;
  for (auto _ : state) {
    auto entry = t.allowed_commands.find(name);
    benchmark::DoNotOptimize(entry);
  }
}

BENCHMARK(lookup_only);
BENCHMARK_CAPTURE(decide, admitted_remote, kRemoteAdmitted);
BENCHMARK_CAPTURE(decide, admitted_local, kLocalAdmitted);
BENCHMARK_CAPTURE(decide, refused_name, kRefusedName);

// Keeps each benchmark's time per call so the summary can print ratios to the baseline.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      Result& r = results_[run.benchmark_name()];
      r.ns = run.GetAdjustedRealTime();
      if (auto c = run.counters.find("allocs_per_call"); c != run.counters.end()) r.allocs = c->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double baseline = results_["lookup_only"].ns;
    for (const char* name : {"decide/admitted_remote", "decide/admitted_local", "decide/refused_name"}) {
      const Result& r = results_[name];
      std::printf("%-24s %7.1f ns per call, %5.2fx the name lookup (%.1f ns), %g allocations per call\n",
                  name, r.ns, r.ns / baseline, baseline, r.allocs);
    }
  }

 private:
  struct Result {
    double ns = 0, allocs = 0;
  };
  std::map<std::string, Result> results_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  table();  // built before any measuring
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
