// The rank history of a large project (board_fixture.h: 500 keywords in 10
// markets, at 60 and at 365 stored days: 300,000 and 1,825,000 rows)
// exported as the page asks for it (export_data: the answer's text) and
// into the exports folder. The history is read keyword by keyword and
// written out as it comes, so the export's peak memory above what the
// process held before it ("peak_growth_mb") is about the answer alone (the
// file's text, held once: "answer_mb"), and next to nothing for a file kept
// in the exports folder. For comparison, BM_WholeHistoryHeld holds the
// history's rows at once, as a read of the whole history would.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/board_fixture.h"
#include "bench/must.h"
#include "bench/proc_status.h"
#include "engine/core/engine.h"
#include "engine/exports/export_file.h"
#include "platform/memory_secret_storage.h"
#include "quor-core/clock.h"
#include "storage/day.h"
#include "storage/repos/board.h"

namespace {

// An engine on the fixture of `days` days whose clock stands at noon of its
// last day, in UTC, with a data folder of its own.
std::shared_ptr<engine::Engine> make_engine(int days) {
  ::setenv("TZ", "UTC0", 1);
  std::string folder = (std::filesystem::temp_directory_path() / "export-bench-XXXXXX").string();
  engine::EngineConfig config;
  config.data_dir = ::mkdtemp(folder.data());
  auto clock = std::make_shared<quor_core::ManualClock>(bench::kBoardDayMillis + 12 * 3600 * 1000);
  auto http = bench::must_ok(store_http::PacedHttpClient::build({}, clock));
  return bench::must_ok(engine::Engine::create(std::move(config), bench::board_fixture(days).db(),
                                               std::move(http),
                                               std::make_shared<platform::MemorySecretStorage>()));
}

// Built on first use: the fixture is generated then.
const engine::Engine& export_engine(int days) {
  if (days == 365) {
    static const auto year = make_engine(365);
    return *year;
  }
  static const auto months = make_engine(60);
  return *months;
}

// Runs `work` once per iteration from a reset peak, and reports the growth.
template <typename Work>
void measure_peak(benchmark::State& state, int days, Work work) {
  const engine::Engine& engine = export_engine(days);
  double peak = 0, answer = 0;
  for (auto _ : state) {
    bench::reset_peak_memory();
    const double before = bench::status_mb("VmRSS");
    answer = work(engine);
    peak = bench::status_mb("VmHWM") - before;
  }
  state.counters["peak_growth_mb"] = peak;
  state.counters["answer_mb"] = answer;
}

void BM_HistoryToThePage(benchmark::State& state) {
  const auto format = static_cast<engine::api::ExportFormat>(state.range(0));
  measure_peak(state, static_cast<int>(state.range(1)), [&](const engine::Engine& engine) {
    const auto reply = bench::must_ok(engine::exports::export_data(
        engine, std::to_string(bench::kBoardProject), "history", format));
    return static_cast<double>(reply.text.size()) / 1e6;
  });
}

void BM_HistoryIntoTheExportsFolder(benchmark::State& state) {
  measure_peak(state, static_cast<int>(state.range(0)), [](const engine::Engine& engine) {
    const auto path = bench::must_ok(engine::exports::export_to_file(
        engine, std::to_string(bench::kBoardProject), engine::exports::ExportWhat::History,
        engine::api::ExportFormat::Csv));
    std::filesystem::remove(path);
    return 0.0;
  });
}

void BM_WholeHistoryHeld(benchmark::State& state) {
  measure_peak(state, static_cast<int>(state.range(0)), [](const engine::Engine& engine) {
    auto lock = bench::must_ok(engine.db().lock());
    const storage::Day last = storage::parse_day_column(bench::kBoardDay).value();
    const storage::Day first = storage::days_before(std::chrono::sys_days(last), 399);
    std::vector<storage::repos::HistoryRow> rows;
    for (const std::int64_t keyword :
         bench::must_ok(storage::repos::list_keyword_ids_by_label(*lock, bench::kBoardProject))) {
      auto part = bench::must_ok(storage::repos::load_keyword_history_rows(
          *lock, bench::kBoardProject, keyword, first, last));
      std::move(part.begin(), part.end(), std::back_inserter(rows));
    }
    benchmark::DoNotOptimize(rows);
    return 0.0;
  });
}

}  // namespace

// Arguments: the format (csv 0, json 2) and the days stored.
BENCHMARK(BM_HistoryToThePage)
    ->ArgsProduct({{static_cast<int>(engine::api::ExportFormat::Csv),
                    static_cast<int>(engine::api::ExportFormat::Json)},
                   {60, 365}})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK(BM_WholeHistoryHeld)->Arg(60)->Arg(365)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_HistoryIntoTheExportsFolder)
    ->Arg(60)
    ->Arg(365)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
